/*
 * Builds the modal About box and answers its system information button. The constructor places all
 * controls at fixed positions given in twips, which forms::twipsToPixels converts, and takes name
 * and version from the application info. StartSysInfo looks up an external information program in
 * the registry through GetKeyValue and, where none is registered, shows the text of systemInfoText
 * in a message box. When none of these ways succeeds, one closing message says so.
 */
#include "core/windows/frmAbout.h"

#include "core/app/AppInfo.h"
#include "core/util/modUtil.h"
#include "core/windows/ProgramPictures.h"

#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "shell/Shell.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <exception>

namespace {
const QColor kTitleColour(0x60, 0x80, 0xA0); // &H00A08060& (BGR)
const QString kSansSerif = QStringLiteral("MS Sans Serif");

// Makes a label at a position in twips; the parent owns it and deletes it. The style hint lets Qt
// choose another sans serif font where the named one is not installed.
QLabel* label(QWidget* parent, const char* name, double points, bool bold, const QRect& twips)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont font(kSansSerif);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    // Without this Qt would guess the format and could read a text with tags as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(forms::twipsToPixels(twips));
    return l;
}

QString systemInfoText()
{
    const shell::SystemInfo info = shell::GetSystemInfo();
    // The empty result tells StartSysInfo that there is nothing to show. With only one of the two
    // known a text is still made, and the lines for system and kernel are then both present, one
    // of them without a value.
    if (info.osName.isEmpty() && info.kernel.trimmed().isEmpty())
        return QString();
    QStringList lines;
    lines << QStringLiteral("Betriebssystem: ") + info.osName;
    if (!info.osVersion.isEmpty())
        lines << QStringLiteral("Version: ") + info.osVersion;
    lines << QStringLiteral("Kernel: ") + info.kernel;
    if (!info.userName.isEmpty())
        lines << QStringLiteral("Benutzer: ") + info.userName;
    if (!info.computerName.isEmpty())
        lines << QStringLiteral("Computer: ") + info.computerName;
    return lines.join(QStringLiteral("\r\n"));
}
} // namespace

// CustomizeWindowHint turns off the default title bar buttons, so only the hints listed here
// apply.
frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setFixedSize(forms::twipsToPixels(QSize(7245, 5430)));
    setWindowTitle(QStringLiteral("Über %1 %2.%3.%4")
                       .arg(app::ProductName())
                       .arg(app::Major())
                       .arg(app::Minor())
                       .arg(app::Revision()));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(pictures::ProgramIcon(48));
    picIcon->setGeometry(forms::twipsToPixels(QRect(240, 240, 720, 720)));

    lblTitle = label(this, "lblTitle", 24, true, QRect(1200, 180, 3000, 720));
    // Changes a copy of the label's own palette, so its other colours stay as they are.
    QPalette titlePalette = lblTitle->palette();
    titlePalette.setColor(QPalette::WindowText, kTitleColour);
    lblTitle->setPalette(titlePalette);
    lblTitle->setText(app::ProductName());

    lblVersion = label(this, "lblVersion", 12, false, QRect(1200, 960, 3400, 360));
    modUtil::SetVersionCaption(lblVersion);

    lblDescription = label(this, "lblDescription", 12, false, QRect(1200, 1440, 3500, 1500));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setText(
        QStringLiteral("Programm zur Erfassung, Prüfung und Bewertung der Daten von Kanalinspektionen."));

    const QRect pictureTwips(4900, 240, 2040, 2800);
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    imgLogo->setGeometry(forms::twipsToPixels(pictureTwips));
    // Must come after setGeometry: the picture is drawn in the label's final size, and
    // setScaledContents then has nothing to stretch or distort.
    imgLogo->setPixmap(pictures::ProgramPicture(imgLogo->size()));

    // The etched separator: a grey inset line under a white one.
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setLineWidth(1);
    Line1->setGeometry(forms::twipsToPixels(QRect(120, 3240, 7000, 30)));

    lblMetaDraw = label(this, "lblMetaDraw", 8.25, false, QRect(240, 3420, 4500, 300));
    lblMetaDraw->setText(QStringLiteral("Haltungsgrafik: Vektorzeichnung mit Qt."));

    lblNotice = label(this, "lblNotice", 8.25, false, QRect(240, 3840, 4500, 900));
    lblNotice->setWordWrap(true);
    lblNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNotice->setText(QStringLiteral("Copyright © zeph GmbH. Alle Rechte vorbehalten.\n"
                                      "Dieses Programm ist urheberrechtlich geschützt."));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(forms::twipsToPixels(QRect(5400, 3540, 1560, 420)));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Push buttons in a dialog are auto-default, so this one would take over the Enter key while
    // it has the focus. Switched off, Enter stays with OK.
    cmdSysInfo->setAutoDefault(false);
    cmdSysInfo->setGeometry(forms::twipsToPixels(QRect(5400, 4140, 1560, 420)));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

frmAbout::~frmAbout() = default;

// Reads one text value. KeyVal is written only on success; a missing value, one of another type
// and an exception of the store all give false and leave it untouched.
bool frmAbout::GetKeyValue(registry::Hive KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal)
{
    try {
        const auto value = registry::Store::forHive(KeyRoot).value(KeyName, SubKeyRef);
        if (!value || value->type != registry::ValueType::String)
            return false;
        QString text = value->text;
        // A stored text may carry its terminating null character; one is removed, since it would
        // otherwise become part of the path.
        if (text.endsWith(QChar(0)))
            text.chop(1);
        KeyVal = text;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Tries the sources in order: the full program path under MSINFO, then the folder under Shared
// Tools Location with MSINFO32.EXE in it, then the program's own text. A later source is reached
// only if the earlier one is not registered, is empty or, for the folder, lacks the file.
void frmAbout::StartSysInfo()
{
    try {
        QString path;
        if (GetKeyValue(registry::Hive::LocalMachine,
                        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                        path) &&
            !path.isEmpty()) {
            // A failed start does not go on to the next source: control leaves the whole chain and
            // ends at the closing message.
            if (shell::StartDetached(path, {}))
                return;
        } else if (GetKeyValue(registry::Hive::LocalMachine,
                               QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                               QStringLiteral("MSINFO"), path) &&
                   modUtil::FileExists(QDir(path).filePath(QStringLiteral("MSINFO32.EXE")))) {
            // The registry gives only the folder here, so the file name is joined to it, just as
            // in the check above.
            if (shell::StartDetached(QDir(path).filePath(QStringLiteral("MSINFO32.EXE")), {}))
                return;
        } else if (const QString info = systemInfoText(); !info.isEmpty()) {
            // Reached when no external program was found; info is the text already made in the
            // condition, so the system is asked once.
            forms::MsgBox(info, forms::vbInformation, QStringLiteral("Systeminformationen"), this);
            return;
        }
    } catch (const std::exception&) {
    }
    // Reached after a failed start, an empty system text or an exception from any of the steps
    // above; the successful ways have returned before.
    forms::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), forms::vbOKOnly,
                  QString(), this);
}
