/*
 * Reads and writes name and value rows through one recordset that lives as long as the object. The
 * members share its cursor: find puts it on the wanted row or past the last one, and Wert, setWert
 * and Delete then act on the current row, so nothing may move it in between.
 */
#include "core/data/TabVariablen.h"

#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"
#include "com/ComError.h"

TabVariablen::TabVariablen()
{
    try {
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->open(QStringLiteral("Select Variable AS Name, Wert FROM Variablen"), catalogue().connFQ(),
                 ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
        // Assigned only once open has succeeded; after a failure m_rs stays null, which rs() turns
        // into an error.
        m_rs = rs;
    } catch (...) {
        services::ErrorLogger().ShowDBError(RuntimeError::Current(), false);
    }
}

TabVariablen::~TabVariablen()
{
    try {
        if (m_rs && m_rs->isOpen()) {
            // An edit still pending, such as one whose update failed, is dropped first, since ADO
            // does not close a recordset in the middle of an edit.
            if (m_rs->editMode() != ado::adEditNone)
                m_rs->cancelUpdate();
            m_rs->close();
        }
    } catch (...) {
        // a destructor lets nothing out; the recordset goes with the object in any case
    }
}

ado::Recordset& TabVariablen::rs()
{
    if (!m_rs || !m_rs->isOpen())
        throw com::vbError(com::vberr::ObjectRequired, QStringLiteral("TabVariablen"));
    return *m_rs;
}

bool TabVariablen::find(const QString& name)
{
    ado::Recordset& r = rs();
    if (r.bof() && r.eof())
        return false;
    // The search runs forward from the current row; without this step, rows before the last hit
    // would be missed.
    r.moveFirst();
    QString quoted = name;
    // For example, A'B gives the criterion Name='A''B'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    r.find(QStringLiteral("Name='%1'").arg(quoted));
    return !r.eof();
}

QString TabVariablen::Wert(const QString& name)
{
    if (!find(name))
        return QString();
    const QVariant v = rs().value(QStringLiteral("Wert"));
    return basic::IsNull(v) ? QString() : basic::CStr(v);
}

void TabVariablen::setWert(const QString& name, const QString& value)
{
    ado::Recordset& r = rs();
    if (!find(name)) {
        // The new row becomes the current one, so the value below goes into it just as into a
        // found row.
        r.addNew();
        r.setValue(QStringLiteral("Name"), name);
    }
    r.setValue(QStringLiteral("Wert"), value);
    r.update();
}

void TabVariablen::Delete(const QString& name)
{
    if (find(name))
        rs().deleteRecord();
}
