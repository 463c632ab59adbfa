#include "TabUSchacht.h"

#include "TabInspektionSchacht.h"
#include "TabZustandSchacht.h"
#include "TypedValues.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

using namespace records;

namespace {

const QStringList kUSchachtKlassenAutomatisch = {
    QStringLiteral("SklasseA"),        QStringLiteral("SKlasseM"),     QStringLiteral("vorlaufigeSZahl"),
    QStringLiteral("endgultigeSzahl"), QStringLiteral("SummeZpunkte"),
};
const QStringList kUSchachtErgebnisse = {
    QStringLiteral("BewertDatum"),          QStringLiteral("GWStandZpunkte"),     QStringLiteral("UntergrundZpunkte"),
    QStringLiteral("SchutzZoneZpunkte"),    QStringLiteral("MediumZpunkte"),      QStringLiteral("SchadensanzahlZpunkte"),
    QStringLiteral("MaxSchaden"),           QStringLiteral("MaxQuantifizierung"), QStringLiteral("maxSchadenID"),
    QStringLiteral("maxQuantifizierungId"),
};

} // namespace

TabUSchacht::TabUSchacht() : RecordFrame(Klasse::USchacht), m_zustandSchacht(std::make_unique<TabZustandSchacht>())
{
}

TabUSchacht::~TabUSchacht() = default;

void TabUSchacht::SetBewertungNull(bool bSetInspektionstexte, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen)
{
    ado::Recordset& r = rs();
    if (bAutoBew || bBewLoeschen) {
        for (const QString& column : kUSchachtKlassenAutomatisch)
            r.setValue(column, QVariant());
    } else {
        r.setValue(QStringLiteral("SKlasseM"), QVariant());
    }
    for (const QString& column : kUSchachtErgebnisse)
        r.setValue(column, QVariant());
    if (!bSetInspektionstexte)
        return;

    const ado::RecordsetPtr runs = ado::Recordset::create();
    runs->open(QStringLiteral("SELECT ID FROM Zustand_Schacht WHERE USchachtID=") +
                   QString::number(basic::CLng(Id())),
               catalogue().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    TabInspektionSchacht inspektion;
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

bool TabUSchacht::AddNew(int32_t iTyp, const QString& strName, int32_t lImportID)
{
    mbSchonMalImport = false;
    DiscardPendingNew();
    // Every mode of the program looks the name up, adding only new records too: a manhole the
    // survey holds is never added a second time, as a section is not.
    bool found = false;
    if (iTyp == fqNewOrUpdate || iTyp == fqUpdate || iTyp == fqNew)
        found = FindByName(strName);
    NoteFoundRow(found);
    if (found && iTyp == fqNew) {
        const QVariant stored = Value(QStringLiteral("ImportID"));
        mbSchonMalImport = !basic::IsNull(stored) && basic::CLng(stored) == lImportID;
        return false;
    }
    if (found) {
        // The runs that another import wrote are replaced; a manhole that no import wrote (entered
        // by hand: no ImportID) keeps its runs (the readers refuse the file's run once it holds one).
        const ImportWriter writer =
            ReplaceRunsOfOtherImport(lImportID, QStringLiteral("DeleteZustandSchacht"),
                                     QStringLiteral("rsZustandSchacht"), QStringLiteral("USchachtID"));
        mbSchonMalImport = writer == ImportWriter::ThisImport;
        // The results of a manhole whose runs went were made of those runs: all of them are reset,
        // so that the manhole holds the results the file brings with its run or none, never a class
        // without the numbers it came from; a manual class that a user typed is noted for the
        // reader to name (TakeDroppedManualClass). A manhole entered by hand keeps what a user or a
        // classification set, and one this import delivered already is passed over by the readers.
        if (writer == ImportWriter::OtherImport) {
            NoteDroppedManualClass(kTypedManholeClass);
            SetBewertungNull(false, false, true, false);
        }
        // The runs that another import placed in a manhole entered by hand make way for the
        // file's run, as in a manhole that the file wrote; the runs the user entered stay.
        if (EnteredByHand())
            ReplaceImportedRunsOfHandEntered(lImportID);
        return true;
    }
    if (iTyp == fqUpdate)
        RaiseNotFound(strName);
    StartNewRow();
    return true;
}

bool TabUSchacht::HoldsRun() const
{
    const ado::RecordsetPtr runs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT ID FROM Zustand_Schacht WHERE USchachtID = ParSchachtID"),
        QVariantList{basic::CLng(Value(QStringLiteral("Id")))});
    return !(runs->bof() && runs->eof());
}

QString TabUSchacht::RunRefusedText(const QString& strName)
{
    return QStringLiteral("Der von Hand erfasste Schacht '") + strName +
           QStringLiteral("' hat schon eine Inspektion; die Inspektion der Datei wurde nicht importiert.");
}

int16_t TabUSchacht::CheckName()
{
    const QVariant v = Value(QStringLiteral("Name"));
    if (basic::IsNull(v) || basic::LTrim(v.toString()).isEmpty())
        return fqErrSchachtName;
    if ((m_version == 1 || m_version == 2) && basic::CharCount(v.toString()) > 10)
        return fqErrSchachtNameLength;
    return 0;
}

int16_t TabUSchacht::CheckSKlasseM()
{
    if (!PruefStatus(fqErrSKlasseMUnzulaessig))
        return 0;
    const QVariant v = Value(QStringLiteral("SKlasseM"));
    if (basic::IsNull(v))
        return 0;
    const double klasse = basic::CDbl(v);
    const bool inRange = m_version == 3 ? (klasse >= 0 && klasse < 6) : (klasse > 0 && klasse < 6);
    return inRange ? 0 : int16_t(fqErrSKlasseMUnzulaessig);
}

int16_t TabUSchacht::CheckSchachttiefe()
{
    if (m_version != 3)
        return 0;
    const QVariant v = Value(QStringLiteral("Schachttiefe"));
    if (basic::IsNull(v) || basic::CDbl(v) <= 0)
        return fqErrSchachttiefeFehlt;
    return 0;
}

int16_t TabUSchacht::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                                 int32_t fqIBVersion)
{
    ResetFindings(iArrFehler);
    m_version = fqIBVersion;
    if (rs().bof() || rs().eof() || basic::IsNull(Id()))
        return 0;
    const int32_t id = basic::CLng(Id());
    int16_t count = 0;
    const auto run = [&](int k, int16_t result) {
        iArrFehler[k] = result;
        if (result > 0) {
            ++count;
            if (bLogRequ)
                ErrorLogger::instance().LogCheckError(result, id);
        }
    };
    run(0, CheckName());
    run(1, CheckSKlasseM());
    if (fqIBVersion == 3)
        run(2, CheckSchachttiefe());
    WriteVerdict(count == 0, fqBool);
    return count;
}

int16_t TabUSchacht::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                 VerdictSink* fqBool, int32_t fqIBVersion)
{
    Fehler = FehlerArray(Fields.size(), 0);
    m_version = fqIBVersion;
    int16_t count = 0;
    for (int32_t i = 0; i < cFields && i < Fields.size(); ++i) {
        const QString name = Fields[i].name();
        int16_t result = -1;
        if (name == QLatin1String("Name"))
            result = CheckName();
        else if (name == QLatin1String("SKlasseM"))
            result = CheckSKlasseM();
        else if (name == QLatin1String("UntersuchungstagID"))
            result = m_zustandSchacht->CheckUntersuchungstag();
        else if (name == QLatin1String("Schachttiefe"))
            result = CheckSchachttiefe();
        Fehler[i] = result;
        if (result > 0)
            ++count;
    }
    int16_t deciding = count;
    if (count == 0) {
        FehlerArray own;
        deciding = CheckRecord(own, false, fqBool, fqIBVersion);
    }
    WriteVerdict(deciding == 0, fqBool);
    return count;
}

int16_t TabUSchacht::checkTabelle(int32_t fqIBVersion)
{
    m_version = fqIBVersion;
    if (isEmpty())
        return 0; // an empty selection: nothing to check, the filter stays
    rs().moveFirst();
    FehlerArray findings;
    return records::CheckCount16(
        CheckRows([&] { return int32_t(CheckRecord(findings, true, nullptr, fqIBVersion)); }));
}
