/*
 * Lays out a modal box of fixed size with three value fields and an OK button. The constructor
 * leaves the value fields empty; the code that makes the box writes into the public labels. Each
 * showing first centres the box on its parent, and OK ends it through accept.
 */
#include "errors/frmError.h"

#include "errors/FormLayout.h"

#include "forms/Placement.h"

#include <QLabel>
#include <QPushButton>

using errorlog::placeTwips;

namespace {

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

QLabel* value(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Error texts are shown literally; Qt would otherwise guess from the content whether to treat
    // them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

frmError::frmError(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Fehler"));
    setModal(true);
    // The children are placed at fixed positions without a layout, so a resized window would not
    // rearrange them.
    setFixedSize(errorlog::sizeTwips(6030, 2775));
    errorlog::useFormFont(this);
    // The right-aligned captions reach from the left edge up to their fields, so that their texts
    // fit the fonts of this platform.

    lblNumber = caption(this, QStringLiteral("Nummer:"));
    placeTwips(lblNumber, 0, 120, 1215, 255);
    Number = value(this);
    Number->setObjectName(QStringLiteral("Number"));
    placeTwips(Number, 1320, 120, 4575, 255);

    lblDescription = caption(this, QStringLiteral("Beschreibung:"));
    placeTwips(lblDescription, 0, 480, 1215, 255);
    Description = value(this);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setWordWrap(true);
    placeTwips(Description, 1320, 480, 4575, 1215);

    lblSource = caption(this, QStringLiteral("Quelle:"));
    placeTwips(lblSource, 0, 1800, 1215, 255);
    Source = value(this);
    Source->setObjectName(QStringLiteral("Source"));
    placeTwips(Source, 1320, 1800, 4575, 255);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK also answers the Enter key.
    OKButton->setDefault(true);
    placeTwips(OKButton, 2520, 2280, 1215, 375);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

frmError::~frmError() = default;

void frmError::showEvent(QShowEvent* event)
{
    // Moved before the base class handles the event, so the position is settled at the start of
    // the showing.
    forms::centerOnParent(this);
    QDialog::showEvent(event);
}
