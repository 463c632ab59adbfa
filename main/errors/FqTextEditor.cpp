/*
 * Shows a text file in a read-only window and puts the caret at a given line and column. OpenText
 * reads and decodes the file unless that path is already on show, builds the window when there is
 * none, and ends in SetPosition, which clamps the position and sets the marks. The window deletes
 * itself on closing, so it is held through a QPointer and the next OpenText builds a new one.
 */
#include "errors/FqTextEditor.h"

#include "errors/ShortenText.h"

#include "forms/MsgBox.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>

namespace {

// The editor window; tells its editor object when it unloads.
class EditorWindow : public QMainWindow {
public:
    EditorWindow(FqTextEditor* editor, QWidget* parent) : QMainWindow(parent), m_editor(editor)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The base class decides first whether the close is accepted; a refused close leaves the
        // window open and sends no ExitClass.
        QMainWindow::closeEvent(event);
        if (event->isAccepted() && m_editor)
            emit m_editor->ExitClass();
    }

private:
    QPointer<FqTextEditor> m_editor;
};

// Exchange files are UTF-8 or a single-byte code page; bytes that are no UTF-8 are read as
// Latin-1.
QString decode(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // One bad byte switches the whole text: in "Stra", DF, "e" the DF has no valid continuation
    // byte, and Latin-1 then gives "Straße".
    return QString::fromLatin1(bytes);
}

} // namespace

FqTextEditor::FqTextEditor(QObject* parent) : CfqEdit(parent) {}

FqTextEditor::~FqTextEditor()
{
    // Null when the window was closed or went with its parent. Otherwise it is deleted here, with
    // delete-on-close off so that no second deletion can start.
    if (m_window) {
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete m_window.data();
    }
}

void FqTextEditor::ensureWindow()
{
    if (m_window)
        return;
    m_window = new EditorWindow(this, m_parentWindow);
    m_window->setObjectName(QStringLiteral("frmEditor"));
    if (m_parentWindow)
        m_window->setWindowFlag(Qt::Window);
    m_text = new QPlainTextEdit(m_window);
    m_text->setObjectName(QStringLiteral("txtText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Shown for reading: this window has no way to save the file.
    m_text->setReadOnly(true);
    // Set after setReadOnly, which resets these flags; the keyboard flag keeps the caret visible.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    m_text->setFont(font);
    m_window->setCentralWidget(m_text);
    m_status = new QStatusBar(m_window);
    m_window->setStatusBar(m_status);
    m_messageLabel = new QLabel(m_message, m_status);
    m_messageLabel->setObjectName(QStringLiteral("lblFehlermeldung"));
    m_status->addWidget(m_messageLabel, 1);
    m_window->resize(720, 480);
}

void FqTextEditor::updateCaption()
{
    if (m_window)
        m_window->setWindowTitle(Filename().toString());
}

bool FqTextEditor::OpenText(QString& Filename, int32_t& Zeile, int32_t& Spalte)
{
    // Absolute paths are compared, so a relative spelling of the loaded file also matches. m_file
    // outlives a closed window, hence the test of m_window. A loaded file is not read again.
    const bool loaded = m_window && !m_file.isEmpty() &&
                        QFileInfo(m_file).absoluteFilePath() == QFileInfo(Filename).absoluteFilePath();
    if (!loaded) {
        QFile file(Filename);
        if (!file.open(QIODevice::ReadOnly)) {
            // A failed open leaves the window, its text and m_file as they were.
            forms::MsgBox(kOpenFailed, forms::vbOKOnly, QString(), m_parentWindow);
            return false;
        }
        const QString text = decode(file.readAll());
        ensureWindow();
        m_text->setPlainText(text);
        // Must precede updateCaption, which builds the title from m_file.
        m_file = Filename;
        updateCaption();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    SetPosition(Zeile, Spalte);
    return true;
}

// Gives the caption text, not a usable path: program name and shortened path, joined without a
// separator. LoadedFile has the full path.
QVariant FqTextEditor::Filename() const
{
    return m_programmName + (m_file.isEmpty() ? QString() : errorlog::ShortenPath(m_file, 50));
}

void FqTextEditor::SetPosition(int32_t& lImZeile, int32_t& lImSpalte)
{
    if (!m_text)
        return;
    QTextDocument* doc = m_text->document();
    const int lines = doc->blockCount();
    const int line = std::clamp(int(lImZeile), 1, std::max(1, lines));
    const QTextBlock block = doc->findBlockByNumber(line - 1);
    // The block length includes the line's end mark, so the caret may stand behind the last
    // character: for "abc" (length 4) column 9 becomes 4.
    const int column = std::clamp(int(lImSpalte), 1, std::max(1, block.length()));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + column - 1);
    m_text->setTextCursor(cursor);
    m_text->centerCursor();
    m_text->ensureCursorVisible();

    // The line is marked and the character at the position selected, so that the place shows
    // also while the window has no focus.
    QTextEdit::ExtraSelection lineMark;
    lineMark.format.setBackground(m_text->palette().color(QPalette::AlternateBase).darker(105));
    lineMark.format.setProperty(QTextFormat::FullWidthSelection, true);
    lineMark.cursor = cursor;
    lineMark.cursor.clearSelection();
    QTextEdit::ExtraSelection charMark;
    charMark.format.setBackground(m_text->palette().color(QPalette::Highlight));
    charMark.format.setForeground(m_text->palette().color(QPalette::HighlightedText));
    charMark.cursor = cursor;
    // At the end of a line this selects the line break, at the end of the text nothing.
    charMark.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    m_text->setExtraSelections({lineMark, charMark});
}

void FqTextEditor::setFehlermeldung(const QString& text)
{
    m_message = text;
    if (m_messageLabel)
        m_messageLabel->setText(text);
}

void FqTextEditor::setZorder(const QVariant& position)
{
    if (m_window && position.toInt() == 0) {
        m_window->raise();
        m_window->activateWindow();
    }
}

void FqTextEditor::setProgrammName(const QString& name)
{
    m_programmName = name;
    updateCaption();
}

// Takes effect on the next window built; one already open keeps its parent.
void FqTextEditor::setParentWindow(QWidget* parent)
{
    m_parentWindow = parent;
}

int32_t FqTextEditor::CaretLine() const
{
    return m_text ? m_text->textCursor().blockNumber() + 1 : 0;
}

int32_t FqTextEditor::CaretColumn() const
{
    return m_text ? m_text->textCursor().positionInBlock() + 1 : 0;
}

QString FqTextEditor::StatusText() const
{
    return m_messageLabel ? m_messageLabel->text() : m_message;
}
