/*
 * Builds a modal box at fixed positions and fills it from its own copy of the connection's errors.
 * The constructor lays out the fields and buttons, copies the errors, shows the first and sets the
 * paging buttons. After that the paging handlers move m_index, let ShowError refill the fields and
 * then enable or disable the buttons to match. When there are no connection errors, the run-time
 * error passed in takes their place.
 */
#include "errors/frmDbError.h"

#include "errors/ErrorLogHost.h"
#include "errors/FormLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using errorlog::placeTwips;

namespace {

QLabel* captionDbError(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

QLabel* value(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps Qt from reading markup into an error text that contains angle brackets.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QToolButton* pictureButton(QWidget* parent, const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    return button;
}

} // namespace

frmDbError::frmDbError(const ado::ConnectionPtr& connection, const RuntimeError& runtimeError, QWidget* owner)
    : QDialog(owner), m_runtimeError(runtimeError)
{
    setObjectName(QStringLiteral("frmDbError"));
    setWindowTitle(QStringLiteral("Datenbankfehler"));
    setModal(true);
    resize(errorlog::sizeTwips(6390, 2745));
    errorlog::useFormFont(this);
    // The right-aligned captions are a little wider and the fields start a little further right,
    // so that the captions fit the fonts of this platform.
    lblNumber = captionDbError(this, QStringLiteral("Nummer:"));
    placeTwips(lblNumber, 0, 0, 1185, 255);
    Number = value(this, "Number");
    placeTwips(Number, 1260, 0, 4515, 255);
    lblDescription = captionDbError(this, QStringLiteral("Beschreibung:"));
    placeTwips(lblDescription, 0, 360, 1185, 255);
    Description = value(this, "Description");
    Description->setWordWrap(true);
    placeTwips(Description, 1260, 360, 4515, 1215);
    lblSource = captionDbError(this, QStringLiteral("Quelle:"));
    placeTwips(lblSource, 0, 1680, 1185, 255);
    Source = value(this, "Source");
    placeTwips(Source, 1260, 1680, 4515, 255);

    Prev = pictureButton(this, "Prev", Qt::UpArrow);
    placeTwips(Prev, 5880, 0, 495, 495);
    Next = pictureButton(this, "Next", Qt::DownArrow);
    placeTwips(Next, 5880, 1560, 495, 495);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    placeTwips(OKButton, 1808, 2280, 1215, 375);
    HelpButton = new QPushButton(QStringLiteral("Hilfe"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    // Without auto-default, Enter still presses OK while this button has the focus.
    HelpButton->setAutoDefault(false);
    placeTwips(HelpButton, 3248, 2280, 1335, 375);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this, &frmDbError::HelpButton_Click);
    connect(Next, &QToolButton::clicked, this, &frmDbError::Next_Click);
    connect(Prev, &QToolButton::clicked, this, &frmDbError::Prev_Click);

    // The copies keep paging on a fixed list, even if the connection's errors are cleared while
    // the box is open.
    if (connection)
        for (const ado::Error& e : connection->errors())
            m_errors.append(e);

    m_index = 0;
    ShowError();
    Prev->setEnabled(false);
    // With no errors both buttons stay visible but disabled; with exactly one, ShowError has
    // already hidden them.
    Next->setEnabled(m_errors.size() >= 2);
}

frmDbError::~frmDbError() = default;

void frmDbError::ShowError()
{
    if (m_errors.isEmpty()) {
        Number->setText(QString::number(m_runtimeError.Number));
        Description->setText(m_runtimeError.Description);
        Source->setText(m_runtimeError.Source);
        return;
    }
    if (m_errors.size() == 1) {
        Prev->setVisible(false);
        Next->setVisible(false);
    }
    // Needs 0 <= m_index < size; the constructor and the guards in both paging handlers keep it
    // so.
    const ado::Error& e = m_errors.at(m_index);
    if (e.nativeError == ado::err::NativeDuplicateKey)
        Description->setText(kDuplicateHint + QStringLiteral("\r\n\r\n") + e.description);
    else
        Description->setText(e.description);
    Number->setText(QString::number(e.number));
    Source->setText(e.source);
}

void frmDbError::Next_Click()
{
    if (m_index + 1 >= m_errors.size())
        return;
    ++m_index;
    ShowError();
    Prev->setEnabled(true);
    // With three errors, the step from index 1 to 2 reaches the last one and disables Next. Prev
    // is enabled after every step forward, since an earlier error then exists.
    if (m_index == m_errors.size() - 1)
        Next->setEnabled(false);
}

void frmDbError::Prev_Click()
{
    if (m_index <= 0)
        return;
    --m_index;
    ShowError();
    Next->setEnabled(true);
    // Mirrors Next_Click: the step from index 1 to 0 disables Prev, while Next has just gained an
    // error to go to.
    if (m_index == 0)
        Prev->setEnabled(false);
}

void frmDbError::HelpButton_Click()
{
    errorLogHost().ShowHelpContext(this, 0);
}
