/*
 * Lets the user find a damage code and turns it into its catalogue id. The version set first
 * decides which code table and query filter apply; Edit then stores the code, loads the lists,
 * places the dialog and runs it. Choosing a character refills the next list and selects its first
 * entry, so one choice runs on through the lists to its right and ends in a complete code. Typed
 * text and control codes go through KuerzelChanged instead, which moves the lists to match. The
 * flags m_reacts, m_typing and m_inSteuerChosen keep these two directions from answering each
 * other.
 */
#include "observationgrids/frmKuerzelSelector.h"

#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "core/windows/HtmlHelp.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Takes neither input nor focus, so the tab key passes it by. Painting the base in the button
// colour shows the user that it is for display.
QLineEdit* lockedBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    return box;
}

// A locked box of several lines: a text that is too long for one line wraps into the next ones.
QLabel* lockedText(QWidget* parent, const QString& name)
{
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setWordWrap(true);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    box->setMargin(2);
    // Plain text is needed because some texts are in angle brackets, such as "<Beschreibung nicht
    // gefunden>", which a label could otherwise take for markup and not show.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this the label would not paint the window colour set below.
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    box->setPalette(p);
    return box;
}

// The height of a box of lockedText for the lines given.
int heightOfLines(const QLabel* box, int lines)
{
    // With a line spacing of 16, margin 2 and frame width 1, four lines need 4 * 16 + 2 * (2 + 1)
    // + 2 = 72 pixels.
    return lines * box->fontMetrics().lineSpacing() + 2 * (box->margin() + box->frameWidth()) + 2;
}

// The width a box of lockedText needs to show each of the texts whole in the lines given (the
// width of its longest word at least).
int widthForLines(const QLabel* box, const QStringList& texts, int lines)
{
    const QFontMetrics fm = box->fontMetrics();
    const int extra = 2 * (box->margin() + box->frameWidth()) + 2;
    int needed = 0;
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        // Lays the text out with word wrap in a rectangle of practically unlimited height and
        // compares the height it takes with that of the permitted lines.
        const auto fits = [&](int width) {
            return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() <=
                   lines * fm.lineSpacing();
        };
        int low = 1;
        int high = std::max(fm.horizontalAdvance(text), 1);
        // A text that already fits the width found so far cannot raise the result, so the search
        // is skipped.
        if (high <= needed || fits(needed))
            continue;
        // Binary search for the smallest width that fits, starting from the text on one line. If
        // 400 pixels hold the whole line and 130 are enough when wrapped, the first steps are 200
        // (fits, high = 200), 100 (does not, low = 101) and 150 (fits, high = 150), until both
        // meet at 130.
        while (low < high) {
            const int mid = (low + high) / 2;
            if (fits(mid))
                high = mid;
            else
                low = mid + 1;
        }
        needed = std::max(needed, high);
    }
    return needed + extra;
}

// The rows of a code query, column 0 as text, in query order (Null rows left out when asked).
QStringList column0(const QString& sql, bool skipNull)
{
    QStringList values;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(0);
        if (skipNull && basic::IsNull(v))
            continue;
        // A Null that is kept becomes an empty entry; in the position lists an empty entry means
        // that the code ends before this position.
        values.append(basic::IsNull(v) ? QString() : v.toString());
    }
    rs->close();
    return values;
}

// Doubles single quotes so that the text can stand inside a quoted SQL or filter literal: a lone '
// becomes ''.
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return doubled;
}

} // namespace

frmKuerzelSelector::frmKuerzelSelector(QWidget* owner)
    : QDialog(owner), m_tab96(std::make_unique<KuerzelTab>()), m_tab01(std::make_unique<KuerzelTab01>())
{
    setObjectName(QStringLiteral("frmKuerzelSelector"));
    setWindowTitle(QStringLiteral("Kürzeleingabe"));
    setProperty("HelpContextID", HelpContextID); // F1
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    txtKuerzel = new QLineEdit(this);
    txtKuerzel->setObjectName(QStringLiteral("txtKuerzel"));
    QFont bold = txtKuerzel->font();
    bold.setBold(true);
    txtKuerzel->setFont(bold);
    txtKuerzel->setFixedWidth(forms::twipsToPixels(1300));
    auto* lblKuerzel = new QLabel(QStringLiteral("Kürzel"), this);
    lblKuerzel->setBuddy(txtKuerzel);
    top->addWidget(lblKuerzel);
    top->addWidget(txtKuerzel);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("ID:"), this));
    txtId = lockedBox(this, QStringLiteral("txtId"));
    txtId->setText(QStringLiteral("<id>"));
    txtId->setFrame(false);
    txtId->setAlignment(Qt::AlignRight);
    txtId->setFixedWidth(forms::twipsToPixels(900));
    top->addWidget(txtId);
    top->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    cmdHilfe->setObjectName(QStringLiteral("cmdHilfe"));
    top->addWidget(cmdOK);
    top->addWidget(cmdCancel);
    top->addWidget(cmdHilfe);
    layout->addLayout(top);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* zustand = new QWidget(SSTab1);
    auto* zl = new QGridLayout(zustand);
    for (int i = 0; i < 4; ++i) {
        zl->addWidget(new QLabel(QStringLiteral("%1. Stelle").arg(i + 1), zustand), 0, i);
        lstStelle[i] = new QListWidget(zustand);
        lstStelle[i]->setObjectName(QStringLiteral("lstStelle%1").arg(i));
        lstStelle[i]->setMinimumHeight(forms::twipsToPixels(1500));
        zl->addWidget(lstStelle[i], 1, i);
        txtStelle[i] = lockedText(zustand, QStringLiteral("txtStelle%1").arg(i));
        zl->addWidget(txtStelle[i], 2, i);
    }
    // Sorted, so an empty entry comes first here, and the automatic choice of row 0 in
    // StelleChosen takes the three-character code when there is one.
    lstStelle[3]->setSortingEnabled(true);
    frameInfo = new QGroupBox(QStringLiteral("Zusatzinfo"), zustand);
    frameInfo->setObjectName(QStringLiteral("frameInfo"));
    auto* fl = new QGridLayout(frameInfo);
    fl->addWidget(new QLabel(QStringLiteral("1. num. Zusatz"), frameInfo), 0, 1, Qt::AlignCenter);
    fl->addWidget(new QLabel(QStringLiteral("2. num. Zusatz"), frameInfo), 0, 2, Qt::AlignCenter);
    fl->addWidget(new QLabel(QStringLiteral("notwendig"), frameInfo), 1, 0);
    fl->addWidget(new QLabel(QStringLiteral("Einheit"), frameInfo), 2, 0);
    chkNumZusatz1 = new QCheckBox(frameInfo);
    chkNumZusatz1->setObjectName(QStringLiteral("chkNumZusatz1"));
    chkNumZusatz2 = new QCheckBox(frameInfo);
    chkNumZusatz2->setObjectName(QStringLiteral("chkNumZusatz2"));
    chkNumZusatz1->setEnabled(false);
    chkNumZusatz2->setEnabled(false);
    fl->addWidget(chkNumZusatz1, 1, 1, Qt::AlignCenter);
    fl->addWidget(chkNumZusatz2, 1, 2, Qt::AlignCenter);
    txtDimNumZusatz1 = lockedBox(frameInfo, QStringLiteral("txtDimNumZusatz1"));
    txtDimNumZusatz2 = lockedBox(frameInfo, QStringLiteral("txtDimNumZusatz2"));
    txtDimNumZusatz1->setAlignment(Qt::AlignCenter);
    txtDimNumZusatz2->setAlignment(Qt::AlignCenter);
    fl->addWidget(txtDimNumZusatz1, 2, 1);
    fl->addWidget(txtDimNumZusatz2, 2, 2);
    zl->addWidget(frameInfo, 3, 0, 1, 4);
    txtLangtext = lockedText(zustand, QStringLiteral("txtLangtext"));
    txtLangtext->setFont(bold);
    zl->addWidget(txtLangtext, 4, 0, 1, 4);
    SSTab1->addTab(zustand, QStringLiteral("Zustandskürzel"));

    auto* steuer = new QWidget(SSTab1);
    auto* sl = new QHBoxLayout(steuer);
    lstGruppe = new QListWidget(steuer);
    lstGruppe->setObjectName(QStringLiteral("lstGruppe"));
    lstSteuerkuerzel = new QListWidget(steuer);
    lstSteuerkuerzel->setObjectName(QStringLiteral("lstSteuerkuerzel"));
    // Sorting means that a row number says nothing about the query order; each entry therefore
    // carries its code id in Qt::UserRole.
    lstSteuerkuerzel->setSortingEnabled(true);
    sl->addWidget(lstGruppe, 1);
    sl->addWidget(lstSteuerkuerzel, 2);
    SSTab1->addTab(steuer, QStringLiteral("Steuerkürzel"));
    layout->addWidget(SSTab1, 1);
    resize(forms::twipsToPixels(8535), forms::twipsToPixels(5400));

    connect(cmdOK, &QPushButton::clicked, this, &frmKuerzelSelector::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmKuerzelSelector::cmdCancel_Click);
    connect(cmdHilfe, &QPushButton::clicked, this, &frmKuerzelSelector::cmdHilfe_Click);
    // Row -1 is reported when a list loses its current entry; the list handlers need a chosen
    // entry, so that case is dropped here and below.
    for (int i = 0; i < 4; ++i)
        connect(lstStelle[i], &QListWidget::currentRowChanged, this, [this, i](int row) {
            if (row >= 0)
                StelleChosen(i);
        });
    connect(lstGruppe, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            GruppeChosen();
    });
    connect(lstSteuerkuerzel, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SteuerkuerzelChosen();
    });
    // textChanged also fires when the program sets the text, which is why such changes are wrapped
    // in m_reacts = false wherever KuerzelChanged must stay out.
    connect(txtKuerzel, &QLineEdit::textChanged, this, [this] { KuerzelChanged(); });
    txtKuerzel->installEventFilter(this);
    m_designColour = txtLangtext->palette().color(QPalette::WindowText);
}

// Defined here and not in the header because the unique_ptr members need the complete KuerzelTab
// and KuerzelTab01 types to delete them.
frmKuerzelSelector::~frmKuerzelSelector() = default;

void frmKuerzelSelector::setIsyBauVersion(int32_t version)
{
    // The version is stored even when it is invalid; tab() then returns null, and Load and Edit
    // refuse to work. Each filter starts with AND, so it can only be appended to a query that
    // already has a WHERE clause.
    m_version = version;
    if (version == 1)
        m_filter = QStringLiteral(" AND Kuerzel.Id < 15000");
    else if (version == 2)
        m_filter = QStringLiteral(" AND Kuerzel.Version  = 2");
    else
        forms::MsgBox(QStringLiteral("IsyBauversion in Kürzelselektor nicht gesetzt!"), forms::vbCritical,
                      QStringLiteral("Fehler"), this);
}

// The code table of the version set, owned by the dialog. Null for any other version, so callers
// check it before use.
const KuerzelTabCommon* frmKuerzelSelector::tab() const
{
    if (m_version == 1)
        return m_tab96.get();
    if (m_version == 2)
        return m_tab01.get();
    return nullptr;
}

void frmKuerzelSelector::setKuerzel(const QString& code)
{
    m_reacts = false;
    txtKuerzel->setText(code);
    m_reacts = true;
    // Before Load the lists are empty and nothing can be selected, so the code is only remembered
    // and Load shows it. An empty code leaves the remembered one as it was.
    if (m_loaded)
        ShowKuerzel(code);
    else if (!code.isEmpty())
        m_kuerzel = basic::UCase(code);
}

int32_t frmKuerzelSelector::Edit(const QString& strKuerzel, float sLeftX, float sTopY, QWidget* owner)
{
    if (m_version != 1 && m_version != 2)
        return 0;
    // Passing the window flags keeps this a separate dialog; setParent without them would turn it
    // into a child widget inside the owner.
    if (owner)
        setParent(owner, windowFlags());
    setKuerzel(strKuerzel);
    if (!Load())
        return 0;
    Place(sLeftX, sTopY);
    exec();
    // Only cmdOK_Click writes m_id, so a cancelled new picker returns the initial 0. The result of
    // exec is not needed for that.
    return m_id;
}

bool frmKuerzelSelector::Load()
{
    if (m_version != 1 && m_version != 2)
        return false;
    if (m_loaded)
        return true;
    m_loaded = true;
    lstStelle[0]->clear();
    // Rows with Null are left out here, unlike in the later positions, because a code cannot begin
    // with an empty character.
    for (const QString& c :
         column0(QStringLiteral("SELECT DISTINCT Mid(Kuerzel.Kuerzel, 1, 1) AS Stelle FROM Kuerzel WHERE "
                                "Kuerzel.Steuer=FALSE AND Kuerzel.ID <> 1 AND Kuerzel.ID <> 15001") +
                     m_filter,
                 true))
        lstStelle[0]->addItem(c);
    lstGruppe->clear();
    const ado::RecordsetPtr groups =
        catalogue().connFQ()->execute(QStringLiteral("SELECT ID, Name FROM KuerzelGruppe"));
    for (; !groups->eof(); groups->moveNext()) {
        auto* item = new QListWidgetItem(basic::Nz(groups->value(1), QString()).toString(), lstGruppe);
        item->setData(Qt::UserRole, basic::CLng(groups->value(0)));
    }
    groups->close();
    // The entry for all groups has id 0, which GruppeChosen takes as no group condition. It must
    // stay last, as SelectKnown falls back to the last row when it does not find a code's group.
    auto* alle = new QListWidgetItem(QStringLiteral("<ALLE>"), lstGruppe);
    alle->setData(Qt::UserRole, 0);
    // Fires GruppeChosen, which fills the list of control codes for the first group.
    lstGruppe->setCurrentRow(0);
    // The tab of control codes shows its group names and codes whole.
    lstGruppe->setMinimumWidth(lstGruppe->sizeHintForColumn(0) + 2 * lstGruppe->frameWidth() + 8);
    // A temporary list, never shown, that holds the control codes of all groups. It is there to
    // measure the widest entry, since the visible list holds just the chosen group.
    auto* alleSteuer = new QListWidget();
    const ado::RecordsetPtr all = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Kuerzel.Kuerzel & chr(9) &  Kuerzel.Langtext FROM Kuerzel WHERE Kuerzel.Steuer=TRUE") +
        m_filter);
    for (; !all->eof(); all->moveNext())
        alleSteuer->addItem(basic::Nz(all->value(0), QString()).toString());
    all->close();
    const int need = lstGruppe->minimumWidth() + alleSteuer->sizeHintForColumn(0) + 80;
    delete alleSteuer;
    // Has to come before the size checks below, because the minimum sizes it sets enter into
    // minimumSizeHint.
    fitTextBoxes();
    if (width() < need)
        resize(need, height());
    if (width() < minimumSizeHint().width() || height() < minimumSizeHint().height())
        resize(size().expandedTo(minimumSizeHint()));
    m_designColour = txtLangtext->palette().color(QPalette::WindowText);
    // The empty argument makes ShowKuerzel use the remembered code. Without one, the first
    // character is selected, and the chain of StelleChosen calls composes a first code from it.
    if (!m_kuerzel.isEmpty())
        ShowKuerzel(QString());
    else if (lstStelle[0]->count() > 0)
        lstStelle[0]->setCurrentRow(0);
    return true;
}

void frmKuerzelSelector::Place(float sLeftX, float sTopY)
{
    // Works back from the button to the dialog's corner. With the point at 600 pixels and a button
    // 80 wide at offset 400, left is 600 - 400 - 40 = 160.
    const QRect cancel(cmdCancel->mapTo(this, QPoint(0, 0)), cmdCancel->size());
    int left = forms::twipsToPixels(sLeftX) - cancel.left() - cancel.width() / 2;
    int top = forms::twipsToPixels(sTopY) - cancel.top() - cancel.height() / 2;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Shifts the dialog back onto the screen: on a width of 1920, a dialog 570 wide with left at
    // 1500 would end at 2070, so left becomes 1350.
    if (left + width() > area.width())
        left = area.width() - width();
    else if (left < 0)
        left = 0;
    if (top + height() > area.height())
        top = area.height() - height();
    else if (top < 0)
        top = 0;
    move(left, top);
}

// Compares case-sensitively and leaves the selection alone when nothing matches. Selecting a row
// that is not yet current runs the list's handler before this returns.
void frmKuerzelSelector::selectEqual(QListWidget* list, const QString& text)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == text) {
            list->setCurrentRow(r);
            return;
        }
}

void frmKuerzelSelector::SelectKnown(QString code, bool steuer, int16_t gruppe, int32_t id)
{
    if (steuer) {
        SSTab1->setCurrentIndex(1);
        // While a control code of the list is being taken over, its own list is not refilled.
        bool listed = false;
        for (int r = 0; r < lstSteuerkuerzel->count() && !listed; ++r)
            listed = lstSteuerkuerzel->item(r)->data(Qt::UserRole).toInt() == id;
        // Changing the group would clear the list whose entry is being handled and lose the user's
        // choice. A code that is not in the list still needs its group selected.
        if (!(m_inSteuerChosen && listed)) {
            int row = lstGruppe->count() - 1;
            for (int r = 0; r < lstGruppe->count(); ++r)
                if (lstGruppe->item(r)->data(Qt::UserRole).toInt() == gruppe) {
                    row = r;
                    break;
                }
            lstGruppe->setCurrentRow(row);
        }
        if (!m_inSteuerChosen)
            for (int r = 0; r < lstSteuerkuerzel->count(); ++r)
                if (lstSteuerkuerzel->item(r)->data(Qt::UserRole).toInt() == id) {
                    lstSteuerkuerzel->setCurrentRow(r);
                    break;
                }
        return;
    }
    SSTab1->setCurrentIndex(0);
    // The order from left to right matters, since each new selection refills the lists to its
    // right. Past the end of a short code mid gives an empty text, which matches the empty entry.
    for (int i = 0; i < 4; ++i)
        selectEqual(lstStelle[i], code.mid(i, 1));
}

void frmKuerzelSelector::ShowKuerzel(const QString& text)
{
    if (!text.isEmpty())
        m_kuerzel = basic::UCase(text);
    // The local name hides the global function catalogue() within this method.
    const KuerzelTabCommon* catalogue = tab();
    if (!catalogue)
        return;
    const std::optional<codes::SectionCodeDetails> d = catalogue->Details(m_kuerzel);
    if (!d || d->id < 1)
        return;
    SelectKnown(d->code, d->steuer, d->gruppe, d->id);
    // Written last, because the list handlers run by SelectKnown may set the id box too.
    txtId->setText(QString::number(d->id));
}

QString frmKuerzelSelector::Beschreibung(const QString& character, int position) const
{
    const ado::RecordsetPtr info = catalogue().recordset(QStringLiteral("rsKuerzelInfo"));
    if (!info)
        return QStringLiteral("<Beschreibung nicht gefunden>");
    // The shared recordset is filtered only for the look-up.
    ScopedRecordsetState state(info);
    // A lower-case character is looked up under Stelle 7 wherever it stands: "A" in second place
    // gives Stelle 2, "a" there gives 7. Digits and the empty character are unchanged by toUpper
    // and use their position.
    const int stelle = character == character.toUpper() ? position : 7;
    info->setFilter(QStringLiteral("Zeichen='") + quoted(character) + QStringLiteral("' AND Stelle=") +
                    QString::number(stelle));
    if (info->eof())
        return QStringLiteral("<Beschreibung nicht gefunden>");
    return basic::Nz(info->value(QStringLiteral("Beschreibung")), QString()).toString();
}

// Handles a choice in list n (0 to 3). The characters up to n form the prefix by which the next
// list is queried; with n = 1 the query reads character 3 of the codes that start with the first
// two.
void frmKuerzelSelector::StelleChosen(int n)
{
    QString chosen;
    for (int i = 0; i <= n; ++i)
        if (QListWidgetItem* item = lstStelle[i]->currentItem())
            chosen += item->text();
    if (n < 3) {
        QListWidget* next = lstStelle[n + 1];
        const QStringList entries =
            column0(QStringLiteral("SELECT DISTINCT Mid(Kuerzel.Kuerzel,") + QString::number(n + 2) +
                        QStringLiteral(", 1) AS Stelle FROM Kuerzel WHERE Kuerzel.Kuerzel like '") +
                        quoted(chosen) + QStringLiteral("%' AND Kuerzel.Steuer=FALSE") + m_filter,
                    false);
        // Signals are held back while the list is rebuilt, so its handler runs once, for the
        // selection of row 0 below. That nested call finishes the lists further right before this
        // one goes on, so the code read below is complete.
        next->blockSignals(true);
        next->clear();
        for (const QString& e : entries)
            next->addItem(e);
        next->blockSignals(false);
        if (next->count() > 0)
            next->setCurrentRow(0);
    }
    const QString character = lstStelle[n]->currentItem() ? lstStelle[n]->currentItem()->text() : QString();
    const QString meaning = Beschreibung(character, n + 1);
    txtStelle[n]->setText(meaning);
    txtStelle[n]->setToolTip(meaning);
    if (m_typing)
        return; // the code box's own handling shows the code's information
    // A code box that has the focus keeps its text, and the details below are then those of that
    // text and not of the lists.
    if (!txtKuerzel->hasFocus()) {
        QString code;
        for (QListWidget* list : lstStelle)
            if (QListWidgetItem* item = list->currentItem())
                code += item->text();
        setKuerzelBox(code);
    }
    ShowInfo(txtKuerzel->text());
    // The id of the code the lists make (none while they make no code of the catalogue).
    if (const KuerzelTabCommon* catalogue = tab()) {
        const std::optional<codes::SectionCodeDetails> d = catalogue->Details(basic::UCase(txtKuerzel->text()));
        txtId->setText(d && d->id > 0 ? QString::number(d->id) : QString());
    }
}

// Sets the code box without running KuerzelChanged, so m_kuerzel, which that method would update,
// is set here. The former value of m_reacts is restored, not simply true, so that a caller's own
// block stays in force.
void frmKuerzelSelector::setKuerzelBox(const QString& text)
{
    const bool reacts = m_reacts;
    m_reacts = false;
    txtKuerzel->setText(text);
    m_reacts = reacts;
    m_kuerzel = basic::UCase(text);
}

void frmKuerzelSelector::ShowInfo(const QString& code)
{
    const KuerzelTabCommon* catalogue = tab();
    if (!catalogue)
        return;
    QString langtext;
    bool z1 = false;
    bool z2 = false;
    QString dim1;
    QString dim2;
    bool steuer = false;
    int16_t gruppe = 0;
    catalogue->GetZusatz(code, langtext, z1, z2, dim1, dim2, steuer, gruppe);
    // Takes back the red that KuerzelChanged may have left after a faulty character.
    setLangtextColour(m_designColour);
    txtLangtext->setText(langtext);
    chkNumZusatz1->setChecked(z1);
    chkNumZusatz2->setChecked(z2);
    txtDimNumZusatz1->setText(dim1);
    txtDimNumZusatz2->setText(dim2);
}

void frmKuerzelSelector::setLangtextColour(const QColor& colour)
{
    QPalette p = txtLangtext->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    txtLangtext->setPalette(p);
}

// Measures the texts of the version set, so the filter must be in place before Load calls this.
// The text for a missing meaning is measured as well, as Beschreibung can return it.
void frmKuerzelSelector::fitTextBoxes()
{
    // The meaning of a character in four lines at the most, the long text of a code in two.
    constexpr int kMeaningLines = 4;
    constexpr int kLangtextLines = 2;
    QStringList meanings = column0(QStringLiteral("SELECT Beschreibung FROM KuerzelInfo"), true);
    meanings << QStringLiteral("<Beschreibung nicht gefunden>");
    const QStringList langtexts = column0(QStringLiteral("SELECT Langtext FROM Kuerzel WHERE Kuerzel.Steuer=FALSE") +
                                              m_filter,
                                          true);
    for (QLabel* box : txtStelle) {
        box->setMinimumWidth(widthForLines(box, meanings, kMeaningLines));
        box->setFixedHeight(heightOfLines(box, kMeaningLines));
    }
    txtLangtext->setMinimumWidth(widthForLines(txtLangtext, langtexts, kLangtextLines));
    txtLangtext->setFixedHeight(heightOfLines(txtLangtext, kLangtextLines));
}

void frmKuerzelSelector::GruppeChosen()
{
    QListWidgetItem* group = lstGruppe->currentItem();
    if (!group)
        return;
    QString sql =
        QStringLiteral("SELECT Kuerzel.Id, Kuerzel.Kuerzel & chr(9) &  Kuerzel.Langtext AS Steuerkuerzel "
                       "FROM Kuerzel WHERE Kuerzel.Steuer=TRUE") +
        m_filter;
    const int id = group->data(Qt::UserRole).toInt();
    if (id > 0)
        sql += QStringLiteral(" AND Kuerzel.GruppeID=") + QString::number(id);
    lstSteuerkuerzel->blockSignals(true);
    lstSteuerkuerzel->clear();
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
    for (; !rs->eof(); rs->moveNext()) {
        auto* item = new QListWidgetItem(basic::Nz(rs->value(1), QString()).toString());
        item->setData(Qt::UserRole, basic::CLng(rs->value(0)));
        lstSteuerkuerzel->addItem(item);
    }
    rs->close();
    // No control code is preselected, so browsing the groups does not change the code box.
    lstSteuerkuerzel->setCurrentRow(-1);
    lstSteuerkuerzel->blockSignals(false);
}

void frmKuerzelSelector::SteuerkuerzelChosen()
{
    const KuerzelTabCommon* catalogue = tab();
    QListWidgetItem* item = lstSteuerkuerzel->currentItem();
    if (!catalogue || !item)
        return;
    // m_reacts stays on here on purpose: the new text runs KuerzelChanged, which shows the details
    // and the id. The flag tells SelectKnown, called from there, that the choice came from this
    // list.
    m_inSteuerChosen = true;
    txtKuerzel->setText(catalogue->GetKuerzel(item->data(Qt::UserRole)));
    m_inSteuerChosen = false;
}

void frmKuerzelSelector::KuerzelChanged()
{
    if (!m_reacts)
        return;
    const QString text = txtKuerzel->text();
    if (text.size() > 4) {
        // Blocked, or the shortened text would run through this method again before the message
        // appears.
        m_reacts = false;
        txtKuerzel->setText(text.left(4));
        m_reacts = true;
        forms::MsgBox(QStringLiteral("Ein Kürzel darf maximal 4 Zeichen lang sein."), forms::vbOKOnly,
                      QString(), this);
        return;
    }
    const KuerzelTabCommon* catalogue = tab();
    if (!catalogue)
        return;
    m_kuerzel = basic::UCase(text);
    // While this is set, StelleChosen only refills lists and shows meanings. Otherwise the
    // half-finished codes that arise as the lists are moved one by one would overwrite the typed
    // text and m_kuerzel, which the loop below still reads.
    m_typing = true;
    ShowInfo(m_kuerzel);
    const std::optional<codes::SectionCodeDetails> d = catalogue->Details(m_kuerzel);
    if (d && d->id > 0) {
        SelectKnown(d->code, d->steuer, d->gruppe, d->id);
        txtId->setText(QString::number(d->id));
    } else if (SSTab1->currentIndex() == 0) {
        // For an unknown or unfinished code the lists follow as far as they offer its characters.
        // A character not offered is reported in red, for instance "(Zeichen:X, Stelle:2)"; the
        // loop goes on, so a later one replaces the message.
        for (int i = 0; i < m_kuerzel.size() && i < 4; ++i) {
            const QString character = m_kuerzel.mid(i, 1);
            QListWidget* list = lstStelle[i];
            bool offered = false;
            for (int r = 0; r < list->count() && !offered; ++r)
                offered = list->item(r)->text() == character;
            if (offered) {
                selectEqual(list, character);
                continue;
            }
            // Comes after ShowInfo above, which resets both the colour and the text.
            setLangtextColour(QColor(255, 0, 0));
            txtLangtext->setText(QStringLiteral("Fehlerhaftes Kürzel (Zeichen:") + character +
                                 QStringLiteral(", Stelle:") + QString::number(i + 1) + QLatin1Char(')'));
        }
    }
    m_typing = false;
}

// Turns typed lower-case letters into capitals by sending a second key press and swallowing the
// first. The second passes this filter again but is already upper case, so it goes through to the
// box. "ß" arrives as "SS". Pasted text does not take this path, hence the UCase calls elsewhere.
bool frmKuerzelSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtKuerzel && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (!typed.isEmpty() && typed != typed.toUpper()) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ShiftModifier,
                            typed.toUpper(), key->isAutoRepeat(), ushort(key->count()));
            QCoreApplication::sendEvent(txtKuerzel, &upper);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmKuerzelSelector::cmdOK_Click()
{
    m_kuerzel = txtKuerzel->text();
    const KuerzelTabCommon* catalogue = tab();
    // Looked up anew from the text in the box, not taken from txtId. The dialog closes whether or
    // not the code is known.
    m_id = catalogue ? catalogue->Id(m_kuerzel) : 0;
    accept();
}

void frmKuerzelSelector::cmdCancel_Click()
{
    reject();
}

void frmKuerzelSelector::cmdHilfe_Click()
{
    HtmlHelp::instance().Context(this, HelpContextID);
}
