/*
 * Holds the query settings, the value list and the picks between a container's calls. SetDataBase
 * and SetSQL only store their texts; ReadData runs the query and fills the list, which ShowBrowser
 * hands to a dialog and Validate searches. The getters walk the picks of the last ShowBrowser
 * through one shared cursor, so the order is settings, ReadData, ShowBrowser, getters.
 */
#include "CLumbrixCtrl.h"

#include "LumbrixBrowserDlg.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/MsgBox.h"

#include <QPainter>

CLumbrixCtrl::CLumbrixCtrl(QWidget* parent) : QWidget(parent) {}

CLumbrixCtrl::~CLumbrixCtrl() = default;

void CLumbrixCtrl::refuseDataValid(bool)
{
    throw com::ComError(ErrorReadOnlyProperty, com::sourceName(this),
                        QStringLiteral("Eigenschaft ist schreibgeschützt"));
}

bool CLumbrixCtrl::SetDataBase(const QString& dbpath)
{
    m_dbPath = dbpath;
    return true;
}

void CLumbrixCtrl::SetSQL(const QString& sql, const QString& dispfield, const QString& idfield)
{
    m_sql = sql;
    m_dispField = dispfield;
    m_idField = idfield;
}

bool CLumbrixCtrl::ReadData()
{
    // Dropped first, so that an exception further down leaves ShowBrowser refusing to open.
    m_dataValid = false;
    m_values.clear();
    const ado::ConnectionPtr connection = ado::Connection::create();
    connection->open(m_dbPath, ado::Connection::ReadOnly);
    {
        // The inner block releases this pointer to the records before the connection is closed.
        const ado::RecordsetPtr records = connection->execute(m_sql);
        for (; !records->eof(); records->moveNext()) {
            const QVariant value = records->value(m_dispField);
            if (basic::IsNull(value))
                throw com::vbError(com::vberr::InvalidUseOfNull, com::sourceName(this));
            m_values.append(basic::CStr(value));
        }
    }
    connection->close();
    // Set before the signal, so a directly connected slot can already call ShowBrowser.
    m_dataValid = true;
    emit DataValid();
    return true;
}

bool CLumbrixCtrl::ShowBrowser()
{
    if (!m_dataValid)
        return false;
    // Old picks go before the dialog opens; after a cancel the count is therefore 0.
    m_selection.clear();
    m_cursor = 0;
    LumbrixBrowserDlg dlg(m_values, window());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    m_selection = dlg.selection();
    return true;
}

QString CLumbrixCtrl::GetFirstSelected()
{
    m_cursor = 0;
    return GetNextSelected();
}

QString CLumbrixCtrl::GetNextSelected()
{
    if (m_cursor >= m_selection.size())
        return QString();
    return m_selection.at(m_cursor++);
}

int CLumbrixCtrl::GetSelectedCount()
{
    return int(m_selection.size());
}

bool CLumbrixCtrl::Validate(const QString& element)
{
    // Does not ask m_dataValid: after a failed read it searches the values read until then.
    return m_values.contains(element, Qt::CaseSensitive);
}

void CLumbrixCtrl::AboutBox()
{
    forms::MsgBox(QStringLiteral("Lumbrix – Auswahl von Werten aus einer Datenbank\nVersion 1.0"),
                  forms::vbOKOnly | forms::vbInformation, QStringLiteral("Info über Lumbrix"), window());
}

void CLumbrixCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Lumbrix"));
}
