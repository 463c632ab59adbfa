/*
 * Searches a second, read-only recordset for typed text and moves the caller's recordset to the
 * match by its ID. Load opens the search recordset and records a start position; cmdSuchen_Click
 * then drives SearchRecords, which alternates MoveToNextRecord and MatchCurrentRecord until a row
 * matches or the walk ends. Both recordsets need a field named ID, the link between them. The
 * search recordset keeps its place between clicks, so the next search goes on from the last match.
 * The parent column, excluded fields, query and connection must be set before setRecordset, which
 * loads the dialog.
 */
#include "frmNavSuchen.h"

#include "ControlUtil.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

namespace {

// The id is written without quotes, so 42 gives "ID=42"; it must be a value that can stand bare in
// a criterion.
QString idCriterion(const QVariant& id)
{
    return QStringLiteral("ID=") + basic::CStr(id);
}

} // namespace

frmNavSuchen::frmNavSuchen(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNavSuchen"));
    setWindowTitle(QStringLiteral("Suchen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtNach = new QLineEdit(this);
    txtNach->setObjectName(QStringLiteral("txtNach"));
    lstIn = new QListWidget(this);
    lstIn->setObjectName(QStringLiteral("lstIn"));
    cmdAlle = new QPushButton(QStringLiteral("alle"), this);
    cmdAlle->setObjectName(QStringLiteral("cmdAlle"));
    cmdKeine = new QPushButton(QStringLiteral("keine"), this);
    cmdKeine->setObjectName(QStringLiteral("cmdKeine"));
    cbRichtung = new QComboBox(this);
    cbRichtung->setObjectName(QStringLiteral("cbRichtung"));
    // The index of an entry is the direction MoveToNextRecord switches on; a changed order here
    // needs the same change there.
    cbRichtung->addItems({QStringLiteral("Alle"), QStringLiteral("Abwärts"), QStringLiteral("Aufwärts")});
    cbVergleichen = new QComboBox(this);
    cbVergleichen->setObjectName(QStringLiteral("cbVergleichen"));
    // Here too the index counts: MatchCurrentRecord takes it as the comparison.
    cbVergleichen->addItems({QStringLiteral("Teil des Feldinhaltes"), QStringLiteral("Ganzes Feld"),
                             QStringLiteral("Anfang des Feldinhaltes")});
    chkGrossKlein = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this);
    chkGrossKlein->setObjectName(QStringLiteral("chkGrossKlein"));
    chkParent = new QCheckBox(QStringLiteral("Nur in übergeordnetem Objekt"), this);
    chkParent->setObjectName(QStringLiteral("chkParent"));
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setTextVisible(false);
    // The range 0 to 1 shows an empty bar; 0 to 0 would make Qt show a running busy bar.
    progress->setRange(0, 1);
    progress->setValue(0);
    cmdSuchen = new QPushButton(QStringLiteral("Suchen"), this);
    cmdSuchen->setObjectName(QStringLiteral("cmdSuchen"));
    // Enter starts the search. The other buttons give up autoDefault, since in a dialog a focused
    // auto-default button would take Enter over.
    cmdSuchen->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    cmdHilfe->setObjectName(QStringLiteral("cmdHilfe"));
    cmdHilfe->setAutoDefault(false);
    cmdAlle->setAutoDefault(false);
    cmdKeine->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Nach:"), this), 0, 0);
    grid->addWidget(txtNach, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("In Feld:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(lstIn, 1, 1, 3, 1);
    grid->addWidget(cmdAlle, 1, 2);
    grid->addWidget(cmdKeine, 2, 2);
    grid->setRowStretch(3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Richtung:"), this), 4, 0);
    grid->addWidget(cbRichtung, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Vergleichen:"), this), 5, 0);
    grid->addWidget(cbVergleichen, 5, 1, 1, 2);
    grid->addWidget(chkGrossKlein, 6, 1, 1, 2);
    grid->addWidget(chkParent, 7, 1, 1, 2);
    grid->addWidget(progress, 8, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSuchen);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHilfe);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(cmdSuchen, &QPushButton::clicked, this, [this] { cmdSuchen_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdAlle, &QPushButton::clicked, this, [this] { SelectAllFields(true); });
    connect(cmdKeine, &QPushButton::clicked, this, [this] { SelectAllFields(false); });
    connect(cmdHilfe, &QPushButton::clicked, this, [this] { cmdHilfe_Click(); });
    // A user's click on the check box (not a change made by the load step).
    connect(chkParent, &QCheckBox::clicked, this, [this] {
        // chkParent_Click lets errors through to a caller that drives the dialog; for a click
        // there is no such caller, so they are shown here.
        try {
            chkParent_Click();
        } catch (...) {
            mErrorManager.ShowCurrent();
        }
    });
}

frmNavSuchen::~frmNavSuchen()
{
    if (mSearchRs && mSearchRs->isOpen())
        mSearchRs->close();
}

// The count feeds the single-field test in FillFieldList, which subtracts it from the number of
// fields. Each entry must therefore name a different, existing field position.
void frmNavSuchen::setExcludedFields(const QVariant& varEx)
{
    if (IsArray(varEx)) {
        ExcludedFields = varEx;
        mExcludedCount = int16_t(ArrayLength(varEx));
    } else {
        ExcludedFields = QVariant();
        mExcludedCount = 0;
    }
}

void frmNavSuchen::setRecordset(const ado::RecordsetPtr& rs)
{
    mRecordset = rs;
    // The parent id is read once, from the row that is current at this moment. Later moves of the
    // main recordset do not change it.
    if (!ParentCol.isEmpty() && rs)
        mParentId = basic::CLng(rs->value(ParentCol));
    if (!mLoaded)
        Load();
    // Runs even right after Load, which has filled the list already. For a dialog that was loaded
    // before, this applies newly excluded fields; ticks the user made are lost.
    FillFieldList();
}

void frmNavSuchen::Load()
{
    if (mLoaded)
        return;
    // A loaded dialog starts from its design state.
    txtNach->clear();
    chkGrossKlein->setChecked(false);
    chkParent->setChecked(false);
    progress->setRange(0, 1);
    progress->setValue(0);
    unsetCursor();

    cbRichtung->setCurrentIndex(0);
    cbVergleichen->setCurrentIndex(0);
    chkParent->setEnabled(!ParentCol.isEmpty());
    if (!Connection && mRecordset)
        Connection = mRecordset->activeConnection();

    bool haveRows = false;
    // A query set by the caller wins; otherwise the main recordset's own source is used.
    if (SearchQuery.isEmpty() && mRecordset) {
        SearchQuery = mRecordset->source();
        const ado::CommandPtr command = mRecordset->activeCommand();
        // The text of a command with parameters cannot be opened without their values, so the
        // command itself is executed to get the rows.
        if (command && command->parameterCount() > 0) {
            mSearchRs = command->execute();
            haveRows = true;
        }
    }
    if (!haveRows) {
        mSearchRs = ado::Recordset::create();
        // A bare table or view name is opened as the table; anything else as a statement.
        mSearchRs->open(SearchQuery, Connection, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdUnknown);
    }
    mErrorManager.Init(mSearchRs, this);
    FillFieldList();
    // Puts the search recordset on the caller's current record, so the search starts from there.
    // If the ID is not among the rows, it stands on the first row instead; the start position is
    // taken below in either case.
    if (mRecordset)
        FindInSearchRecordset(mRecordset->value(QStringLiteral("ID")), false);
    mStartPos = mSearchRs->bookmark();
    mSavedStartPos = QVariant();
    // Set last, so that a load that throws leaves the dialog unloaded and the next call tries
    // again.
    mLoaded = true;
}

void frmNavSuchen::Unload()
{
    if (mSearchRs && mSearchRs->isOpen())
        mSearchRs->close();
    mLoaded = false;
}

// Accepting, rejecting, Escape and the close box of a visible dialog all end here. Unloading comes
// first, so handlers of finished() already see the dialog unloaded.
void frmNavSuchen::done(int result)
{
    Unload();
    QDialog::done(result);
}

void frmNavSuchen::FillFieldList()
{
    lstIn->clear();
    const int count = mSearchRs ? mSearchRs->fields().count() : 0;
    for (int i = 0; i < count; ++i) {
        if (IsInArray(ExcludedFields, int16_t(i)))
            continue;
        auto* item = new QListWidgetItem(mSearchRs->fields().item(i).name(), lstIn);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The list row differs from the field position once a field is excluded: with position 1
        // left out, row 1 holds position 2. SearchRecords reads the position from here.
        item->setData(Qt::UserRole, i);
    }
    // With one field left, say 3 fields of which 2 are excluded, there is nothing to choose: it is
    // ticked, the list is locked and the two tick buttons vanish.
    const bool single = count - mExcludedCount == 1;
    if (single && lstIn->count() > 0)
        lstIn->item(0)->setCheckState(Qt::Checked);
    lstIn->setEnabled(!single);
    cmdAlle->setVisible(!single);
    cmdKeine->setVisible(!single);
}

// Returns false for a recordset at its end or an unknown id; after a failed find it returns to the
// first row, so the recordset is not left without a current row.
bool frmNavSuchen::FindInSearchRecordset(const QVariant& id, bool keepAsStart)
{
    if (mSearchRs->eof())
        return false;
    mSearchRs->moveFirst();
    mSearchRs->find(idCriterion(id));
    if (mSearchRs->eof()) {
        mSearchRs->moveFirst();
        return false;
    }
    if (keepAsStart)
        mStartPos = mSearchRs->bookmark();
    return true;
}

void frmNavSuchen::FindInMainRecordset(const QVariant& id)
{
    // A bookmark exists only on a row, so before the first or after the last one there is nothing
    // to keep.
    const bool onRow = !mRecordset->eof() && !mRecordset->bof();
    const QVariant kept = onRow ? mRecordset->bookmark() : QVariant();
    // find looks forward from the current row, so it must begin at the first one to reach rows
    // above.
    mRecordset->moveFirst();
    if (!mRecordset->eof())
        mRecordset->find(idCriterion(id));
    // Without a match the caller's recordset goes back to the row it was on.
    if (mRecordset->eof() && kept.isValid())
        mRecordset->setBookmark(kept);
}

void frmNavSuchen::cmdSuchen_Click()
{
    WalkResult result;
    bool completedRaised = false;
    try {
        setCursor(Qt::WaitCursor);
        emit WillStart();
        const int direction = cbRichtung->currentIndex();
        const int comparison = cbVergleichen->currentIndex();
        const bool withCase = chkGrossKlein->isChecked();
        bool bReportNotFound = true;
        result = SearchRecords(direction, comparison, withCase);
        // Null means that no field was ticked and SearchRecords has already said so. It becomes
        // Empty, so Completed carries an invalid value but no second message appears.
        if (result.kind == WalkResult::Null) {
            bReportNotFound = false;
            result.kind = WalkResult::Empty;
        }
        if (result.kind == WalkResult::Value && mRecordset)
            FindInMainRecordset(result.id);
        QVariant varRecord = result.kind == WalkResult::Value ? result.id : QVariant();
        // Set before the signal, so that an error thrown by a handler does not make the catch
        // block raise Completed again.
        completedRaised = true;
        emit Completed(varRecord);
        unsetCursor();
        if (result.kind == WalkResult::Empty && bReportNotFound) {
            forms::MsgBox(QStringLiteral("'") + txtNach->text() + QStringLiteral("' nicht gefunden."),
                          forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Suchergebnis"), this);
            // A failed walk can end beyond the last or before the first row; returning to the
            // start gives the next search a valid row to leave from.
            mSearchRs->setBookmark(mStartPos);
        }
    } catch (...) {
        unsetCursor();
        mErrorManager.ShowCurrent();
        if (!completedRaised) {
            QVariant varRecord = result.kind == WalkResult::Value ? result.id : QVariant();
            emit Completed(varRecord);
        }
    }
}

frmNavSuchen::WalkResult frmNavSuchen::SearchRecords(int direction, int comparison, bool withCase)
{
    mFieldPos.clear();
    for (int i = 0; i < lstIn->count(); ++i)
        if (lstIn->item(i)->checkState() == Qt::Checked)
            mFieldPos.push_back(int16_t(lstIn->item(i)->data(Qt::UserRole).toInt()));
    if (mFieldPos.empty()) {
        forms::MsgBox(QStringLiteral("In welchen Feldern soll gesucht werden?"),
                      forms::vbQuestion | forms::vbOKOnly, QStringLiteral("Suchen"), this);
        return {WalkResult::Null, QVariant()};
    }
    const int n = mSearchRs->recordCount();
    // The walk moves before it tests, so going down or up it would step past a single row. That
    // row is tested directly here, whatever the direction.
    if (n < 2) {
        if (n == 1) {
            mSearchRs->moveFirst();
            if (MatchCurrentRecord(0, comparison, withCase) >= 0)
                return {WalkResult::Value, mSearchRs->value(QStringLiteral("ID"))};
        }
        return {};
    }
    progress->setRange(0, n);
    int counter = 0;
    mVisited = 0;
    for (;;) {
        if (!MoveToNextRecord(direction))
            return {};
        progress->setValue(counter);
        if (MatchCurrentRecord(0, comparison, withCase) >= 0)
            return {WalkResult::Value, mSearchRs->value(QStringLiteral("ID"))};
        // Capped at n, because the walk round the rows can take more than n steps.
        if (counter < n)
            ++counter;
    }
}

bool frmNavSuchen::MoveToNextRecord(int direction)
{
    switch (direction) {
    // With 5 rows and the start at row 3 it visits 4, 5, 1 and 2, then stops on reaching 3. With
    // the start at row 1 the wrap lands on the start unnoticed; the walk goes on to row 2 and the
    // count of visits ends it at row 3.
    case 0: { // "Alle": round the rows once, from the record after the current one
        mSearchRs->moveNext();
        bool goOn = true;
        if (mSearchRs->eof())
            mSearchRs->moveFirst(); // the wrap-around is not tested against the start
        else if (mVisited > mSearchRs->recordCount() || mSearchRs->bookmark() == mStartPos)
            goOn = false;
        ++mVisited;
        return goOn;
    }
    case 1: // "Abwärts"
        mSearchRs->moveNext();
        return !mSearchRs->eof();
    case 2: // "Aufwärts"
        mSearchRs->movePrevious();
        return !mSearchRs->bof();
    default: // the list offers only the three directions; stopping keeps the walk finite
        return false;
    }
}

// Returns an index into mFieldPos, not a field position, or -1 when no ticked field matches. Null
// fields never match. Searching for "an" in "Hans" gives position 2, which meets comparison 0 but
// neither 1 nor 2. An empty search text is found at position 1 of any non-null field.
int frmNavSuchen::MatchCurrentRecord(int firstIndex, int comparison, bool withCase)
{
    QString wanted = txtNach->text();
    if (!withCase)
        wanted = wanted.toUpper();
    for (size_t index = size_t(std::max(firstIndex, 0)); index < mFieldPos.size(); ++index) {
        const QVariant value = mSearchRs->value(mFieldPos[index]);
        if (basic::IsNull(value))
            continue;
        QString text = basic::CStr(value);
        if (!withCase)
            text = text.toUpper();
        const int position = int(text.indexOf(wanted)) + 1; // as InStr: 1-based, 0 when absent
        if (position == 0)
            continue;
        bool match = false;
        switch (comparison) {
        case 0: // "Teil des Feldinhaltes"
            match = true;
            break;
        case 1: // "Ganzes Feld"
            // The text contains the wanted one, so equal length means they are equal.
            match = text.size() == wanted.size();
            break;
        case 2: // "Anfang des Feldinhaltes"
            match = position == 1;
            break;
        default:
            break;
        }
        // A field that holds the text without meeting the comparison does not end the test: a later
        // ticked field may still meet it.
        if (match)
            return int(index);
    }
    return -1;
}

void frmNavSuchen::chkParent_Click()
{
    if (chkParent->isChecked()) {
        // The start is taken after the filter is set, since the old one may belong to a row now
        // hidden. The old start is kept for the moment the box is unticked.
        mSearchRs->setFilter(QStringLiteral("ParentID=") + QString::number(mParentId));
        mSavedStartPos = mStartPos;
        mStartPos = mSearchRs->bookmark();
    } else {
        mSearchRs->setFilter(QVariant(0));
        mStartPos = mSavedStartPos;
    }
}

void frmNavSuchen::SelectAllFields(bool tick)
{
    for (int i = 0; i < lstIn->count(); ++i)
        lstIn->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

QString frmNavSuchen::helpFile()
{
    return helpFilePath();
}

void frmNavSuchen::cmdHilfe_Click()
{
    ShowHelpContext(this, mHelpContextID);
}

} // namespace controls
