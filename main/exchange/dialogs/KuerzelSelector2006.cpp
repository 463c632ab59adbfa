/*
 * Runs a modal code picker whose base class owns the widgets and the flow, while two subclasses
 * supply the catalogue: the list of codes, the details of one code and the Id looked up on OK.
 * Edit calls run, which loads the list, positions the window, blocks in exec and hands back m_id.
 * A change of the box's text leads to ShowDetails, and a released key leads through eventFilter to
 * AutoSel, which completes the text. m_complete keeps that completion off while Load is filling
 * the list.
 */
#include "dialogs/KuerzelSelector2006.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab06.h"
#include "core/windows/HtmlHelp.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(forms::twipsToPixels(left), forms::twipsToPixels(top), forms::twipsToPixels(width),
                 forms::twipsToPixels(height));
}

// Returns the widget with its own type, so that creating, placing and assigning fit in one
// expression. Coordinates count from the parent: those of the children of frameInfo start at the
// group box, not at the dialog.
template <typename W> W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(twips(left, top, width, height));
    return w;
}

// Without a focus policy the box is left out of the tab order, and the button colour as its
// background marks it as a display.
QLineEdit* readOnlyBox(QWidget* parent, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    return box;
}

// The query must deliver a column Kuerzel. A Null there becomes an empty entry rather than being
// dropped, the rows keep the query's order, and a query without rows gives an empty list.
QStringList codesOf(const QString& sql)
{
    QStringList codes;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
    for (; !rs->eof(); rs->moveNext())
        codes.append(basic::Nz(rs->value(QStringLiteral("Kuerzel")), QString()).toString());
    rs->close();
    return codes;
}

} // namespace

KuerzelSelector2006::KuerzelSelector2006(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Kürzeleingabe"));
    setProperty("HelpContextID", HelpContextID); // F1
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::twipsToPixels(8535), forms::twipsToPixels(4245));

    Label6 = place(new QLabel(QStringLiteral("ID:"), this), 2280, 120, 255 + 60, 225);
    txtId = place(readOnlyBox(this, QStringLiteral("<id>")), 2640, 120, 855, 285);
    txtId->setFrame(false);
    txtId->setAlignment(Qt::AlignRight);
    cmdOK = place(new QPushButton(QStringLiteral("&OK"), this), 4140, 120, 1335, 375);
    cmdCancel = place(new QPushButton(QStringLiteral("Abbre&chen"), this), 5580, 120, 1335, 375);
    cmdHilfe = place(new QPushButton(QStringLiteral("&Hilfe"), this), 7020, 120, 1335, 375);
    lblKuerzel = place(new QLabel(QStringLiteral("Kürzel"), this), 240, 720, 855, 255);
    cmbKuerzel = place(new QComboBox(this), 240, 960, 1935, 315);
    cmbKuerzel->setEditable(true);
    // With the default policy, Enter would add the typed text to the list, and AutoSel would then
    // offer a code that the catalogue lacks.
    cmbKuerzel->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box brings its own completer; it is removed so that AutoSel alone
    // completes the text.
    cmbKuerzel->setCompleter(nullptr);
    frameInfo = place(new QGroupBox(QStringLiteral("Zusatzinfo"), this), 1200, 1560, 5895, 1455);

    auto line = [&](int left, int top, int width, int height) {
        auto* f = place(new QFrame(frameInfo), left, top, width, height);
        f->setFrameShape(QFrame::Box);
        f->setLineWidth(1);
    };
    line(60, 480, 5775, 30);
    line(60, 960, 5775, 15);
    line(1440, 240, 30, 1140);
    line(3600, 240, 30, 1140);
    auto* label2 = place(new QLabel(QStringLiteral("1. num. Zusatz"), frameInfo), 1470, 240, 2130, 225);
    label2->setAlignment(Qt::AlignCenter);
    auto* label3 = place(new QLabel(QStringLiteral("2. num. Zusatz"), frameInfo), 3630, 240, 2160, 225);
    label3->setAlignment(Qt::AlignCenter);
    place(new QLabel(QStringLiteral("notwendig"), frameInfo), 120, 600, 1300, 225);
    place(new QLabel(QStringLiteral("Einheit"), frameInfo), 120, 1080, 1300, 225);
    chkNumZusatz1 = place(new QCheckBox(frameInfo), 2340, 600, 300, 255);
    chkNumZusatz2 = place(new QCheckBox(frameInfo), 4560, 600, 300, 255);
    // Disabled for the user only: ShowDetails still sets the check marks from the catalogue.
    chkNumZusatz1->setEnabled(false);
    chkNumZusatz2->setEnabled(false);
    // Raised by 60 twips so that the box ends level with its label: 1020 + 285 and 1080 + 225 both
    // give 1305.
    txtDimNumZusatz1 = place(readOnlyBox(frameInfo, QString()), 1920, 1080 - 60, 1095, 285);
    txtDimNumZusatz2 = place(readOnlyBox(frameInfo, QString()), 4140, 1080 - 60, 1095, 285);
    txtDimNumZusatz1->setAlignment(Qt::AlignCenter);
    txtDimNumZusatz2->setAlignment(Qt::AlignCenter);
    txtLangtext = place(readOnlyBox(this, QStringLiteral("Text1")), 0, 3240, 8295, 885);
    QFont bold = txtLangtext->font();
    bold.setBold(true);
    txtLangtext->setFont(bold);

    connect(cmdOK, &QPushButton::clicked, this, &KuerzelSelector2006::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &KuerzelSelector2006::cmdCancel_Click);
    connect(cmdHilfe, &QPushButton::clicked, this, &KuerzelSelector2006::cmdHilfe_Click);
    // Fires for typed text as well as for text set by code or picked from the list, so the details
    // follow the box whatever changed it.
    connect(cmbKuerzel, &QComboBox::editTextChanged, this, [this] { ShowDetails(); });
    cmbKuerzel->lineEdit()->installEventFilter(this);
}

// Completion waits for the key's release because the press has by then changed the text. The event
// is passed on to the base class, not consumed.
bool KuerzelSelector2006::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && watched == cmbKuerzel->lineEdit())
        AutoSel(cmbKuerzel, static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);
}

// The preset has to match an entry exactly, case included; otherwise the box stays empty. A preset
// of blanks counts as none.
void KuerzelSelector2006::Load(const QString& strKuerzel)
{
    m_kuerzel = strKuerzel;
    m_complete = false;
    cmbKuerzel->clear();
    cmbKuerzel->addItems(listCodes());
    // Filling an empty combo box makes its first entry current, which would look like a chosen
    // code; the text is therefore emptied before the preset is sought.
    cmbKuerzel->setEditText(QString());
    if (!basic::Trim(m_kuerzel).isEmpty()) {
        const int index = cmbKuerzel->findText(m_kuerzel, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            cmbKuerzel->setCurrentIndex(index);
            ShowDetails();
        }
    }
    m_complete = true;
}

// Subtracts the offset of the Cancel button's centre from the wanted point. At 15 twips per pixel
// the button starts at 372 and is 89 wide, so the offset is 372 + 44 = 416, and sLeftX = 9000 (600
// pixels) gives left = 184.
void KuerzelSelector2006::Place(float sLeftX, float sTopY)
{
    // Must equal the rectangle given to cmdCancel in the constructor; if only one of them is
    // changed, the point misses the button.
    const QRect cancel = twips(5580, 120, 1335, 375);
    int left = forms::twipsToPixels(sLeftX) - (cancel.left() + cancel.width() / 2);
    int top = forms::twipsToPixels(sTopY) - (cancel.top() + cancel.height() / 2);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Pulls a window that sticks out on the right back to the edge: 569 pixels wide on a screen of
    // 1024, a left of 500 becomes 455.
    if (left + width() > area.width())
        left = area.width() - width();
    else if (left < 0)
        left = 0;
    if (top + height() > area.height())
        top = area.height() - height();
    move(left, top);
}

// The result of exec is not needed, because cmdOK_Click is the one place that writes m_id.
int32_t KuerzelSelector2006::run(const QString& strKuerzel, float sLeftX, float sTopY)
{
    Load(strKuerzel);
    Place(sLeftX, sTopY);
    exec();
    return m_id;
}

// Looks up the whole text of the box. For an unknown code every field is emptied, so that nothing
// of the previous code stays beside the message.
void KuerzelSelector2006::ShowDetails()
{
    const Details d = details(cmbKuerzel->currentText());
    if (d.id == 0) {
        txtLangtext->setText(QStringLiteral("Kürzel existiert nicht!"));
        txtId->clear();
        chkNumZusatz1->setChecked(false);
        chkNumZusatz2->setChecked(false);
        txtDimNumZusatz1->clear();
        txtDimNumZusatz2->clear();
        return;
    }
    txtLangtext->setText(d.langtext);
    txtId->setText(QString::number(d.id));
    chkNumZusatz1->setChecked(d.flag1);
    chkNumZusatz2->setChecked(d.flag2);
    txtDimNumZusatz1->setText(d.unit1);
    txtDimNumZusatz2->setText(d.unit2);
}

void KuerzelSelector2006::AutoSel(QComboBox* combo, int key)
{
    if (!m_complete)
        return;
    // These keys delete or move the cursor. Completing after Backspace would at once put back the
    // part just removed. Key code 0 stands for an event without a known key.
    switch (key) {
    case 0:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
        return;
    default:
        break;
    }
    const QString typed = combo->currentText();
    if (!typed.isEmpty()) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString entry = combo->itemText(i);
            // An entry shorter than the typed text cannot match, since left() then returns the
            // entry whole: "abcd" is compared with "ABC" and differs.
            if (entry.left(typed.size()).compare(typed, Qt::CaseInsensitive) != 0)
                continue;
            combo->setCurrentIndex(i);
            combo->setEditText(entry);
            // Typing "ab" with an entry "ABC" shows "ABC" with the "C" selected, so the next
            // character overwrites the proposal. The length given may run past the end; the line
            // edit stops at the last character.
            combo->lineEdit()->setSelection(int(typed.size()), int(entry.size()));
            break; // the first entry that begins so
        }
    }
    ShowDetails();
}

// The text is looked up afresh instead of relying on the details shown. An unknown code leaves the
// dialog open for correction; m_id has to be set before accept ends exec in run.
void KuerzelSelector2006::cmdOK_Click()
{
    m_kuerzel = cmbKuerzel->currentText();
    const int32_t id = findForOk(m_kuerzel);
    if (id != 0) {
        m_id = id;
        accept();
        return;
    }
    forms::MsgBox(QStringLiteral("Das Kuerzel existiert nicht!"), forms::vbCritical, QString(), this);
}

void KuerzelSelector2006::cmdCancel_Click()
{
    reject();
}

void KuerzelSelector2006::cmdHilfe_Click()
{
    HtmlHelp::instance().Context(this, HelpContextID);
}

// ---- Sections of ISYBAU 2006 -----------------------------------------------------------------

int32_t frmKuerzelSelectorH2006::Edit(const QString& strKuerzel, float sLeftX, float sTopY, QWidget* owner)
{
    // The flags are passed along because setParent without them resets the window flags, and the
    // dialog would become a child widget inside its owner.
    if (owner)
        setParent(owner, windowFlags());
    return run(strKuerzel, sLeftX, sTopY);
}

QStringList frmKuerzelSelectorH2006::listCodes() const
{
    return codesOf(QStringLiteral("SELECT Id, Kuerzel FROM Kuerzel WHERE Version = 3"));
}

KuerzelSelector2006::Details frmKuerzelSelectorH2006::details(const QString& code) const
{
    Details d;
    // Both only receive values that GetZusatz hands out and the dialog does not show.
    bool steuer = false;
    int16_t gruppe = 0;
    d.id = KuerzelTab06().GetZusatz(code, QString(), QString(), d.langtext, d.flag1, d.flag2, d.unit1,
                                    d.unit2, steuer, gruppe);
    return d;
}

int32_t frmKuerzelSelectorH2006::findForOk(const QString& code) const
{
    const KuerzelTab06 tab;
    // GetId is read only after a successful search, so a failed one gives 0, the mark cmdOK_Click
    // tests for.
    return tab.FindKuerzel(code, QString(), QString()) ? tab.GetId() : 0;
}

// ---- Manholes of ISYBAU 96, 2001 and 2006 ------------------------------------------------------

int32_t frmKuerzelSelectorS2006::Edit(const QString& strKuerzel, float sLeftX, float sTopY, int32_t fqVersion,
                                      QWidget* owner)
{
    // Has to come before run: Load already asks listCodes, which builds its query from m_version.
    m_version = fqVersion;
    if (owner)
        setParent(owner, windowFlags());
    return run(strKuerzel, sLeftX, sTopY);
}

QStringList frmKuerzelSelectorS2006::listCodes() const
{
    // The order matters to AutoSel, which takes the first entry that fits the typed text.
    return codesOf(QStringLiteral("SELECT Id, Kuerzel FROM Kuerzel_Schacht WHERE Version = ") +
                   QString::number(m_version) + QStringLiteral(" ORDER BY Kuerzel ASC"));
}

KuerzelSelector2006::Details frmKuerzelSelectorS2006::details(const QString& code) const
{
    Details d;
    QVariant id;
    // The tables order their arguments differently, and only that of version 3 delivers a second
    // unit; for the others unit2 stays empty. Versions other than 2 and 3 go to KuerzelSchachtTab.
    if (m_version == 3) {
        bool text = false;
        id = KuerzelSchacht06Tab().GetZusatz(code, d.langtext, d.flag1, d.flag2, text, d.unit1, d.unit2);
    } else if (m_version == 2) {
        id = KuerzelSchacht01Tab().GetZusatz(code, d.langtext, d.flag1, d.unit1, d.flag2);
    } else {
        id = KuerzelSchachtTab().GetZusatz(code, d.langtext, d.flag1, d.unit1, d.flag2);
    }
    // A Null Id is turned into 0, which ShowDetails reads as an unknown code.
    d.id = basic::IsNull(id) ? 0 : basic::CLng(id);
    return d;
}

int32_t frmKuerzelSelectorS2006::findForOk(const QString& code) const
{
    // Has to choose the same table for a version as details does, or OK would judge a code by
    // another catalogue than the one displayed.
    if (m_version == 2) {
        const KuerzelSchacht01Tab tab;
        return tab.FindKuerzel(code) ? tab.GetId() : 0;
    }
    if (m_version == 3) {
        const KuerzelSchacht06Tab tab;
        return tab.FindKuerzel(code, QString(), QString()) ? tab.GetId() : 0;
    }
    const KuerzelSchachtTab tab;
    return tab.FindKuerzel(code) ? tab.GetId() : 0;
}
