/*
 * Runs the editor window: it loads a file into the text box, keeps track of unsaved changes, and
 * carries out the toolbar's commands. The text box holds paragraphs, while the commands compute on
 * text(), the string with the file's own line ends; offsetOf() and positionOf() translate between
 * the two counts. mbSaved decides whether opening or closing first asks to save, and textChanged()
 * clears it, so code that fills the box itself blocks the box's signals. ensureLoaded() prepares
 * the window once per load, and unloadWindow() puts it back so that the same object can be loaded
 * again.
 */
#include "frmEdit.h"

#include "CDrucken.h"
#include "EditDialogs.h"
#include "EditNumbers.h"
#include "EditText.h"
#include "ShortenPath.h"

#include "com/ClassTable.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "fixedcolumn/CodePage.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace textedit {

const QString frmEdit::DefaultProgName = QStringLiteral("RI-Vare - ");
const QString frmEdit::DefaultFilter =
    QStringLiteral("ISYBAU '96 H Dateien (*.h)|*.h|ISYBAU '96 S Datei (*.s)|*.s|ISYBAU '96 K Datei (*.k)|*.k|"
                   "Alle Dateien (*.*)|*.*|");
const QString frmEdit::SaveQuestion = QStringLiteral("Soll die geladene Datei gespeichert werden?");

namespace {

const QString kStringToolClass = QStringLiteral("{4BE9AE2D-149A-11D5-8722-0080ADB72E38}");
const QString kNotWriteProtected =
    QStringLiteral("Vergewissern sie sich , dass die Datei nicht schreibgeschützt ist");

// The hourglass while it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, so a copy would take off one cursor more than was put on.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The cancel of a file dialog, which ends a command without a message.
struct DialogCancelled {};

com::ComError fileError(const QString& path, const QString& why)
{
    return com::ComError(75, QStringLiteral("frmEdit"), QStringLiteral("%1: %2").arg(path, why));
}

} // namespace

frmEdit::frmEdit(Build build, QWidget* parent)
    : QMainWindow(parent), m_build(build), m_progName(DefaultProgName), m_dialogFilter(DefaultFilter)
{
    // The constructor only builds the controls. Caption, button states and the saved flag wait for
    // ensureLoaded(), because they have to be set again at each load.
    setObjectName(isZeph(build) ? QStringLiteral("frmZephEdit") : QStringLiteral("frmFqEdit"));
    // Closing must leave the object alive, since it can be shown again after an unload.
    setAttribute(Qt::WA_DeleteOnClose, false);

    rtfTextfeld = new QTextEdit(this);
    rtfTextfeld->setObjectName(QStringLiteral("rtfTextfeld"));
    // Pasted text arrives without its formatting, in keeping with files that are written as plain
    // text.
    rtfTextfeld->setAcceptRichText(false);
    rtfTextfeld->setLineWrapMode(QTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    rtfTextfeld->setFont(courier);
    rtfTextfeld->document()->setDefaultFont(courier);
    // With this policy the box shows no menu of its own but emits customContextMenuRequested,
    // which is connected below to the format menu.
    rtfTextfeld->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(rtfTextfeld);

    Toolbar1 = addToolBar(QString());
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const struct {
        const char* caption;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {"Be&enden", QStyle::SP_DialogCloseButton},      {"Ö&ffnen", QStyle::SP_DialogOpenButton},
        {"&Speichern", QStyle::SP_DialogSaveButton},     {"Speichern &unter", QStyle::SP_DriveFDIcon},
        {"&Drucken", QStyle::SP_FileDialogDetailedView}, {"S&uche", QStyle::SP_FileDialogContentsView},
        {"&Gehe zu ..", QStyle::SP_ArrowRight},          {"&Hilfe", QStyle::SP_DialogHelpButton}};
    // The order of the table fixes the 1-based numbers that button() takes, such as 3 for save and
    // 5 for print; an entry inserted in the middle would shift the ones after it.
    for (const auto& b : buttons)
        m_buttons.append(Toolbar1->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.caption)));
    connect(Toolbar1, &QToolBar::actionTriggered, this, &frmEdit::toolbarClicked);

    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setMinimumWidth(forms::twipsToPixels(1300));
        // Only the third panel, which carries the error message, stretches over the width that is
        // left.
        statusBar()->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    mnuPopupRTF = new QMenu(this);
    mnuPopupRTF->setObjectName(QStringLiteral("mnuPopupRTF"));
    QAction* format = mnuPopupRTF->addAction(QStringLiteral("formatieren"));
    format->setObjectName(QStringLiteral("mnuFormat"));
    connect(format, &QAction::triggered, this, &frmEdit::FormatSelection);
    connect(rtfTextfeld, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPopupRTF->popup(rtfTextfeld->viewport()->mapToGlobal(at)); });

    connect(rtfTextfeld, &QTextEdit::textChanged, this, &frmEdit::textChanged);
    // Keys and focus changes reach the box itself but mouse events go to its viewport, so both
    // need the filter for the row and column display to follow the caret.
    rtfTextfeld->installEventFilter(this);
    rtfTextfeld->viewport()->installEventFilter(this);

    resize(forms::twipsToPixels(12825), forms::twipsToPixels(8490));
}

frmEdit::~frmEdit() = default;

QAction* frmEdit::button(int index) const
{
    // value() gives a null pointer for a number outside the list instead of failing.
    return m_buttons.value(index - 1);
}

QLabel* frmEdit::panel(int index) const
{
    return index >= 1 && index <= 3 ? m_panels[index - 1] : nullptr;
}

void frmEdit::ensureLoaded()
{
    // showEvent(), OpenFileName() and unloadWindow() all come through here, so a file can be
    // opened before the window is first shown. Further calls do nothing until unloadWindow()
    // clears m_loaded.
    if (m_loaded)
        return;
    m_loaded = true;
    setWindowTitle(m_progName);
    // Printing is offered only when the program name has been changed from its default before this
    // load.
    button(5)->setVisible(m_progName != DefaultProgName);
    button(3)->setEnabled(false);
    if (mstrWorkingDir.isEmpty())
        mstrWorkingDir = QCoreApplication::applicationDirPath();
    mbSaved = true;
    if (isZeph(m_build)) {
        QPalette palette = rtfTextfeld->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        rtfTextfeld->setPalette(palette);
        QPalette own = this->palette();
        own.setColor(QPalette::WindowText, Qt::black);
        setPalette(own);
    }
}

void frmEdit::showEvent(QShowEvent* event)
{
    ensureLoaded();
    QMainWindow::showEvent(event);
}

bool frmEdit::unloadWindow(bool mayCancel)
{
    // Returns false when the window is to stay open. With mayCancel false the question has no
    // cancel button, and a save that comes to nothing does not stop the unloading either.
    ensureLoaded();
    if (!mbSaved) {
        const int answer =
            forms::MsgBox(SaveQuestion, mayCancel ? forms::vbYesNoCancel : forms::vbYesNo, QString(), this);
        if (answer == forms::vbCancel)
            return false;
        // A save that was cancelled or failed keeps the window open with its changes.
        if (answer == forms::vbYes && !SaveAs() && mayCancel)
            return false;
    }
    // A close event that arrives while the window is being hidden is accepted by closeEvent()
    // without starting a second unload.
    m_unloading = true;
    hide();
    m_unloading = false;
    // The window's controls start afresh at its next load.
    const QSignalBlocker blocker(rtfTextfeld);
    rtfTextfeld->clear();
    rtfTextfeld->setCurrentCharFormat(QTextCharFormat());
    m_textFileName.clear();
    for (QLabel* p : m_panels)
        p->clear();
    mbSaved = true;
    // These match what an empty text gets from setText() and readText(): lines typed into it are
    // saved with CR LF and in the ANSI code page.
    m_crlf = true;
    m_utf8 = false;
    // Cleared before the signal, so that a receiver of Unload() which shows the window again gets
    // a full new load.
    m_loaded = false;
    emit Unload();
    return true;
}

void frmEdit::closeEvent(QCloseEvent* event)
{
    // By the time the event is accepted, unloadWindow() has already hidden and emptied the window;
    // ignoring the event keeps the window and its text as they are.
    if (m_unloading || unloadWindow(true))
        event->accept();
    else
        event->ignore();
}

bool frmEdit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        // After the text box has handled the event, so that the caret has moved.
        QTimer::singleShot(0, this, &frmEdit::ShowRow);
        break;
    case QEvent::KeyPress:
        QTimer::singleShot(0, this, &frmEdit::ShowRow);
        break;
    default:
        break;
    }
    // The filter only watches: the event goes on to the text box, which handles it before the
    // queued ShowRow() runs.
    return QMainWindow::eventFilter(watched, event);
}

void frmEdit::toolbarClicked(QAction* action)
{
    try {
        // The command is found by comparing captions, so no two buttons may carry the same one.
        // Exit and help are only signalled, and what follows is up to the receiver.
        const QString caption = action->text();
        if (caption == button(1)->text())
            emit WillExit();
        else if (caption == button(2)->text())
            OpenFile();
        else if (caption == button(3)->text())
            Save();
        else if (caption == button(4)->text())
            SaveAs();
        else if (caption == button(5)->text())
            PrintText();
        else if (caption == button(6)->text())
            FindText();
        else if (caption == button(7)->text())
            GeheZu();
        else if (caption == button(8)->text())
            emit ShowHelp();
    } catch (const std::exception&) {
        // Qt does not allow exceptions to pass from a slot into its event loop, so whatever a
        // command does not handle itself has to end here.
        forms::MsgBox(QStringLiteral("unerwarteter Fehler in Sub : Toolbar1_ButtonClick "), forms::vbOKOnly,
                      QString(), this);
    }
}

void frmEdit::textChanged()
{
    mbSaved = false;
    button(3)->setEnabled(true);
}

// ---- Files ------------------------------------------------------------------------------------

QString frmEdit::readText(const QString& path)
{
    // Besides returning the text this sets m_utf8, which writeText() later follows. A file that
    // cannot be read throws before m_utf8 changes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileError(path, file.errorString());
    // A file in UTF-8 (with a character beyond ASCII) stays UTF-8; any other is in the ANSI code page.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when the result is converted to a QString, so hasError() below has
    // a meaning only after this line.
    const QString utf8 = decoder(bytes);
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // The bytes C3 A4 form a valid UTF-8 character and mark the file as UTF-8, whereas E4 followed
    // by a plain letter is invalid and sends it to the ANSI code page. Pure ASCII goes there too.
    m_utf8 = !ascii && !decoder.hasError();
    return m_utf8 ? utf8 : fixedcolumn::CodePage::ansi().decode(bytes);
}

void frmEdit::writeText(const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves the old file as it was. commit() also reports errors of the write before it,
    // which is why that result is not tested separately.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fileError(path, file.errorString());
    const QString content = text();
    file.write(m_utf8 ? content.toUtf8() : fixedcolumn::CodePage::ansi().encode(content));
    if (!file.commit())
        throw fileError(path, file.errorString());
}

void frmEdit::setCaption(const QString& path)
{
    setWindowTitle(m_progName + ShortenPath(path, 50));
}

void frmEdit::OpenFileName(const QString& strFilename)
{
    // After OpenFile() has asked, mbSaved is already true and this call passes without a second
    // question.
    if (!AskSave())
        return;
    ensureLoaded();
    WaitCursor wait;
    // ShowRow() returns at once while this is set, so row and column are not worked out from a
    // half-loaded text.
    mbLoading = true;
    {
        // Emptying and filling the box is not an edit; unblocked, it would reach textChanged() and
        // mark the file as unsaved.
        const QSignalBlocker blocker(rtfTextfeld);
        rtfTextfeld->clear();
    }
    const QString content = readText(strFilename);
    {
        const QSignalBlocker blocker(rtfTextfeld);
        setText(content);
    }
    m_textFileName = strFilename;
    button(3)->setEnabled(false);
    setCaption(strFilename);
    const bool zeph = isZeph(m_build);
    const QStringList endings =
        zeph ? QStringList{QStringLiteral("qvs"), QStringLiteral("vor"), QStringLiteral("qxt"),
                           QStringLiteral("zeb")}
             : QStringList{QStringLiteral("qvs"), QStringLiteral("vor"), QStringLiteral("qxt")};
    if (wantsSmallFont(strFilename, endings)) {
        // Formatting also makes the box emit textChanged, which would enable the save button that
        // was just disabled.
        const QSignalBlocker blocker(rtfTextfeld);
        // A separate cursor formats the whole document without showing a selection in the box.
        QTextCursor all(rtfTextfeld->document());
        all.select(QTextCursor::Document);
        QTextCharFormat small;
        small.setFontFamilies({QStringLiteral("Courier New")});
        small.setFontPointSize(zeph ? 6.5 : 6.0);
        if (zeph)
            small.setForeground(Qt::black);
        all.mergeCharFormat(small);
        QTextCursor start(rtfTextfeld->document());
        rtfTextfeld->setTextCursor(start);
    }
    mbSaved = true;
    mbLoading = false;
}

void frmEdit::NewFile(const QString& fileName)
{
    try {
        // Unlike OpenFileName(), this offers no cancel, reports errors itself instead of passing
        // them on, and shows the file name in full without the program name.
        if (!mbSaved && forms::MsgBox(SaveQuestion, forms::vbYesNo, QString(), this) == forms::vbYes)
            SaveAs();
        const QString content = readText(fileName);
        {
            const QSignalBlocker blocker(rtfTextfeld);
            setText(content);
        }
        m_textFileName = fileName;
        setWindowTitle(fileName);
        mbSaved = true;
    } catch (const std::exception&) {
        forms::MsgBox(QStringLiteral("Die Datei konnte nicht geöffnet werden!\r") + kNotWriteProtected,
                      forms::vbOKOnly, QString(), this);
    }
}

void frmEdit::OpenFile()
{
    if (!AskSave())
        return;
    try {
        forms::FileDialogOptions options;
        options.initialDir = mstrWorkingDir;
        options.filter = m_dialogFilter;
        options.fileMustExist = true;
        options.owner = this;
        const forms::FileDialogResult chosen = forms::ShowOpen(options);
        // The private type lets a cancelled dialog leave the block by its own handler, without the
        // error message of the other one.
        if (!chosen)
            throw DialogCancelled{};
        const QFileInfo info(chosen.path);
        // No read-only file and no file in a write-protected folder.
        if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
            throw fileError(chosen.path, QStringLiteral("schreibgeschützt"));
        ResetFehlermeldung();
        // This is the name that SaveAs() proposes and PrintText() passes on, while Save() writes
        // to m_textFileName, which OpenFileName() sets.
        mstrFileName = chosen.path;
        mstrWorkingDir = info.absolutePath();
        OpenFileName(chosen.path);
    } catch (const DialogCancelled&) {
        button(3)->setEnabled(false);
        mbSaved = true;
    } catch (const std::exception&) {
        button(3)->setEnabled(false);
        mbSaved = true;
        forms::MsgBox(QStringLiteral("Die Datei konnte nicht geöffnet werden!\r") + kNotWriteProtected +
                          QStringLiteral(" bzw. ob sie existiert!"),
                      forms::vbOKOnly, QString(), this);
    }
}

bool frmEdit::Save()
{
    if (m_textFileName.isEmpty())
        return SaveAs();
    try {
        // The wait cursor belongs to the try block, so it is gone again before the handler shows
        // its message.
        WaitCursor wait;
        writeText(m_textFileName);
    } catch (const std::exception&) {
        forms::MsgBox(QStringLiteral("Die Datei konnte nicht gespeichert werden!\r") + kNotWriteProtected,
                      forms::vbOKOnly, QString(), this);
        return false;
    }
    mbSaved = true;
    button(3)->setEnabled(false);
    return true;
}

bool frmEdit::SaveAs()
{
    const QString failed = QStringLiteral("Die Datei konnte nicht gespeichert werden!");
    forms::FileDialogOptions options;
    options.fileName = mstrFileName;
    options.filter = m_dialogFilter;
    options.initialDir = mstrWorkingDir;
    options.overwritePrompt = true;
    options.owner = this;
    const forms::FileDialogResult chosen = forms::ShowSave(options);
    // A cancelled dialog and a failed write both give false; AskSave() passes that on, and its
    // callers then leave the current text alone.
    if (!chosen)
        return false;
    try {
        WaitCursor wait;
        writeText(chosen.path);
    } catch (const std::exception&) {
        forms::MsgBox(failed, forms::vbOKOnly, QString(), this);
        return false;
    }
    // The new name is the file of the text from now on: a later save writes there, and the next
    // save under a new name proposes it.
    m_textFileName = chosen.path;
    mstrFileName = chosen.path;
    setCaption(chosen.path);
    mbSaved = true;
    button(3)->setEnabled(false);
    return true;
}

bool frmEdit::AskSave()
{
    if (mbSaved)
        return true;
    switch (forms::MsgBox(SaveQuestion, forms::vbYesNoCancel, QString(), this)) {
    case forms::vbYes:
        return SaveAs();
    case forms::vbNo:
        // Giving up the changes is recorded in the flag, so later checks do not ask about them
        // again.
        mbSaved = true;
        return true;
    default:
        // The changes stay, and still count as unsaved.
        return false;
    }
}

void frmEdit::FormatSelection()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(), this, QString(), QFontDialog::DontUseNativeDialog);
    if (!ok)
        return;
    // Only these properties are set and merged, so others, such as the text colour, stay. Without
    // a selection the format applies to what is typed next. It is not saved with the file, since
    // writeText() writes plain text.
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic());
    format.setFontStrikeOut(font.strikeOut());
    format.setFontUnderline(font.underline());
    rtfTextfeld->mergeCurrentCharFormat(format);
}

void frmEdit::PrintText()
{
    CDrucken printing(m_build);
    printing.drucken(*this, isZeph(m_build) ? ShortenPath(mstrFileName, 50) : mstrFileName);
}

// ---- Text and offsets ---------------------------------------------------------------------------

QString frmEdit::text() const
{
    // The document yields one line feed per paragraph break; expanding each to CR LF makes offsets
    // into this string agree with offsets into the file's text.
    QString plain = rtfTextfeld->document()->toPlainText();
    if (m_crlf)
        plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return plain;
}

void frmEdit::setText(const QString& text)
{
    // The text box keeps line ends as paragraph breaks; the text's own line ends (CR LF, else LF
    // alone) come back when it is read or saved. A lone CR in a CR LF text is taken as a line end.
    m_crlf = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'));
    // A text without any line feed also counts as CR LF, so line breaks added to it later are
    // saved that way.
    QString plain = text;
    if (m_crlf) {
        // The pairs have to go first; replacing single carriage returns before them would turn
        // each CR LF into two line ends.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    rtfTextfeld->setPlainText(plain);
}

int frmEdit::offsetOf(int position) const
{
    if (!m_crlf)
        return position;
    // Every paragraph break before the position is one character in the document but two in the
    // text. In "ab\r\ncde" the "c" has position 3 in block 1, hence offset 4.
    return position + rtfTextfeld->document()->findBlock(position).blockNumber();
}

int frmEdit::positionOf(int offset) const
{
    const QTextDocument* doc = rtfTextfeld->document();
    // characterCount() includes the closing paragraph separator, so the last place for the caret
    // is one less.
    const int lastPosition = doc->characterCount() - 1;
    if (offset <= 0)
        return 0;
    if (!m_crlf)
        return std::min(offset, lastPosition);
    // The block whose first character's offset is the last one not past `offset`.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        // Rounding up makes lo = mid advance even when only two blocks are left; rounded down, the
        // loop would not end.
        const int mid = (lo + hi + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    // The limit catches an offset between CR and LF. In "ab\r\ncde" offset 3 falls in block 0,
    // whose last position is 0 + 3 - 1 = 2, so the caret goes to the end of "ab".
    return std::min({offset - lo, block.position() + block.length() - 1, lastPosition});
}

int frmEdit::caretOffset() const
{
    // With a selection the caret counts as its start, whichever way it was drawn.
    return offsetOf(rtfTextfeld->textCursor().selectionStart());
}

void frmEdit::setCaretOffset(int offset)
{
    selectRange(offset, 0);
}

int frmEdit::selectionLength() const
{
    const QTextCursor cursor = rtfTextfeld->textCursor();
    // Both ends are converted before subtracting, so a line break inside the selection counts as
    // two characters in a CR LF text.
    return offsetOf(cursor.selectionEnd()) - offsetOf(cursor.selectionStart());
}

int frmEdit::caretLine() const
{
    return rtfTextfeld->document()->findBlock(rtfTextfeld->textCursor().selectionStart()).blockNumber();
}

void frmEdit::selectRange(int start, int length)
{
    QTextCursor cursor(rtfTextfeld->document());
    cursor.setPosition(positionOf(start));
    // A length of zero or less only places the caret. Otherwise the anchor stays at the start and
    // the selection runs forward from it.
    if (length > 0)
        cursor.setPosition(positionOf(start + length), QTextCursor::KeepAnchor);
    rtfTextfeld->setTextCursor(cursor);
}

QTextDocumentFragment frmEdit::fragmentOf(int start, int end) const
{
    // The fragment keeps the character formats, and the selection visible in the box is not
    // touched.
    QTextCursor cursor(rtfTextfeld->document());
    cursor.setPosition(positionOf(start));
    cursor.setPosition(positionOf(end), QTextCursor::KeepAnchor);
    return cursor.selection();
}

QString frmEdit::fehlermeldung() const
{
    return m_panels[2]->text();
}

void frmEdit::setFehlermeldung(const QString& text)
{
    m_panels[2]->setText(text);
}

// ---- Row, column, find and go-to ----------------------------------------------------------------

int16_t frmEdit::FindRow(int32_t& Zeile, int32_t& Spalte)
{
    WaitCursor wait;
    const QString content = text();
    int rowStart = 0;
    // Row 1 begins at offset 0, and rowTarget() does not use rowStart for it, so the tool is left
    // out.
    if (Zeile != 1) {
        // Where the row begins, as the line-offset tool counts it.
        const std::unique_ptr<QObject> tool = com::ClassTable::instance().create(kStringToolClass);
        rowStart =
            com::Dispatch(tool.get()).call(QStringLiteral("GetFirstCharFromLine"), {content, Zeile}).toInt();
    }
    const RowTarget target = rowTarget(content, Zeile, Spalte, rowStart);
    // Hands the shortened column back to the caller: a caret of 6 in a row that starts at 4 gives
    // column 2.
    if (target.result == 2 && Zeile != 1)
        Spalte = target.caret - rowStart;
    rtfTextfeld->setFocus();
    // The target may lie past the text and is limited here first. The length of 1 highlights the
    // character at the target where there is one.
    selectRange(std::clamp(target.caret, 0, int(content.size())), 1);
    rtfTextfeld->viewport()->update();
    return target.result;
}

void frmEdit::ShowRow()
{
    if (mbLoading)
        return;
    const QString content = text();
    const int caret = caretOffset();
    // The line feeds before the caret give the 0-based row, with either kind of line end. Caret 6
    // in "ab\r\ncde" has one before it and shows row 2, column 2.
    const int line = int(content.left(caret).count(QLatin1Char('\n')));
    m_panels[0]->setText(QStringLiteral("Zeile:%1").arg(line + 1));
    m_panels[1]->setText(QStringLiteral("Spalte: %1").arg(shownColumn(content, caret, line)));
}

void frmEdit::ResetFehlermeldung()
{
    m_panels[2]->clear();
}

void frmEdit::FindText()
{
    dlgFindeText dialog(this);
    dialog.Text1->setText(m_lastSearch);
    dialog.exec();
    if (dialog.mbCancel)
        return;
    WaitCursor wait;
    // Stored before the search, so the next dialog proposes the text even when nothing was found.
    m_lastSearch = dialog.Text1->text();
    const QString content = text();
    const int caret = caretOffset();
    int found = -1;
    if (dialog.mbAuf) {
        // A match may reach at most one character past the caret, so a selected match of two or
        // more characters is not found again and the search moves up. The check boxes for whole
        // words and case apply to the downward search only.
        found = findBackward(content, m_lastSearch, caret + 1);
    } else {
        // From the caret, or past it when something is selected there (the last match), so that
        // repeating the search moves on.
        const int from = selectionLength() > 0 ? caret + 1 : caret;
        found = findForward(content, m_lastSearch, from,
                            {dialog.chkWholeWord->isChecked(), dialog.chkMatchCase->isChecked()});
    }
    if (found < 0) {
        forms::MsgBox(QStringLiteral("Suchtext nicht gefunden!"), forms::vbOKOnly, QString(), this);
        return;
    }
    // If this brings a focus event, the filter queues ShowRow(), which then runs after the new
    // selection is set.
    rtfTextfeld->setFocus();
    selectRange(found, int(m_lastSearch.size()));
    rtfTextfeld->viewport()->update();
}

void frmEdit::GeheZu()
{
    dlgGeheZu dialog(m_build, this);
    dialog.exec();
    if (dialog.mbCancel)
        return;
    // The page field exists in only one of the builds, so the pointer is tested first. A filled
    // page field takes precedence, and row and column are then not read.
    if (dialog.txtSeite && !dialog.txtSeite->text().isEmpty()) {
        if (!isNumber(dialog.txtSeite->text())) {
            forms::MsgBox(QStringLiteral("Die Angabe für Seite ist nicht numerischer Art!"),
                          forms::vbInformation, QString(), this);
            return;
        }
        const Section page = sectionOfPage(text(), toDouble(dialog.txtSeite->text()));
        // Selects the whole page without the form feed that ends it.
        selectRange(page.start, page.end - page.start);
        return;
    }
    auto zeile = toLong(dialog.txtZeile->text());
    auto spalte = toLong(dialog.txtSpalte->text());
    // Both fields must hold whole numbers within 32 bits; otherwise the command ends without
    // moving the caret.
    if (!zeile || !spalte)
        return;
    const int16_t result = FindRow(*zeile, *spalte);
    if (result == 1)
        forms::MsgBox(QStringLiteral("Sie haben mehr Zeilen eingetragen als die Datei zur Verfügung stellt!"),
                      forms::vbInformation, QString(), this);
    else if (result == 2)
        forms::MsgBox(
            QStringLiteral("Sie haben mehr Spalten eingetragen als die Zeile zur Verfügung stellt!"),
            forms::vbInformation, QString(), this);
    // FindRow() moves the caret even when it reports a row or column out of range, so the display
    // is brought up to date in every case.
    ShowRow();
}

} // namespace textedit
