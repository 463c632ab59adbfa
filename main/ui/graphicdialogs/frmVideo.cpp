/*
 * Shows and edits film records one at a time in bound fields, with the inspected objects and the
 * frame offset pairs of the film in two lists. The recordset mRs is the hub: a move in it reaches
 * onMoveComplete through the handler set by subscribe, which reads the film and survey IDs and
 * refills the lists. mFilmId and mSurveyId carry these IDs to the button handlers, with -1
 * standing for no survey. A film set up by newFilmDefaults is marked by mNewFilm and is saved
 * before an object or offset is attached to it. DetachRecordset and AttachRecordset exchange the
 * recordset, and mRs is null between the two calls.
 */
#include "graphicdialogs/frmVideo.h"

#include "graphicdialogs/frmFilmOffset.h"
#include "graphicdialogs/PlayerManager.h"

#include "core/app/AppInfo.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/util/modUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqDBNavigation.h"
#include "forms/Binding.h"
#include "forms/CharLimit.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"
#include "media/MediaPlayer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace graphicdialogs {

namespace {

// Passed to TabellenID::NextId, which supplies the ID of a new film in newFilmDefaults.
constexpr int kFilmSlot = 12;

// Turns a Null column into an empty string before CStr sees it, so optional columns can go
// straight into a list or a message.
QString textOf(const QVariant& v)
{
    return basic::IsNull(v) ? QString() : basic::CStr(v);
}

// Catching by reference in the callers keeps the real type of the exception, so the cast can find
// a ComError and show its description. Other exceptions show what(), read as UTF-8.
void showError(const std::exception& e)
{
    const auto* com = dynamic_cast<const com::ComError*>(&e);
    forms::MsgBox(com ? com->description() : QString::fromUtf8(e.what()));
}

// The list belongs to its Qt parent, as do the widgets made by the next two helpers, so nothing
// here has to be deleted by hand.
QTreeWidget* listView(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(true);
    return list;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& tip = QString())
{
    auto* b = new QPushButton(caption, parent);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// True only when a record can be read: the pointer is set, the recordset is open and it stands
// neither before the first nor behind the last row. An empty recordset fails the last two tests.
bool onRow(const ado::RecordsetPtr& rs)
{
    return rs && rs->isOpen() && !rs->bof() && !rs->eof();
}

// The survey of inspection run zustandId (Null when there is no such run).
QVariant surveyOfRun(int32_t zustandId)
{
    auto rs = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT UHaltung.UntersuchungID FROM Zustand INNER JOIN UHaltung ON Zustand.UHaltungID = "
            "UHaltung.ID WHERE Zustand.ID = ?"),
        QVariantList{zustandId});
    // Stays an invalid QVariant when the query returns no row, which the caller writes into the
    // film as a missing survey.
    QVariant survey;
    if (rs && !rs->eof())
        survey = rs->value(0);
    if (rs)
        rs->close();
    return survey;
}

// The Windows key code of a released key, for the type-ahead's exceptions.
int vbKeyCode(const QKeyEvent* event)
{
    // Qt numbers its navigation and deletion keys differently from Windows, so these are
    // translated one by one. Letters and digits need no entry, as both sides agree on them:
    // Qt::Key_A is 65. Keys outside the printable range, such as F5, give 255.
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Delete:
        return 46;
    default:
        return event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde ? int(event->key()) : 255;
    }
}

} // namespace

} // namespace graphicdialogs

// The helpers above and the library's other classes.
using namespace graphicdialogs;

// Builds the widgets first, then connects the signals, and loads the data last, because bindings,
// survey box and navigator need the finished widgets. The object and offset lists are not filled
// here; the Show methods and the move handler do that.
frmVideo::frmVideo(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mFilm(std::make_unique<tabFilm>()), mObjekte(std::make_unique<TabFilmObjekt>()),
      mOffsets(std::make_unique<TabFilmOffset>()), mPlayer(std::make_unique<PlayerManager>())
{
    setObjectName(QStringLiteral("frmVideo"));
    setWindowTitle(QStringLiteral("Film"));
    setProperty("HelpContextID", kHelpContext);
    // Both offset handlers open their dialog through this function object and afterwards look only
    // at dialog.OK(), so another way of running the dialog can be put in its place.
    runOffsetDialog = [](frmFilmOffset& dialog) { dialog.exec(); };

    auto* body = new QWidget(this);
    auto* fields = new QGridLayout(body);
    txtID = edit(body, "txtID");
    // The ID is assigned by newFilmDefaults or by the film table, not typed by the user.
    txtID->setReadOnly(true);
    txtID->setFrame(false);
    txtFilmname = edit(body, "txtFilmname");
    forms::setCharLimit(txtFilmname, 255); // characters, as the columns count them
    dbcFullUntersuchungName = new QComboBox(body);
    dbcFullUntersuchungName->setObjectName(QStringLiteral("dbcFullUntersuchungName"));
    txtFilmpfad = edit(body, "txtFilmpfad");
    forms::setCharLimit(txtFilmpfad, 255);
    txtVideoablagereferenz = edit(body, "txtVideoablagereferenz");
    forms::setCharLimit(txtVideoablagereferenz, 10);
    txtFramesProSek = edit(body, "txtFramesProSek");
    tstStartframe = edit(body, "tstStartframe");
    txtEndframe = edit(body, "txtEndframe");
    chkFilmPfadIstAbsolut = new QCheckBox(QStringLiteral("Filmpfad ist absolut"), body);
    chkFilmPfadIstAbsolut->setObjectName(QStringLiteral("chkFilmPfadIstAbsolut"));
    auto label = [body](const char* text) { return new QLabel(QString::fromUtf8(text), body); };
    fields->addWidget(label("ID:"), 0, 0);
    fields->addWidget(txtID, 0, 1);
    fields->addWidget(label("Filmname"), 1, 0);
    fields->addWidget(txtFilmname, 1, 1, 1, 3);
    fields->addWidget(label("Untersuchung"), 2, 0);
    fields->addWidget(dbcFullUntersuchungName, 2, 1, 1, 3);
    fields->addWidget(label("Filmpfad"), 3, 0);
    fields->addWidget(txtFilmpfad, 3, 1, 1, 3);
    fields->addWidget(chkFilmPfadIstAbsolut, 4, 1, 1, 3);
    fields->addWidget(label("Videoablagereferenz"), 5, 0);
    fields->addWidget(txtVideoablagereferenz, 5, 1);
    fields->addWidget(label("Frames pro Sekunde"), 5, 2);
    fields->addWidget(txtFramesProSek, 5, 3);
    fields->addWidget(label("Startframe"), 6, 0);
    fields->addWidget(tstStartframe, 6, 1);
    fields->addWidget(label("Endframe"), 6, 2);
    fields->addWidget(txtEndframe, 6, 3);

    // The inspected objects of the film.
    auto* objects = new QGroupBox(body);
    auto* objectsLayout = new QGridLayout(objects);
    lstFilmObjekte = listView(objects, "lstFilmObjekte",
                              {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Typ")});
    cmdAddSelObject = button(objects, QStringLiteral("&zufügen"), QStringLiteral("Objekt der Liste zufügen"));
    cmdDelObject = button(objects, QStringLiteral("&löschen"),
                          QStringLiteral("ausgewähltes Objekt aus der Liste entfernen"));
    cmbInspObjekte = new QComboBox(objects);
    cmbInspObjekte->setObjectName(QStringLiteral("cmbInspObjekte"));
    cmbInspObjekte->setEditable(true);
    // Typed text serves the type-ahead only. Without NoInsert, pressing Enter would add it as an
    // entry that carries no section or run IDs.
    cmbInspObjekte->setInsertPolicy(QComboBox::NoInsert);
    cmbInspObjekte->lineEdit()->installEventFilter(this);
    auto* available = new QLabel(
        QStringLiteral("verfügbare inspizierte Objekte     (gefüllt wenn Untersuchung gesetzt ist)"),
        objects);
    available->setWordWrap(true);
    objectsLayout->addWidget(new QLabel(QStringLiteral("zugeordnete inspizierte Objekte"), objects), 0, 0, 1,
                             2);
    objectsLayout->addWidget(lstFilmObjekte, 1, 0, 1, 2);
    objectsLayout->addWidget(cmdAddSelObject, 2, 0);
    objectsLayout->addWidget(cmdDelObject, 2, 1);
    objectsLayout->addWidget(available, 3, 0, 1, 2);
    objectsLayout->addWidget(cmbInspObjekte, 4, 0, 1, 2);

    // The offset pairs of the film.
    auto* offsets = new QGroupBox(body);
    auto* offsetsLayout = new QGridLayout(offsets);
    lstFilmOffsets = listView(offsets, "lstFilmOffsets",
                              {QStringLiteral("Id"), QStringLiteral("TCFrame"), QStringLiteral("MPGFrame")});
    cmdNeuOffset = button(offsets, QStringLiteral("&Neu..."));
    cmdDelOffset = button(offsets, QStringLiteral("Lös&chen"));
    cmdEditOffset = button(offsets, QStringLiteral("&Bearbeiten"));
    lstFilmOffsets->header()->setSectionResizeMode(QHeaderView::Stretch);
    offsetsLayout->addWidget(new QLabel(QStringLiteral("Filmoffsets"), offsets), 0, 0, 1, 3);
    offsetsLayout->addWidget(lstFilmOffsets, 1, 0, 1, 3);
    offsetsLayout->addWidget(cmdNeuOffset, 2, 0);
    offsetsLayout->addWidget(cmdDelOffset, 2, 1);
    offsetsLayout->addWidget(cmdEditOffset, 2, 2);

    auto* panels = new QHBoxLayout;
    panels->addWidget(objects, 1);
    panels->addWidget(offsets, 1);
    fields->addLayout(panels, 7, 0, 1, 4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setButtonCaption(false);
    Navigator->setShowTabelle(true);
    Navigator->setHelpContextID(kHelpContext);
    Navigator->setHelpContextSearch(1614);
    Navigator->setHelpContextSort(1618);
    Navigator->setHelpContextFilter(1616);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body, 1);
    layout->addWidget(Navigator);
    buildPlayerPanel();
    resize(forms::twipsToPixels(9390), forms::twipsToPixels(7400));

    connect(cmdAddSelObject, &QPushButton::clicked, this, &frmVideo::cmdAddSelObject_Click);
    connect(cmdDelObject, &QPushButton::clicked, this, &frmVideo::cmdDelObject_Click);
    connect(cmdNeuOffset, &QPushButton::clicked, this, &frmVideo::cmdNeuOffset_Click);
    connect(cmdEditOffset, &QPushButton::clicked, this, &frmVideo::cmdEditOffset_Click);
    connect(cmdDelOffset, &QPushButton::clicked, this, &frmVideo::cmdDelOffset_Click);
    connect(dbcFullUntersuchungName, &QComboBox::activated, this, &frmVideo::dbcFullUntersuchungName_Click);

    using Nav = controls::FqDBNavigation;
    // Sets bCancel when the name is missing and otherwise leaves it alone, so a cancel set by
    // another receiver is not undone. Moving, adding and closing share this check.
    auto nameCheck = [this](bool& bCancel) {
        if (nameMissing())
            bCancel = true;
    };
    // This signal has an additional int argument, so a small lambda drops it. The two signals
    // below pass only the cancel flag and take nameCheck directly.
    connect(Navigator, &Nav::MoveWillStart, this, [nameCheck](int&, bool& bCancel) { nameCheck(bCancel); });
    connect(Navigator, &Nav::WillAddNew, this, nameCheck);
    connect(Navigator, &Nav::ClickClose, this, nameCheck);
    // After a completed move or delete the current row is no longer the film just added, so
    // attaching an object must not try to save it as new.
    connect(Navigator, &Nav::MoveCompleted, this, [this](int&) { mNewFilm = false; });
    connect(Navigator, &Nav::DeleteCompleted, this, [this](bool) { mNewFilm = false; });
    connect(Navigator, &Nav::ClickNew, this, [this](bool&) { newFilmDefaults(); });

    // Loading: the film recordset, its bindings and the survey list.
    mRs = catalogue().rs(QStringLiteral("rsFilm"));
    // The survey box is missing from this set on purpose of its own handling: showSurvey selects
    // its entry and dbcFullUntersuchungName_Click writes the choice back.
    mBindings = new forms::BindingSet(this);
    mBindings->add(txtID, QStringLiteral("ID"));
    mBindings->add(txtFilmname, QStringLiteral("Filmname"));
    mBindings->add(txtFilmpfad, QStringLiteral("Filmpfad"));
    mBindings->add(txtVideoablagereferenz, QStringLiteral("Videoablagereferenz"));
    mBindings->add(txtFramesProSek, QStringLiteral("FrameFps"));
    mBindings->add(tstStartframe, QStringLiteral("FrameStart"));
    mBindings->add(txtEndframe, QStringLiteral("FrameEnde"));
    mBindings->add(chkFilmPfadIstAbsolut, QStringLiteral("FilmpfadIstAbsolut"));
    const ado::RecordsetPtr surveys = catalogue().rs(QStringLiteral("rsFullUntersuchungName"));
    if (surveys && surveys->isOpen()) {
        // Each entry shows the full name and carries the survey ID as its data, which showSurvey
        // compares with the UntersuchungId of the film.
        for (surveys->moveFirst(); !surveys->eof(); surveys->moveNext())
            dbcFullUntersuchungName->addItem(textOf(surveys->value(QStringLiteral("FullName"))),
                                             surveys->value(QStringLiteral("ID")));
        // The loop leaves the recordset behind its last row. It comes from the catalogue and is
        // not private to this form, so it is put back on the first one.
        surveys->moveFirst();
    }
    Navigator->setRecordset(mRs);
    Navigator->setParentCol(QStringLiteral("UntersuchungID"));
    Navigator->setExcludedSearchFields(QVariantList{0, 1});
    Navigator->setSearchQuery(QStringLiteral(
        "SELECT Film.Id, Film.UntersuchungId as ParentId, Film.Filmname, Film.Filmpfad FROM Film"));
    Navigator->setHelpFile(app::HelpFile());
    // The data source comes after the fields are registered, and the move handler after both, so a
    // reported move finds the bindings complete.
    mBindings->setDataSource(mRs);
    subscribe();
    if (DialogManager::exists())
        DialogManager::instance().ReadFormSettings(this);
    // The recordset was positioned before the handler was attached, so no move announces the
    // current row. Its survey and the list of available objects are therefore loaded by hand.
    if (onRow(mRs)) {
        readSurvey();
        showSurvey();
        if (mSurveyId != -1)
            FillInspObjekte(mSurveyId);
    }
}

// The move handler captures this. The recordset also belongs to the catalogue and may outlive the
// form, so the handler has to go before the members do.
frmVideo::~frmVideo()
{
    mMoves.disconnect();
}

// Creates the media player with its display fields and buttons, and hands player, timer and
// database connection to the PlayerManager, whose signals fill the fields.
void frmVideo::buildPlayerPanel()
{
    // The panel lies right of the dialog's width and is never shown.
    frPlayer = new QWidget(this);
    frPlayer->setObjectName(QStringLiteral("frPlayer"));
    frPlayer->setGeometry(forms::twipsToPixels(10440), 0, forms::twipsToPixels(5000),
                          forms::twipsToPixels(6000));
    auto* grid = new QGridLayout(frPlayer);
    mMediaPlayer = media::createPlayer(frPlayer);
    // The player may have no video widget; the first grid row then stays empty.
    if (QWidget* video = mMediaPlayer->videoWidget())
        grid->addWidget(video, 0, 0, 1, 4);
    WatchTimer = new QTimer(this);
    txtPosition = edit(frPlayer, "txtPosition");
    txtPlayState = edit(frPlayer, "txtPlayState");
    txtMediaError = edit(frPlayer, "txtMediaError");
    for (QLineEdit* e : {txtPosition, txtPlayState, txtMediaError})
        e->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Position"), frPlayer), 1, 0);
    grid->addWidget(txtPosition, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Playstate"), frPlayer), 1, 2);
    grid->addWidget(txtPlayState, 1, 3);
    grid->addWidget(txtMediaError, 2, 0, 1, 4);
    // The button lambdas keep this raw pointer. It stays valid as long as mPlayer holds the
    // manager.
    PlayerManager* pm = mPlayer.get();
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"Zum Anfang", [pm] { pm->JumpToStart(); }},
        {"l<<", [pm] { pm->SkipBwd(10); }},
        {">>l", [pm] { pm->SkipFwd(10); }},
        {"Zum Ende", [pm] { pm->JumpToEnd(); }},
        {"Vorh. Schaden", [pm] { pm->PrevDamage(); }},
        {"Nächster Schaden", [pm] { pm->NextDamage(); }}};
    int column = 0;
    for (const auto& [caption, action] : buttons) {
        auto* b = button(frPlayer, QString::fromUtf8(caption));
        connect(b, &QPushButton::clicked, this, action);
        // Places four buttons to a row, starting in grid row 3. The sixth button has column 5, so
        // it lands in row 3 + 5 / 4 = 4 and grid column 5 % 4 = 1.
        grid->addWidget(b, 3 + column / 4, column % 4);
        ++column;
    }
    frPlayer->hide();
    pm->setPlayer(mMediaPlayer.get());
    pm->setTimerCtl(WatchTimer);
    pm->setConnection(catalogue().connFQ());
    connect(pm, &PlayerManager::MediaError, this, [this](const QString& message) {
        txtMediaError->setText(message);
        // The tooltip repeats the message, so a text longer than the field can still be read in
        // full.
        txtMediaError->setToolTip(message);
    });
    connect(pm, &PlayerManager::PositionStringChanged, txtPosition, &QLineEdit::setText);
    connect(pm, &PlayerManager::PStateChanged, this,
            [this](int& state) { txtPlayState->setText(QString::number(state)); });
    connect(pm, &PlayerManager::ShowMessage, this,
            [this](QString& message) { txtMediaError->setText(message); });
}

// Attaches the move handler to the recordset now in mRs. It has to run again whenever mRs is
// replaced, as AttachRecordset does.
void frmVideo::subscribe()
{
    // Dropping the old connection first keeps a second call from refilling the lists twice for one
    // move.
    mMoves.disconnect();
    if (!mRs)
        return;
    mMoves = mRs->onMoveComplete(this, [this](ado::EventReasonEnum reason, const ado::Error*,
                                              ado::EventStatusEnum& status, ado::Recordset*) {
        // The reasons that stand for real navigation. Others, such as a requery or a changed
        // filter, also raise this event.
        const bool aMove = reason == ado::adRsnMove || reason == ado::adRsnMoveFirst ||
                           reason == ado::adRsnMoveNext || reason == ado::adRsnMovePrevious ||
                           reason == ado::adRsnMoveLast;
        // In ADO this status asks for no further events of that reason. Form_Activate clears
        // mNotifyFilter around its own re-read so that its event is not turned away. The lists are
        // refreshed in either case.
        if (mNotifyFilter && !aMove)
            status = ado::adStatusUnwantedEvent;
        onMoveComplete();
    });
}

// Refreshes the film when the user comes back to the window, so changes made elsewhere show up.
// The first activation is skipped because the lists have just been filled for showing the form.
void frmVideo::Form_Activate()
{
    if (!mActivatedOnce) {
        mActivatedOnce = true;
        return;
    }
    try {
        if (mShown && onRow(mRs)) {
            // The current film is read again: a move by zero rows, reported whatever its reason.
            mNotifyFilter = false;
            mRs->move(0);
        }
    } catch (...) {
        // an activation shows what it can; a failing re-read leaves the lists as they were
    }
    // Stands behind the try block so that the filter is switched on again after a failed re-read
    // as well.
    mNotifyFilter = true;
    mShown = true;
}

void frmVideo::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Qt sends ActivationChange when a window loses the focus too, so isActiveWindow keeps only
    // the gain. The visibility test leaves out a form that is hidden.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
}

// Needs a current row. mReadSurvey keeps the raw value, so that Null stays distinguishable, while
// mSurveyId holds the number or -1 for use in queries.
void frmVideo::readSurvey()
{
    mReadSurvey = mRs->value(QStringLiteral("UntersuchungId"));
    mSurveyId = basic::IsNull(mReadSurvey) ? -1 : basic::CLng(mReadSurvey);
}

// Selects the entry of the film's survey, or none when there is no row, the survey is Null or no
// entry carries its ID. setCurrentIndex does not emit activated, so dbcFullUntersuchungName_Click
// is not run by this and nothing is written back.
void frmVideo::showSurvey()
{
    const QVariant survey = onRow(mRs) ? mRs->value(QStringLiteral("UntersuchungId")) : QVariant();
    int index = -1;
    if (!basic::IsNull(survey))
        for (int i = 0; i < dbcFullUntersuchungName->count(); ++i)
            if (basic::CLng(dbcFullUntersuchungName->itemData(i)) == basic::CLng(survey))
                index = i;
    dbcFullUntersuchungName->setCurrentIndex(index);
}

// Brings the whole form in line with the row just reached. The tests come first because a move can
// end outside the rows, on a deleted record or on a new row whose ID is not set yet; the form then
// keeps what it showed.
void frmVideo::onMoveComplete()
{
    if (!onRow(mRs))
        return;
    if (mRs->status() & ado::adRecDeleted)
        return;
    const QVariant id = mRs->value(QStringLiteral("ID"));
    if (basic::IsNull(id))
        return;
    mFilmId = basic::CLng(id);
    readSurvey();
    showSurvey();
    FillObjektList(mFilmId);
    FillOffsetList(mFilmId);
    // Without a survey this runs with -1, so the box loses the entries of the film shown before.
    FillInspObjekte(mSurveyId);
}

// Shows the form without blocking the caller. A form that is already up is left as it is.
void frmVideo::showFormModeless()
{
    if (mShown && isVisible())
        return;
    show();
    mShown = true;
}

// Opens an existing film only: the last argument forbids creating one, so an unknown ID ends in
// the message of ShowFilmById.
void frmVideo::ShowById(int32_t lID, const QString& strFeld, int32_t)
{
    ShowFilmById(lID, 0, strFeld, false);
}

// Saves a pending edit, looks for the film and, if it is absent, either creates it for the run
// lZustId or reports it. The form is shown in each case.
void frmVideo::ShowFilmById(int32_t lId, int32_t lZustId, const QString&, bool bCreateNew)
{
    // Every step goes on when it fails.
    mFilmId = lId;
    try {
        // The search below leaves the current row, so an edit in progress is written first: from
        // the widgets into the row, then from the row into the table.
        if (mRs->editMode() != ado::adEditNone) {
            mBindings->writeBack();
            mRs->update();
        }
    } catch (const std::exception&) {
    }
    bool found = false;
    try {
        // ADO's Find starts at the current row and goes forward, so without the move to the start
        // a film further up would be missed. With no match the recordset ends behind the last row
        // and onRow gives false.
        mRs->moveFirst();
        mRs->find(QStringLiteral("ID = %1").arg(lId));
        found = onRow(mRs);
    } catch (const std::exception&) {
    }
    if (!found) {
        if (bCreateNew) {
            try {
                // The lines below write the survey and read the ID through mRs, so they rely on
                // this call leaving mRs on the new row.
                mFilm->AddNew(1, QStringLiteral("???"));
                // The film belongs to the survey of the inspection run it was made for.
                const QVariant survey = surveyOfRun(lZustId);
                mRs->setValue(QStringLiteral("UntersuchungId"), survey);
                // From here on lId is the ID of the created film, so the lists below are filled
                // for it and not for the ID that was asked for.
                lId = basic::CLng(mRs->value(QStringLiteral("ID")));
                readSurvey();
                showSurvey();
            } catch (const std::exception&) {
            }
        } else {
            forms::MsgBox(
                QStringLiteral("Film mit ID=") + QString::number(lId) +
                    QStringLiteral(" konnte nicht gefunden werden! \n") +
                    QStringLiteral("Evtl. wurde das Objekt durch Filterkriterien ausgeschlossen oder "
                                   "gelöscht. \n") +
                    QStringLiteral("Filter werden z. B. bei der Benutzung von VelmarFq-Verbindungen "
                                   "gesetzt"),
                forms::vbInformation, QStringLiteral("Hinweis"));
        }
    }
    showFormModeless();
    // Set once more because lId may have changed above, and because the moves may have put another
    // film's ID into mFilmId through onMoveComplete.
    mFilmId = lId;
    try {
        FillObjektList(lId);
        FillOffsetList(lId);
        // testVideoLocation reads columns of the current row, so it is left out when the search
        // ended without one.
        if (onRow(mRs))
            testVideoLocation();
    } catch (const std::exception&) {
    }
}

// Shows the film the recordset stands on. With no film yet it adds one, provided a survey exists
// for it to belong to; false is returned only when there is neither a film nor a survey.
bool frmVideo::ShowCurrent()
{
    if (mRs->recordCount() == 0) {
        const ado::RecordsetPtr surveys = catalogue().rs(QStringLiteral("rsUntersuchung"));
        if (!surveys || surveys->recordCount() == 0) {
            forms::MsgBox(QStringLiteral("Es sind noch keine Untersuchungen definiert."), forms::vbCritical,
                          QStringLiteral("Fehler"));
            return false;
        }
        mRs->addNew();
        // Gives the new row its ID, which is read a few lines below. On a row fresh from addNew
        // the ID would still be unset.
        newFilmDefaults();
    } else if (mRs->eof()) {
        // Behind the last row there is no ID to read, so the first film is taken.
        mRs->moveFirst();
    }
    mFilmId = basic::CLng(mRs->value(QStringLiteral("ID")));
    FillObjektList(mFilmId);
    FillOffsetList(mFilmId);
    showFormModeless();
    return true;
}

// A parent ID of zero or less adds nothing and returns false. Otherwise the row stays in its add
// state until it is saved, for instance by saveNewFilm.
bool frmVideo::Neu(int32_t lParentID, bool)
{
    if (lParentID <= 0)
        return false;
    mRs->addNew();
    newFilmDefaults();
    showFormModeless();
    return true;
}

// Writes to the current row of mRs, so Neu and ShowCurrent call addNew first. The row is not saved
// here.
void frmVideo::newFilmDefaults()
{
    const int32_t id = TabellenID::instance().NextId(kFilmSlot);
    mRs->setValue(QStringLiteral("ID"), id);
    mRs->setValue(QStringLiteral("Filmname"), QStringLiteral("unbenannt"));
    mFilmId = id;
    readSurvey();
    showSurvey();
    // No objects or offsets are stored under the new ID yet, so these calls clear what the
    // previous film left in the lists.
    FillObjektList(mFilmId);
    FillOffsetList(mFilmId);
    FillInspObjekte(mSurveyId);
    // Makes the object and offset handlers save the film first, so that their rows refer to a film
    // that exists in the table.
    mNewFilm = true;
}

// Saves the film being added and tells whether it is stored. An error of the update is not caught
// here; it reaches the try block of the calling handler, which shows it.
bool frmVideo::saveNewFilm()
{
    // A field may hold text the record has not received yet, so the widgets are written back
    // before the name is tested.
    mBindings->writeBack();
    if (textOf(mRs->value(QStringLiteral("Filmname"))).trimmed().isEmpty()) {
        forms::MsgBox(QStringLiteral("Bitte setzen Sie erst den Namen!"), forms::vbCritical);
        // mNewFilm stays set, so the next attempt to attach something asks for the name again. A
        // name of blanks counts as empty.
        return false;
    }
    mRs->update();
    mNewFilm = false;
    return true;
}

// Tells whether the current film lacks a name, and says so to the user. It looks at the text
// field, not at the record, so a name just deleted counts at once. Without a usable row it gives
// false, so an empty or deleted position can be left.
bool frmVideo::nameMissing()
{
    if (!mRs || mRs->recordCount() == 0 || !onRow(mRs) || (mRs->status() & ado::adRecDeleted))
        return false;
    if (!txtFilmname->text().trimmed().isEmpty())
        return false;
    forms::MsgBox(QStringLiteral("Das Feld Name darf keine leere Zeichenfolge enthalten!"));
    // Lets waiting events, such as repainting after the message box, run before the navigator goes
    // on.
    forms::DoEvents();
    return true;
}

// Warns when the film has no name or the video folder of its survey does not exist. It changes
// nothing, and needs a current row.
void frmVideo::testVideoLocation()
{
    const QVariant name = mRs->value(QStringLiteral("Filmname"));
    if (basic::IsNull(name)) {
        forms::MsgBox(QStringLiteral("Der Filmname ist nicht gesetzt!"), forms::vbCritical);
        return;
    }
    // Only the messages matter here: a full path needs no survey folder.
    if (!basic::IsNull(mRs->value(QStringLiteral("FilmpfadIstAbsolut"))) &&
        basic::CBool(mRs->value(QStringLiteral("FilmpfadIstAbsolut"))))
        return;
    // A film without a survey has no survey folder to test (and no survey to report missing).
    const QVariant survey = mRs->value(QStringLiteral("UntersuchungId"));
    if (basic::IsNull(survey))
        return;
    QString videoFolder;
    // The call also fills videoFolder, which the message shows. Only the result -2 leads to the
    // warning; other results pass silently.
    if (modUtil::GetVideoVerzeichnis(basic::CLng(survey), videoFolder) == -2)
        forms::MsgBox(
            QStringLiteral("Der Videopfad der in der Untersuchung angegeben wurde existiert nicht!\n(") +
                videoFolder + QStringLiteral(")"),
            forms::vbCritical);
}

// Shows the current record in the fields again. The survey box is not part of the binding set and
// needs its own call.
void frmVideo::RebindControls()
{
    mBindings->setDataSource(mRs);
    showSurvey();
}

// Lets go of the film recordset so that it can be replaced. The handler goes first, so a late move
// cannot reach a form without data. AttachRecordset must follow before a film is shown, as the
// Show methods use mRs untested.
void frmVideo::DetachRecordset()
{
    mMoves.disconnect();
    mBindings->setDataSource(nullptr);
    mRs.reset();
}

// Fetches the film recordset from the catalogue again and gives it to navigator, bindings and
// handler. subscribe comes after the assignment, because it attaches to whatever mRs holds.
void frmVideo::AttachRecordset()
{
    mRs = catalogue().rs(QStringLiteral("rsFilm"));
    Navigator->setRecordset(mRs);
    mBindings->setDataSource(mRs);
    subscribe();
}

void frmVideo::closeEvent(QCloseEvent* event)
{
    // Cut off before the recordset is released, so moves made by other users of it no longer reach
    // the closing form.
    mMoves.disconnect();
    mRs.reset();
    if (DialogManager::exists())
        DialogManager::instance().Delete(DialogKind::Film, false);
    // Lets showFormModeless and Form_Activate treat the form as not shown.
    mShown = false;
    QDialog::closeEvent(event);
}

// ---- Survey ---------------------------------------------------------------------------------------

void frmVideo::dbcFullUntersuchungName_Click()
{
    // Runs when the user picks an entry, and writes the survey into the film unless that would
    // separate the film from its objects.
    const int index = dbcFullUntersuchungName->currentIndex();
    if (index < 0 || !mRs || !onRow(mRs))
        return;
    const QVariant picked = dbcFullUntersuchungName->itemData(index);
    if (!basic::IsNumeric(picked))
        return;
    const QVariant now = mRs->value(QStringLiteral("UntersuchungId"));
    // Picking the same survey again ends here, so the record is not put into edit mode for
    // nothing.
    if (!basic::IsNull(now) && basic::CLng(now) == basic::CLng(picked))
        return;
    // The assigned objects are sections of the present survey and would not fit another one. A
    // film read without a survey may still be given one.
    if (!basic::IsNull(mReadSurvey) && lstFilmObjekte->topLevelItemCount() > 0) {
        forms::MsgBox(QStringLiteral("Sie können die Untersuchung nicht ändern solange dem Film 'inspizierte "
                                     "Objekte' einer anderen Untersuchung zugeordnet sind!"),
                      forms::vbCritical);
        // The box already shows the refused choice, so it is set back to the survey stored in the
        // row.
        showSurvey();
        return;
    }
    mRs->setValue(QStringLiteral("UntersuchungId"), basic::CLng(picked));
    mSurveyId = basic::CLng(picked);
    // The available objects depend on the survey, so the box is filled anew for the one picked.
    FillInspObjekte(mSurveyId);
}

// ---- The lists ------------------------------------------------------------------------------------

void frmVideo::FillObjektList(int32_t filmId)
{
    // Lists the objects assigned to the film. The shared recordset of mObjekte is narrowed to the
    // film for the loop and widened again at the end, after a failure too.
    lstFilmObjekte->clear();
    const ado::RecordsetPtr rs = mObjekte->Recordset();
    try {
        if (!rs->bof())
            rs->moveFirst();
        // Narrows the rows to this film; the loop below does not compare the film ID itself.
        mObjekte->setParentId(filmId);
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant typ = rs->value(QStringLiteral("Typ"));
            // A row without a type cannot be put under one of the kinds below and is left out.
            if (basic::IsNull(typ))
                continue;
            const int32_t id = basic::CLng(rs->value(QStringLiteral("Id")));
            const QString name = textOf(rs->value(QStringLiteral("Name")));
            QString shown = name;
            QString kind;
            // Types 1 and 2 show the direction of inspection behind the name: name S12 with
            // direction X becomes "S12 (X)". The others show the name alone.
            switch (basic::CLng(typ)) {
            case 1:
                shown = name + QStringLiteral(" (") + textOf(rs->value(QStringLiteral("InspRichtung"))) +
                        QStringLiteral(")");
                kind = QStringLiteral("Haltung");
                break;
            case 2:
                shown = name + QStringLiteral(" (") + textOf(rs->value(QStringLiteral("InspRichtung"))) +
                        QStringLiteral(")");
                kind = QStringLiteral("A-Leitung");
                break;
            case 3:
                kind = QStringLiteral("Schacht");
                break;
            default:
                kind = QStringLiteral("Bauwerk");
                break;
            }
            auto* item =
                new QTreeWidgetItem(lstFilmObjekte, {QStringLiteral("K") + QString::number(id), shown, kind});
            // The first column holds a decorated text, K7 for ID 7, so the plain number is kept as
            // item data for cmdDelObject_Click.
            item->setData(0, kIdRole, id);
        }
        // 0 is ADO's adFilterNone and takes the filter off, so later users of this recordset see
        // its rows again.
        rs->setFilter(QVariant(0));
    } catch (const std::exception& e) {
        try {
            rs->setFilter(QVariant(0));
        } catch (const std::exception&) {
        }
        showError(e);
    }
}

// Lists the offset pairs of the film. The order of the columns matters: cmdEditOffset_Click reads
// the two frame numbers back from columns 1 and 2.
void frmVideo::FillOffsetList(int32_t filmId)
{
    lstFilmOffsets->clear();
    try {
        const ado::RecordsetPtr rs = mOffsets->Recordset();
        mOffsets->setParentId(filmId);
        if (!rs->bof())
            rs->moveFirst();
        for (; !rs->eof(); rs->moveNext()) {
            const int32_t id = basic::CLng(rs->value(QStringLiteral("Id")));
            auto* item = new QTreeWidgetItem(
                lstFilmOffsets, {QString::number(id), textOf(rs->value(QStringLiteral("TcFrameNr"))),
                                 textOf(rs->value(QStringLiteral("MPEGFrameNr")))});
            item->setData(0, kIdRole, id);
        }
    } catch (const std::exception&) {
        // the list stays as far as it was filled
    }
}

// Fills the box of objects that can be assigned. The inner join gives one entry per inspection
// run, so a section inspected from both ends appears twice, told apart by the direction behind its
// name.
void frmVideo::FillInspObjekte(int32_t surveyId)
{
    // Stops AutoSel while the list is being rebuilt, and keeps it stopped if the query fails.
    mListFilled = false;
    try {
        auto rs = catalogue().connFQ()->execute(
            QStringLiteral(
                "SELECT UHaltung.UntersuchungID, UHaltung.ID AS HaltungId, Zustand.ID AS ZustandId, "
                "UHaltung.Name & ' (' & Zustand.InspRichtung & ')' AS Name, Art_Anlagentyp.Bezeichnung, "
                "Art_Anlagentyp.Id AS AnlagentypId, Zustand.InspRichtung FROM (UHaltung INNER JOIN Zustand "
                "ON "
                "UHaltung.ID = Zustand.UHaltungID) LEFT JOIN Art_Anlagentyp ON UHaltung.Anlagentyp = "
                "Art_Anlagentyp.Id WHERE UHaltung.UntersuchungID = ? ORDER BY UHaltung.Name & ' (' & "
                "Zustand.InspRichtung & ')'"),
            QVariantList{surveyId});
        cmbInspObjekte->clear();
        for (; rs && !rs->eof(); rs->moveNext()) {
            // addItem stores its value under Qt::UserRole. cmdAddSelObject_Click reads it as
            // kHaltungIdRole, so the two roles have to be the same.
            cmbInspObjekte->addItem(textOf(rs->value(QStringLiteral("Name"))),
                                    rs->value(QStringLiteral("HaltungId")));
            const int i = cmbInspObjekte->count() - 1;
            cmbInspObjekte->setItemData(i, rs->value(QStringLiteral("ZustandId")), kZustandIdRole);
            cmbInspObjekte->setItemData(i, rs->value(QStringLiteral("InspRichtung")), kRichtungRole);
        }
        if (rs)
            rs->close();
        // Qt makes the first entry added to an empty box current. Taking that back means nothing
        // is chosen until the user does so.
        cmbInspObjekte->setCurrentIndex(-1);
        mListFilled = true;
    } catch (const std::exception&) {
        // the list stays unfilled
    }
}

// Completes the text typed into the box to a matching entry and marks the added part. With "ha"
// typed and an entry "Halle", the field shows "Halle" with the last three letters selected.
void frmVideo::AutoSel(QComboBox* list, int vbKeyCode)
{
    if (!mListFilled || !list)
        return;
    // Completing after Backspace (8) or Delete (46) would put back what was just removed, and
    // after a cursor key (33 to 37, 39) it would disturb the move.
    if (vbKeyCode == 0 || vbKeyCode == 8 || (vbKeyCode >= 33 && vbKeyCode <= 37) || vbKeyCode == 39 ||
        vbKeyCode == 46)
        return;
    // Read once before the loop, because setEditText below changes the text of the box.
    const QString typed = list->currentText();
    if (typed.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i) {
        const QString entry = list->itemText(i);
        if (entry.left(typed.size()).compare(typed, Qt::CaseInsensitive) != 0)
            continue;
        list->setCurrentIndex(i);
        // Takes over the spelling of the entry, capitals included. cmdAddSelObject_Click compares
        // text and entry exactly and would otherwise turn the choice down.
        list->setEditText(entry);
        if (QLineEdit* line = list->lineEdit())
            line->setSelection(int(typed.size()), int(entry.size() - typed.size()));
    }
}

// Works on the release of a key, when the typed letter is already in the field. The event is
// passed on to the base class and not consumed.
bool frmVideo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && watched == cmbInspObjekte->lineEdit())
        AutoSel(cmbInspObjekte, vbKeyCode(static_cast<QKeyEvent*>(event)));
    return QDialog::eventFilter(watched, event);
}

// ---- Objects ---------------------------------------------------------------------------------------

void frmVideo::cmdAddSelObject_Click()
{
    try {
        // An object row refers to its film by ID, so a film still being added is stored first.
        // Without a name it cannot be, and nothing is added.
        if (mNewFilm && !saveNewFilm())
            return;
        const int index = cmbInspObjekte->currentIndex();
        // The index may still point to an earlier choice while the field holds other text. Only a
        // text equal to the entry counts as chosen.
        if (index < 0 || cmbInspObjekte->itemText(index) != cmbInspObjekte->currentText())
            return;
        // The run chosen, by the ids its entry carries.
        const QVariant haltungId = cmbInspObjekte->itemData(index, kHaltungIdRole);
        const QString richtung = textOf(cmbInspObjekte->itemData(index, kRichtungRole));
        // Reads the section from the database again, limited to the current survey, so an entry
        // that has since been removed is reported and not assigned.
        auto section = catalogue().connFQ()->execute(
            QStringLiteral(
                "SELECT UHaltung.ID, UHaltung.Name, UHaltung.Anlagentyp FROM UHaltung INNER JOIN "
                "Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE UHaltung.UntersuchungID = ? AND "
                "UHaltung.ID = ? AND Zustand.InspRichtung = ?"),
            QVariantList{mSurveyId, haltungId, richtung});
        if (!section || section->eof()) {
            forms::MsgBox(QStringLiteral("Die Untersuchung konnte nicht gefunden werden!"),
                          forms::vbCritical);
            return;
        }
        // The three values are taken out before the recordset is closed, as they are needed for
        // the new row below.
        const int32_t sectionId = basic::CLng(section->value(QStringLiteral("ID")));
        const QVariant name = section->value(QStringLiteral("Name"));
        const QVariant typ = section->value(QStringLiteral("Anlagentyp"));
        section->close();
        // An object counts as present when film, section and direction all match. The same section
        // may thus be assigned a second time with the other direction.
        auto existing = catalogue().connFQ()->execute(
            QStringLiteral(
                "SELECT FilmObjekt.Id FROM FilmObjekt INNER JOIN Film ON FilmObjekt.FilmId = Film.Id "
                "WHERE FilmObjekt.FilmId = ? AND FilmObjekt.UHaltungId = ? AND FilmObjekt.InspRichtung "
                "= ?"),
            QVariantList{mFilmId, sectionId, richtung});
        const bool exists = existing && !existing->eof();
        if (existing)
            existing->close();
        if (exists) {
            forms::MsgBox(QStringLiteral("Die Eintrag ist bereits vorhanden!"), forms::vbInformation);
            return;
        }
        // The order matters: the film is set as parent, the row is created, its columns are
        // filled, and Update stores them. The list is read again only after that.
        mObjekte->setParentId(mFilmId);
        mObjekte->AddNewHaltung(sectionId, richtung);
        mObjekte->setValue(QStringLiteral("FilmId"), mFilmId);
        mObjekte->setValue(QStringLiteral("Name"), name);
        mObjekte->setValue(QStringLiteral("UHaltungId"), sectionId);
        mObjekte->setValue(QStringLiteral("InspRichtung"), richtung);
        mObjekte->setValue(QStringLiteral("Typ"), typ);
        mObjekte->Update();
        FillObjektList(mFilmId);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void frmVideo::cmdDelObject_Click()
{
    // Without a selected object the button does nothing.
    QTreeWidgetItem* item = lstFilmObjekte->currentItem();
    if (!item)
        return;
    try {
        const int32_t id = item->data(0, kIdRole).toInt();
        // An object that can no longer be found is passed over without a message, and the list
        // stays as it is.
        if (mObjekte->FindById(id)) {
            mObjekte->Delete(id);
            FillObjektList(mFilmId);
        }
    } catch (const std::exception& e) {
        showError(e);
    }
}

// ---- Offsets ---------------------------------------------------------------------------------------

// Writes the frame numbers the offset dialog holds into the offset row being added or edited and
// lists the film's offsets again.
void frmVideo::saveOffset(const frmFilmOffset& dialog)
{
    mOffsets->setValue(QStringLiteral("TcFrameNr"), dialog.TmcFrameNr());
    mOffsets->setValue(QStringLiteral("MPEGFrameNr"), dialog.MpgFrameNr());
    // Must come before the list is read again, or the new numbers would be missing from it.
    mOffsets->Update();
    FillOffsetList(mFilmId);
}

void frmVideo::cmdNeuOffset_Click()
{
    try {
        // The film is stored before the dialog opens, so it stays saved even if the user then
        // cancels the offset.
        if (mNewFilm && !saveNewFilm())
            return;
        frmFilmOffset dialog(this);
        dialog.setTmcFrameNr(0);
        dialog.setMpgFrameNr(0);
        runOffsetDialog(dialog);
        if (!dialog.OK())
            return;
        mOffsets->setParentId(mFilmId);
        // The row is added only after OK, so a cancelled dialog leaves no empty offset behind.
        // saveOffset then fills in the frame numbers and stores it.
        mOffsets->AddNew();
        mOffsets->setValue(QStringLiteral("FilmId"), mFilmId);
        saveOffset(dialog);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void frmVideo::cmdEditOffset_Click()
{
    QTreeWidgetItem* item = lstFilmOffsets->currentItem();
    if (!item)
        return;
    try {
        const int32_t id = item->data(0, kIdRole).toInt();
        frmFilmOffset dialog(this);
        dialog.setOffsetId(id);
        // The dialog starts with the numbers shown in the list, not with values read from the
        // table again.
        dialog.setTmcFrameNr(item->text(1));
        dialog.setMpgFrameNr(item->text(2));
        runOffsetDialog(dialog);
        if (!dialog.OK())
            return;
        // The row is looked up after the dialog has closed, not before. One deleted in the
        // meantime is reported, and saveOffset writes only once the right row has been found.
        mOffsets->setParentId(mFilmId);
        if (!mOffsets->FindById(id)) {
            forms::MsgBox(QStringLiteral("Datensatz konnte nicht gefunden werden!"), forms::vbCritical);
            return;
        }
        saveOffset(dialog);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void frmVideo::cmdDelOffset_Click()
{
    QTreeWidgetItem* item = lstFilmOffsets->currentItem();
    if (!item)
        return;
    try {
        const int32_t id = item->data(0, kIdRole).toInt();
        // A result of false brings the message, an exception goes to showError. After the message
        // the list is still read again, so it shows what is stored.
        if (!mOffsets->Delete(id))
            forms::MsgBox(QStringLiteral("Der Filmoffset konnte leider nicht gelöscht werden!"),
                          forms::vbCritical);
        FillOffsetList(mFilmId);
    } catch (const std::exception& e) {
        showError(e);
    }
}
