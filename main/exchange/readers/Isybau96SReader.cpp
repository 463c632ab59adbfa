/*
 * Imports one ISYBAU manhole file, line by line, into property, survey, survey day, manhole, run
 * and observation rows. Read hands the stages to CheckedRun; each stage returns an id that the
 * next one writes under, and 0 stops what depends on it. ReadSchaechte drives the record loop with
 * one key of lookahead from RecordKey, so methods that need the current line from its start call
 * reReadLine first. m_previous, m_schachtName and m_fromSI3 carry the parsing state between
 * ReadSchacht and ReadInspektion. Most format problems are only logged and reading continues.
 */
#include "Isybau96SReader.h"

#include "readers/EnteredByHand.h"

#include "checks/Checker.h"
#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "errors/ErrorLogger.h"
#include "isybau2006/modIsyXmlUtil.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustandSchacht.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "fixedcolumn/FixedColumnReader.h"

namespace {

// The same text as the ProgId class info in the header; the constructor passes it to the base
// class as the source name.
const QString kIsybau96SReaderSource = QStringLiteral("FQ61.ISybau96SReader");
constexpr int32_t kIsybau96SReaderSlotInspektionSchacht = 9; // the counter of the manhole observations' Id

// The columns of a manhole observation row the reader writes, in this order.
enum Isybau96SReaderObservationColumn { mId, mZustandSchachtID, mNumZusatz, mKuerzelSchachtID, mTextzusatzID, mBemerkung, mImportID };
// The enum values serve as positions in this list: row.set(mNumZusatz, ...) uses index 2 and so
// the third name. Adding or moving a column means changing the enum and the list together, or
// values land in the wrong column.
const QStringList kIsybau96SReaderObservationColumns = {QStringLiteral("ID"),           QStringLiteral("Zustand_SchachtID"),
                                         QStringLiteral("NumZusatz"),    QStringLiteral("Kuerzel_SchachtID"),
                                         QStringLiteral("TextzusatzID"), QStringLiteral("Bemerkung"),
                                         QStringLiteral("ImportID")};

// A blank field arrives as a null QVariant and becomes an empty string here, so callers can
// compare names and keys without a null test of their own.
QString textIsybau96SReader(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Called mostly from error handlers, hence the swallowed ComError: a second failure while
// withdrawing the row must not escape from the handling of the first. Only a row begun by AddNew
// and not yet saved is withdrawn; a null recordset is skipped.
void cancelPendingIsybau96SReader(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->editMode() == ado::adEditAdd)
            rs->cancelUpdate();
    } catch (const com::ComError&) {
    }
}

// The number at the start of a textIsybau96SReader (leading blanks skipped); 0 when it starts with no digit.
int leadingNumber(const QString& t)
{
    int i = 0;
    while (i < t.size() && t.at(i) == QLatin1Char(' '))
        ++i;
    // SplitCode passes at most two characters, so n stays below 100. "05" gives 5 and " 7" gives
    // 7, while "0" and "00" give 0, the same result as no digit at all.
    int n = 0;
    while (i < t.size() && t.at(i).isDigit())
        n = n * 10 + t.at(i++).digitValue();
    return n;
}

} // namespace

Isybau96SReader::Isybau96SReader()
    : FixedColumnImport(kIsybau96SReaderSource, {QStringLiteral("S "), QStringLiteral("SI 1"), QStringLiteral("SI 2"),
                                  QStringLiteral("SI 3")})
{
}

// Defined here and not in the header because the unique_ptr members point to record classes that
// the header only forward-declares; deleting them needs the full definitions included above.
Isybau96SReader::~Isybau96SReader() = default;

Isybau96SReader::CodeField Isybau96SReader::SplitCode(const QVariant& field)
{
    CodeField result;
    result.code = textIsybau96SReader(field);
    // A code of one or two characters is never split, so that chopping the addition leaves at
    // least one character of code.
    if (result.code.size() <= 2)
        return result;
    // The last two characters are tried before the last one, otherwise "SA12" would split into
    // "SA1" and 2. For "SBA1" the pair "A1" starts with no digit and gives 0, so the single "1" is
    // taken. "SB 1" yields SB and 1, because the blank in " 1" is skipped and chopped along with
    // the digit.
    if (const int n = leadingNumber(result.code.right(2)); n != 0) {
        result.addition = n;
        result.code.chop(2);
    } else if (const int m = leadingNumber(result.code.right(1)); m != 0) {
        result.addition = m;
        result.code.chop(1);
    }
    return result;
}

// The parameters are copied to members first because the stages run inside CheckedRun and take
// their settings from there. The title is an argument of that call and is therefore evaluated
// before the run begins, with m_version as it stands at that moment.
int Isybau96SReader::Read(const QString& strDateiName, const QString& strLiegenschaft,
                          const QString& strUntersuchung, int iTyp, bool /*bAuswahl*/, int /*lAuswahlId*/,
                          bool bLeereFelder, bool bDatenFehler, bool /*bVerglSchaechte*/, bool bChkAscii)
{
    m_liegenschaft = strLiegenschaft;
    m_untersuchung = strUntersuchung;
    m_typ = iTyp;
    m_leereFelder = bLeereFelder;
    m_datenFehler = bDatenFehler;
    return CheckedRun(
        strDateiName, bChkAscii,
        m_version == 2 ? QStringLiteral("Isybau '01 S Import") : QStringLiteral("Isybau '96 S Import"),
        QStringLiteral("Schachtdatei"),
        [this] {
            // An id of 0 means that a stage failed and has logged its reason. The later stages are
            // then skipped, and the ids obtained so far are still returned for the check that
            // follows.
            RunIds ids;
            ids.liegenschaft = ReadHeader();
            if (ids.liegenschaft != 0)
                ids.untersuchung = ReadUntersuchung(ids.liegenschaft);
            if (ids.untersuchung != 0)
                ReadSchaechte(ids.untersuchung);
            return ids;
        },
        // As in the section import: faulty records are deleted unless they are to be kept.
        [this](Checker& checker, const RunIds& ids) {
            return checker.ImportSchacht(ids.liegenschaft, ids.untersuchung, m_importId, !m_datenFehler);
        },
        AfterCheck::RequeryErrorLog,
        {BulkTable{QStringLiteral("rsInspektionSchacht"), QStringLiteral("Inspektion_Schacht"),
                   QStringLiteral("Zustand_SchachtID")}});
}

// The only place in this class that moves forward a line, so no new line is entered without its
// status check. Use it in place of a bare nextLine.
void Isybau96SReader::NextLineChecked()
{
    in().nextLine();
    CheckFeldStatus();
}

int32_t Isybau96SReader::ReadHeader()
{
    TabLiegenschaft liegenschaft;
    try {
        in().rewind();
        if (FeldA(2) != QLatin1String("S ")) {
            LogDateiFehler(101);
            return 0;
        }
        // Blank fields overwrite stored values of the property only with the empty-fields flag, as
        // in the section import.
        liegenschaft.setSetNULL(m_leereFelder);
        // Fields are taken in file order, each read moving the position on: the version from
        // columns 3-6, one column skipped, then the name from columns 8-17. A blank version logs
        // 104 and a different one 107, but neither stops the import.
        const QVariant version = FeldATrim(4);
        if (version.isNull())
            LogDateiFehler(104);
        else if (version.toString() != (m_version == 2 ? QLatin1String("0601") : QLatin1String("0196")))
            LogDateiFehler(107);
        Skip(1);
        const QString fileName = textIsybau96SReader(FeldATrim(10));
        const QString name = m_liegenschaft.isEmpty() ? fileName : m_liegenschaft;
        liegenschaft.AddNew(m_typ, name);
        // AddNew has already run at this point, so a new row may be pending and has to be
        // withdrawn before leaving. The name is empty only when both the caller's name and the
        // file's field are.
        if (name.isEmpty()) {
            cancelPendingIsybau96SReader(liegenschaft.Recordset());
            LogDateiFehler(106);
            return 0;
        }
        // (a property entered by hand keeps what was entered: the header lines fill only its empty
        // columns)
        TakeProperty(liegenschaft, name);
        ReadHeaderLine1(liegenschaft);
        NextLineChecked();
        if (FeldA(2) != QLatin1String("S ")) {
            LogDateiFehler(102);
            in().rewind();
        } else {
            m_previous = QStringLiteral("B");
            ReadHeaderLine2(liegenschaft);
        }
        StampProperty(liegenschaft);
        liegenschaft.Update();
        progress().Wert(AktZeile());
        return liegenschaft.Value(QStringLiteral("ID")).toInt();
    } catch (const com::ComError&) {
        cancelPendingIsybau96SReader(liegenschaft.Recordset());
        LogDbFailure();
        return 0;
    }
}

int32_t Isybau96SReader::ReadUntersuchung(int32_t lLiegenschaftId)
{
    TabUntersuchung untersuchung;
    // setParentId narrows the recordset to the surveys of this property; the guard is there to put
    // the earlier filter back when the method is left, on the error path too.
    records::FilterGuard filter(untersuchung.Recordset());
    try {
        untersuchung.setParentId(lLiegenschaftId);
        untersuchung.AddNew(m_typ, m_untersuchung);
        // (a survey entered by hand keeps what was entered)
        WriteSurvey(untersuchung, lLiegenschaftId, m_untersuchung);
        untersuchung.Update();
        return untersuchung.Value(QStringLiteral("ID")).toInt();
    } catch (const com::ComError&) {
        cancelPendingIsybau96SReader(untersuchung.Recordset());
        LogDbFailure();
        return 0;
    }
}

// Returns the key of the next known record, logging 161 for each line it passes over. The read
// leaves the position behind the key, in column 5. At the end of the file the returned text is not
// a usable key, so callers test AtEnd before they look at it.
QString Isybau96SReader::RecordKey()
{
    QString key;
    while (!AtEnd()) {
        key = textIsybau96SReader(FeldATrim(4));
        if (key == QLatin1String("SI 1") || key == QLatin1String("SI 2") || key == QLatin1String("SI 3"))
            return key;
        LogDateiFehler(161);
        NextLineChecked();
    }
    return key;
}

// Three nested loops follow the file: survey days, the manholes of a day, the observations of a
// manhole. The record objects live only for this call and are shared with the methods it calls,
// which must not be used outside it.
void Isybau96SReader::ReadSchaechte(int32_t lUntersuchungId)
{
    progress().SetMeldung(QStringLiteral("Schaechte"));
    m_schacht = std::make_unique<TabUSchacht>();
    m_zustand = std::make_unique<TabZustandSchacht>();
    // The observations, the bulk of a file, go in through prepared inserts of the reader.
    m_observations = std::make_unique<BulkRow>(QStringLiteral("Inspektion_Schacht"), kIsybau96SReaderObservationColumns);
    m_observations->setNullFlag(m_leereFelder);
    m_tag = std::make_unique<TabUntersuchungstag>();
    m_schacht->setSetNULL(m_leereFelder);
    m_zustand->setSetNULL(m_leereFelder);
    records::FilterGuard schachtFilter(m_schacht->Recordset());
    try {
        NextLineChecked();
        QString key = RecordKey();
        m_schacht->setParentId(lUntersuchungId);
        bool stop = false;
        while (!AtEnd() && !stop) {
            // Stays 0 when the file starts with manholes before any "SI 1" line, or when the day
            // could not be stored; the runs are then written with 0 as their day.
            int32_t tagId = 0;
            if (key == QLatin1String("SI 1")) {
                if (m_previous != QLatin1String("B") && m_previous != QLatin1String("2") &&
                    m_previous != QLatin1String("3"))
                    LogDateiFehler(109);
                tagId = ReadUntersuchungstag(lUntersuchungId);
                NextLineChecked();
            } else {
                // The key has been consumed by RecordKey above. Going back to the start of the
                // line lets the call below find the same key again.
                in().reReadLine();
            }
            key = RecordKey();
            while (!AtEnd() && key != QLatin1String("SI 1")) {
                progress().Wert(AktZeile());
                if (CancelRequested()) {
                    stop = true;
                    break;
                }
                const int32_t zustandId = ReadSchacht(lUntersuchungId, tagId);
                // An "SI 2" line is used up by ReadSchacht and is left behind. An "SI 3" line that
                // opened a manhole is also its first observation, so it stays current and is read
                // again by the loop below.
                if (!m_fromSI3)
                    NextLineChecked();
                key = RecordKey();
                while (!AtEnd() && key == QLatin1String("SI 3")) {
                    // With id 0 there is no run to attach anything to, so the "SI 3" lines that
                    // follow are passed over without being read as observations.
                    if (zustandId != 0) {
                        const Observation o = ReadInspektion(zustandId);
                        // The line belongs to another manhole and has been set back to its start.
                        // Leaving the loop without moving on hands it, still as "SI 3", to the
                        // manhole loop, where ReadSchacht opens the next manhole from it.
                        if (o == Observation::NextManhole) {
                            key = RecordKey();
                            break;
                        }
                    }
                    // A stored, a refused or a passed-over observation: on at the next line.
                    NextLineChecked();
                    key = RecordKey();
                }
            }
        }
    } catch (...) {
        LogLoopFailure(QStringLiteral("Isybau96SReader"));
    }
    // The filters are lifted while the record objects still exist: the guard itself is destroyed
    // only at the end of the method, after the resets below. Filter 0 removes the narrowing that
    // setParentId set for the survey days.
    try {
        schachtFilter.restore();
        m_tag->Recordset()->setFilter(0);
    } catch (const com::ComError&) {
    }
    m_tag.reset();
    m_observations.reset();
    m_zustand.reset();
    m_schacht.reset();
}

// NoteSurveyDay(nullptr) clears what was noted for the previous day, and the handler notes the new
// failure, which TakeSchacht consults before it accepts a manhole. The fields are read without
// reReadLine, since RecordKey has already moved past the key.
int32_t Isybau96SReader::ReadUntersuchungstag(int32_t lUntersuchungId)
{
    m_previous = QStringLiteral("1");
    NoteSurveyDay(nullptr);
    try {
        m_tag->setParentId(lUntersuchungId);
        const SurveyDay day = ReadSurveyDay();
        m_tag->AddNew(m_typ, day.firma, day.date);
        m_tag->setValue(QStringLiteral("UntersuchungID"), lUntersuchungId);
        m_tag->setValue(QStringLiteral("UtagDatum"), day.date);
        WritePlace(*m_tag, day, m_leereFelder);
        m_tag->setValue(QStringLiteral("Firma"), day.firma);
        const int32_t id = m_tag->Value(QStringLiteral("ID")).toInt();
        m_tag->Update();
        return id;
    } catch (const com::ComError& e) {
        cancelPendingIsybau96SReader(m_tag->Recordset());
        NoteSurveyDay(&e);
        LogDbProblem();
        return 0;
    }
}

// Returns the id of the new run, or 0 when the manhole is refused or the database fails. It
// accepts an "SI 2" line, or an "SI 3" line whose manhole was not announced, which is logged as
// 162 and creates the manhole from the name alone.
int32_t Isybau96SReader::ReadSchacht(int32_t lUntersuchungId, int32_t lUntersuchungstagId)
{
    bool fromSI3 = false;
    try {
        // The filter to the survey is set once for the run, not again for every manhole.
        if (m_schacht->ParentId() != lUntersuchungId)
            m_schacht->setParentId(lUntersuchungId);
        in().reReadLine();
        const QString key = textIsybau96SReader(FeldATrim(4));
        int32_t schachtId = 0;
        bool refused = false;
        if (key == QLatin1String("SI 2")) {
            m_fromSI3 = false;
            const QString name = textIsybau96SReader(FeldATrim(10));
            // A manhole may follow a survey day or an observation. Two "SI 2" lines in a row, that
            // is a manhole without observations, log 109, yet the second is still imported.
            if (m_previous != QLatin1String("1") && m_previous != QLatin1String("3"))
                LogDateiFehler(109, name);
            m_previous = QStringLiteral("2");
            m_schachtName = name;
            progress().SetMeldung2(name);
            refused = !TakeSchacht(name);
            if (refused) {
                // The observations of a refused manhole are passed over and do not update
                // m_previous. Setting it to "3" here keeps the next "SI 2" line from being logged
                // as out of order.
                m_previous = QStringLiteral("3");
            } else {
                schachtId = m_schacht->Value(QStringLiteral("ID")).toInt();
                const QVariant lining = FeldATrim(7);
                QVariant liningId;
                if (!lining.isNull()) {
                    const int32_t id = CachedId(m_linings, lining.toString(), [](const QString& c) {
                        const QVariant v = gRefInnenschutz().Id(c);
                        return v.isNull() ? 0 : v.toInt();
                    });
                    if (id > 0)
                        liningId = id;
                    else // a code the list lacks is reported with its field
                        LogDateiFehler(1305, QStringLiteral("Innenschutz"));
                }
                const QVariant klasseA = FeldI(1);
                const QVariant klasseM = FeldI(1);
                // A manhole entered by hand keeps its own columns: only the file's run is added.
                if (!m_schacht->EnteredByHand()) {
                    m_schacht->setValue(QStringLiteral("ImportID"), m_importId);
                    m_schacht->setValueIfOther(QStringLiteral("UntersuchungID"), lUntersuchungId);
                    m_schacht->setValueIfOther(QStringLiteral("Name"), name);
                    // A blank or unknown lining code leaves the column untouched, so a lining
                    // already stored for the manhole survives.
                    if (!liningId.isNull())
                        m_schacht->setValue(QStringLiteral("InnenschutzID"), liningId);
                    m_schacht->setValue(QStringLiteral("SKlasseA"), klasseA);
                    m_schacht->setValue(QStringLiteral("SKlasseM"), klasseM);
                    m_schacht->Update();
                    // The manual class a user typed, reset with the results the file replaces, is
                    // named unless the file brings it again.
                    NameDroppedClass(m_schacht->TakeDroppedManualClass(),
                                     m_schacht->Value(QStringLiteral("SKlasseM")), exchange::kKindSchacht, name);
                }
            }
        } else {
            m_fromSI3 = true;
            fromSI3 = true;
            m_previous = QStringLiteral("3");
            const QString name = textIsybau96SReader(FeldATrim(10));
            LogDateiFehler(162, name);
            m_schachtName = name;
            progress().SetMeldung2(name);
            refused = !TakeSchacht(name);
            if (!refused) {
                schachtId = m_schacht->Value(QStringLiteral("ID")).toInt();
                if (!m_schacht->EnteredByHand()) {
                    m_schacht->setValue(QStringLiteral("ImportID"), m_importId);
                    m_schacht->setValueIfOther(QStringLiteral("UntersuchungID"), lUntersuchungId);
                    m_schacht->setValueIfOther(QStringLiteral("Name"), name);
                    m_schacht->Update();
                    // (a manhole without its line of classes keeps no class a user typed)
                    NameDroppedClass(m_schacht->TakeDroppedManualClass(),
                                     m_schacht->Value(QStringLiteral("SKlasseM")), exchange::kKindSchacht, name);
                }
            }
            // Back to the start of the line, for refused manholes too, because ReadSchaechte does
            // not move on after an "SI 3" opening and reads the key again.
            in().reReadLine();
        }
        if (refused)
            return 0;
        m_zustand->AddNew();
        const int32_t zustandId = m_zustand->Value(QStringLiteral("ID")).toInt();
        m_zustand->setValue(QStringLiteral("ImportID"), m_importId);
        m_zustand->setValue(QStringLiteral("UntersuchungstagID"), lUntersuchungstagId);
        m_zustand->setValue(QStringLiteral("USchachtID"), schachtId);
        m_zustand->Update();
        return zustandId;
    } catch (const com::ComError&) {
        LogDbProblem();
        cancelPendingIsybau96SReader(m_schacht->Recordset());
        cancelPendingIsybau96SReader(m_zustand->Recordset());
        if (fromSI3)
            in().reReadLine();
        return 0;
    }
}

// The order of the tests decides which reason is logged: the refused survey day comes before
// anything is looked up, and a manhole repeated within the import (148) before one the survey
// already holds (155). Dropped runs are named right after AddNew, so they are reported even if the
// manhole is then refused.
bool Isybau96SReader::TakeSchacht(const QString& name)
{
    // A manhole under a survey day that updating existing records does not find keeps its runs.
    if (SkipRunOfRefusedDay(QStringLiteral("des Schachts"), name))
        return false;
    const bool toWrite = m_schacht->AddNew(m_typ, name, m_importId);
    // What a user added to the runs that the file's run replaces is named.
    NameDroppedRuns(m_schacht->TakeDroppedRuns(), exchange::kKindSchacht, name);
    if (m_schacht->mbSchonMalImport) {
        LogDateiFehler(148, name);
        return false;
    }
    // Adding only new records passes over a manhole the survey holds (as a section): said so.
    if (!toWrite) {
        LogDateiFehler(155, name);
        return false;
    }
    // A manhole entered by hand that holds a run of its own keeps it as the only one: the file's
    // run is refused, as a section refuses the run of a direction it has a run of, unless it takes
    // the place of a run that an earlier import placed in the manhole.
    if (m_schacht->EnteredByHand() && !m_schacht->ImportedRunsReplaced() && m_schacht->HoldsRun()) {
        LogDateiFehler(1, TabUSchacht::RunRefusedText(name));
        return false;
    }
    return true;
}

// Null results are cached as well, so an undefined code that recurs throughout a file is looked up
// only once.
QVariant Isybau96SReader::SchachtKuerzelId(const QString& code)
{
    const auto it = m_codes.constFind(code);
    if (it != m_codes.constEnd())
        return *it;
    QString langtext, dim;
    bool numZusatz = false, textZusatz = false;
    const QVariant id = m_version == 2
                            ? KuerzelSchacht01Tab().GetZusatz(code, langtext, numZusatz, dim, textZusatz)
                            : KuerzelSchachtTab().GetZusatz(code, langtext, numZusatz, dim, textZusatz);
    m_codes.insert(code, id);
    return id;
}

// Stores one "SI 3" line under the given run. The columns are read strictly in order: key 1-4,
// manhole 5-14, one skipped, code 16-19, digit 20, remark 21-80. Adding or dropping a read shifts
// all that follow.
Isybau96SReader::Observation Isybau96SReader::ReadInspektion(int32_t lZustandId)
{
    in().reReadLine();
    const QVariant key = FeldATrim(4);
    if (m_previous != QLatin1String("2") && m_previous != QLatin1String("3")) {
        LogDateiFehler(109, QVariantList{key, QStringLiteral("SI 2 oder 3"), m_schachtName});
        return Observation::Refused;
    }
    m_previous = QStringLiteral("3");
    const QString name = textIsybau96SReader(FeldATrim(10));
    // A different name means a new manhole only if the current one was itself opened by an "SI 3"
    // line. Under an "SI 2" manhole the mismatch is logged as 111 and the observation is still
    // stored with that manhole.
    if (name != m_schachtName) {
        if (m_fromSI3) {
            in().reReadLine();
            return Observation::NextManhole;
        }
        LogDateiFehler(111, QVariantList{name, m_schachtName});
    }
    BulkRow& row = *m_observations;
    try {
        row.start();
        m_datensatzId = TabellenID::instance().NextId(kIsybau96SReaderSlotInspektionSchacht);
        row.set(mId, m_datensatzId);
        row.set(mZustandSchachtID, lZustandId);
        row.set(mImportID, m_importId);
        FeldA(1);
        const CodeField field = SplitCode(FeldATrim(4));
        const QVariant addition = field.addition ? QVariant(*field.addition) : QVariant();
        row.set(mNumZusatz, addition);
        QVariant id = SchachtKuerzelId(field.code);
        const bool undefined = id.isNull();
        if (undefined) {
            row.set(mBemerkung, isybau::kUndefinedCodeNote + field.code);
            id = SchachtKuerzelId(QStringLiteral("????"));
        }
        row.set(mKuerzelSchachtID, id);
        const QVariant digit = FeldI(1);
        // The number 10 does not fit into the code field behind SWM and runs on into the digit
        // column: "SWM1" followed by "0" would read as addition 1 and digit 0. It is stored as
        // addition 10 without a text addition.
        if (field.addition == 1 && field.code == QLatin1String("SWM") && !digit.isNull() &&
            digit.toInt() == 0) {
            row.set(mTextzusatzID, QVariant());
            row.set(mNumZusatz, 10);
        } else {
            row.set(mTextzusatzID, digit);
        }
        // The remark of an undefined code keeps its note (the checks and the exports read the code
        // there) and the line's remark behind it.
        if (undefined)
            row.set(mBemerkung, isybau::UndefinedCodeRemark(field.code, textIsybau96SReader(FeldATrim(60))));
        else if (id.isNull() || (id.toInt() != 1 && id.toInt() != 15001))
            row.set(mBemerkung, FeldATrim(60));
        // A defined code with id 1 or 15001 gets here without a remark having been set, whatever
        // the line holds in columns 21-80.
        row.write();
        return Observation::Stored;
    } catch (const com::ComError&) {
        LogRecordDbProblem();
        return Observation::Refused;
    }
}

QString Isybau96SReader::GetLiegenschaft(const QString& strDatei)
{
    return PropertyNameOfFile(strDatei, true, QStringLiteral("S "));
}
