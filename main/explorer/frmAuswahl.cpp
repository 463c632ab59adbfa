/*
 * Drives the window in which a named selection of sections is edited, together with the manager
 * that keeps at most one such window open. The shared recordset rsAuswahl supplies the current
 * selection; its moves refresh the name and remark fields, and the section list is then requeried
 * for that row. Edits reach the record when a field loses focus, while the section commands change
 * or read the membership rows in AuswahlHaltung. Two flags steer the flow: mbDoMoveEvents decides
 * whether a move refills the list, and mbDoActivateEvent whether the next activation returns to
 * the main window's selection.
 */
#include "explorer/frmAuswahl.h"

#include "explorer/DialogManager.h"

#include "checks/CheckerVersion.h"
#include "classification96/BewerterRegistry.h"
#include "controls/FqDBNavigation.h"
#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/data/DE.h"
#include "core/windows/FQStatusBar.h"
#include "core/app/MainWindowHost.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/data/TabellenID.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"
#include "records/TabAuswahl.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The cursor is forward-only, so a caller can walk the result once from its first row and must not
// rely on moving back. The recordset is separate from the shared ones of DE, so reading it moves
// none of their positions.
ado::RecordsetPtr readOnly(const QString& sql)
{
    const ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(sql, DE::instance().connFQ(), ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdText);
    return rs;
}

// The section graphic and the section dialog stop following the moves of rsUHaltung for the length
// of a walk over it, and follow them again at its end, also when the walk fails.
class SectionMovesOff {
public:
    // Create it before the first move of rsUHaltung and keep it alive until the last one,
    // including the move that restores the old row.
    SectionMovesOff()
    {
        services::Grafik().setDoMoveEvents(false);
        if (RecordDialog* dialog = DialogManager::instance().Form(DialogKind::UHaltung))
            dialog->setDoMoveEvents(false);
    }
    // Both followers are switched on without regard to their state before. The dialog is looked up
    // again instead of being remembered, because it may have been opened or closed in the
    // meantime.
    ~SectionMovesOff()
    {
        if (RecordDialog* dialog = DialogManager::instance().Form(DialogKind::UHaltung))
            dialog->setDoMoveEvents(true);
        services::Grafik().setDoMoveEvents(true);
    }
    // A copy would run the destructor twice and turn the events on again while the walk is still
    // going.
    SectionMovesOff(const SectionMovesOff&) = delete;
    SectionMovesOff& operator=(const SectionMovesOff&) = delete;
};

// The busy state and the window's wait cursor for the length of a command.
class BusyWindow {
public:
    // The window must outlive this object, since the destructor uses the stored pointer to take
    // the cursor back. Use it as a local variable, so that early returns and exceptions also end
    // the busy state.
    explicit BusyWindow(QWidget* window) : m_window(window)
    {
        FQStatusBar::instance().Arbeite();
        m_window->setCursor(Qt::WaitCursor);
    }
    ~BusyWindow()
    {
        m_window->unsetCursor();
        FQStatusBar::instance().Bereit();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget* m_window;
};

} // namespace

// The order matters: the widgets are built before the move handler is attached, because that
// handler writes to them. A move that reports an error only refreshes the buttons, so no fields
// are read from a row that was not reached. The closing showRow and EnableButtons give the right
// state even if no move has happened yet.
frmAuswahl::frmAuswahl(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAuswahl"));
    DE& de = DE::instance();
    mRs = de.recordset(QStringLiteral("rsAuswahl"));
    mListCommand = de.command(QStringLiteral("FullHaltungNameByAuswahl"));
    mRsList = de.recordset(QStringLiteral("rsFullHaltungNameByAuswahl"));
    buildWindow();
    if (mRs)
        mRs->onMoveComplete(this, [this](ado::EventReasonEnum, const ado::Error* error,
                                         ado::EventStatusEnum& status, ado::Recordset*) {
            if (!error && status != ado::adStatusErrorsOccurred)
                mRs_MoveComplete();
            else
                EnableButtons();
        });
    Navigator->setRecordset(mRs);
    Navigator->setHelpFile(app::HelpFile());
    DialogManager::instance().ReadFormSettings(this);
    showRow();
    EnableButtons();
}

// The recordset belongs to DE and can go on moving after this window is gone; without the
// disconnect its handler would call into a destroyed object.
frmAuswahl::~frmAuswahl()
{
    if (mRs)
        mRs->disconnectEvents(this);
}

void frmAuswahl::buildWindow()
{
    setWindowTitle(QStringLiteral("Auswahl"));
    setProperty("HelpContextID", kHelpContext);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The height is final, but the width is only a minimum here: the end of this method widens the
    // window if the navigation bar needs more room.
    setFixedSize(forms::twipsToPixels(6600), forms::twipsToPixels(6090));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(50);
    // The event filter on this field and on the remark is what stores them: eventFilter reacts
    // when they lose focus, and there is no separate save command.
    txtName->installEventFilter(this);
    top->addWidget(txtName, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Bemerkung"), this), 1, 0, Qt::AlignTop);
    txtBemerkung = new QPlainTextEdit(this);
    txtBemerkung->setObjectName(QStringLiteral("txtBemerkung"));
    txtBemerkung->setFixedHeight(60);
    txtBemerkung->installEventFilter(this);
    top->addWidget(txtBemerkung, 1, 1);
    layout->addLayout(top);

    fk = new QTabWidget(this);
    fk->setObjectName(QStringLiteral("fk"));
    auto* sectionsTab = new QWidget(fk);
    auto* tabLayout = new QVBoxLayout(sectionsTab);
    auto* buttons = new QHBoxLayout;
    chkMoveRS = new QPushButton(QStringLiteral("navigieren"), sectionsTab);
    chkMoveRS->setObjectName(QStringLiteral("chkMoveRS"));
    chkMoveRS->setCheckable(true);
    chkMoveRS->setToolTip(QStringLiteral("Zuletzt angeklickte Haltung wird zur aktuellen Haltung"));
    cmdBewerten = new QPushButton(QStringLiteral("bewerten"), sectionsTab);
    cmdBewerten->setObjectName(QStringLiteral("cmdBewerten"));
    buttons->addWidget(chkMoveRS);
    buttons->addWidget(cmdBewerten);
    buttons->addStretch();
    tabLayout->addLayout(buttons);
    lstHaltungen = new QListWidget(sectionsTab);
    lstHaltungen->setObjectName(QStringLiteral("lstHaltungen"));
    // Several rows can be marked at once. The marked rows are what cmdLoeschen_Click removes,
    // whereas the single current row is what lstHaltungen_Click navigates to.
    lstHaltungen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabLayout->addWidget(lstHaltungen);
    auto* lower = new QHBoxLayout;
    cmdLoeschen = new QPushButton(QStringLiteral("Löschen"), sectionsTab);
    cmdLoeschen->setObjectName(QStringLiteral("cmdLoeschen"));
    cmdHaltungsauswahl =
        new QPushButton(QStringLiteral("aktuelle Haltungs-/Leitungs-Auswahl einfügen"), sectionsTab);
    cmdHaltungsauswahl->setObjectName(QStringLiteral("cmdHaltungsauswahl"));
    lower->addWidget(cmdLoeschen);
    lower->addWidget(cmdHaltungsauswahl);
    lower->addStretch();
    tabLayout->addLayout(lower);
    lblAnzahl = new QLabel(QStringLiteral("Anzahl: 0"), sectionsTab);
    lblAnzahl->setObjectName(QStringLiteral("lblAnzahl"));
    tabLayout->addWidget(lblAnzahl);
    fk->addTab(sectionsTab, QStringLiteral("&Haltungen/Leitungen"));

    // The classification summary: built, but hidden when the window loads.
    auto* summary = new QWidget(fk);
    auto* grid = new QGridLayout(summary);
    const char* columns[4] = {"Gesamt", "RW", "MW", "SW"};
    const char* tips[4] = {"", "Regenwasser", "Mischwasser", "Schmutzwasser"};
    for (int c = 0; c < 4; ++c) {
        auto* label = new QLabel(QString::fromUtf8(columns[c]), summary);
        label->setToolTip(QString::fromUtf8(tips[c]));
        // Column 0 and row 0 hold the captions, so the value for row r and column c sits at (r +
        // 1, c + 1).
        grid->addWidget(label, 0, c + 1);
    }
    const char* rows[4] = {"Systemklasse", "Systemzahl", "Anzahl", "Gesamtlänge"};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r]), summary), r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            auto* box = new QLineEdit(summary);
            box->setReadOnly(true);
            grid->addWidget(box, r + 1, c + 1);
        }
    }
    fk->addTab(summary, QStringLiteral("Bewertung"));
    fk->setTabVisible(1, false);
    layout->addWidget(fk, 1);

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setButtonCaption(false);
    Navigator->setShowCheck(false);
    Navigator->setHelpContextID(kHelpContext);
    layout->addWidget(Navigator);
    // The fixed width holds the whole navigation bar, so that no button ("?" last) is hidden
    // behind the bar's extension arrow.
    const QMargins margins = layout->contentsMargins();
    setFixedWidth(std::max(width(), Navigator->sizeHint().width() + margins.left() + margins.right()));

    connect(cmdLoeschen, &QPushButton::clicked, this, [this] { cmdLoeschen_Click(); });
    connect(cmdHaltungsauswahl, &QPushButton::clicked, this, [this] { cmdHaltungsauswahl_Click(); });
    connect(cmdBewerten, &QPushButton::clicked, this, [this] { cmdBewerten_Click(); });
    connect(lstHaltungen, &QListWidget::itemClicked, this, [this] { lstHaltungen_Click(); });
    // The new row gets its ID as a provisional name, for example "12" for ID 12, so it never
    // starts with the empty name that txtName_Validate rejects. The name is then selected so that
    // typing replaces it. This handler adds no row itself; it fills and stores the one the
    // recordset stands on.
    connect(Navigator, &controls::FqDBNavigation::ClickNew, this, [this](bool&) {
        const int32_t id = TabellenID::instance().NextId(11);
        mRs->setValue(QStringLiteral("ID"), id);
        mRs->setValue(QStringLiteral("Name"), QString::number(id));
        mRs->update();
        showRow();
        txtName->setFocus();
        txtName->selectAll();
    });
    // Setting bCancel tells the navigation bar that the user declined. After a confirmation only
    // the displayed list is emptied here; the handler itself deletes no record.
    connect(Navigator, &controls::FqDBNavigation::ClickDelete, this, [this](bool& bCancel) {
        if (!modUtil::ConfirmDelete()) {
            bCancel = true;
            return;
        }
        lstHaltungen->clear();
    });
    connect(Navigator, &controls::FqDBNavigation::MoveCompleted, this, [this](int&) {
        if (setMainAuswahl)
            setMainAuswahl(currentId());
    });
}

// Returns 0 when there is no recordset or no current row, so 0 stands for "no selection" wherever
// this ID is passed on.
int32_t frmAuswahl::currentId() const
{
    if (!mRs || mRs->bof() || mRs->eof())
        return 0;
    return mRs->value(QStringLiteral("ID")).toInt();
}

// mFilling makes storeField ignore any call that arrives while the fields are being filled, so
// showing a row can't write to it. Without a current row both fields are emptied and disabled.
void frmAuswahl::showRow()
{
    const bool onRow = mRs && !mRs->bof() && !mRs->eof();
    mFilling = true;
    txtName->setText(onRow ? mRs->value(QStringLiteral("Name")).toString() : QString());
    txtBemerkung->setPlainText(onRow ? mRs->value(QStringLiteral("Bemerkung")).toString() : QString());
    mFilling = false;
    txtName->setEnabled(onRow);
    txtBemerkung->setEnabled(onRow);
}

// Writes one field and updates the record at once. An unchanged value is skipped, so merely
// tabbing through a field causes no database write.
void frmAuswahl::storeField(const QString& field, const QVariant& value)
{
    if (mFilling || !mRs || mRs->bof() || mRs->eof())
        return;
    if (mRs->value(field) == value)
        return;
    mRs->setValue(field, value);
    mRs->update();
}

void frmAuswahl::RebindControls()
{
    showRow();
}

// Leaves the recordset on the row found, or on the first row with a false result if the ID doesn't
// exist. The search runs forward from the current row, hence the moveFirst before it; a miss ends
// at eof, hence the one after it. These are real moves of the shared recordset, so they can
// trigger mRs_MoveComplete.
bool frmAuswahl::FindAuswahlById(int32_t lId)
{
    if (!mRs || mRs->recordCount() == 0)
        return false;
    mRs->moveFirst();
    mRs->find(QStringLiteral("ID=") + QString::number(lId));
    if (!mRs->eof())
        return true;
    mRs->moveFirst();
    return false;
}

// An ID of 0 means "whatever the main window has selected", asked through the aktAuswahl callback;
// without a callback it stays 0. An ID that isn't found leaves the window on the first selection.
void frmAuswahl::SetAuswahl(int32_t lId)
{
    if (lId == 0)
        lId = aktAuswahl ? aktAuswahl() : 0;
    FindAuswahlById(lId);
    EnableButtons();
}

// Inserting sections needs a selection to put them in; deleting also needs at least one section in
// the list. The result therefore depends on the list's content, which is why SetHaltungList calls
// this again after filling it.
void frmAuswahl::EnableButtons()
{
    const bool rows = mRs && mRs->recordCount() > 0;
    cmdHaltungsauswahl->setEnabled(rows);
    cmdLoeschen->setEnabled(rows && lstHaltungen->count() > 0);
}

// The fields and buttons follow every successful move, but the list is requeried only while
// mbDoMoveEvents is on, which spares a query per step when other code walks the recordset.
void frmAuswahl::mRs_MoveComplete()
{
    showRow();
    EnableButtons();
    if (!mbDoMoveEvents || !mRs || mRs->bof() || mRs->eof())
        return;
    SetHaltungList();
}

// Reloads the sections of the current selection. The command's parameter has to be set before the
// requery, or the rows of the previous selection would come back.
void frmAuswahl::SetHaltungList()
{
    if (mListCommand && mListCommand->parameterCount() > 0)
        mListCommand->setParameterValue(0, currentId());
    if (mRsList)
        mRsList->requery();
    // The current section is remembered by ID because clear destroys the items. If 7 was current
    // and the new list holds 5, 7 and 9, 7 stays current; if 7 is gone, the first entry, 5, takes
    // its place.
    QVariant keep;
    if (QListWidgetItem* current = lstHaltungen->currentItem())
        keep = current->data(Qt::UserRole);
    lstHaltungen->clear();
    int rows = 0;
    QListWidgetItem* again = nullptr;
    if (mRsList && mRsList->recordCount() > 0) {
        for (mRsList->moveFirst(); !mRsList->eof(); mRsList->moveNext()) {
            auto* item =
                new QListWidgetItem(mRsList->value(QStringLiteral("FullName")).toString(), lstHaltungen);
            item->setData(Qt::UserRole, mRsList->value(QStringLiteral("HaltungID")).toInt());
            if (keep.isValid() && item->data(Qt::UserRole) == keep)
                again = item;
            ++rows;
        }
    }
    lblAnzahl->setText(QStringLiteral("Anzahl: ") + QString::number(rows));
    if (!again && lstHaltungen->count() > 0)
        again = lstHaltungen->item(0);
    // NoUpdate makes the item current without marking it. Otherwise a reload would mark a section
    // the user never chose, and the delete button would remove it.
    lstHaltungen->setCurrentItem(again, QItemSelectionModel::NoUpdate);
    EnableButtons();
}

void frmAuswahl::lstHaltungen_Click()
{
    // Clicks move the section table only while the "navigieren" button is pressed in; otherwise
    // they just mark entries.
    if (!chkMoveRS->isChecked())
        return;
    QListWidgetItem* item = lstHaltungen->currentItem();
    if (!item)
        return;
    // The graphic does not follow the move itself (it would draw twice): it is drawn once on the
    // section reached, and then follows the moves as it did before.
    GrafikService& grafik = services::Grafik();
    const bool follows = grafik.DoMoveEvents();
    modDBUtil::MoveToHaltung(item->data(Qt::UserRole).toInt(), true, true);
    try {
        grafik.Redraw();
    } catch (...) {
        // a graphic that cannot draw shows its last page; the selection window goes on
    }
    // Puts back the state read above rather than simply switching the events on, so a graphic that
    // was not following stays that way. The catch above lets a failed drawing still reach this
    // line.
    grafik.setDoMoveEvents(follows);
}

// Takes the sections out of the current selection only; the sections themselves stay. For
// selection 3 and IDs 4 and 9 the condition reads AuswahlID=3 AND HaltungID IN (4,9). The list
// must not be empty, since "IN ()" is not valid SQL; cmdLoeschen_Click checks this first.
void frmAuswahl::DeleteHaltungen(const QList<int32_t>& ids)
{
    QStringList list;
    for (int32_t id : ids)
        list << QString::number(id);
    DE::instance().connFQ()->execute(QStringLiteral("DELETE * FROM AuswahlHaltung WHERE AuswahlID=") +
                                     QString::number(currentId()) + QStringLiteral(" AND HaltungID IN (") +
                                     list.join(QLatin1Char(',')) + QStringLiteral(")"));
}

// Works on the marked entries, not on the current one, and asks for no confirmation. The list is
// then reloaded from the database, which also corrects the count and the buttons.
void frmAuswahl::cmdLoeschen_Click()
{
    QList<int32_t> ids;
    for (int i = 0; i < lstHaltungen->count(); ++i)
        if (lstHaltungen->item(i)->isSelected())
            ids << lstHaltungen->item(i)->data(Qt::UserRole).toInt();
    if (ids.isEmpty()) {
        forms::MsgBox(QStringLiteral("Es sind keine Haltungen markiert."), forms::vbInformation,
                      QStringLiteral("Haltungen aus Auswahl löschen"));
        return;
    }
    BusyWindow busy(this);
    DeleteHaltungen(ids);
    SetHaltungList();
}

// Reads only the first joined row, which is enough because cmdHaltungsauswahl_Click admits
// sections of one version only. A selection without sections gives 0.
int32_t frmAuswahl::GetVersionFromAuswahl(int32_t lId)
{
    const ado::RecordsetPtr rs = readOnly(
        QStringLiteral(
            "SELECT Untersuchung.VersionsNr FROM (Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = "
            "UHaltung.UntersuchungID) INNER JOIN AuswahlHaltung ON UHaltung.ID = AuswahlHaltung.HaltungID "
            "WHERE AuswahlHaltung.AuswahlID = ") +
        QString::number(lId));
    return rs->eof() ? 0 : checks::VersionFromVersionsNr(rs->value(QStringLiteral("VersionsNr")));
}

// Adds every section of the currently filtered section table to the selection, but only if they
// all share one version and it matches the sections already there. Each check comes before the
// insertion, so a refusal adds nothing.
void frmAuswahl::cmdHaltungsauswahl_Click()
{
    BusyWindow busy(this);
    {
        // The inner block ends before the list is reloaded. Locals are destroyed in reverse order,
        // so the bookmark is restored while the move events are still off, and the graphic and
        // dialog don't react to that jump.
        SectionMovesOff movesOff;
        const ado::RecordsetPtr sections = DE::instance().recordset(QStringLiteral("rsUHaltung"));
        if (!sections || sections->recordCount() == 0)
            return;
        // The walk puts the table view's current section back on every path.
        struct Back {
            ado::RecordsetPtr rs;
            QVariant bookmark;
            ~Back()
            {
                // An exception leaving a destructor would end the program, so a bookmark that can
                // no longer be set is ignored. If the table had no current row at the start, the
                // bookmark is invalid and nothing is restored.
                try {
                    if (bookmark.isValid())
                        rs->setBookmark(bookmark);
                } catch (const com::ComError&) {
                }
            }
        } back{sections, (!sections->bof() && !sections->eof()) ? sections->bookmark() : QVariant()};
        // The versions of all surveys at once; each section takes its survey's (none for a
        // section without survey).
        QHash<int32_t, QVariant> versions;
        const ado::RecordsetPtr surveys = readOnly(QStringLiteral("SELECT ID, VersionsNr FROM Untersuchung"));
        for (; !surveys->eof(); surveys->moveNext())
            versions.insert(surveys->value(QStringLiteral("ID")).toInt(), surveys->value(QStringLiteral("VersionsNr")));
        QList<int32_t> ids;
        QVariant first;
        bool mixed = false;
        for (sections->moveFirst(); !sections->eof(); sections->moveNext()) {
            const int32_t id = sections->value(QStringLiteral("ID")).toInt();
            const QVariant survey = sections->value(QStringLiteral("UntersuchungID"));
            const QVariant version = basic::IsNull(survey) ? QVariant() : versions.value(survey.toInt());
            // The first section sets the version that the others are compared with, using the raw
            // VersionsNr values. With 2, 2, 3 the walk stops at the third section; ids is then
            // incomplete, but it goes unused because mixed leads to the refusal below. Sections
            // without a survey carry an invalid variant and match each other.
            if (ids.isEmpty())
                first = version;
            else if (version != first) {
                mixed = true;
                break;
            }
            ids << id;
        }
        const int32_t filtered = checks::VersionFromVersionsNr(first);
        const int32_t selection = GetVersionFromAuswahl(currentId());
        // A selection version of 0 puts up no restriction, so an empty selection accepts any
        // single version. If the selection has version 2 and the filtered sections have 3, they
        // are refused.
        if (mixed || (selection != 0 && selection != filtered)) {
            forms::MsgBox(
                QStringLiteral(
                    "Die aktuell gefilterten Haltungen gehören zu verschiedenen ISYBAU-Versionen. ") +
                    QStringLiteral("\r\n") +
                    QStringLiteral("Eine Auswahl darf nur Haltungen derselben ISYBAU-Version enthalten,") +
                    QStringLiteral("\r\n") +
                    QStringLiteral("bitte korrigieren Sie die Filtereinstellungen der Haltungstabelle!"),
                forms::vbCritical, QStringLiteral("Fehler"));
            return;
        }
        TabAuswahl tab;
        tab.AddHaltungen(currentId(), ids, first);
    }
    SetHaltungList();
}

// Classifies the sections of the current selection with the classifier for its version. The
// activation flag is cleared first because closing the dialogs opened here reactivates this
// window, and SetAuswahl(0) could then move it to another selection.
void frmAuswahl::cmdBewerten_Click()
{
    mbDoActivateEvent = false;
    try {
        // Taken before any work so that ShowAfter can limit the error window to entries logged
        // from this run on.
        const QDateTime start = ErrorLogger::instance().RunStart();
        // A pending edit is written first, so the classification doesn't start with unsaved
        // changes in the selection record.
        if (mRs && !mRs->bof() && !mRs->eof() && mRs->editMode() != ado::adEditNone)
            mRs->update();
        const int32_t version = GetVersionFromAuswahl(currentId());
        using bewertung::ClassifierSlot;
        // Versions 1 and 2 have their own classifiers; any other value, including the 0 of an
        // empty selection, takes Haltung06. Only that slot is given the version in the parameter
        // dialog, the other two get 0.
        const ClassifierSlot slot = version == 1   ? ClassifierSlot::Haltung96
                                    : version == 2 ? ClassifierSlot::Haltung01
                                                   : ClassifierSlot::Haltung06;
        std::unique_ptr<bewertung::ClassifierRun> run = bewertung::makeClassifierRun(slot);
        if (!run)
            return;
        if (!run->ParameterDialog(false, slot == ClassifierSlot::Haltung06 ? version : 0))
            return;
        if (run->Auswahl(currentId()) > 0)
            ErrorFormManager::instance().ShowAfter(start, true);
    } catch (const std::exception& e) {
        // A ComError carries its own description text; other standard exceptions are shown through
        // what(). Catching them here ends the command with a message instead of letting them
        // escape into the event loop.
        const auto* com = dynamic_cast<const com::ComError*>(&e);
        forms::MsgBox(com ? com->description() : QString::fromUtf8(e.what()));
    }
}

// Trims the name, shows the trimmed text and stores it. A blank name such as "   " is refused with
// a message, focus returns to the field and the record keeps its old name. Without a current row
// there is nothing to check, so the result is true.
bool frmAuswahl::txtName_Validate()
{
    if (!mRs || mRs->recordCount() == 0 || mRs->bof() || mRs->eof())
        return true;
    const QString name = txtName->text().trimmed();
    txtName->setText(name);
    if (name.isEmpty()) {
        forms::MsgBox(QStringLiteral("Auswahlen müssen benannt werden."), forms::vbExclamation,
                      QStringLiteral("Fehler"));
        txtName->setFocus();
        return false;
    }
    storeField(QStringLiteral("Name"), name);
    return true;
}

// The remark is stored with at most 255 characters; longer text is cut. The event is always passed
// on, so the fields still do their own focus handling.
bool frmAuswahl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtName)
            txtName_Validate();
        else if (watched == txtBemerkung)
            storeField(QStringLiteral("Bemerkung"), txtBemerkung->toPlainText().left(255));
    }
    return QDialog::eventFilter(watched, event);
}

// Activation changes are reported on gaining and on losing focus, so only the gain is acted on.
// mbDoActivateEvent works once: when it is false, one activation is skipped and the flag is set
// again for the next.
void frmAuswahl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (mbDoActivateEvent)
            SetAuswahl(0);
        mbDoActivateEvent = true;
    }
    QDialog::changeEvent(event);
}

// List refills are switched off before the signal goes out, because the main window's reaction may
// move the shared recordset while this window is closing.
void frmAuswahl::closeEvent(QCloseEvent* event)
{
    DialogManager::instance().SaveFormSettings(this);
    mbDoMoveEvents = false;
    emit CloseForm();
    event->accept();
}

// ---- AuswahlManager -------------------------------------------------------------------------------

AuswahlManager& AuswahlManager::instance()
{
    static AuswahlManager manager;
    return manager;
}

// Opens the window on selection lId, or brings the open one to the front. The callbacks are handed
// over only when the window is created, so they have to be set on the manager before the first
// Show.
void AuswahlManager::Show(int32_t lId)
{
    if (!m_form) {
        MainWindowHost* main = frmMain();
        m_form = new frmAuswahl(main ? main->mainWidget() : nullptr);
        m_form->setAttribute(Qt::WA_DeleteOnClose);
        m_form->aktAuswahl = aktAuswahl;
        m_form->setMainAuswahl = setMainAuswahl;
        // Forgetting the pointer at once keeps the other methods from using a window that is about
        // to delete itself. The next Show then builds a new one.
        QObject::connect(m_form, &frmAuswahl::CloseForm, m_form, [this] {
            m_form = nullptr;
            if (MainWindowHost* main = frmMain())
                main->SetAuswahl(0);
        });
    }
    m_form->SetAuswahl(lId);
    // Requested explicitly, because positioning refills the list only if the recordset really
    // moves and move events are on.
    m_form->SetHaltungList();
    // Showing or raising the window activates it; without this flag that activation would replace
    // lId with the main window's selection.
    m_form->mbDoActivateEvent = false;
    if (m_form->isVisible()) {
        m_form->raise();
        m_form->activateWindow();
    } else {
        m_form->show();
    }
}

void AuswahlManager::SetAktAuswahl()
{
    if (m_form)
        m_form->SetAuswahl(0);
}

void AuswahlManager::RefreshHaltungList()
{
    if (m_form)
        m_form->SetHaltungList();
}

void AuswahlManager::RebindControls()
{
    if (m_form)
        m_form->RebindControls();
}

// Turning the events back on doesn't refill the list; RefreshHaltungList does that for the moves
// made in between.
void AuswahlManager::DoMoveEvents(bool on)
{
    if (m_form)
        m_form->mbDoMoveEvents = on;
}

// Closing runs the CloseForm handler, which clears m_form, so a separate guarded pointer is needed
// to reach the window afterwards. It becomes null if the window has already been destroyed;
// otherwise the window is deleted right here instead of waiting for the deferred deletion.
void AuswahlManager::DeleteForm()
{
    if (m_form) {
        QPointer<frmAuswahl> form = m_form;
        form->close();
        if (form)
            delete form.data();
    }
    m_form = nullptr;
}
