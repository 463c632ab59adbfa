/*
 * Joins a table view over a disconnected copy of manhole observations to the code catalogue of the
 * survey's version and to a pick list shown under a cell. Loading, writing back and the clipboard
 * are passed on to GridCore; what is added here is the checking of codes and of their two
 * additions. A typed value arrives in beforeColUpdate, a picked one goes from ShowList to
 * ListChosen, and both paths work on the current row of the copy, where the value already stands
 * when it is checked. The version must be set to 1 or 2 before codes are looked up.
 */
#include "observationgrids/InspSchachtGridHandler.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "errors/ErrorLogger.h"
#include "explorer/DialogManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>

namespace obsgrid {

namespace {

// The numbers here are column positions in the command's result, so a new column order there has
// to be carried into fields, readOnly, buttons, widths and the Column enum together. Column 3, the
// code text, can be edited but is missing from fields: a code is stored through its id in column
// 1, so code that changes the text has to set the id as well. The 21 widths belong to columns 0 to
// 20.
GridLayout manholeLayout()
{
    GridLayout l;
    l.command = QStringLiteral("InspektionByZustandSchacht");
    l.uniqueTable = QStringLiteral("Inspektion_Schacht");
    l.sharedName = QStringLiteral("rsInspektionSchacht");
    l.runField = QStringLiteral("Zustand_SchachtID");
    // The fields the grid shows and the user edits; units come from the catalogue, SK and SZ
    // belong to the classification.
    l.fields = {{0, QStringLiteral("ID")},
                {2, QStringLiteral("Zustand_SchachtID")},
                {1, QStringLiteral("Kuerzel_SchachtID")},
                {4, QStringLiteral("Stationierung")},
                {5, QStringLiteral("Schachtbereich")},
                {6, QStringLiteral("NumZusatz")},
                {8, QStringLiteral("TextzusatzID")},
                {10, QStringLiteral("Streckenschaden")},
                {11, QStringLiteral("StreckenschadenNr")},
                {14, QStringLiteral("PositionVon")},
                {15, QStringLiteral("PositionBis")},
                {16, QStringLiteral("TmcStd")},
                {17, QStringLiteral("TmcMin")},
                {18, QStringLiteral("TmcSec")},
                {19, QStringLiteral("TmcVollHalb")},
                {20, QStringLiteral("Bemerkung")}};
    // Read-only binds the user, not the program: columns 0, 1 and 2 are also in fields, and this
    // class sets column 1 itself when a code is accepted.
    l.readOnly = {0,
                  1,
                  2,
                  InspSchachtGridHandler::colDim1,
                  9,
                  InspSchachtGridHandler::colSK,
                  InspSchachtGridHandler::colSZ};
    l.buttons = {InspSchachtGridHandler::colKuerzel, InspSchachtGridHandler::colZusatz1,
                 InspSchachtGridHandler::colZusatz2};
    l.counterSlot = 9;
    l.codeType = 3;
    l.widths = {104.9, 104.9, 104.9, 794.8, 794.8, 615.1, 705.3, 494.9, 705.3, 494.9, 705.3,
                404.8, 615.1, 599.8, 404.8, 404.8, 494.9, 494.9, 494.9, 705.3, 1739.9};
    l.dataErrorTitle = QString();
    return l;
}

// Turns null into an empty string, so that the checks below treat a null cell and an empty one
// alike.
QString text(const QVariant& v)
{
    return basic::IsNull(v) ? QString() : basic::CStr(v);
}

} // namespace

InspSchachtGridHandler::InspSchachtGridHandler(QWidget* parent)
    : m_core(std::make_unique<GridCore>(parent, manholeLayout())),
      m_tab96(std::make_unique<KuerzelSchachtTab>()), m_tab01(std::make_unique<KuerzelSchacht01Tab>())
{
    QTableView* view = m_core->view();
    view->setObjectName(QStringLiteral("grdSchacht"));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The parent widget owns the list through Qt, which is why m_list is a plain pointer that the
    // destructor leaves alone.
    m_list = new QListWidget(parent);
    m_list->setObjectName(QStringLiteral("lstSelect"));
    m_list->setVisible(false);
    m_list->setFixedHeight(forms::twipsToPixels(2000));
    // The core is the context object: the connection ends with it, so a list that outlives this
    // handler cannot call into a deleted one.
    QObject::connect(m_list, &QListWidget::itemClicked, m_core.get(),
                     [this](QListWidgetItem* item) { ListChosen(m_list->row(item)); });
    m_core->installListFocusWatch(m_list);
    m_core->model().beforeColUpdate = [this](int col, const QVariant& old, bool& cancel) {
        beforeColUpdate(col, old, cancel);
    };
    m_core->cellButton = [this](int col) { ShowList(col); };
    // The wrapper looks at the handler's own beforeMessage when a message is due, so the dialog
    // may assign it after construction. The delete question below gets the same wrapper.
    m_core->beforeMessage = [this] {
        if (beforeMessage)
            beforeMessage();
    };
    m_core->beforeDeleteQuestion = m_core->beforeMessage;
}

// Defined here because the unique_ptr members need the complete code table classes to delete them,
// and the header only declares those forward.
InspSchachtGridHandler::~InspSchachtGridHandler() = default;

QWidget* InspSchachtGridHandler::widget()
{
    return m_core->view();
}

void InspSchachtGridHandler::setZustandID(int32_t id)
{
    m_core->load(id);
}

void InspSchachtGridHandler::Refresh()
{
    // Reloading the same run goes through load, which writes pending edits back before it opens a
    // new copy; Cancel is the way to drop them.
    m_core->load(m_core->zustandID());
}

void InspSchachtGridHandler::Cancel()
{
    m_core->cancel();
}

void InspSchachtGridHandler::UpdateInspektionTabelle()
{
    // The result can be dropped because the core shows and logs errors itself and keeps the failed
    // changes for another attempt.
    m_core->writeBack();
}

void InspSchachtGridHandler::Copy2Clipboard()
{
    m_core->copyToClipboard();
}

void InspSchachtGridHandler::MarkAllRows()
{
    m_core->view()->selectAll();
}

void InspSchachtGridHandler::Dialog()
{
    m_core->openDialog(int16_t(DialogKind::InspektionSchacht));
}

// Returns False as long as no copy is open. The row being added is addressed by the index just
// past the stored rows: with 4 rows (0 to 3) it is row 4. The count is asked again for the cursor,
// since the commit may have changed it.
bool InspSchachtGridHandler::Neu()
{
    CopyModel& model = m_core->model();
    if (!model.recordset())
        return false;
    model.startNew();
    m_core->copy()->setValue(colKuerzelID, 1);
    model.commitEdit(model.dataRows());
    m_core->view()->setCurrentIndex(model.index(model.dataRows(), colKuerzel));
    return true;
}

// Searches the rows of the copy for the id and selects the first match. An empty grid returns
// silently; an id that is not found brings a message, and the cursor then goes to the code cell of
// the first row.
void InspSchachtGridHandler::SelectInspektionstext(int32_t lId)
{
    CopyModel& model = m_core->model();
    if (model.dataRows() == 0)
        return;
    for (int r = 0; r < model.dataRows(); ++r)
        if (basic::CLng(basic::Nz(model.cell(r, colID))) == lId) {
            m_core->selectOnly(r);
            return;
        }
    if (beforeMessage)
        beforeMessage();
    forms::MsgBox(QStringLiteral("Maßgebenden Schaden nicht gefunden."), forms::vbOKOnly, QString(),
                  m_core->view());
    m_core->view()->setCurrentIndex(model.index(0, colKuerzel));
}

void InspSchachtGridHandler::message(const QString& prompt, const QString& title)
{
    if (beforeMessage)
        beforeMessage();
    forms::MsgBox(prompt, forms::vbExclamation, title, m_core->view());
}

// Finds the code id of the copy's current row and, when there is one, fills in what the catalogue
// knows about it. It does not store the id: the caller does that. Version 1 ignores fromList and
// looks up the code text, so ListChosen has to write that text before calling.
int32_t InspSchachtGridHandler::SetKuerzelInfo(bool fromList)
{
    const ado::RecordsetPtr rs = m_core->copy();
    QVariant id;
    QString langtext;
    bool num = false;
    bool textNeeded = false;
    QString dim;
    QString fixedValue;
    if (m_version == 1) {
        id = m_tab96->GetZusatz(rs->value(colKuerzel), langtext, num, dim, textNeeded);
    } else if (m_version == 2) {
        if (fromList) {
            id = m_list->currentItem() ? m_list->currentItem()->data(Qt::UserRole) : QVariant();
        } else {
            // A typed code is looked up by its own text (the pick list may show another one).
            id = m_tab01->GetZusatz(rs->value(colKuerzel), langtext, num, dim, textNeeded);
        }
        // This second lookup is needed for typed codes too, because GetZusatz does not deliver
        // fixedValue. An empty answer discards the id, so the caller gets 0.
        if (!basic::IsNull(id) && basic::CLng(id) > 0 &&
            m_tab01->GetZusatzByIdExt(basic::CLng(id), langtext, num, textNeeded, dim, fixedValue).isEmpty())
            id = QVariant();
    } else {
        message(QStringLiteral("IsyBauversion nicht gesetzt in InspSchachtGridhandler.SetKuerzelInfo()"),
                QString());
        return 0;
    }
    const int32_t result = basic::IsNull(id) ? 0 : basic::CLng(id);
    if (result > 0) {
        // A code without a unit sets the column to null, otherwise the unit of the previous code
        // would stay beside the new one. A numeric fixed value, say "100", overwrites the numeric
        // addition with 100.
        rs->setValue(colDim1, dim.isEmpty() ? QVariant() : QVariant(dim));
        if (basic::IsNumeric(fixedValue))
            rs->setValue(colZusatz1, basic::Val(fixedValue));
    }
    return result;
}

// Version 1 finds the flags by the code text, version 2 by the code id, so in version 2 the id
// must be up to date before the additions are checked. With a null id or a version that is not set
// both flags stay false, and no addition counts as required.
InspSchachtGridHandler::Flags InspSchachtGridHandler::rowFlags() const
{
    Flags f;
    const ado::RecordsetPtr rs = m_core->copy();
    QString langtext;
    QString dim;
    if (m_version == 1) {
        m_tab96->GetZusatz(rs->value(colKuerzel), langtext, f.numZusatz, dim, f.textZusatz);
    } else if (m_version == 2) {
        const QVariant id = rs->value(colKuerzelID);
        QString fixedValue;
        if (!basic::IsNull(id))
            m_tab01->GetZusatzByIdExt(basic::CLng(id), langtext, f.numZusatz, f.textZusatz, dim, fixedValue);
    }
    return f;
}

// Only a missing addition is refused. One that the code does not need brings a warning but still
// returns True, and a row without a code passes because there is nothing to check against.
bool InspSchachtGridHandler::NumZusatzCheck()
{
    const ado::RecordsetPtr rs = m_core->copy();
    if (text(rs->value(colKuerzel)).isEmpty())
        return true;
    const bool needed = rowFlags().numZusatz;
    const bool empty = text(rs->value(colZusatz1)).isEmpty();
    if (empty && needed) {
        message(QStringLiteral("Zusatz fehlt."), QStringLiteral("Fehler"));
        return false;
    }
    if (!empty && !needed)
        message(QStringLiteral("Zusatz nicht erforderlich."), QStringLiteral("Warnung"));
    return true;
}

// Outside version 2 this returns False at once, so beforeColUpdate refuses edits of the column and
// ListChosen puts the old value back. In version 2 a filled value must first exist in the list,
// even in a row without a code; after that the code's flag is compared as for the numeric
// addition.
bool InspSchachtGridHandler::TextZusatzCheck()
{
    if (m_version != 2)
        return false;
    const ado::RecordsetPtr rs = m_core->copy();
    const QString value = text(rs->value(colZusatz2)).trimmed();
    if (!value.isEmpty()) {
        // The text addition is an id of Textzusatz_Schacht: a whole number, never criteria text.
        bool known = false;
        const ado::RecordsetPtr list = catalogue().recordset(QStringLiteral("rsTextZusatzSchacht"));
        bool isNumber = false;
        // Text that is not a whole number, such as "7a", fails the conversion and is reported as
        // invalid without a search; "7" becomes the criteria ID=7.
        const qlonglong id = value.toLongLong(&isNumber);
        if (list && isNumber) {
            // The recordset is shared by the program and find moves its current row. The saver
            // restores its state at the end of this block, so eof has to be read before that.
            ScopedRecordsetState state(list);
            list->find(QStringLiteral("ID=") + QString::number(id), 0, ado::adSearchForward,
                       int(ado::adBookmarkFirst));
            known = !list->eof();
        }
        if (!known) {
            message(QStringLiteral("Textzusatz ungültig."), QStringLiteral("Fehler"));
            return false;
        }
    }
    if (text(rs->value(colKuerzel)).isEmpty())
        return true;
    const bool needed = rowFlags().textZusatz;
    if (value.isEmpty() && needed) {
        message(QStringLiteral("Textzusatz fehlt."), QStringLiteral("Fehler"));
        return false;
    }
    if (!value.isEmpty() && !needed)
        message(QStringLiteral("Textzusatz nicht erforderlich."), QStringLiteral("Warnung"));
    return true;
}

// Runs while the new value is already in the copy, which is why the checks read the row instead of
// taking a parameter. Setting cancel refuses the edit; columns other than the code and the two
// additions pass unchecked.
void InspSchachtGridHandler::beforeColUpdate(int col, const QVariant&, bool& cancel)
{
    const ado::RecordsetPtr rs = m_core->copy();
    if (col == colKuerzel) {
        const QString typed = text(rs->value(colKuerzel));
        // A text longer than four characters is refused without a lookup: five characters give id
        // 0 and go straight to the message.
        const int32_t id = typed.size() > 4 ? 0 : SetKuerzelInfo(false);
        if (id != 0) {
            rs->setValue(colKuerzelID, id);
            return;
        }
        message(QStringLiteral("Unzulässiges Kürzel (") + typed + QLatin1Char(')'), QStringLiteral("Fehler"));
        cancel = true;
    } else if (col == colZusatz1) {
        cancel = !NumZusatzCheck();
    } else if (col == colZusatz2) {
        cancel = !TextZusatzCheck();
    }
}

// Each of the three queries returns the names Id, Kuerzel and ListText, so one loop can fill the
// list for any of the columns. An empty result leaves the list as it was and shows nothing.
void InspSchachtGridHandler::ShowList(int col)
{
    CopyModel& model = m_core->model();
    int row = m_core->currentRow();
    if (row < 0 || !model.recordset())
        return;
    QString sql;
    QVariant preselect;
    if (col == colKuerzel) {
        // Both versions share one table and are told apart by id: 99 is offered for version 1, 101
        // for any other version, and 100 for neither.
        sql = QStringLiteral("SELECT ID, Kuerzel, Langtext AS ListText FROM Kuerzel_Schacht WHERE "
                             "(((Kuerzel_Schacht.ID)") +
              (m_version == 1 ? QStringLiteral("<") : QStringLiteral(">")) +
              QStringLiteral("100)) ORDER BY Kuerzel");
        preselect = model.cell(row, colKuerzelID);
    } else if (col == colZusatz1) {
        // The possible numeric additions depend on the code, so a row without a code id has no
        // list.
        const QVariant code = model.cell(row, colKuerzelID);
        if (basic::IsNull(code))
            return;
        sql = QStringLiteral("SELECT NumZusatz as Id, NumZusatz as Kuerzel, Beschreibung AS ListText FROM "
                             "[Info-NumZusatzSchacht] WHERE KuerzelId = ") +
              QString::number(basic::CLng(code));
        preselect = model.cell(row, colZusatz1);
    } else if (col == colZusatz2) {
        sql = QStringLiteral(
            "SELECT ID, ID AS Kuerzel, Beschreibung AS ListText FROM Textzusatz_Schacht ORDER BY ID");
        preselect = model.cell(row, colZusatz2);
    } else {
        return;
    }
    // ListChosen ignores calls while this is false, so nothing is taken from a half-filled list.
    // Each way out from here on has to set it again, or later choices would be lost.
    m_listReady = false;
    try {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
        if (rs->eof()) {
            rs->close();
            m_listReady = true;
            return;
        }
        QTableView* view = m_core->view();
        // The row and column positions count from the viewport, which begins after the headers;
        // the header sizes are therefore added when the list is moved. mapTo needs the list's
        // parent to be an ancestor of the view.
        const QPoint topLeft = view->mapTo(
            m_list->parentWidget(),
            QPoint(view->columnViewportPosition(col), view->rowViewportPosition(row) + view->rowHeight(row)));
        m_list->move(topLeft.x() + view->verticalHeader()->width(),
                     topLeft.y() + view->horizontalHeader()->height());
        m_list->setFixedWidth(forms::twipsToPixels(5000));
        // The cell is remembered because the choice comes later, when the grid's current cell may
        // be another one.
        m_listColumn = col;
        m_listRow = row;
        m_list->clear();
        for (; !rs->eof(); rs->moveNext()) {
            const int id = basic::CLng(basic::Nz(rs->value(QStringLiteral("Id"))));
            auto* item =
                new QListWidgetItem(text(rs->value(QStringLiteral("Kuerzel"))) + QStringLiteral(" - ") +
                                    text(rs->value(QStringLiteral("ListText"))));
            item->setData(Qt::UserRole, id);
            m_list->addItem(item);
            if (!basic::IsNull(preselect) && basic::IsNumeric(preselect) && basic::CLng(preselect) == id)
                m_list->setCurrentItem(item);
        }
        rs->close();
        m_list->setVisible(true);
        m_list->raise();
        // The focus watch hides the list when it loses the focus, so it has to get the focus
        // first.
        m_list->setFocus();
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowError(false);
    }
    m_listReady = true;
}

// Writes the chosen entry into the remembered row and commits it, then hides the list, also after
// an error or when the row cannot be reached.
void InspSchachtGridHandler::ListChosen(int index)
{
    if (!m_listReady || index < 0 || index >= m_list->count())
        return;
    // SetKuerzelInfo(true) reads the list's current item in version 2, so the chosen entry must be
    // the current one before it runs.
    m_list->setCurrentRow(index);
    const int32_t id = m_list->item(index)->data(Qt::UserRole).toInt();
    CopyModel& model = m_core->model();
    const int row = m_listRow;
    try {
        if (model.moveTo(row)) {
            const ado::RecordsetPtr rs = m_core->copy();
            const bool adding = model.isNewRow(row);
            if (m_listColumn == colKuerzel) {
                rs->setValue(colKuerzelID, id);
                rs->setValue(colKuerzel, m_version == 1 ? m_tab96->GetKuerzel(id) : m_tab01->GetKuerzel(id));
                SetKuerzelInfo(true);
                // A row still being added is not checked, as its additions may yet be entered. For
                // an existing row the checks only inform: their results do not take the new code
                // back.
                if (!adding && NumZusatzCheck())
                    TextZusatzCheck();
            } else if (m_listColumn == colZusatz2) {
                // The check reads the copy, so the new id has to be written first and the old one
                // kept. If 3 is replaced by 5 and 5 fails, 3 is written again.
                const QVariant old = rs->value(colZusatz2);
                rs->setValue(colZusatz2, id);
                if (!TextZusatzCheck())
                    rs->setValue(colZusatz2, old);
            } else if (m_listColumn == colZusatz1) {
                rs->setValue(colZusatz1, id);
            }
            model.commitEdit(row);
        }
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowError(false);
    }
    m_list->setVisible(false);
}

} // namespace obsgrid
