/*
 * Sets up a throwaway project database and puts recording doubles where the error logger, the
 * message catalogue and the error form manager look for their connection, names, host and edit
 * target. Each of these helpers installs itself in its constructor and undoes that in its
 * destructor, so a test holds it as a local variable. The project and the host put back what they
 * replaced, so nested ones have to end in reverse order. Tests then read the log through logRows,
 * or the lists the doubles filled.
 */
#include "ErrorLogSupport.h"

#include "TestEnv.h"

#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorMessage.h"

#include "basic/Basic.h"
#include "controls/FqControls.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace errtest {

// ---- Full names ---------------------------------------------------------------------------------

QString FixtureNames::FullName(int16_t tabNr, int32_t id)
{
    // The queries join the name inside the database, with %1 standing for the record's ID until
    // just before they run. Table 3 with record 30 of the fixture gives "Haltung H1 (S1 - S2)".
    QString sql;
    switch (tabNr) {
    case 6:
        sql = QStringLiteral("SELECT 'Untersuchungstag ' & Firma & ' ' & Format(UtagDatum, 'dd.mm.yyyy') "
                             "FROM Untersuchungstag WHERE ID = %1");
        break;
    case 3:
        sql = QStringLiteral("SELECT 'Haltung ' & Name & ' (' & SchachtOben & ' - ' & SchachtUnten & ')' "
                             "FROM UHaltung WHERE ID = %1");
        break;
    case 8:
        sql = QStringLiteral("SELECT 'Schacht ' & Name FROM USchacht WHERE ID = %1");
        break;
    default:
        // A table without a query gets a name made from the numbers alone, with no lookup: table 5
        // and ID 17 give "Datensatz 5/17".
        return QStringLiteral("Datensatz %1/%2").arg(tabNr).arg(id);
    }
    const ado::RecordsetPtr rs = m_conn->execute(sql.arg(id));
    if (rs->eof())
        return QStringLiteral("<fehlt: %1>").arg(id);
    return basic::CStr(rs->value(0));
}

QString FixtureNames::AuswahlName(int32_t id)
{
    const ado::RecordsetPtr rs =
        m_conn->execute(QStringLiteral("SELECT Name FROM Auswahl WHERE ID = %1").arg(id));
    return basic::CStr(rs->value(0));
}

// ---- The project --------------------------------------------------------------------------------

FixtureProject::FixtureProject(const QString& name)
{
    // Counts across all projects of the process, so two with the same name still get separate
    // directories, such as check201-1 and check201-2.
    static int counter = 0;
    const QString dir = testenv::makeTempSubdir(name + QStringLiteral("-%1").arg(++counter));
    path = dir + QStringLiteral("/") + name + QStringLiteral(".fq7");
    QFile::copy(testenv::programDir() + QStringLiteral("/ZephFq2000.fq7"), path);
    // QFile::copy carries the template's permissions over, so a write-protected template would
    // give a project that cannot be changed. This has to happen before the connection opens the
    // file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    conn = ado::Connection::create();
    conn->open(path);

    QFile sql(testenv::fixture(QStringLiteral("errors/project.sql")));
    sql.open(QIODevice::ReadOnly | QIODevice::Text);
    const QString text = QString::fromUtf8(sql.readAll());
    // The script is split at line breaks, not at semicolons, so a statement has to fit on one
    // line. One closing semicolon is cut off.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString statement = line.trimmed();
        if (statement.isEmpty() || statement.startsWith(QStringLiteral("--")))
            continue;
        conn->execute(statement.chopped(statement.endsWith(QLatin1Char(';')) ? 1 : 0));
    }

    rsFehlerLog = ado::Recordset::create();
    rsFehlerLog->open(QStringLiteral("SELECT FehlerLog.* FROM FehlerLog"), conn);
    rsImport = ado::Recordset::create();
    rsImport->open(QStringLiteral("Import"), conn, ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdTable);
    ErrorLogger::instance().Attach(conn, rsFehlerLog, rsImport);

    m_names = std::make_unique<FixtureNames>(conn);
    m_previousNames = ErrorMessage::SetEntityNames(m_names.get());
}

FixtureProject::~FixtureProject()
{
    // The form and the logger let go before the recordsets are dropped and the connection closes.
    // The earlier names come back while m_names still exists, as members are destroyed only after
    // this body.
    ErrorFormManager::instance().DeleteForm();
    ErrorLogger::instance().Detach();
    ErrorMessage::SetEntityNames(m_previousNames);
    rsFehlerLog.reset();
    rsImport.reset();
    conn->close();
}

QList<QVariantMap> FixtureProject::logRows(const QString& where) const
{
    QString sql = QStringLiteral("SELECT * FROM FehlerLog");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ID");
    const ado::RecordsetPtr rs = conn->execute(sql);
    QList<QVariantMap> rows;
    while (!rs->eof()) {
        QVariantMap row;
        for (int i = 0; i < rs->fields().count(); ++i)
            row.insert(rs->fields().item(i).name(), rs->value(i));
        rows.append(row);
        rs->moveNext();
    }
    return rows;
}

int FixtureProject::logCount(const QString& where) const
{
    return int(logRows(where).size());
}

void FixtureProject::addImport(int32_t id, const QString& file)
{
    rsImport->addNew({QStringLiteral("ID"), QStringLiteral("Datei")}, {id, file});
}

void FixtureProject::addLogRow(const QVariantMap& values)
{
    // keys() and values() of a map both run in key order, so each column name meets its own value.
    rsFehlerLog->addNew(values.keys(), values.values());
}

// ---- Host and edit target -----------------------------------------------------------------------

RecordingHost::RecordingHost()
{
    m_previous = setErrorLogHost(this);
}

RecordingHost::~RecordingHost()
{
    setErrorLogHost(m_previous);
}

int RecordingHost::RunModal(QDialog* dialog)
{
    modalShown.append(dialog->objectName());
    if (modalActions.isEmpty())
        return QDialog::Accepted;
    const std::function<void(QDialog*)> action = modalActions.takeFirst();
    // The window gets no event loop of its own; the action runs right here. A button it clicks
    // sets the result read below, and a new dialog that nobody closes reports Rejected.
    dialog->show();
    action(dialog);
    const int result = dialog->result();
    dialog->hide();
    return result;
}

void RecordingHost::ShowHelpContext(QWidget* caller, int32_t contextId)
{
    helps.append({caller ? caller->window()->objectName() : QString(), contextId});
}

RecordingEditTarget::RecordingEditTarget()
{
    ErrorFormManager::SetEditTarget(this);
}

RecordingEditTarget::~RecordingEditTarget()
{
    ErrorFormManager::SetEditTarget(nullptr);
}

void RecordingEditTarget::Show(int16_t Typ, int32_t lId, bool bCreate, const QString& strFeld,
                               const QString& strTabelle, int16_t SchachtIDTyp)
{
    calls.append({Typ, lId, bCreate, strFeld, strTabelle, SchachtIDTyp, false});
}

void RecordingEditTarget::ShowAuswahl(int32_t lId)
{
    Call call;
    call.id = lId;
    call.auswahl = true;
    calls.append(call);
}

// ---- Screenshots and controls -------------------------------------------------------------------

QImage saveScreenshot(QWidget* window, const QString& name)
{
    const QImage shot = window->grab().toImage();
    const QString dir = testenv::screenshotsDir();
    QDir().mkpath(dir);
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shot;
}

void registerControls()
{
    registerFqControls();
}

} // namespace errtest
