/*
 * Builds the survey dialog and fills in the hooks that the record dialog frame calls. The
 * constructor hands the frame its table settings, lays out the fields, registers their checks and
 * binds them last. From then on the frame drives: after a completed move, a field check or a show
 * by id the hooks lock or unlock the version by the survey's children, and a completed move also
 * recolours the order labels. The hooks work on the row on which the shared recordset mRs stands,
 * and Form_Activate keeps move handling off while it reads that row again.
 */
#include "masterdialogs/frmUntersuchung.h"

#include "masterdialogs/DialogFields.h"
#include "masterdialogs/FieldBinding.h"

#include "checks/CheckerVersion.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/util/modUtil.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "controls/DirectorySelector.h"
#include "controls/FqDBNavigation.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace masterdialogs;

namespace {

// The slot given as idSlot is the one setNewRowDefaults draws new ids from, and parentCol names
// the column that setParent writes and treeParentId reads. The search query gives LiegenID out as
// ParentID and DatensatzOK as OK, so a reader of its result must use those names.
RecordDialogFrame::Params paramsUntersuchung()
{
    RecordDialogFrame::Params p;
    p.kind = DialogKind::Untersuchung;
    p.formName = QStringLiteral("frmUntersuchung");
    p.caption = QStringLiteral("Untersuchung");
    p.recordsetName = QStringLiteral("rsUntersuchung");
    p.idSlot = 1;
    p.treeLevel = 1;
    p.fullNamesLevel = 2;
    p.nameField = QStringLiteral("Name");
    p.notFound = QStringLiteral("Untersuchung mit ID=");
    p.searchQuery = QStringLiteral(
        "SELECT Untersuchung.ID AS ID, Untersuchung.LiegenID AS ParentID, Untersuchung.Name AS Name, "
        "Untersuchung.Bemerkung AS Bemerkung, Untersuchung.Bildverzeichnis AS Bildverzeichnis, "
        "Untersuchung.DatensatzOK AS OK FROM Untersuchung");
    p.parentCol = QStringLiteral("LiegenID");
    p.helpContext = frmUntersuchung::kHelpContext;
    p.widthTwips = 6825;
    p.heightTwips = 7875;
    return p;
}

} // namespace

frmUntersuchung::frmUntersuchung(QWidget* owner) : TableRecordDialog(paramsUntersuchung(), owner)
{
    policy.checkOnShow = false;
    policy.moveCheckWith2 = true;
    policy.addNewCheck = false;
    policy.checkValidatesName = false;
    policy.deleteCompletedChecks = false;
    policy.filterResets = false;
    policy.namesOnNewAndDelete = false;
    policy.newRowResetsMarks = false;
    policy.focusNameOnNew = false;
    policy.moveHandlingSwitchable = true;
    policy.rereadOnShowCurrent = true;
    // This is the switch that moveHandlingSwitchable refers to. It stays off through construction
    // and is turned on by the first Form_Activate.
    mbMoveEvents = false;

    QWidget* page = body();
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    // At 15 twips to the pixel, 2640 twips are 176 pixels, which leaves a label column at least
    // 164 pixels wide.
    grid->setColumnMinimumWidth(0, forms::twipsToPixels(2640) - 12);
    int row = 0;
    // Puts one line into the grid and advances row, which is captured by reference, so the order
    // of the calls is the order on screen. A field without a button spans columns 1 and 2; with a
    // button it keeps to column 1 and the button takes column 2.
    auto add = [&](QLabel* label, QWidget* field, QWidget* button = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, button ? 1 : 2);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    auto label = [page](const QString& text, const QString& name = QString()) {
        auto* l = new QLabel(text, page);
        l->setObjectName(name);
        return l;
    };
    QLabel* lblLiegenschaft = label(QStringLiteral("Liegenschaft"));
    QFont bold = lblLiegenschaft->font();
    bold.setBold(true);
    lblLiegenschaft->setFont(bold);
    dcbLiegenschaft =
        comboField(page, QStringLiteral("LiegenID"), QStringLiteral("dcbLiegenschaft"),
                   QStringLiteral("Liegenschaft"), QStringLiteral("Liegenschaft"), QStringLiteral("ID"));
    add(lblLiegenschaft, dcbLiegenschaft);
    txtName = textField(page, QStringLiteral("Name"), QStringLiteral("txtName"));
    add(label(QStringLiteral("Name")), txtName);
    // The list shows Bezeichnung and the key Kuerzel goes to VersionsNr. As several entries share
    // a Kuerzel, VersionsNr alone cannot tell which of them was picked, hence the second key set
    // below.
    dcbVersion = comboField(page, QStringLiteral("VersionsNr"), QStringLiteral("dcbVersion"),
                            QStringLiteral("ArtKodiersystem"), QStringLiteral("Bezeichnung"),
                            QStringLiteral("Kuerzel"));
    // Seven coding systems give the version 2006: the one picked is stored in Kodierung, and shown.
    dcbVersion->setProperty("KeyField", QStringLiteral("Kodierung"));
    dcbVersion->setProperty("KeyColumn", QStringLiteral("ID"));
    add(label(QStringLiteral("Version/Kodiersystem")), dcbVersion);

    // Index of the next free place in versionLabels. versionRow is called twelve times, which is
    // exactly the size of the array: one more call would write past its end, one less would leave
    // a null label for ColourVersionLabels to pass on.
    int v = 0;
    auto versionRow = [&](const QString& caption, const QString& name, QWidget* field,
                          QWidget* button = nullptr) {
        QLabel* l = label(caption, name);
        versionLabels[size_t(v++)] = l;
        add(l, field, button);
    };
    versionRow(QStringLiteral("Auftragsnummer"), QStringLiteral("lblAuftragsnummer"),
               textField(page, QStringLiteral("Auftragsnummer"), QStringLiteral("txtAuftragsnummer")));
    QLineEdit* txtAuftragskennung =
        textField(page, QStringLiteral("Auftragskennung"), QStringLiteral("txtAuftragskennung"));
    versionRow(QStringLiteral("Auftragskennung"), QStringLiteral("lblAuftragskennung"), txtAuftragskennung);
    QLineEdit* txtAuftragsdatum =
        dateTextField(page, QStringLiteral("Auftragsdatum"), QStringLiteral("txtAuftragsdatum"));
    versionRow(QStringLiteral("Auftragsdatum"), QStringLiteral("lblAuftragsdatum"), txtAuftragsdatum);
    cdbAuftragsart =
        comboField(page, QStringLiteral("Auftragsart"), QStringLiteral("cdbAuftragsart"),
                   QStringLiteral("ArtAuftragsart"), QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    versionRow(QStringLiteral("Auftragsart"), QStringLiteral("lblAuftragsart"), cdbAuftragsart);
    versionRow(QStringLiteral("Inspektionsort"), QStringLiteral("lblInspektionsort"),
               textField(page, QStringLiteral("Inspektionsort"), QStringLiteral("txtInspektionsort")));
    versionRow(QStringLiteral("Inspektionszweck"), QStringLiteral("lblInspektionszweck"),
               comboField(page, QStringLiteral("Inspektionszweck"), QStringLiteral("cdbInspektionszweck"),
                          QStringLiteral("ArtInspektionszweck"), QStringLiteral("Bezeichnung"),
                          QStringLiteral("Id")));
    versionRow(QStringLiteral("Auftragnehmer"), QStringLiteral("lblAuftragnehmer"),
               textField(page, QStringLiteral("Auftragnehmer"), QStringLiteral("txtAuftragnehmer")));
    versionRow(QStringLiteral("Systemname"), QStringLiteral("lblSystemname"),
               textField(page, QStringLiteral("Systemname"), QStringLiteral("txtSystemname")));
    versionRow(QStringLiteral("Version"), QStringLiteral("lblVersion"),
               textField(page, QStringLiteral("Version"), QStringLiteral("txtVersion")));
    QLineEdit* txtInspektionsdatumEnde = dateTextField(page, QStringLiteral("InspektionsdatumEnde"),
                                                       QStringLiteral("txtInspektionsdatumEnde"));
    versionRow(QStringLiteral("InspektionsdatumEnde"), QStringLiteral("lblInspektionsdatumEnde"),
               txtInspektionsdatumEnde);
    versionRow(QStringLiteral("Regelwerk"), QStringLiteral("lblRegelwerk"),
               comboField(page, QStringLiteral("Regelwerk"), QStringLiteral("cdbRegelwerk"),
                          QStringLiteral("ArtRegelwerk"), QStringLiteral("Bezeichnung"),
                          QStringLiteral("Id")));
    // The remark and the picture folder go in through add, not versionRow, so their labels are not
    // recoloured with the version. The video folder further down is the twelfth version row and is
    // recoloured.
    txtBemerkung = memoField(page, QStringLiteral("Bemerkung"), QStringLiteral("txtBemerkung"));
    add(label(QStringLiteral("Bemerkung")), txtBemerkung);
    txtBildverzeichnis =
        textField(page, QStringLiteral("Bildverzeichnis"), QStringLiteral("txtBildverzeichnis"));
    btnSelDir = new QPushButton(QStringLiteral("..."), page);
    btnSelDir->setFixedWidth(30);
    add(label(QStringLiteral("Bildverzeichnis")), txtBildverzeichnis, btnSelDir);
    txtVideoDir = textField(page, QStringLiteral("Videoverzeichnis"), QStringLiteral("txtVideoDir"));
    cmdSelVideoDir = new QPushButton(QStringLiteral("..."), page);
    cmdSelVideoDir->setFixedWidth(30);
    versionRow(QStringLiteral("Videoverzeichnis"), QStringLiteral("lblVideoDir"), txtVideoDir,
               cmdSelVideoDir);
    // By now row is one past the last line used. This empty row takes the spare height, so the
    // fields stay together at the top when the dialog grows.
    grid->setRowStretch(row, 1);

    connect(btnSelDir, &QPushButton::clicked, this, [this] { selectFolder(btnSelDir, txtBildverzeichnis); });
    connect(cmdSelVideoDir, &QPushButton::clicked, this,
            [this] { selectFolder(cmdSelVideoDir, txtVideoDir); });
    // A validator reports a refused input by setting cancel, which is handed through by reference.
    // Both order dates share this one; the order code has a number check of its own.
    auto dateCheck = [](QWidget* w, bool& cancel) { modUtil::CheckDateInput(w, cancel); };
    binding().setValidator(txtAuftragsdatum, dateCheck);
    binding().setValidator(txtInspektionsdatumEnde, dateCheck);
    binding().setValidator(txtAuftragskennung,
                           [](QWidget* w, bool& cancel) { modUtil::CheckNumberInput(w, cancel); });
    Navigator->setHelpContextID(kHelpContext);
    // Stands at the end because the fields, their key properties and their validators are all set
    // up above.
    bindFields();
}

frmUntersuchung::~frmUntersuchung() = default;

void frmUntersuchung::Form_Activate()
{
    try {
        // The first activation only turns move handling on and notes that it happened. Reading the
        // row again starts with the second activation, for example on coming back from another
        // window.
        if (!mbWasActivated) {
            mbWasActivated = true;
            mbMoveEvents = true;
            mbActivated = true;
            return;
        }
        mbMoveEvents = false;
        // The row is read again unless the user has typed into it and not left the box yet (the
        // re-read would write and check that text on the way back to the dialog).
        if (hasRows() && mbActivated && !binding().pending())
            mRs->move(0);
        mbMoveEvents = true;
        mbActivated = true;
    } catch (...) {
        // Both flags are set on the failure path too. Otherwise an error in the re-read would
        // leave move handling switched off for as long as the dialog stays open.
        mbMoveEvents = true;
        mbActivated = true;
    }
}

// Asks the database whether the survey has children and sets the version list to match. Without a
// current row, or with a row that has no id yet, it returns early and the list keeps its present
// state.
void frmUntersuchung::UpdateVersionLock()
{
    try {
        if (!mRs || mRs->eof() || mRs->bof())
            return;
        const QVariant id = mRs->value(QStringLiteral("ID"));
        if (basic::IsNull(id))
            return;
        const qint64 number = basic::CLng(id);
        // Only whether a row comes back matters; the names are not read. The UNION lets one query
        // cover both child tables: a survey with no section and one manhole gives one row and is
        // locked. The id has gone through CLng, so only a number gets into the SQL text.
        ado::RecordsetPtr children = catalogue().connFQ()->execute(
            QStringLiteral(
                "SELECT Name FROM UHaltung WHERE UntersuchungId = %1 UNION SELECT Name FROM USchacht "
                "WHERE UntersuchungId = %1")
                .arg(number));
        // An empty recordset stands at its beginning and its end at once, so both flags together
        // mean no children.
        const bool any = !(children->bof() && children->eof());
        children->close();
        QPalette p = dcbVersion->palette();
        if (!any) {
            dcbVersion->setProperty("Locked", false);
            dcbVersion->setEnabled(true); // a locked list takes no pick
            p.setColor(QPalette::Base, Qt::white);
            p.setColor(QPalette::Button, Qt::white);
            dcbVersion->setToolTip(QString());
        } else {
            // The face colour comes from the application's palette and not from the list's own,
            // which may still hold the white of an earlier unlock. setColor without a colour group
            // sets all groups, so the colour also shows while the list is disabled.
            const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
            p.setColor(QPalette::Base, face);
            p.setColor(QPalette::Button, face);
            dcbVersion->setToolTip(versionLockTip());
            dcbVersion->setProperty("Locked", true);
            dcbVersion->setEnabled(false);
        }
        dcbVersion->setPalette(p);
    } catch (...) {
        // a failing query leaves the lock as it was
    }
}

void frmUntersuchung::ColourVersionLabels()
{
    try {
        if (!mRs || mRs->bof() || mRs->eof())
            return;
        const QVariant v = mRs->value(QStringLiteral("VersionsNr"));
        // A survey without a version, such as a new one, leaves the labels in the colours they had
        // for the row shown before.
        if (basic::IsNull(v))
            return;
        // The value 3 stands for the ISYBAU 2006 case, the one in which the labels get their
        // normal colour.
        const bool normal = checks::VersionFromVersionsNr(v) == 3;
        for (QLabel* label : versionLabels)
            modUtil::SetLabelColor(label, normal);
    } catch (...) {
        // the labels keep their colours
    }
}

// Lets the user pick a folder for box, with the selector placed at the button. The text variable
// folder goes in as the project directory and comes back as the choice; on a cancelled selection
// neither the box nor the row is touched.
void frmUntersuchung::selectFolder(QPushButton* button, QLineEdit* box)
{
    controls::DirectorySelector selector;
    QString folder = modUtil::GetProjectDir();
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // mapToGlobal gives screen pixels while the selector is given twips: at 15 twips to the pixel,
    // a button at x = 200 is passed as 3000.
    if (!selector.SelectDir(folder, float(forms::pixelsToTwips(at.x())), float(forms::pixelsToTwips(at.y()))))
        return;
    box->setText(folder);
    try {
        // Setting the text from code does not count as typing in Qt (no textEdited is emitted), so
        // the value is put into the row here. The field name is taken from the box, which lets one
        // method serve both folder boxes.
        if (mRs && !mRs->bof() && !mRs->eof())
            mRs->setValue(modUtil::DataFieldOf(box), folder);
    } catch (...) {
        // The row did not take the folder, so the fields are refreshed through the binding after
        // the box was already changed above.
        binding().refresh();
    }
}

void frmUntersuchung::setNewRowDefaults()
{
    mRs->setValue(QStringLiteral("ID"), TabellenID::instance().NextId(m_params.idSlot));
    // Stays an empty value when there is no current property or its recordset cannot be had. The
    // new row is then written without a property instead of the whole step failing.
    QVariant liegenId;
    try {
        const ado::RecordsetPtr properties = catalogue().rs(QStringLiteral("rsLiegenschaft"));
        if (!properties->bof() && !properties->eof())
            liegenId = properties->value(QStringLiteral("ID"));
    } catch (...) {
        liegenId = QVariant();
    }
    mRs->setValue(QStringLiteral("LiegenID"), liegenId);
    mRs->setValue(QStringLiteral("AenderungDatum"), QDateTime::currentDateTime());
    mRs->setValue(QStringLiteral("DatensatzOK"), false);
}

modUtil::Controls frmUntersuchung::checkControls() const
{
    return {dcbLiegenschaft, txtName, txtBemerkung, txtBildverzeichnis, cdbAuftragsart, dcbVersion};
}

// A survey needs a property to belong to. An error while getting the property recordset counts as
// having none, so that path ends in the message and a refusal too.
bool frmUntersuchung::mayAddFirstRow()
{
    try {
        const ado::RecordsetPtr properties = catalogue().rs(QStringLiteral("rsLiegenschaft"));
        if (!(properties->bof() && properties->eof()))
            return true;
    } catch (...) {
        // no property recordset: no property
    }
    forms::MsgBox(QStringLiteral("Es sind noch keine Liegenschaften definiert."), forms::vbCritical,
                  QStringLiteral("Fehler"));
    return false;
}

int32_t frmUntersuchung::treeParentId() const
{
    try {
        // A Null property id becomes 0, the same result as a failed read. Since acceptParent takes
        // only ids above 0, 0 can serve as "no parent".
        return basic::CLng(basic::Nz(mRs->value(QStringLiteral("LiegenID")), 0));
    } catch (...) {
        return 0;
    }
}

void frmUntersuchung::afterMoveComplete()
{
    UpdateVersionLock();
    ColourVersionLabels();
}

// A changed field does not move the recordset, so the lock is worked out here as well as after a
// move.
void frmUntersuchung::afterFieldCheck()
{
    UpdateVersionLock();
}

void frmUntersuchung::afterShowById()
{
    UpdateVersionLock();
}

bool frmUntersuchung::acceptParent(int32_t lParentID)
{
    return lParentID > 0;
}

void frmUntersuchung::setParent(int32_t lParentID)
{
    mRs->setValue(QStringLiteral("LiegenID"), lParentID);
}
