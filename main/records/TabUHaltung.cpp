#include "TabUHaltung.h"

#include "TabInspektion.h"
#include "TypedValues.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"

#include "basic/Basic.h"

using namespace records;

namespace {

const QStringList kErgebnisse = {
    QStringLiteral("BewertDatum"),        QStringLiteral("SchLaengeZpunkte"),    QStringLiteral("SchDichteZpunkte"),
    QStringLiteral("GWStandZpunkte"),     QStringLiteral("UntergrundZpunkte"),   QStringLiteral("SchutzZoneZpunkte"),
    QStringLiteral("MediumZpunkte"),      QStringLiteral("LaengenTyp"),          QStringLiteral("MaxSchaden"),
    QStringLiteral("MaxQuantifizierung"), QStringLiteral("maxSchadenID"),        QStringLiteral("maxQuantifizierungId"),
};
const QStringList kKlassenAutomatisch = {
    QStringLiteral("HklasseA"),        QStringLiteral("HKlasseM"),     QStringLiteral("vorlaufigeHzahl"),
    QStringLiteral("endgultigeHzahl"), QStringLiteral("SummeZpunkte"),
};

} // namespace

TabUHaltung::TabUHaltung() : RecordFrame(Klasse::UHaltung) {}

bool TabUHaltung::AddNew(int32_t iTyp, const QString& strName, int32_t lImportID, const QString& strURichtung)
{
    // A new row not yet saved would otherwise be saved by the search, with nothing but its Id.
    DiscardPendingNew();
    const bool found = FindByName(strName);
    NoteFoundRow(found);
    if (iTyp == fqNew && found) {
        if (strURichtung.isEmpty())
            return false;
        return !URichtungExists(strURichtung);
    }
    if (found) {
        // A section entered by hand keeps what a user or a classification set, its manual class
        // too. The results of one that an import wrote go with the runs they were made of: all of
        // them are reset, so that the section holds the results the file brings with its run or
        // none, never a class without the numbers it came from; a manual class that a user typed
        // is noted for the reader to name (TakeDroppedManualClass).
        if (!EnteredByHand()) {
            NoteDroppedManualClass(kTypedManualClass);
            SetBewertungNull(false, false, true, false);
        }
        // The runs that another import wrote are replaced; a section that no import wrote (entered
        // by hand: no ImportID) keeps its runs, and the file's run goes beside them unless one of
        // them has its direction (the readers then refuse the file's run).
        const ImportWriter writer =
            ReplaceRunsOfOtherImport(lImportID, QStringLiteral("DeleteZustand"), QStringLiteral("rsZustand"),
                                     QStringLiteral("UHaltungID"));
        if (writer == ImportWriter::OtherImport) {
            const ado::RecordsetPtr runs = catalogue().rs(QStringLiteral("rsZustand"));
            runs->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
        }
        return true;
    }
    if (iTyp == fqUpdate)
        RaiseNotFound(strName);
    StartNewRow();
    return true;
}

bool TabUHaltung::ReplaceImportedRun(const QString& strURichtung, int32_t lImportID)
{
    if (!EnteredByHand() || strURichtung.isEmpty() ||
        !ReplaceImportedRunsOfHandEntered(lImportID, strURichtung))
        return false;
    // (as after the runs of another import's section went: rows are located by their keys)
    catalogue().rs(QStringLiteral("rsZustand"))->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
    return true;
}

bool TabUHaltung::URichtungExists(const QString& strURichtung)
{
    const ado::RecordsetPtr runs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = ParRichtung AND UHaltungID = ParHaltungID"),
        QVariantList{strURichtung, basic::CLng(Id())});
    return !(runs->bof() && runs->eof());
}

void TabUHaltung::SetBewertungNull(bool bSetInspektionstexte, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen)
{
    ado::Recordset& r = rs();
    if (bAutoBew || bBewLoeschen) {
        for (const QString& column : kKlassenAutomatisch)
            r.setValue(column, QVariant());
    } else {
        r.setValue(QStringLiteral("HKlasseM"), QVariant());
    }
    for (const QString& column : kErgebnisse)
        r.setValue(column, QVariant());
    if (!bSetInspektionstexte)
        return;

    const ado::RecordsetPtr runs = ado::Recordset::create();
    runs->open(QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID=") + QString::number(basic::CLng(Id())),
               catalogue().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    TabInspektion inspektion;
    const FilterGuard filter(inspektion.Recordset());
    ado::Recordset& observations = *inspektion.Recordset();
    for (; !runs->eof(); runs->moveNext()) {
        inspektion.setParentId(basic::CLng(runs->value(QStringLiteral("ID"))));
        if (observations.bof() && observations.eof())
            continue;
        for (observations.moveFirst(); !observations.eof(); observations.moveNext())
            inspektion.SetBewertungNull(bKeepManSKXv, bAutoBew, bBewLoeschen);
    }
}

bool TabUHaltung::Delete(int32_t lID)
{
    if (lID != 0 && !FindById(lID))
        return false;
    ado::Recordset& r = rs();
    if (r.editMode() == ado::adEditDelete)
        return false;
    try {
        r.deleteRecord();
    } catch (...) {
        return false; // the database refused: nothing was deleted
    }
    MoveAfterDelete();
    RequeryChilds();
    return true;
}

bool TabUHaltung::GetEinflussgroessenForSchacht(const QString& strSchacht)
{
    try {
        if (isEmpty())
            return false;
        if (FindFirst(QStringLiteral("SchachtOben = ") + Quoted(strSchacht)))
            return true;
        return FindFirst(QStringLiteral("SchachtUnten = ") + Quoted(strSchacht));
    } catch (...) {
        ErrorLogger::instance().LogDBError(RuntimeError::Current());
        return false;
    }
}
