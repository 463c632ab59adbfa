/*
 * Connects a table view over a disconnected copy of section observations with the code catalogue
 * of the survey's version and with a picker dialog. Loading, writing back and the clipboard are
 * left to GridCore, which calls back here for defaults, cell buttons and edits. A typed code
 * passes through beforeColUpdate, a picked one through PickCode; both use SetKuerzelInfo to bring
 * the units into the copy's current row. The version must be 1 or 2 before a code can be accepted.
 */
#include "observationgrids/InspektionGridHandler.h"

#include "observationgrids/frmKuerzelSelector.h"

#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "errors/ErrorLogger.h"
#include "explorer/DialogManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QMouseEvent>
#include <QTableView>

namespace obsgrid {

namespace {

// The numbers are column positions in the command's result and must agree with the Column enum.
// Column 3, the code text, is left out of fields although it can be edited, since the id in column
// 1 is what gets stored. The 20 widths belong to columns 0 to 19.
GridLayout sectionLayout()
{
    GridLayout l;
    l.command = QStringLiteral("InspektionByZustand");
    l.uniqueTable = QStringLiteral("Inspektion");
    l.sharedName = QStringLiteral("rsInspektion");
    l.runField = QStringLiteral("ZustandID");
    // The fields the grid shows and the user edits; the code travels as KuerzelID, the units come
    // from the catalogue, SZ and SK belong to the classification.
    l.fields = {{0, QStringLiteral("ID")},
                {2, QStringLiteral("ZustandID")},
                {1, QStringLiteral("KuerzelID")},
                {9, QStringLiteral("Streckenschaden")},
                {10, QStringLiteral("StreckenschadenNr")},
                {4, QStringLiteral("Stationierung")},
                {5, QStringLiteral("NumZusatz1")},
                {7, QStringLiteral("NumZusatz2")},
                {13, QStringLiteral("PositionVon")},
                {14, QStringLiteral("PositionBis")},
                {15, QStringLiteral("TmcStd")},
                {16, QStringLiteral("TmcMin")},
                {17, QStringLiteral("TmcSec")},
                {18, QStringLiteral("TmcVollHalb")},
                {19, QStringLiteral("Bemerkung")}};
    l.readOnly = {0,
                  1,
                  2,
                  InspektionGridHandler::colDim1,
                  InspektionGridHandler::colDim2,
                  InspektionGridHandler::colSZ,
                  InspektionGridHandler::colSK};
    l.buttons = {InspektionGridHandler::colKuerzel};
    l.counterSlot = 5;
    l.codeType = 1;
    l.widths = {104.9, 104.9, 104.9, 794.8, 705.3, 705.3, 450.1, 705.3, 450.1, 705.3,
                299.9, 404.8, 404.8, 404.8, 404.8, 404.8, 404.8, 404.8, 705.3, 3000.2};
    l.dataErrorTitle = QStringLiteral("Inspektionstexttabelle");
    return l;
}

} // namespace

InspektionGridHandler::InspektionGridHandler(QWidget* parent)
    : m_core(std::make_unique<GridCore>(parent, sectionLayout())), m_tab96(std::make_unique<KuerzelTab>()),
      m_tab01(std::make_unique<KuerzelTab01>())
{
    m_core->view()->setObjectName(QStringLiteral("grdInspektionstexte"));
    m_core->model().beforeColUpdate = [this](int col, const QVariant& old, bool& cancel) {
        beforeColUpdate(col, old, cancel);
    };
    // Runs while the copy stands on the new row, so the station lands there without moving to it
    // first.
    m_core->extraDefaults = [this] { m_core->copy()->setValue(colStation, 0); };
    m_core->cellButton = [this](int col) {
        if (col == colKuerzel)
            PickCode();
    };
    m_core->beforeMessage = [this] {
        if (beforeMessage)
            beforeMessage();
    };
    m_core->beforeDeleteQuestion = [this] {
        if (beforeDeleteQuestion)
            beforeDeleteQuestion();
    };
    // The point where a mouse button was last released places the code picker.
    QObject::connect(m_core->view(), &QAbstractItemView::pressed, m_core.get(),
                     [this] { m_released = m_core->view()->viewport()->mapFromGlobal(QCursor::pos()); });
}

// Stands here, where the code table classes are complete; the header only declares them forward,
// and the unique_ptr members could not delete them there.
InspektionGridHandler::~InspektionGridHandler() = default;

QWidget* InspektionGridHandler::widget() const
{
    return m_core->view();
}

void InspektionGridHandler::setZustandID(int32_t id)
{
    m_core->load(id);
}

void InspektionGridHandler::Refresh()
{
    // load writes pending edits back before it opens the run again, so a refresh is not a way to
    // discard them.
    m_core->load(m_core->zustandID());
}

bool InspektionGridHandler::Check(bool)
{
    return true; // section observations have no row rule in the grid
}

void InspektionGridHandler::Cancel()
{
    m_core->cancel();
}

void InspektionGridHandler::UpdateInspektionTabelle()
{
    m_core->writeBack();
}

void InspektionGridHandler::Copy2Clipboard()
{
    m_core->copyToClipboard();
}

void InspektionGridHandler::Dialog()
{
    m_core->openDialog(int16_t(DialogKind::Inspektion));
}

// Looks up the code text of the copy's current row, not its id, so a caller must write the text
// first. Storing the id is left to the caller. Without an open copy it returns 0 silently; with a
// version other than 1 or 2 it does so after a message.
int32_t InspektionGridHandler::SetKuerzelInfo()
{
    const ado::RecordsetPtr rs = m_core->copy();
    if (!rs)
        return 0;
    const QString code = basic::Nz(rs->value(colKuerzel), QString()).toString();
    const KuerzelTabCommon* tab = nullptr;
    if (m_version == 1)
        tab = m_tab96.get();
    else if (m_version == 2)
        tab = m_tab01.get();
    if (!tab) {
        if (beforeMessage)
            beforeMessage();
        forms::MsgBox(QStringLiteral("InspGridHandler: SetKurzelInfo: IsyVersion nicht gestetzt!"),
                      forms::vbOKOnly, QString(), m_core->view());
        return 0;
    }
    const std::optional<codes::SectionCodeDetails> d = tab->Details(code);
    const int32_t id = d ? d->id : 0;
    if (id > 0) {
        // A missing unit is written as null so that the previous code's unit disappears. For an
        // unknown code both unit columns stay as they are.
        rs->setValue(colDim1, d->dimZusatz1.isEmpty() ? QVariant() : QVariant(d->dimZusatz1));
        rs->setValue(colDim2, d->dimZusatz2.isEmpty() ? QVariant() : QVariant(d->dimZusatz2));
    }
    return id;
}

void InspektionGridHandler::beforeColUpdate(int col, const QVariant&, bool& cancel)
{
    if (col != colKuerzel)
        return;
    const int32_t id = SetKuerzelInfo();
    if (id > 0) {
        // Without this the new text would show in the grid while the write-back stored the old
        // code, because only the id column is mapped to a table field.
        m_core->copy()->setValue(colKuerzelID, id);
        return;
    }
    const QString typed = basic::Nz(m_core->copy()->value(colKuerzel), QString()).toString();
    if (beforeMessage)
        beforeMessage();
    forms::MsgBox(QStringLiteral("Unzulässiges Kürzel (") + typed + QLatin1Char(')'), forms::vbExclamation,
                  QStringLiteral("Fehler"), m_core->view());
    cancel = true;
}

void InspektionGridHandler::PickCode()
{
    frmKuerzelSelector picker(m_core->view()->window());
    picker.setIsyBauVersion(m_version);
    if (m_version == 0)
        return;
    QTableView* view = m_core->view();
    // The point is kept relative to the viewport and turned into a screen position only now, so it
    // still fits after the window has moved.
    const QPoint global = view->viewport()->mapToGlobal(m_released);
    if (beforeDeleteQuestion)
        beforeDeleteQuestion();
    if (beforeMessage)
        beforeMessage();
    CopyModel& model = m_core->model();
    try {
        int row = m_core->currentRow();
        // An empty grid gets its first row here, because the picked code needs a row to go into.
        if (model.dataRows() == 0 && !model.adding()) {
            model.startNew();
            row = 0;
        }
        // Without a current cell the row being added is taken if there is one, otherwise the
        // first: with 3 stored rows that is row 3 or row 0.
        if (row < 0)
            row = model.isNewRow(model.dataRows()) && model.adding() ? model.dataRows() : 0;
        const QString code = basic::Nz(model.cell(row, colKuerzel), QString()).toString();
        // The picker takes its position in twips while Qt gives pixels, hence the conversion. An
        // id of 0 means that nothing was picked, and the row's code stays unchanged.
        const int32_t id = picker.Edit(code, float(forms::pixelsToTwips(global.x())),
                                       float(forms::pixelsToTwips(global.y())), view->window());
        if (id == 0)
            return;
        // The picked code goes into the row as a typed code would (its units with it).
        if (!model.moveTo(row)) {
            // When the row cannot be reached, the code goes into a new row, whose index is the
            // number of stored rows.
            model.startNew();
            row = model.dataRows();
        }
        const ado::RecordsetPtr rs = m_core->copy();
        rs->setValue(colKuerzelID, id);
        // The text has to be in place before SetKuerzelInfo, which finds the units by it. Its
        // result is not needed, as the picker has already given the id.
        rs->setValue(colKuerzel, picker.Kuerzel());
        SetKuerzelInfo();
        model.commitEdit(row);
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowError(false);
    }
}

} // namespace obsgrid
