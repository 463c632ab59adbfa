/*
 * Shows logged errors as repeated row controls above a navigation bar, both working on the
 * recordset rsFehler. Form_Load hands the recordset to both; from then on the repeater's signals
 * keep the current control and its buttons up to date. A click inside a row control arrives
 * through its relay object, makes that row current and then opens a record dialog, the import file
 * in an editor, or the help. Deletions and filter changes come from the bar. Closing detaches the
 * repeater before the settings are saved and CloseForm is emitted.
 */
#include "errors/frmErrorLog.h"

#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorLogHost.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqDBNavigation.h"
#include "fixedcolumn/FixedColumnReader.h"
#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "forms/Twips.h"

#include <QCloseEvent>
#include <QMetaMethod>

namespace {

constexpr int kNavigatorHeight = 360; // twips
constexpr int32_t kErrorLogObjectVariableNotSet = 91;

// In OpenRecord this throw leads to the catch at the end, so the user sees the kNotAssignable box
// and not error 91.
[[noreturn]] void objectNotSet()
{
    throw com::ComError(kErrorLogObjectVariableNotSet, QStringLiteral("Fq"),
                        QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
}

// Whether a column value is greater than 0; Null and an empty text are not.
bool aboveZero(const QVariant& v)
{
    // Null and blank text are settled first, so CDbl receives neither.
    if (basic::IsNull(v))
        return false;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return false;
    return basic::CDbl(v) > 0;
}

QString textOf(const QVariant& v)
{
    return basic::IsNull(v) ? QString() : basic::CStr(v);
}

// The line of the file that a logged line stands for. The rows of the fixed-column imports carry
// the line count of their line reader, which passes over blank lines without counting them; the
// same reader, moved on as often as the count says, stands on the line of the file. A file that
// cannot be read keeps the logged line.
int32_t fileLine(const QString& path, int32_t logged)
{
    fixedcolumn::FixedColumnReader reader;
    if (logged <= 1 || !reader.open(path, false, true))
        return logged;
    for (int32_t line = 1; line < logged && !reader.isEof(); ++line)
        reader.nextLine();
    return reader.lineNumber();
}

// The record dialog that opens a row of a table: DialogManager.Show's kind, whether the row's
// table is passed, and the id type.
struct DialogOfTable {
    const char* table;
    int16_t kind;
    bool passTable;
    int16_t idType;
};

// OpenRecord compares these names exactly, including case. Some kinds serve two tables: USchacht
// and Zustand_Schacht both use 5 and differ in the table name passed and the id type.
constexpr DialogOfTable kDialogs[] = {
    {"Liegenschaft", 0, false, 0},     {"Zustand", 2, true, 0},         {"Untersuchung", 1, false, 0},
    {"Untersuchungstag", 4, false, 0}, {"UHaltung", 2, true, 0},        {"Inspektion", 3, false, 0},
    {"USchacht", 5, false, 0},         {"Zustand_Schacht", 5, true, 2}, {"Inspektion_Schacht", 6, true, 3},
};

} // namespace

frmErrorLog::frmErrorLog(QWidget* owner, ado::RecordsetPtr rows)
    // A tool window of its owner to the window manager, which keeps it above the main window (a
    // plain window with an owner drops behind it on a click into the owner).
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmErrorLog"));
    // The window deletes itself once closed, so pointers to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fehlerliste"));
    setProperty("HelpContextID", kHelpContext);
    resize(forms::twipsToPixels(QSize(10455, 4080)));
    move(forms::twipsToPixels(QPoint(60, 315)));

    DataRepeater = new RowRepeater(this);
    DataRepeater->setRepeatedControl(kRowProgId);
    DataRepeater->setBindings({
        {QStringLiteral("FehlBeschr"), QStringLiteral("Fehlerbeschreibung")},
        {QStringLiteral("Feld"), QStringLiteral("Feldname")},
        {QStringLiteral("HlpCont"), QStringLiteral("HelpContext")},
        {QStringLiteral("HlpFile"), QStringLiteral("HelpFile")},
        {QStringLiteral("ImSpalte"), QStringLiteral("ImSpalte")},
        {QStringLiteral("ImZeile"), QStringLiteral("ImZeile")},
        {QStringLiteral("Nummer"), QStringLiteral("Nummer")},
        {QStringLiteral("Quelle"), QStringLiteral("Quelle")},
        {QStringLiteral("Tabelle"), QStringLiteral("Tabellenname")},
        {QStringLiteral("ID"), QStringLiteral("ID")},
        {QStringLiteral("DatensatzID"), QStringLiteral("DatensatzID")},
    });
    DataRepeater->setGeometry(forms::twipsToPixels(QRect(0, 0, 10335, 3735)));

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setButtonCaption(false);
    Navigator->setShowNew(false);
    Navigator->setShowCancel(false);
    Navigator->setShowCheck(false);
    Navigator->setShowTabelle(true);
    Navigator->setHelpContextSearch(1614);
    Navigator->setHelpContextSort(1618);
    Navigator->setHelpContextFilter(1616);

    // Connected before Form_Load sets the data source, so that signals raised while the first rows
    // are built already reach this window.
    connect(DataRepeater, &RowRepeater::controlLoaded, this, &frmErrorLog::onControlLoaded);
    connect(DataRepeater, &RowRepeater::rowBound, this, &frmErrorLog::onRowBound);
    connect(DataRepeater, &RowRepeater::currentRecordChanged, this, &frmErrorLog::onCurrentRecordChanged);
    connect(Navigator, &controls::FqDBNavigation::ClickDelete, this, &frmErrorLog::Navigator_ClickDelete);
    connect(Navigator, &controls::FqDBNavigation::FilterCompleted, this,
            &frmErrorLog::Navigator_FilterCompleted);
    // A new sort order raises no event of the recordset: the rows are shown in it at once.
    connect(Navigator, &controls::FqDBNavigation::SortCompleted, DataRepeater, &RowRepeater::refresh);

    Form_Load(std::move(rows));
}

frmErrorLog::~frmErrorLog()
{
    // The editor was released from its smart pointer in ShowEditor, so this window has to delete
    // it; after ExitClass the pointer is null and the delete does nothing.
    delete m_edit.data();
}

void frmErrorLog::Form_Load(ado::RecordsetPtr rows)
{
    ErrorLogHost& host = errorLogHost();
    host.ReadFormSettings(this);
    // Rows passed in take precedence; without them the window shows the logger's own log
    // recordset.
    rsFehler = rows ? std::move(rows) : ErrorLogger::instance().rsFehlerLog();
    Navigator->setRecordset(rsFehler);
    Navigator->setHelpFile(host.HelpFile());
    DataRepeater->setDataSource(rsFehler);
    m_currentControl = DataRepeater->currentControl();
    if (m_currentControl)
        followRelay(m_currentControl->property("Events").value<QObject*>());
    layoutChildren();
}

void frmErrorLog::layoutChildren()
{
    const int navHeight = forms::twipsToPixels(kNavigatorHeight);
    const QRect r = rect();
    // The bar takes a fixed strip at the bottom and the repeater the rest: with a bar of 24
    // pixels, a window 400 high gives the repeater 376. The lower bound of 0 covers a window lower
    // than the bar.
    DataRepeater->setGeometry(0, 0, r.width(), std::max(0, r.height() - navHeight));
    Navigator->setGeometry(0, std::max(0, r.height() - navHeight), r.width(), navHeight);
}

void frmErrorLog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void frmErrorLog::closeEvent(QCloseEvent* event)
{
    // A repeated close is accepted at once, so settings are saved and CloseForm is emitted only
    // one time.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // Query unload: the repeater lets go of the recordset first.
    DataRepeater->setDataSource(nullptr);
    // Set before CloseForm is emitted, so a receiver that closes the window again ends in the
    // early return above.
    m_unloaded = true;
    errorLogHost().SaveFormSettings(this);
    QWidget::closeEvent(event);
    emit CloseForm();
}

// ---- Row controls -------------------------------------------------------------------------------

void frmErrorLog::followRelay(QObject* relay)
{
    if (!relay)
        return;
    m_objRepCtl = relay;
    // onControlLoaded enters the relay into the map after calling this method, so the first call
    // connects it and later calls only update m_objRepCtl. Connecting again would run the slots
    // twice per click.
    if (m_controlOfRelay.contains(relay))
        return;
    // The relay is known only as a QObject, so its signals are looked up by signature at run time.
    // A signal it lacks gives -1 and is left out. Renaming the slots or changing their parameters
    // would break these lookups without a compile error.
    const QMetaObject* mo = relay->metaObject();
    const int edit = mo->indexOfSignal("Edit()");
    const int hilfe = mo->indexOfSignal("HilfeClicked(int&,QString&)");
    if (edit >= 0)
        connect(relay, mo->method(edit), this,
                metaObject()->method(metaObject()->indexOfSlot("relayEdit()")));
    if (hilfe >= 0)
        connect(relay, mo->method(hilfe), this,
                metaObject()->method(metaObject()->indexOfSlot("relayHilfeClicked(int&,QString&)")));
}

void frmErrorLog::onControlLoaded(QObject* control)
{
    QObject* relay = control->property("Events").value<QObject*>();
    followRelay(relay);
    if (relay)
        m_controlOfRelay.insert(relay, control);
}

void frmErrorLog::onRowBound(QObject* control, int)
{
    // Database errors (numbers below 0) cannot be opened.
    control->setProperty("EditButtonEnabled", basic::Val(control->property("Nummer").toString()) >= 0);
}

void frmErrorLog::onCurrentRecordChanged()
{
    // Fetched anew each time, because the repeater re-binds its controls to other rows while
    // scrolling.
    m_currentControl = DataRepeater->currentControl();
    if (!m_currentControl || !rsFehler)
        return;
    try {
        // Without a current row there are no column values to read.
        if (rsFehler->eof() || rsFehler->bof())
            return;
        const QVariant zeile = rsFehler->value(QStringLiteral("ImZeile"));
        // Only an empty text or "0" counts as no line; Null does not.
        const bool noLine =
            !basic::IsNull(zeile) && (textOf(zeile).isEmpty() || textOf(zeile) == QStringLiteral("0"));
        m_currentControl->setProperty("ImportVisible", !noLine);
        const QVariant nummer = rsFehler->value(QStringLiteral("Nummer"));
        // Follows the rule of onRowBound, but reads the recordset; Null counts as openable.
        m_currentControl->setProperty("EditButtonEnabled", basic::IsNull(nummer) || basic::CLng(nummer) >= 0);
    } catch (const std::exception&) {
        // the current row cannot be read; the buttons stay as they are
    }
}

// Must be called directly from a slot, because sender() is valid only there. Making the row
// current matters for the callers: OpenRecord reads its values from the recordset's current row,
// which may differ from the row clicked.
QObject* frmErrorLog::controlOfSender()
{
    QObject* relay = sender();
    const QPointer<QObject> control = m_controlOfRelay.value(relay);
    if (control)
        DataRepeater->makeCurrent(control);
    return control;
}

void frmErrorLog::relayEdit()
{
    controlOfSender();
    OpenRecord();
}

void frmErrorLog::relayHilfeClicked(int& lHlpCont, QString& strHlpFile)
{
    controlOfSender();
    ShowRowHelp(lHlpCont, strHlpFile);
}

// ---- Opening a row ------------------------------------------------------------------------------

void frmErrorLog::OpenRecord()
{
    // Tries three targets in turn: a dialog from kDialogs, the selection dialog for "Auswahl",
    // then the import file. Any exception on the way, including a missing target or an id that
    // cannot be converted, ends in the same message box.
    try {
        if (!rsFehler)
            objectNotSet();
        const QString tabelle = textOf(rsFehler->value(QStringLiteral("Tabellenname")));
        for (const DialogOfTable& d : kDialogs) {
            if (tabelle != QLatin1String(d.table))
                continue;
            ErrorEditTarget* target = ErrorFormManager::EditTarget();
            if (!target)
                objectNotSet();
            const int32_t id = basic::CLng(rsFehler->value(QStringLiteral("DatensatzID")));
            const QString feld = textOf(rsFehler->value(QStringLiteral("Feldname")));
            target->Show(d.kind, id, true, feld, d.passTable ? tabelle : QString(), d.idType);
            return;
        }
        if (tabelle == QLatin1String("Auswahl")) {
            ErrorEditTarget* target = ErrorFormManager::EditTarget();
            if (!target)
                objectNotSet();
            target->ShowAuswahl(basic::CLng(rsFehler->value(QStringLiteral("DatensatzID"))));
            return;
        }
        // Any other row: the exchange file of its import.
        const ado::RecordsetPtr rsImport = ErrorLogger::instance().rsImport();
        if (!rsImport)
            objectNotSet();
        // An ImDateiID of 7 gives the filter "ID = 7". If no import matches, eof holds, datei
        // stays empty and the kNotIdentifiable box appears.
        rsImport->setFilter(QStringLiteral("ID = ") +
                            basic::CStr(rsFehler->value(QStringLiteral("ImDateiID"))));
        QString datei;
        if (!rsImport->eof())
            datei = textOf(rsImport->value(QStringLiteral("Datei")));
        if (!datei.isEmpty())
            ShowEditor(datei);
        else
            forms::MsgBox(kNotIdentifiable, forms::vbInformation, QStringLiteral("Hinweis"), this);
    } catch (const std::exception&) {
        forms::MsgBox(kNotAssignable, forms::vbInformation, QString(), this);
    }
}

void frmErrorLog::ShowEditor(const QString& strDatei)
{
    const QVariant zeile = rsFehler->value(QStringLiteral("ImZeile"));
    const QVariant spalte = rsFehler->value(QStringLiteral("ImSpalte"));
    if (!((aboveZero(zeile) || aboveZero(spalte)) && !strDatei.isEmpty())) {
        const bool xml = strDatei.right(3).compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
        forms::MsgBox(xml ? kXmlFile : kNoPosition, forms::vbOKOnly, QString(), this);
        return;
    }
    int32_t line = basic::CLng(zeile);
    int32_t column = basic::CLng(spalte);
    QString file = strDatei;
    line = fileLine(file, line);
    // One editor is kept per window: made on the first request, only repositioned when it already
    // shows this file, and otherwise loaded with the new file.
    if (!m_edit) {
        m_edit = ErrorFormManager::CreateEditor().release();
        connect(m_edit, &CfqEdit::ExitClass, this, [this] {
            // The editor window has unloaded: the next request makes a new editor.
            if (m_edit)
                m_edit->deleteLater();
            m_edit = nullptr;
        });
        m_edit->OpenText(file, line, column);
    } else if (m_edit->Filename().toString() == strDatei) {
        m_edit->SetPosition(line, column);
    } else {
        m_edit->OpenText(file, line, column);
    }
    // Set in all three cases, because even within the same file the message belongs to the row
    // just opened.
    m_edit->setFehlermeldung(textOf(rsFehler->value(QStringLiteral("Fehlerbeschreibung"))));
    m_edit->setZorder(0);
}

void frmErrorLog::ShowRowHelp(int32_t lHlpCont, const QString&)
{
    if (lHlpCont != 0)
        errorLogHost().ShowHelpContext(this, lHlpCont);
    else
        forms::MsgBox(kNoHelp, forms::vbOKOnly, QString(), this);
}

// ---- The navigation bar -------------------------------------------------------------------------

void frmErrorLog::Navigator_ClickDelete(bool& bCancel)
{
    // Old errors are cleared first, so that those found on the connection afterwards do not
    // predate this deletion.
    if (const ado::ConnectionPtr& conn = ErrorLogger::instance().connFQ())
        conn->clearErrors();
    if (rsFehler && !rsFehler->eof() && !rsFehler->bof()) {
        rsFehler->deleteRecord(ado::adAffectCurrent);
        // Sends the deletion to the database; deleteRecord alone leaves it pending when the
        // recordset is in batch mode.
        rsFehler->updateBatch();
    }
    // Set even when there was no row to delete.
    bCancel = true;
}

void frmErrorLog::Navigator_FilterCompleted()
{
    if (!rsFehler)
        return;
    const QVariant filter = rsFehler->filter();
    // A list, such as an array of bookmarks, counts as a filter; an empty text or 0, the value of
    // adFilterNone, means that none is set.
    const bool none = filter.typeId() != QMetaType::QVariantList &&
                      (filter.toString().isEmpty() || filter.toString() == QStringLiteral("0"));
    if (none) {
        DataRepeater->setDataSource(rsFehler);
        // Moving to the first row needs at least one row, hence the count.
        if (rsFehler->recordCount() > 0)
            rsFehler->moveFirst();
    }
}
