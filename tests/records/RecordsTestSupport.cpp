/*
 * Implements a dialog manager that turns notifications into lines of one list, so a test can
 * compare which calls came and in what order. DialogsScope installs it in its constructor and puts
 * the manager that was there before back in its destructor, so nested scopes must end in reverse
 * order. The remaining functions read single values through SQL or gather fields of a recordset by
 * name.
 */
#include "RecordsTestSupport.h"

#include "core/data/ProjectCatalogue.h"

namespace rectest {

RecordingDialogs::RecordingDialogs() : m_context(std::make_unique<QObject>()) {}

RecordingDialogs::~RecordingDialogs() = default;

void RecordingDialogs::DetachRecordset(DialogKind kind)
{
    log.append(QStringLiteral("DetachRecordset(%1)").arg(int(kind)));
}

void RecordingDialogs::AttachRecordset(DialogKind kind)
{
    log.append(QStringLiteral("AttachRecordset(%1)").arg(int(kind)));
}

void RecordingDialogs::DetachAllRecordsets()
{
    log.append(QStringLiteral("DetachAllRecordsets"));
}

void RecordingDialogs::AttachAllRecordsets()
{
    log.append(QStringLiteral("AttachAllRecordsets"));
}

void RecordingDialogs::RebindControls(DialogKind kind)
{
    log.append(QStringLiteral("RebindControls(%1)").arg(int(kind)));
}

void RecordingDialogs::RebindChildControls(DialogKind kind)
{
    log.append(QStringLiteral("RebindChildControls(%1)").arg(int(kind)));
}

void RecordingDialogs::watch(const QStringList& recordsets)
{
    for (const QString& name : recordsets) {
        // The handler captures this and is registered with m_context, which the recorder owns. A
        // name listed twice is registered twice.
        catalogue().rs(name)->onMoveComplete(m_context.get(),
                                             [this, name](ado::EventReasonEnum reason, const ado::Error*,
                                                          ado::EventStatusEnum&, ado::Recordset*) {
                                                 if (reason == ado::adRsnRequery)
                                                     log.append(QStringLiteral("requery ") + name);
                                             });
    }
}

DialogsScope::DialogsScope() : m_dialogs(std::make_shared<RecordingDialogs>())
{
    m_before = services::setDialogManager(m_dialogs);
}

DialogsScope::~DialogsScope()
{
    services::setDialogManager(m_before);
}

int count(const QString& table, const QString& where)
{
    // Table and condition go into the statement unchanged, so callers pass SQL text such as
    // UHaltungID = 100.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return projtest::scalar(sql).toInt();
}

QVariant stored(const QString& table, int id, const QString& column)
{
    return projtest::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(column, table).arg(id));
}

ado::FieldList fieldsOf(const ado::RecordsetPtr& rs, const QStringList& names)
{
    ado::FieldList fields;
    for (const QString& name : names)
        fields.append(rs->field(name));
    return fields;
}

} // namespace rectest
