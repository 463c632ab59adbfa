/*
 * Provides a folder chooser, a progress window and clipboard copying on top of Qt. The chooser
 * keeps the accepted path for a later query. The progress window shows itself when constructed and
 * is then driven by its caller, who sets a range and moves the bar by steps or to a position;
 * large ranges are scaled down first, and positions are divided by the same scale. The clipboard
 * functions hand their data over to the application's clipboard.
 */
#include "VykDialogs.h"

#include "forms/FileDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

// ---- CVykDirDialog ----------------------------------------------------------------------------

CVykDirDialog::CVykDirDialog(const char* initialDirectory, const char* filter, QWidget* parent)
    : m_initialDirectory(initialDirectory ? initialDirectory : ""), m_filter(filter ? filter : ""),
      m_parent(parent)
{
}

CVykDirDialog::~CVykDirDialog() = default;

int CVykDirDialog::DoModal()
{
    forms::FileDialogOptions options;
    options.initialDir = QString::fromUtf8(m_initialDirectory.c_str());
    options.filter = QString::fromUtf8(m_filter.c_str());
    options.owner = m_parent;
    // A nonzero OnFileNameOK turns an accepted choice into a cancel. It runs before m_chosen is
    // set, so a refused or cancelled dialog keeps the earlier choice.
    const forms::FileDialogResult result = forms::ShowFolder(options);
    if (!result.accepted || OnFileNameOK() != 0)
        return IDCANCEL;
    m_chosen = result.path.toStdString();
    return IDOK;
}

CString CVykDirDialog::GetDir() const
{
    CString dir = m_chosen;
    // Strips trailing separators but keeps the last character, so "/data//" becomes "/data" while
    // the root "/" stays.
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    return dir;
}

// ---- CPleaseWait ------------------------------------------------------------------------------

CPleaseWait::CPleaseWait(QWidget* parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    setWindowTitle(QStringLiteral("Meldung"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* wait = new QLabel(QStringLiteral("Bitte warten ..."), this);
    wait->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_message->setMinimumWidth(240);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(wait);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    show();
}

CPleaseWait::~CPleaseWait() = default;

void CPleaseWait::Step()
{
    int value = m_bar->value() + m_increment;
    if (value > m_bar->maximum())
        value = m_bar->minimum(); // past its end the bar starts over
    m_bar->setValue(value);
    ++m_currentStep;
    // The step count runs on even when the bar has wrapped; with a maximum of 10, the eleventh
    // step from zero resets.
    if (m_autoReset && m_currentStep > m_maximum)
        Reset();
}

void CPleaseWait::Reset()
{
    m_increment = 1;
    m_bar->setValue(0);
    m_currentStep = 0;
}

void CPleaseWait::MaxStep(long maximum, int autoReset)
{
    maximum = std::max(0L, maximum);
    // Keeps the bar's range below 16000: a maximum of 40000 gives scale 3 and range 13333. The
    // added 1 also keeps the divisor in Set from being zero.
    m_scale = maximum / 16000 + 1;
    m_maximum = maximum / m_scale;
    m_bar->setRange(0, static_cast<int>(m_maximum));
    m_autoReset = autoReset;
}

void CPleaseWait::Set(long position)
{
    m_currentStep = position / m_scale;
    // Only the bar is clamped. m_currentStep keeps a position past the end, so with automatic
    // reset the next Step starts over.
    m_bar->setValue(static_cast<int>(std::clamp(m_currentStep, 0L, m_maximum)));
}

void CPleaseWait::Meldung(const char* text)
{
    m_message->setText(QString::fromUtf8(text ? text : ""));
    // Paints at once, so the text appears even while the caller's work keeps the event loop from
    // running.
    m_message->repaint();
}

int CPleaseWait::BarValue() const
{
    return m_bar->value();
}

int CPleaseWait::BarMaximum() const
{
    return m_bar->maximum();
}

QString CPleaseWait::MessageText() const
{
    return m_message->text();
}

// ---- CVykClipboard ----------------------------------------------------------------------------

QString CVykClipboard::FormatName(unsigned short format)
{
    return QStringLiteral("application/x-clipboard-format-%1").arg(format);
}

QMimeData* CVykClipboard::Copy(const CString& text)
{
    // The size includes the terminator, so the raw format holds a zero-terminated text.
    return Copy(text.c_str(), static_cast<int>(text.size() + 1), CF_TEXT);
}

QMimeData* CVykClipboard::Copy(const void* data, int size, unsigned short format)
{
    auto* mime = new QMimeData;
    const QByteArray bytes(static_cast<const char*>(data), std::max(0, size));
    mime->setData(FormatName(format), bytes);
    // Text is also offered as ordinary plain text, up to its first zero byte, so that programs
    // unaware of the private format name can paste it.
    if (format == CF_TEXT) {
        const int end = bytes.indexOf('\0');
        mime->setText(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
    }
    // The clipboard takes ownership of mime here: the caller may look at the returned object but
    // must not delete it, nor use it after the clipboard changes.
    QGuiApplication::clipboard()->setMimeData(mime);
    return mime;
}

QMimeData* CVykClipboard::Copy(const QImage& picture)
{
    QGuiApplication::clipboard()->setImage(picture);
    return nullptr;
}
