// The section dialog's inspection runs in both directions: loading, the state of each direction,
// creating with default observations, deleting, the rule of at least one run, the survey days,
// the film, field changes of a run and the status pairs.
#include "objectdialogs/frmUHaltung.h"

#include "objectdialogs/SurveyDayList.h"

#include "codes/KuerzelTab06.h"
#include "controls/FqBoolSmiley.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "errors/ErrorLogger.h"
#include "explorer/TreeManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Binding.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Tree level under which this dialog refreshes, inserts and deletes run nodes; the calls below
// have to agree on it.
constexpr int16_t kUHaltungRunsRunLevel = 3;

TreeManager* tree()
{
    return TreeManager::instance();
}

} // namespace

bool frmUHaltung::sectionOnRow() const
{
    return objdlg::onRow(mRs);
}

// Reads from the dialog's own recordset, or from the catalogue's shared one while the dialog holds
// none. No current row and a failing read both give a null QVariant, so callers test for null
// instead of catching.
QVariant frmUHaltung::sectionValue(const QString& field) const
{
    ado::RecordsetPtr rs = mRs ? mRs : objdlg::sharedRecordset(QStringLiteral("rsUHaltung"));
    if (!objdlg::onRow(rs))
        return QVariant();
    try {
        return rs->value(field);
    } catch (const com::ComError&) {
        return QVariant();
    }
}

int32_t frmUHaltung::surveyOfSection() const
{
    return objdlg::idOf(sectionValue(QStringLiteral("UntersuchungID")));
}

// ---- Loading -----------------------------------------------------------------------------------------

void frmUHaltung::LoadZustandObenUnten()
{
    try {
        ado::CommandPtr command = catalogue().command(QStringLiteral("ZustandObenUnten"));
        if (!command)
            return;
        // Both directions run through the same command object, so the letter has to be set
        // directly before the load it belongs to.
        command->parameter(0).value = QString::number(mlHaltungId);
        for (Run& run : mRuns) {
            command->parameter(1).value = run.letter;
            loadRun(run, command);
        }
        SelectEnabledTab();
        for (Run& run : mRuns)
            run.bindings->setDataSource(run.rs);
        // The survey is compared with the one of the previous load, which is why mlUntersuchungId
        // is replaced further down and not here. With 4 remembered and 4 read, the day lists are
        // kept; with 5 read, or a null survey, they are filled again before ShowUtag selects in
        // them.
        const QVariant survey = sectionValue(QStringLiteral("UntersuchungID"));
        if (basic::IsNull(survey) || objdlg::idOf(survey) != mlUntersuchungId)
            FillUtagList();
        ShowUtag();
        ShowImportInfo();
        for (Run& run : mRuns)
            TransferStatusRun(run, true);
        mlUntersuchungId = objdlg::idOf(survey);
        // Cleared last: SetZustandTab still needs the flag during the loads above to decide on a
        // tree refresh.
        mbZustandChanged = false;
    } catch (const com::ComError&) {
        mDoActivateEvent = false;
        ErrorLogger::instance().ShowDBError(false);
    }
}

void frmUHaltung::loadRun(Run& run, const ado::CommandPtr& command)
{
    // An open recordset may hold unsaved work, so it is stored before the requery replaces the
    // rows. The picked survey day goes into the row first, so that the same update stores it. A
    // row flagged as deleted gets no survey day.
    if (run.rs->isOpen()) {
        if (objdlg::onRow(run.rs)) {
            if (!(run.rs->status() & ado::adRecDeleted))
                storePickedUtag(run);
            if (run.rs->editMode() == ado::adEditInProgress || run.rs->editMode() == ado::adEditAdd)
                run.rs->update();
            if (run.rs->recordCount() > 0)
                run.rs->move(0);
        }
        run.rs->requery();
    } else {
        run.rs->open(command, ado::adOpenStatic, ado::adLockOptimistic);
    }
    // The choice belonged to the rows just replaced. Left set, it would let storePickedUtag write
    // the list's entry although the user chose nothing since the load.
    run.utagPicked = false;
    run.rs->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
    SetZustandTab(run, run.rs->recordCount());
    ShowFilmName(run);
    if (run.rs->fields().count() > 0) {
        try {
            modUtil::SetMaxLengths(GetRegMember(run.reg), run.rs);
        } catch (const com::ComError&) {
            // a column the project lacks keeps its box unlimited
        }
    }
}

// Switches a direction between having no run (tab disabled, button creates, Tag 1) and having one
// (tab enabled, button deletes, Tag 0). btnNewDel_Click reads the Tag, so caption and Tag have to
// change together. A count of 2 brings the message, moves to the first run and then goes on as a
// count of 1 would.
void frmUHaltung::SetZustandTab(Run& run, int count)
{
    if (count <= 0) {
        SSTab->setTabEnabled(run.tab, false);
        run.btnNewDel->setText(QStringLiteral("neu"));
        run.btnNewDel->setProperty("Tag", QStringLiteral("1"));
        return;
    }
    if (count >= 2) {
        // Two runs in one direction: the first is shown, and the message names the direction.
        forms::MsgBox((run.letter == QLatin1String("O") ? QStringLiteral("Oben") : QStringLiteral("Unten")) +
                          QStringLiteral(": Mehr als 1 Zustandsrecord"),
                      forms::vbOKOnly, QString(), this);
        run.rs->moveFirst();
    }
    SSTab->setTabEnabled(run.tab, true);
    run.btnNewDel->setText(QStringLiteral("löschen"));
    run.btnNewDel->setProperty("Tag", QStringLiteral("0"));
    // The id shown before this load is kept for the tree: when a field change was noted, that node
    // is refreshed. If 17 was remembered and 23 is loaded, RefreshNode gets 17.
    const int32_t previous = run.remembered;
    run.remembered = objdlg::idOf(run.rs->value(QStringLiteral("ID")));
    run.grid->setZustandID(run.remembered);
    if (mbZustandChanged && tree())
        tree()->RefreshNode(previous, kUHaltungRunsRunLevel);
}

// Acts when tab 1 or 2 is current and disabled. On tab 2 with 1 enabled it goes to 1; with both
// disabled it falls back to tab 0. An enabled run tab, or tab 0, stays in front.
void frmUHaltung::SelectEnabledTab()
{
    const int tab = SSTab->currentIndex();
    if ((tab != 1 && tab != 2) || SSTab->isTabEnabled(tab))
        return;
    if (SSTab->isTabEnabled(1))
        SSTab->setCurrentIndex(1);
    else if (SSTab->isTabEnabled(2))
        SSTab->setCurrentIndex(2);
    else
        SSTab->setCurrentIndex(0);
}

void frmUHaltung::ShowFilmName(Run& run)
{
    if (!objdlg::onRow(run.rs))
        return;
    const QVariant dir = run.rs->value(QStringLiteral("InspRichtung"));
    const QVariant section = run.rs->value(QStringLiteral("UHaltungID"));
    if (basic::IsNull(dir) || basic::IsNull(section))
        return;
    int32_t filmId = 0;
    const QString name = modUtil::GetFilmName(basic::CLng(section), dir.toString(), filmId);
    // The row's own direction picks the controls, not the run passed in: O fills the first run's
    // film box, another value the second's.
    Run& target = dir.toString() == QLatin1String("O") ? mRuns[0] : mRuns[1];
    target.txtFilm->setText(name);
    target.cmdVideoDaten->setEnabled(!name.isEmpty());
}

// ---- Survey days and import origin -------------------------------------------------------------------

void frmUHaltung::FillUtagList()
{
    objdlg::FillUtagList({mRuns[0].cbUtag, mRuns[1].cbUtag},
                         objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag")),
                         sectionValue(QStringLiteral("UntersuchungID")));
}

void frmUHaltung::ShowUtag()
{
    for (Run& run : mRuns)
        if (run.rs->isOpen() && !run.rs->eof() && !run.rs->bof())
            objdlg::SelectUtagItem(run.cbUtag, run.rs->value(QStringLiteral("UntersuchungstagID")));
}

void frmUHaltung::ShowImportInfo()
{
    objdlg::ShowImportInfo(objdlg::sharedRecordset(QStringLiteral("rsImport")),
                           sectionValue(QStringLiteral("ImportID")), txtImportDatei, txtImportDatum);
}

void frmUHaltung::cbUtag_Click(Run& run)
{
    if (!sectionOnRow() || run.rs->eof() || run.rs->bof())
        return;
    try {
        // Noted before the write, so that storePickedUtag offers the choice again at the next
        // load. tab_ is the record object that takes the value, not the tab index in tab.
        run.utagPicked = true;
        run.tab_->setValue(QStringLiteral("UntersuchungstagID"), objdlg::selectedUtag(run.cbUtag));
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbCritical, QStringLiteral("Fehler"), this);
    }
}

// Only a survey day the user chose is stored again: a list that shows "<unbekannt>" because the
// run's day is not among the survey's days leaves the run as it is.
void frmUHaltung::storePickedUtag(Run& run)
{
    if (!run.utagPicked || !objdlg::onRow(run.rs))
        return;
    // Entry 0 is stored as null. An unchanged day is not written, so that a reload does not start
    // an edit for it.
    const int32_t chosen = objdlg::selectedUtag(run.cbUtag);
    if (chosen != objdlg::storedUtag(run.rs->value(QStringLiteral("UntersuchungstagID"))))
        run.rs->setValue(QStringLiteral("UntersuchungstagID"), chosen == 0 ? QVariant() : QVariant(chosen));
}

// ---- Status pairs --------------------------------------------------------------------------------------

void frmUHaltung::TransferStatusRun(Run& run, bool bToControls)
{
    if (!run.rs->isOpen() || run.rs->eof())
        return;
    if (bToControls)
        objdlg::showStatus(run.rs, run.smiley, run.txtAenderungDatum);
    else
        objdlg::storeStatus(run.rs, run.smiley, run.txtAenderungDatum);
}

void frmUHaltung::TransferStatus(bool bToControls, bool bOben, bool bUnten)
{
    ado::RecordsetPtr rs = mRs;
    if (bToControls)
        objdlg::showStatus(rs, nullptr, txtAenderungDatum);
    else
        objdlg::storeStatus(rs, nullptr, txtAenderungDatum);
    if (bOben)
        TransferStatusRun(mRuns[0], bToControls);
    if (bUnten)
        TransferStatusRun(mRuns[1], bToControls);
}

// ---- Field changes and deletions elsewhere -------------------------------------------------------------

void frmUHaltung::subscribeRun(Run& run)
{
    // The handler keeps the address of the run, so the elements of mRuns must stay where they are
    // while the connection lives.
    Run* r = &run;
    run.connections.append(run.rs->onFieldChangeComplete(
        this, [this, r](const ado::FieldList& fields, const ado::Error*, ado::EventStatusEnum&,
                        ado::Recordset*) { ZustandFieldChanged(*r, fields); }));
}

void frmUHaltung::ZustandFieldChanged(Run& run, const ado::FieldList& fields)
{
    // A change of the status pair is neither checked nor stamped; otherwise storing the change
    // time would count as a further change and stamp the run again. It still sets mbZustandChanged
    // below.
    if (!objdlg::isStatusField(fields)) {
        const int16_t mode = objdlg::checkMode();
        if (mode == 1 || mode == 2) {
            FehlerArray errors;
            try {
                run.tab_->CheckFields(int32_t(fields.size()), fields, errors, run.smiley, true,
                                      mlIsyBauVersion);
            } catch (const com::ComError&) {
                // A check that broke off may have left a partial list. It is emptied, so the old
                // marks of the changed fields are removed and no new ones set.
                errors.clear();
            }
            const objdlg::Controls col = GetRegMember(run.reg);
            modUtil::ResetFieldErrorColors(col, fields);
            modUtil::MarkErrorFields(errors, col);
        }
        run.txtAenderungDatum->setText(objdlg::lastChangeText(modUtil::StampChange(run.rs)));
    }
    mbZustandChanged = true;
}

void frmUHaltung::onZustandRecordChange(ado::EventReasonEnum reason, ado::Recordset* rs)
{
    if (reason != ado::adRsnDelete || !rs)
        return;
    QVariant deleted;
    try {
        // The row is already deleted, so the id is taken from the underlying value. If that fails
        // too, no run can be matched and the tabs stay as they are.
        deleted = rs->field(QStringLiteral("ID")).underlyingValue();
    } catch (const com::ComError&) {
        return;
    }
    for (Run& run : mRuns) {
        if (!objdlg::onRow(run.rs))
            continue;
        if (objdlg::idOf(run.rs->value(QStringLiteral("ID"))) == objdlg::idOf(deleted)) {
            try {
                if (run.rs->editMode() != ado::adEditNone)
                    run.rs->cancelUpdate();
            } catch (const com::ComError&) {
                // nothing pending
            }
            SetZustandTab(run, 0);
            break;
        }
    }
    SelectEnabledTab();
}

// ---- Creating and deleting a run ------------------------------------------------------------------------

void frmUHaltung::btnNewDel_Click(Run& run)
{
    const bool create = run.btnNewDel->property("Tag").toString() != QLatin1String("0");
    try {
        if (create) {
            if (mRs && mRs->editMode() != ado::adEditNone)
                mRs->update();
            run.rs->addNew();
            try {
                run.rs->setValue(QStringLiteral("ID"), TabellenID::instance().NextId(4));
            } catch (const com::ComError&) {
                // without an id the new run is dropped again
                run.rs->cancelUpdate();
                // Passed on to the outer handler, which reports it; the tree node, the default
                // observations and the reload are skipped.
                throw;
            }
            run.rs->setValue(QStringLiteral("InspRichtung"), run.letter);
            run.rs->setValue(QStringLiteral("UHaltungID"), mlHaltungId);
            run.rs->update();
            const int32_t id = basic::CLng(run.rs->value(QStringLiteral("ID")));
            if (tree())
                tree()->InsertNode(mlUntersuchungId, kUHaltungRunsRunLevel,
                                   objdlg::idOf(sectionValue(QStringLiteral("AnlagenTyp"))));
            AddDefaultInspektionen(id);
            // The run's node was inserted before its first observations were: the table view
            // counts them.
            objdlg::refreshGridLater();
            if (mRsZustand) {
                mRsZustand->requery();
                mRsZustand->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
            }
            if (ado::RecordsetPtr names = objdlg::sharedRecordset(QStringLiteral("rsFullZustandName")))
                if (names->isOpen())
                    names->requery();
            // The new run's tab is enabled and brought forward before the load, since
            // SelectEnabledTab leaves an enabled current tab in front.
            SSTab->setTabEnabled(run.tab, true);
            SSTab->setCurrentIndex(run.tab);
            LoadZustandObenUnten();
        } else {
            if (modUtil::ConfirmDelete() && objdlg::onRow(run.rs)) {
                // The node goes first, while the id can still be read from the row. The reload
                // below follows in both cases, also after the user declined.
                if (tree())
                    tree()->DeleteNode(basic::CLng(run.rs->value(QStringLiteral("ID"))), kUHaltungRunsRunLevel);
                run.rs->deleteRecord(ado::adAffectCurrent);
            }
            LoadZustandObenUnten();
        }
        mbNewRecordChanged = true;
        const int16_t mode = objdlg::checkMode();
        if (mode == 1 || mode == 2)
            CheckAll(false);
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowDBError(false);
    }
}

void frmUHaltung::AddDefaultInspektionen(int32_t zustandId)
{
    // Stations are computed from the section length, so a null length means no default
    // observations.
    const QVariant laenge = sectionValue(QStringLiteral("Laenge"));
    if (basic::IsNull(laenge))
        return;
    const double L = basic::CDbl(laenge);
    struct Row {
        int32_t kuerzel;
        double station;
        double zusatz; // negative: none
    };
    QList<Row> rows;
    // With a length of 50, version 1 yields the stations -0.5, 0, 49, 49.5 and 49.5, the last row
    // also carrying 50 as NumZusatz1. Version 2 uses the same stations with other ids, version 3 a
    // single row at 0 whose id is looked up, and another version no rows.
    if (mlIsyBauVersion == 1)
        rows = {{2, -0.5, -1}, {11, 0, -1}, {21, L - 1, -1}, {31, L - 0.5, -1}, {12682, L - 0.5, L}};
    else if (mlIsyBauVersion == 2)
        rows = {
            {15002, -0.5, -1}, {15011, 0, -1}, {15021, L - 1, -1}, {15031, L - 0.5, -1}, {30921, L - 0.5, L}};
    else if (mlIsyBauVersion == 3)
        rows = {{KuerzelTab06().GetKuerzelId(QStringLiteral("BCD"), QStringLiteral("XP"), QString()), 0, -1}};
    if (rows.isEmpty())
        return;
    TabInspektion observations;
    for (const Row& r : rows) {
        if (!observations.AddNew())
            continue;
        observations.setValue(QStringLiteral("ZustandID"), zustandId);
        observations.setValue(QStringLiteral("KuerzelID"), r.kuerzel);
        observations.setValue(QStringLiteral("Stationierung"), r.station);
        if (r.zusatz >= 0)
            observations.setValue(QStringLiteral("NumZusatz1"), r.zusatz);
        observations.Update();
    }
}

// ---- The rule of at least one run, the grids --------------------------------------------------------------

bool frmUHaltung::CheckZustandExists()
{
    // A cleared flag lets one check pass and is set again at once, so the next call tests the
    // rule.
    if (!mbCheckZustand) {
        mbCheckZustand = true;
        return true;
    }
    return SectionHasRun();
}

bool frmUHaltung::SectionHasRun()
{
    // Without a section row there is nothing the rule could apply to, which counts as fulfilled.
    // Both directions must be open and empty for a refusal: one run in either direction is enough.
    if (!mRs || !objdlg::onRow(mRs) || !objdlg::hasRows(mRs))
        return true;
    if (mRuns[0].rs->isOpen() && mRuns[1].rs->isOpen() && mRuns[0].rs->recordCount() == 0 &&
        mRuns[1].rs->recordCount() == 0) {
        mDoActivateEvent = false;
        forms::MsgBox(
            QStringLiteral("Je Haltung muß mindestens eine Untersuchung (bzw. Untersuchungsrichtung) "
                           "definiert werden. Haltungen ohne Untersuchung sind nicht zulässig. Legen sie "
                           "eine neue Untersuchugnsrichtung an oder löschen sie die Haltung"),
            forms::vbCritical, QStringLiteral("Fehler"), this);
        return false;
    }
    return true;
}

bool frmUHaltung::CheckGrids()
{
    // Both results are taken before they are combined; a direct && would skip the second grid once
    // the first one fails.
    const bool oben = mRuns[0].grid->Check(true);
    const bool unten = mRuns[1].grid->Check(true);
    return oben && unten;
}
