/*
 * Drives one recordset from a toolbar that is built out of a static table of entries. A click
 * reaches onButton, which passes the key of the action to ButtonClick, and that picks the handler;
 * a handler typically raises a signal with a veto flag, works on the recordset and hands failures
 * to the error manager. Position text and button state follow the recordset's notifications, and
 * some handlers refresh them directly as well. The search, filter and sort objects live on the
 * stack for one action. Record actions need a prior setRecordset, since rs() throws without a
 * recordset.
 */
#include "FqDBNavigation.h"

#include "ControlUtil.h"
#include "frmTabelle.h"
#include "Images.h"
#include "NavPropertyPage.h"
#include "RecordsetFilter.h"
#include "RecordsetSearcher.h"
#include "RecordsetSorter.h"

#include "com/ErrorTraps.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace controls {

namespace {

// One row of the toolbar. Caption and tooltip are UTF-8 and have to be decoded as such because of
// the umlauts; image is read for buttons only, so the 0 in the other rows is never used.
struct EntryDesign {
    const char* key; // nullptr: no key
    enum Kind { Button, Placeholder, Separator } kind;
    const char* caption;
    const char* tooltip;
    int image;
};

// The eighteen toolbar entries, in order.
const std::array<EntryDesign, 18>& entryDesigns()
{
    // The row order is a contract: mEntries and mCaptions are filled in this order,
    // ApplyButtonCaptions finds a row by the index of its action, and entry() counts the rows from
    // 1. The array size has to change together with the rows; a size that is too large would add
    // empty rows that count as buttons, since Button is the enum's zero value.
    static const std::array<EntryDesign, 18> designs{{
        {"first", EntryDesign::Button, "Erster", "Zum ersten Datensatz", 1},
        {"prev", EntryDesign::Button, "Vorheriger", "Zum vorherigen Datensatz", 2},
        {nullptr, EntryDesign::Placeholder, "", "", 0},
        {"next", EntryDesign::Button, "Nächster", "Zum nächsten Datensatz", 3},
        {"last", EntryDesign::Button, "Letzter", "Zum letzten Datensatz", 4},
        {nullptr, EntryDesign::Separator, "", "", 0},
        {"new", EntryDesign::Button, "Neu", "neuen Datensatz anlegen", 5},
        {"delete", EntryDesign::Button, "Löschen", "aktuellen Datensatz löschen", 6},
        {"search", EntryDesign::Button, "Suchen", "Datensatz suchen", 7},
        {"filter", EntryDesign::Button, "Filter", "Filterkriterien definieren", 8},
        {"sort", EntryDesign::Button, "Sortieren", "Datensätze sortieren", 9},
        {"cancel", EntryDesign::Button, "Abbruch", "Änderungen im aktuellen Datensatz verwerfen", 10},
        {"check", EntryDesign::Button, "Prüfen", "aktuellen Datensatz prüfen", 11},
        {"tabelleSeperator", EntryDesign::Separator, "", "", 0},
        {"tabelle", EntryDesign::Button, "Tabelle", "Tabellenansicht", 12},
        {nullptr, EntryDesign::Separator, "", "", 0},
        {"close", EntryDesign::Button, "Schließen", "Änderungen übernehmen und Dialog schließen", 13},
        {"help", EntryDesign::Button, "Hilfe", "Hilfe anzeigen", 14},
    }};
    return designs;
}

// Resets a pointer member when the scope ends, on every path.
template <class T> class ResetOnExit {
public:
    // Keeps a reference to the member, not a copy. Declare it after the object the member points
    // at: locals are destroyed in reverse order, so the member is null before its target goes.
    explicit ResetOnExit(T*& slot) : m_slot(slot) {}
    ~ResetOnExit() { m_slot = nullptr; }
    // A copy would clear the member as soon as the copy itself ends, while the action is still
    // running.
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    T*& m_slot;
};

// Tells whether a recordset's filter value means "no filter": an invalid variant, or a number
// equal to 0, which is ADO's adFilterNone. A valid value of a type not listed here, such as a
// string with criteria, counts as a filter.
bool noFilter(const QVariant& filter)
{
    switch (filter.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
        return filter.toDouble() == 0;
    default:
        return !filter.isValid();
    }
}

} // namespace

FqDBNavigation::FqDBNavigation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FqDBNavigation"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(Toolbar1);

    for (const EntryDesign& design : entryDesigns()) {
        // Every row adds a caption, separators and placeholder included, so that mCaptions and
        // mEntries share their indexes.
        mCaptions << QString::fromUtf8(design.caption);
        QAction* action = nullptr;
        switch (design.kind) {
        case EntryDesign::Button:
            // Buttons start without text, in line with the default of ButtonCaption;
            // ApplyButtonCaptions fills the text in from mCaptions.
            action = Toolbar1->addAction(navigationImage(design.image), QString());
            action->setToolTip(QString::fromUtf8(design.tooltip));
            action->setIconText(QString());
            break;
        case EntryDesign::Separator:
            action = Toolbar1->addSeparator();
            break;
        case EntryDesign::Placeholder: {
            mPlaceholder = new QWidget(Toolbar1);
            mPlaceholder->setObjectName(QStringLiteral("Placeholder"));
            mPlaceholder->setFixedWidth(forms::twipsToPixels(1500));
            mPlaceholder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            // Created before txtNummer and therefore beneath it: it fills the whole placeholder as
            // the background of the lower, vertically centred number field.
            mTxtDummy = new QLineEdit(mPlaceholder);
            mTxtDummy->setObjectName(QStringLiteral("txtDummy"));
            mTxtDummy->setFrame(false);
            mTxtDummy->setReadOnly(true);
            mTxtDummy->setFocusPolicy(Qt::NoFocus);
            mTxtNummer = new QLineEdit(QStringLiteral("Nummer"), mPlaceholder);
            mTxtNummer->setObjectName(QStringLiteral("txtNummer"));
            mTxtNummer->setFrame(false);
            mTxtNummer->setReadOnly(true);
            mTxtNummer->setAlignment(Qt::AlignCenter);
            mTxtNummer->setToolTip(QStringLiteral("Aktueller Datensatz / Anzahl der Datensätze"));
            // The resize events of the placeholder are the cue to lay out its two fields again.
            mPlaceholder->installEventFilter(this);
            action = Toolbar1->addWidget(mPlaceholder);
            break;
        }
        }
        // Entries without a key keep an empty object name, which onButton and button() both treat
        // as no entry to act on.
        if (design.key)
            action->setObjectName(QString::fromLatin1(design.key));
        mEntries << action;
    }
    // One connection serves all buttons; the object name of the triggered action tells them apart.
    connect(Toolbar1, &QToolBar::actionTriggered, this, &FqDBNavigation::onButton);
    Toolbar1->installEventFilter(this);

    // Has to come after the loop: the property setters look up their actions in mEntries and use
    // the toolbar.
    InitProperties();
}

FqDBNavigation::~FqDBNavigation()
{
    // The notifications are cut off first, so that none can reach a bar that is being taken apart.
    mMoveEvents.disconnect();
    mChangeEvents.disconnect();
    // A table window that belongs to the container form stays open with it; one without an owner
    // goes with the bar.
    if (mTabelle && !mTabelle->parentWidget())
        delete mTabelle.data();
}

// ---- Properties ------------------------------------------------------------------------------

void FqDBNavigation::setVisibility(const char* key, bool visible)
{
    // An unknown key finds no action, and the call then does nothing.
    if (QAction* a = button(QString::fromLatin1(key)))
        a->setVisible(visible);
}

void FqDBNavigation::setButtonCaption(bool value)
{
    // The captions and the layout are applied even when the value stays the same, as happens when
    // the defaults are read at construction.
    mButtonCaption = value;
    ApplyButtonCaptions();
}

void FqDBNavigation::setShowNew(bool value)
{
    mShowNew = value;
    setVisibility("new", value);
}

void FqDBNavigation::setShowDelete(bool value)
{
    mShowDelete = value;
    setVisibility("delete", value);
}

void FqDBNavigation::setShowSearch(bool value)
{
    mShowSearch = value;
    setVisibility("search", value);
}

void FqDBNavigation::setShowFilter(bool value)
{
    mShowFilter = value;
    setVisibility("filter", value);
}

void FqDBNavigation::setShowSort(bool value)
{
    mShowSort = value;
    setVisibility("sort", value);
}

void FqDBNavigation::setShowCancel(bool value)
{
    mShowCancel = value;
    setVisibility("cancel", value);
}

void FqDBNavigation::setShowCheck(bool value)
{
    mShowCheck = value;
    setVisibility("check", value);
}

void FqDBNavigation::setShowClose(bool value)
{
    mShowClose = value;
    setVisibility("close", value);
}

void FqDBNavigation::setShowHelp(bool value)
{
    mShowHelp = value;
    setVisibility("help", value);
}

void FqDBNavigation::setShowTabelle(bool value)
{
    mShowTabelle = value;
    setVisibility("tabelle", value);
    // The separator goes with its button. Left visible alone, it would stand directly beside the
    // separator that precedes "close".
    setVisibility("tabelleSeperator", value);
}

void FqDBNavigation::setExcludedSearchFields(const QVariant& value)
{
    if (IsArray(value))
        mExcludedSearchFields = value;
}

void FqDBNavigation::setExcludedSortFields(const QVariant& value)
{
    if (IsArray(value))
        mExcludedSortFields = value;
}

QString FqDBNavigation::HelpFile() const
{
    return helpFilePath();
}

void FqDBNavigation::setHelpFile(const QString& value)
{
    setHelpFilePath(value);
}

// ---- Persistence -----------------------------------------------------------------------------

namespace {
// The type of defaultValue counts as much as its value, because ReadProperties converts what it
// reads to that type.
struct Persisted {
    const char* name;
    QVariant defaultValue;
};
const QList<Persisted>& persisted()
{
    // The names have to match the Q_PROPERTY names exactly, as they are looked up at run time.
    // With a misspelt name setProperty would create a dynamic property and leave the bar
    // unchanged, without a compile error.
    static const QList<Persisted> list{
        {"ButtonCaption", false}, {"ShowNew", true},        {"ShowDelete", true},   {"ShowSearch", true},
        {"ShowFilter", true},     {"ShowSort", true},       {"ShowCancel", true},   {"ShowCheck", true},
        {"ShowClose", true},      {"ShowHelp", true},       {"ShowTabelle", false}, {"HelpContextSearch", 0},
        {"HelpContextSort", 0},   {"HelpContextFilter", 0},
    };
    return list;
}
} // namespace

void FqDBNavigation::InitProperties()
{
    // An empty bag yields the default for each name. The defaults thus run through the same
    // setters as stored values, and that is what hides the table button at the start.
    ReadProperties(PropertyBag());
}

void FqDBNavigation::ReadProperties(const PropertyBag& bag)
{
    for (const Persisted& p : persisted()) {
        const QString name = QString::fromLatin1(p.name);
        QVariant v = bag.ReadProperty(name, p.defaultValue);
        // Brings a value that was stored as another type, such as text, to the bool or int of the
        // default before the setter gets it.
        v.convert(p.defaultValue.metaType());
        setProperty(p.name, v);
    }
}

void FqDBNavigation::WriteProperties(PropertyBag& bag) const
{
    // The default goes along with the value, so that the bag can compare the two.
    for (const Persisted& p : persisted())
        bag.WriteProperty(QString::fromLatin1(p.name), property(p.name), p.defaultValue);
}

// ---- Layout ----------------------------------------------------------------------------------

void FqDBNavigation::ApplyButtonCaptions()
{
    // The height before the change, kept so that the form can grow or shrink by the difference.
    // With 24 before and 40 after, d is 16, and a form 300 pixels high becomes 316.
    const int h0 = Toolbar1->sizeHint().height();
    for (int i = 0; i < mEntries.size(); ++i) {
        // Separators and the placeholder carry no caption; their rows only keep the indexes in
        // step.
        if (entryDesigns()[size_t(i)].kind != EntryDesign::Button)
            continue;
        const QString caption = mButtonCaption ? mCaptions.at(i) : QString();
        mEntries.at(i)->setText(caption);
        mEntries.at(i)->setIconText(caption);
    }
    Toolbar1->setToolButtonStyle(mButtonCaption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Lets pending events run, so that the new button style has reached the layout before the
    // sizes are read. Handlers of the host can run at this point too.
    forms::DoEvents();
    PlacePositionField();
    const int h1 = Toolbar1->sizeHint().height();
    const int d = h1 - h0;
    // The form gives or takes the height, so that its other contents keep their room. An unchanged
    // height leaves the form alone, as does a result of 0 or less.
    if (QWidget* form = containerForm()) {
        if (d != 0 && form->height() + d > 0)
            form->resize(form->width(), form->height() + d);
    }
    setFixedHeight(h1);
}

void FqDBNavigation::PlacePositionField()
{
    const int W = mPlaceholder->width();
    const int H = mPlaceholder->height();
    const int h = mTxtNummer->sizeHint().height();
    // Centres the field vertically at its natural height and leaves 10 twips free on either side.
    // With H = 22 and h = 16 it starts at y = 3; a placeholder of 1500 twips leaves about 1480 for
    // the field.
    mTxtNummer->setGeometry(forms::twipsToPixels(10), (H - h) / 2,
                            forms::twipsToPixels(forms::pixelsToTwips(W) - 20), h);
    mTxtDummy->setGeometry(0, 0, W, H);
}

QWidget* FqDBNavigation::containerForm() const
{
    // window() gives the widget itself when it stands in no other window. There is no form then,
    // and callers have to expect nullptr.
    QWidget* w = window();
    return w == this ? nullptr : w;
}

void FqDBNavigation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Looked up at each show, because the bar may have been moved to another window since it was
    // built.
    if (QWidget* form = containerForm())
        watchForm(form);
    PlacePositionField();
}

void FqDBNavigation::watchForm(QWidget* form)
{
    if (mFrm == form)
        return;
    // The previous form loses the filter, so that closing it no longer runs Cancel on this bar.
    // mFrm is a QPointer: a form deleted in the meantime reads as null and is passed over.
    if (mFrm)
        mFrm->removeEventFilter(this);
    mFrm = form;
    mFrm->installEventFilter(this);
}

bool FqDBNavigation::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling here, so the toolbar itself never sees the double click.
    if (watched == Toolbar1 && event->type() == QEvent::MouseButtonDblClick) {
        ToolbarDoubleClick();
        return true;
    }
    if (watched == mPlaceholder && event->type() == QEvent::Resize) {
        PlacePositionField();
        return false;
    }
    // A call of close(), as in Close(), sends an event that is not spontaneous. It passes through
    // untouched, so the close action does not run Cancel after saving.
    if (watched == mFrm && event->type() == QEvent::Close && event->spontaneous()) {
        // Asked to close by the user or the system, not by the program: the edits of the current
        // record are discarded first, and a failure keeps the form open.
        if (Cancel()) {
            // Returning false passes the event on, so that the form's own close handling still has
            // its say.
            event->accept();
            return false;
        }
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FqDBNavigation::ToolbarDoubleClick()
{
    setButtonCaption(!mButtonCaption);
}

void FqDBNavigation::ShowPropertyPage()
{
    NavPropertyPage page(containerForm() ? containerForm() : this);
    // The page works on a selection of controls; here the selection is this bar alone, and it is
    // set before the dialog opens.
    page.SelectionChanged({this});
    page.exec();
}

// ---- Looking at the bar ----------------------------------------------------------------------

QString FqDBNavigation::positionText() const
{
    return mTxtNummer->text();
}

QAction* FqDBNavigation::button(const QString& key) const
{
    // Without this test an empty key would match the placeholder, the first entry with an empty
    // object name.
    if (key.isEmpty())
        return nullptr;
    for (QAction* a : mEntries)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QAction* FqDBNavigation::entry(int number) const
{
    return number >= 1 && number <= mEntries.size() ? mEntries.at(number - 1) : nullptr;
}

// ---- The recordset ---------------------------------------------------------------------------

void FqDBNavigation::setRecordset(const ado::RecordsetPtr& rs)
{
    // Disconnected before the change, otherwise moves in the previous recordset would go on
    // refreshing this bar.
    mMoveEvents.disconnect();
    mChangeEvents.disconnect();
    mRS = rs;
    if (!mRS) {
        // Without a recordset there is no position and nothing to move.
        mErrorManager.Init(nullptr, window());
        mTxtNummer->clear();
        for (const char* key :
             {"first", "prev", "next", "last", "delete", "search", "sort", "cancel", "check"})
            button(QString::fromLatin1(key))->setEnabled(false);
        return;
    }
    mMoveEvents = mRS->onMoveComplete(
        this, [this](ado::EventReasonEnum, const ado::Error*, ado::EventStatusEnum&, ado::Recordset*) {
            // ShowPosition catches and shows its own errors, so it stands outside the try;
            // EnableButtons throws and needs it.
            ShowPosition();
            try {
                EnableButtons();
            } catch (...) {
                // a recordset event: nothing may go back into the recordset that raised it; the
                // buttons keep their state until the next move
            }
        });
    // Only deletes matter here; the other reasons are passed over, not switched off, so that the
    // bar keeps seeing every later delete.
    mChangeEvents =
        mRS->onRecordChangeComplete(this, [this](ado::EventReasonEnum reason, int, const ado::Error*,
                                                 ado::EventStatusEnum&, ado::Recordset*) {
            if (reason != ado::adRsnDelete)
                return;
            ShowPosition();
            try {
                EnableButtons();
            } catch (...) {
                // a recordset event: nothing may go back into the recordset that raised it; the
                // buttons keep their state until the next move
            }
        });
    // The error display is set up before the first ShowPosition, which reports through it. A
    // failure of EnableButtons further down is not caught here and reaches the caller.
    mErrorManager.Init(mRS, window());
    ShowPosition();
    EnableButtons();
}

ado::Recordset& FqDBNavigation::rs() const
{
    // Turns a missing recordset into an ordinary error that the handlers can catch and show, in
    // place of a null dereference.
    if (!mRS)
        throw com::vbError(com::vberr::ObjectRequired, QStringLiteral("FqControls.FqDBNavigation"));
    return *mRS;
}

void FqDBNavigation::EnableButtons()
{
    // Switches only the buttons that need a record. "new" and "filter" are left alone, so that a
    // first record can be added and a filter that hides every record can be changed again. A count
    // of -1, ADO's answer when it cannot tell the number, disables the buttons like an empty
    // recordset.
    const bool en = rs().recordCount() > 0;
    for (const char* key : {"first", "prev", "next", "last", "delete", "search", "sort", "cancel", "check"})
        button(QString::fromLatin1(key))->setEnabled(en);
}

void FqDBNavigation::ShowPosition()
{
    try {
        ado::Recordset& r = rs();
        QString text;
        // eof is asked first: in an empty recordset both ends are true, and the field then shows
        // "Ende".
        if (r.eof())
            text = QStringLiteral("Ende");
        else if (r.bof())
            text = QStringLiteral("Anfang");
        else
            text = QString::number(r.absolutePosition()) + QStringLiteral("/") +
                   QString::number(r.recordCount());
        // The suffix follows any of the three texts; the third of 17 records under a filter reads
        // "3/17 (gefiltert)".
        if (!noFilter(r.filter()))
            text += QStringLiteral(" (gefiltert)");
        setPositionText(text);
    } catch (...) {
        const RunError e = RunError::fromCurrentException();
        // The text is replaced before the error is shown, so that no outdated position stays in
        // the field.
        setPositionText(QStringLiteral("Fehler (") + QString::number(e.number) + QStringLiteral(")"));
        mErrorManager.Show(e);
    }
}

void FqDBNavigation::setPositionText(const QString& text)
{
    // The field grows beyond its width of 1500 twips when the text needs it ("1234/5000
    // (gefiltert)"), so that no part of the text is cut off; it goes back when the text is shorter.
    const int inset = forms::twipsToPixels(10);
    const QMargins margins = mTxtNummer->textMargins();
    const int needed = mTxtNummer->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() +
                       2 * inset + kPositionPadding;
    // The larger of the standard and the needed width. With an inset of 1, no text margins and 100
    // pixels for 1500 twips, a text of 130 pixels needs 130 + 2 + 8 = 140 and widens the field to
    // 140; a text of 50 needs 60 and leaves it at 100.
    const int width = std::max(forms::twipsToPixels(1500), needed);
    // setFixedWidth also sets the minimum width, so this shows the width set last. Skipping an
    // equal value spares the toolbar a new layout at every move; a real change leads through the
    // resize event to PlacePositionField.
    if (mPlaceholder->minimumWidth() != width)
        mPlaceholder->setFixedWidth(width);
    mTxtNummer->setText(text);
    // setText leaves the cursor at the end, which would scroll a text that is too long to its
    // tail; position 0 keeps the record number in view.
    mTxtNummer->setCursorPosition(0);
}

// ---- Actions ---------------------------------------------------------------------------------

void FqDBNavigation::onButton(QAction* action)
{
    // The object name is the key from the design table.
    const QString key = action->objectName();
    if (key.isEmpty())
        return;
    // A click from the window system: nothing may escape into the event loop.
    try {
        ButtonClick(key);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void FqDBNavigation::ButtonClick(const QString& key)
{
    // Also open to the host. Neither the visibility nor the enabled state of the button is looked
    // at here, so a hidden action runs as well, and the results of Cancel and Close are dropped.
    if (key == QLatin1String("first"))
        Move(fqnavMoveFirst);
    else if (key == QLatin1String("prev"))
        Move(fqnavMovePrevious);
    else if (key == QLatin1String("next"))
        Move(fqnavMoveNext);
    else if (key == QLatin1String("last"))
        Move(fqnavMoveLast);
    else if (key == QLatin1String("new"))
        NewRecord();
    else if (key == QLatin1String("delete"))
        Delete();
    else if (key == QLatin1String("search"))
        Search();
    else if (key == QLatin1String("filter"))
        Filter();
    else if (key == QLatin1String("sort"))
        Sort();
    else if (key == QLatin1String("cancel"))
        Cancel();
    else if (key == QLatin1String("close"))
        Close();
    else if (key == QLatin1String("help"))
        Help();
    else if (key == QLatin1String("check"))
        Check();
    else if (key == QLatin1String("tabelle"))
        Tabelle();
}

// Moves by 0 records, which keeps the position. A missing recordset is passed over in the same
// way, because the throw of rs() lies inside the try.
void FqDBNavigation::RefreshRecord()
{
    try {
        rs().move(0);
    } catch (...) {
        // Re-reading the record is a courtesy; its failure is not reported.
    }
}

namespace {
void doMove(ado::Recordset& r, int direction)
{
    switch (direction) {
    case FqDBNavigation::fqnavMoveFirst:
        r.moveFirst();
        break;
    case FqDBNavigation::fqnavMovePrevious:
        r.movePrevious();
        break;
    case FqDBNavigation::fqnavMoveNext:
        r.moveNext();
        break;
    case FqDBNavigation::fqnavMoveLast:
        r.moveLast();
        break;
    // An unknown direction moves nothing and raises no error, so TryMove reports it as a success.
    default:
        break;
    }
}
} // namespace

// Swallows the reason of a failure. Move makes up for that by repeating the step without a catch
// in between.
bool FqDBNavigation::TryMove(int direction)
{
    try {
        doMove(rs(), direction);
        return true;
    } catch (...) {
        return false;
    }
}

void FqDBNavigation::Move(int direction)
{
    try {
        int d = direction;
        bool bCancel = false;
        emit MoveWillStart(d, bCancel);
        if (bCancel)
            return;
        ado::Recordset& r = rs();
        // Stepping back from record 1 would run onto the position before the first record. Neither
        // of the two beeps raises MoveCompleted, although MoveWillStart has been raised.
        if (direction == fqnavMovePrevious && r.absolutePosition() <= 1) {
            Beep();
            return;
        }
        // On record 17 of 17 the test 17 >= 17 stops the move; on record 16 it goes ahead.
        if (direction == fqnavMoveNext && r.absolutePosition() >= r.recordCount()) {
            Beep();
            return;
        }
        // The step to the last record is tried once. The other directions get a second attempt
        // when the first fails, and only an error of that second attempt reaches the user.
        if (direction == fqnavMoveLast) {
            r.moveLast();
        } else if (!TryMove(direction)) {
            doMove(r, direction);
        }
        d = direction;
        emit MoveCompleted(d);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void FqDBNavigation::NewRecord()
{
    try {
        bool bCancel = false;
        // Two signals frame addNew. A veto here comes before any record exists; ClickNew is raised
        // with the new record current, and a veto there takes the record back through
        // cancelUpdate.
        emit WillAddNew(bCancel);
        if (bCancel)
            return;
        rs().addNew();
        emit ClickNew(bCancel);
        if (bCancel)
            rs().cancelUpdate();
        EnableButtons();
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

// The step after a delete: onto the next record, or back onto the record before when the deleted
// one was the last (deleting the last record left leaves the recordset empty, which is no
// failure).
void FqDBNavigation::StepOffDeleted()
{
    ado::Recordset& r = rs();
    // A deleted record stays the current one until the next move. At the end there is nothing to
    // step to, and moveNext would be an error.
    if (!r.eof())
        r.moveNext();
    // After deleting record 17 of 17, moveNext reaches the end and movePrevious lands on 16. With
    // no record left both ends are true, and the test for bof avoids a move that would fail.
    if (r.eof() && !r.bof())
        r.movePrevious();
}

void FqDBNavigation::Delete()
{
    // The question to the host has its own try: a veto or an error in this part ends the action
    // without DeleteCompleted. Once the second block has begun, DeleteCompleted follows with true
    // or false.
    try {
        bool bCancel = false;
        emit ClickDelete(bCancel);
        if (bCancel) {
            // A host that deleted the record itself and cancelled leaves the recordset on the
            // deleted record, which has no position: the bar steps off it as after its own delete.
            if (mRS && mRS->isOpen() && !mRS->eof() && !mRS->bof() &&
                mRS->absolutePosition() == ado::adPosUnknown) {
                StepOffDeleted();
                EnableButtons();
            }
            return;
        }
    } catch (...) {
        mErrorManager.ShowCurrent();
        return;
    }
    try {
        ado::Recordset& r = rs();
        // A record still being added is not stored yet, so giving it up takes cancelUpdate and no
        // delete. DeleteCompleted(true) follows in this case too.
        if (r.editMode() != ado::adEditAdd) {
            RefreshRecord();
            r.deleteRecord(ado::adAffectCurrent);
            StepOffDeleted();
        } else {
            r.cancelUpdate();
        }
        EnableButtons();
    } catch (...) {
        mErrorManager.ShowCurrent();
        com::IgnoreComError([this] { rs().cancelUpdate(); }); // the failure is shown already
        emit DeleteCompleted(false);
        return;
    }
    emit DeleteCompleted(true);
}

void FqDBNavigation::Search()
{
    try {
        bool bCancel = false;
        emit ClickSearch(bCancel);
        if (bCancel)
            return;
        // Exists for this one action; finder() gives access to it while Search runs. Search must
        // therefore be done with it on return.
        RecordsetSearcher finder;
        mFinder = &finder;
        ResetOnExit<RecordsetSearcher> reset(mFinder);
        // The finder's signals are passed on as the bar's own. The connections end with the
        // finder, so nothing has to be disconnected.
        connect(&finder, &RecordsetSearcher::WillStart, this, [this] { emit SearchWillStart(); });
        connect(&finder, &RecordsetSearcher::Completed, this,
                [this](QVariant& varRecord) { emit SearchCompleted(varRecord); });
        finder.setHelpContextID(mHelpContextSearch);
        finder.setParentColumn(mParentCol);
        finder.setExcludedSearchFields(mExcludedSearchFields);
        finder.setSearchQuery(mSearchQuery);
        finder.Search(mRS, window());
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void FqDBNavigation::Filter()
{
    try {
        bool bCancel = false;
        emit ClickFilter(bCancel);
        if (bCancel)
            return;
        {
            // The inner block destroys the filter object, and clears mFilterer, before the buttons
            // are refreshed.
            RecordsetFilter filterer;
            mFilterer = &filterer;
            ResetOnExit<RecordsetFilter> reset(mFilterer);
            connect(&filterer, &RecordsetFilter::WillStart, this, [this] { emit FilterWillStart(); });
            connect(&filterer, &RecordsetFilter::Completed, this, [this] { emit FilterCompleted(); });
            filterer.setHelpContextID(mHelpContextFilter);
            filterer.Filter(mRS, window());
        }
        // A new filter may leave no record or bring records back, so the count is looked at again.
        EnableButtons();
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void FqDBNavigation::Sort()
{
    try {
        bool bCancel = false;
        emit ClickSort(bCancel);
        if (bCancel)
            return;
        // Kept for the comparison after the dialog. Without a recordset it stays empty, and the
        // later test for mRS skips the comparison.
        const QString before = mRS ? mRS->sort() : QString();
        bool completed = false;
        {
            RecordsetSorter sorter;
            mSorter = &sorter;
            ResetOnExit<RecordsetSorter> reset(mSorter);
            connect(&sorter, &RecordsetSorter::WillStart, this, [this] { emit SortWillStart(); });
            // The flag keeps SortCompleted from being raised twice for one change. Capturing it by
            // reference works because the sorter is destroyed before the flag goes.
            connect(&sorter, &RecordsetSorter::Completed, this, [this, &completed] {
                completed = true;
                emit SortCompleted();
            });
            sorter.setHelpContextID(mHelpContextSort);
            sorter.setExcludedSortFields(mExcludedSortFields);
            sorter.Sort(mRS, window());
        }
        // The dialog's "Löschen" removes the sort without its event: the host hears of the new
        // order all the same.
        if (!completed && mRS && mRS->isOpen() && mRS->sort() != before)
            emit SortCompleted();
        // A new sort order keeps the current record but changes its position, without a move.
        ShowPosition();
        EnableButtons();
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

bool FqDBNavigation::Cancel()
{
    try {
        bool bCancel = false;
        emit ClickCancel(bCancel);
        // A veto counts as success: when the user closes the form, a host that handles the edits
        // itself does not block the closing.
        if (bCancel)
            return true;
        ado::Recordset& r = rs();
        const ado::EditModeEnum mode = r.editMode();
        // Only a change or a new record can be discarded (a deleted record has nothing to undo).
        const bool editing = mode == ado::adEditInProgress || mode == ado::adEditAdd;
        if (!r.eof() && editing && r.recordCount() > 0) {
            // Noted before cancelUpdate, which ends the edit and with it the mode.
            const bool adding = mode == ado::adEditAdd;
            r.cancelUpdate();
            // The discarded record was the only one, so there is nothing left to move to.
            if (r.recordCount() < 1) {
                EnableButtons();
            } else if (adding) {
                // Dropping a new record can leave the recordset on no valid record. Each branch
                // brings it back onto one: to the first from an unknown position, one back from
                // the end, one forward from the start.
                if (r.absolutePosition() == ado::adPosUnknown)
                    r.moveFirst();
                else if (r.eof())
                    r.movePrevious();
                else if (r.bof())
                    r.moveNext();
            } else {
                // Stays on the same record and reads it again, now without the discarded edits.
                r.move(0);
            }
        }
        return true;
    } catch (...) {
        mErrorManager.ShowCurrent();
        return false;
    }
}

bool FqDBNavigation::Close()
{
    try {
        bool bCancel = false;
        emit ClickClose(bCancel);
        if (bCancel)
            return false;
        RefreshRecord();
        // An empty recordset has no record to save. The saving comes before the closing, so an
        // error in update leads to the catch and the form stays open.
        if (rs().recordCount() > 0)
            rs().update();
        if (QWidget* form = containerForm())
            form->close();
        return true;
    } catch (...) {
        mErrorManager.ShowCurrent();
        return false;
    }
}

void FqDBNavigation::Help()
{
    try {
        bool bCancel = false;
        emit ClickHelp(bCancel);
        if (bCancel)
            return;
        QWidget* form = containerForm();
        // Tested after the signal, so a host that shows its own help and vetoes needs no help
        // file.
        if (helpFilePath().isEmpty()) {
            forms::MsgBox(QStringLiteral("Keine Hilfedatei definiert."),
                          forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Fehler"),
                          form ? form : this);
            return;
        }
        // 0 stands for "not set". The context of the form is then taken over and kept, so later
        // calls do not ask the form again; a form without the property gives 0.
        if (mHelpContextID == 0 && form)
            mHelpContextID = form->property("HelpContextID").toInt();
        ShowHelpContext(form ? form : this, mHelpContextID);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void FqDBNavigation::Check()
{
    try {
        bool bCancel = false;
        // The host does the checking in its handler. The bar takes no further step, so the flag
        // has no effect here.
        emit ClickCheck(bCancel);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void FqDBNavigation::Tabelle()
{
    QWidget* form = containerForm();
    // The pointer reads as null once the window has been deleted, and a new one is made then.
    // Otherwise the same window is used again and given the current recordset.
    if (!mTabelle)
        mTabelle = new frmTabelle(form);
    mTabelle->ShowTabelle(form, mRS);
}

frmTabelle* FqDBNavigation::tabelle() const
{
    // Null until the table view is first opened, and again after its window is deleted.
    return mTabelle.data();
}

} // namespace controls
