/*
 * Turns the surveyed sections of a project database into a fixed-column text file. Writex hands
 * the whole export to the base class as a lambda: it logs what cannot go out, collects the names
 * that occur more than once, then walks one joined recordset sorted by survey date. Each row is
 * copied into a Run, from which the record methods write one record 2, one record 3 and one record
 * 4 per observation. m_version selects the code table, and m_codes keeps the codes already looked
 * up. The position of a field results only from the order and widths of the write calls, so a call
 * moved or dropped shifts everything behind it.
 */
#include "Isybau96HWriter.h"

#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/RuntimeError.h"
#include "isybau2006/modIsyXmlUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "fixedcolumn/FixedColumnWriter.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <iterator>

namespace {

const QString kSource = QStringLiteral("FQ61.Isybau96HWriter");
// The remark code "II" of the ISYBAU 96 and of the ISYBAU 2001 catalogue.
constexpr int32_t kRemark96 = 331;
constexpr int32_t kRemark01 = 30901;
// What the file cannot hold as the project has it ("Fehler: " and the text of the writer).
constexpr int32_t kErrNotInFormat = 916;

// A null and an empty string give the same result here; where the difference matters, the caller
// tests the QVariant first.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Pads with zeros on the left to the width given, which need not be two: 7 gives 07 for width 2
// and 00007 for width 5. Null gives an empty string and not zeros, so a missing value stays
// distinct from 0. A number longer than the width is returned uncut.
QString twoDigits(const QVariant& v, int width)
{
    return v.isNull() ? QString() : QString::number(v.toInt()).rightJustified(width, QLatin1Char('0'));
}

} // namespace

// One row of the main query of Writex. The members stay variants so that a database null reaches
// the record methods as null. Writex fills them by position, so a new member also needs its column
// in the query and its pointer at the same place in the array there.
struct Isybau96HWriter::Run {
    QVariant id, unterart, tagId, haltungId, kassette, richtung, laenge, name, oben, unten, profil, hoehe,
        breite, strasse, material, innenschutz, klasseA, klasseM, datum, firma, ort;
};

Isybau96HWriter::Isybau96HWriter() : FixedColumnExport(kSource) {}
Isybau96HWriter::~Isybau96HWriter() = default;

// Asks the code table once per id and answers from m_codes after that; an empty answer is kept as
// well. The key is the id alone, so an entry holds only for the m_version under which it was
// found.
QString Isybau96HWriter::Kuerzel(const QVariant& id)
{
    if (id.isNull())
        return QString();
    const int32_t key = id.toInt();
    const auto it = m_codes.constFind(key);
    if (it != m_codes.constEnd())
        return *it;
    const QString code = m_version == 2 ? KuerzelTab01().GetKuerzel(key) : KuerzelTab().GetKuerzel(key);
    m_codes.insert(key, code);
    return code;
}

// Writes the line with name and street. A name of more than 10 characters is logged under 907 with
// the section's id, but the line is still written.
void Isybau96HWriter::WriteRecord2(const Run& run)
{
    Key(QStringLiteral("HI"), 2);
    if (!run.name.isNull() && run.name.toString().size() > 10)
        LogProblem(907, run.haltungId.toInt(), run.name);
    V(10, 0, run.name);
    out().blank(5);
    out().text(30, text(run.strasse));
    out().newLine();
}

// Writes the line with the two manholes, the profile, the material and the details of the survey
// run. The section name is not measured again, since WriteRecord2 has already logged one that is
// too long.
void Isybau96HWriter::WriteRecord3(const Run& run)
{
    Key(QStringLiteral("HI"), 3);
    V(10, 0, run.name);
    // Upper and lower manhole share problem number 910; each name that is too long gets its own
    // entry, together with the section name.
    for (const QVariant* schacht : {&run.oben, &run.unten}) {
        if (!schacht->isNull() && schacht->toString().size() > 10)
            LogProblem(910, run.haltungId.toInt(), QVariantList{*schacht, run.name});
    }
    V(10, 0, run.oben);
    V(10, 0, run.unten);
    out().blank(4);
    if (run.profil.isNull()) {
        out().blank(2);
    } else {
        // The project's profile id is translated into the IsybauID of the reference table. A
        // profile without such a number goes out as 99, while a section without any profile leaves
        // the two columns blank.
        const QVariant isybau =
            gRefProfil().GetFieldByHandle(QStringLiteral("IsybauID"), QStringLiteral("ID"), run.profil);
        WholeNumber(2, isybau.isValid() && !isybau.isNull() ? isybau : QVariant(99));
    }
    WholeNumber(4, run.hoehe);
    // For profile id 1 the width stays blank even if the database holds one. The test is on the
    // project's own id, not on the IsybauID written above. Four blanks take the place of the
    // number so that the material keeps its columns.
    if (!run.profil.isNull() && run.profil.toInt() == 1)
        out().blank(4);
    else
        WholeNumber(4, run.breite);
    V(4, 0, gRefMaterial().GetKuerzel(run.material));
    V(7, 0, gRefInnenschutz().GetKuerzel(run.innenschutz));
    out().blank(1);
    V(1, 0, run.unterart);
    out().blank(1);
    V(1, 0, run.richtung);
    out().blank(1);
    V(6, 2, run.laenge);
    out().blank(1);
    V(3, 0, run.kassette);
    out().blank(2);
    V(2, 0, run.klasseA);
    V(2, 0, run.klasseM);
    out().newLine();
}

void Isybau96HWriter::WriteRecord4(const Run& run)
{
    // The query stands before the try block, so an error raised by it leaves this method, while an
    // error during the rows is handled below. Values are read by position: ID, the last column,
    // has index 17 and serves only the log.
    const ado::RecordsetPtr rows = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, BildMedium, BildDatei, KuerzelID, "
            "Bemerkung, Schadensklasse, Streckenschaden, StreckenschadenNr, NumZusatz1, NumZusatz2, "
            "Rissbreite, PositionVon, PositionBis, ID FROM Inspektion WHERE ZustandID = ? ORDER BY "
            "Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, KuerzelID"),
        {run.id});
    try {
        while (!rows->eof()) {
            Key(QStringLiteral("HI"), 4);
            V(10, 0, run.name);
            V(6, 2, rows->value(0));
            out().blank(1);
            // The four time parts stand side by side without separators, five columns and then
            // three times two: 1, 2, 3 and 4 give 00001020304.
            out().text(5, twoDigits(rows->value(1), 5));
            out().text(2, twoDigits(rows->value(2), 2));
            out().text(2, twoDigits(rows->value(3), 2));
            out().text(2, twoDigits(rows->value(4), 2));
            V(5, 0, rows->value(5));
            V(12, 0, rows->value(6));
            const QVariant codeId = rows->value(7);
            // A placeholder id goes out as the code its remark names, where that fits the columns,
            // so that a re-import meets the code of the file it came from.
            const QString undefined = isybau::UndefinedCodeOf(codeId, rows->value(8), false);
            // A name of five or more characters would not fit, so the table's code for the id is
            // taken instead.
            out().text(4, !undefined.isEmpty() && undefined.size() <= 4 ? undefined : Kuerzel(codeId));
            // Both branches fill the same 27 columns. A remark takes 3 blanks and up to 24
            // characters of text, and what is longer is cut; other codes take the class, the
            // continuous defect, the additions and the positions. A width changed in one branch
            // must be balanced within it.
            if (!codeId.isNull() && (codeId.toInt() == kRemark96 || codeId.toInt() == kRemark01)) {
                out().blank(3);
                out().text(24, text(rows->value(8)).left(24));
            } else {
                V(1, 0, rows->value(9));
                V(1, 0, rows->value(10));
                const QVariant nr = rows->value(11);
                // Null and 0 both mean that there is no number, and the column gets an empty text.
                // 7 is written as 7; 12 has two characters and takes the logged branch.
                const int n = nr.isNull() ? 0 : nr.toInt();
                const QString number = n == 0 ? QString() : QString::number(n);
                // The file holds one digit: a longer number is listed and not written (cut, it
                // would pair the observation with another continuous defect).
                if (number.size() > 1) {
                    LogProblem(kErrNotInFormat, TabNr::Inspektion, rows->value(17).toInt(),
                               QStringLiteral(
                                   "Im Feld StreckenschadenNr der Haltung/Leitung '%1' ist der Wert '%2' zu "
                                   "lang für die eine Stelle der Haltungsdatei und wurde nicht exportiert!")
                                   .arg(text(run.name), number));
                    // Holds the column of the number left out, so that the additions behind it
                    // stay in place.
                    out().blank(1);
                } else {
                    out().text(1, number);
                }
                V(7, 2, rows->value(12));
                out().blank(1);
                V(6, 1, rows->value(13));
                out().blank(1);
                V(4, 1, rows->value(14));
                out().blank(1);
                WholeNumber(2, rows->value(15));
                WholeNumber(2, rows->value(16));
            }
            out().newLine();
            rows->moveNext();
        }
    } catch (const com::ComError& e) {
        // Ends a line that may be half written, so that the next record starts on its own line.
        // The error is not passed on: Writex continues with the next condition record, and
        // m_fehler keeps the count.
        out().newLine();
        forms::MsgBox(QStringLiteral("Fehler in Sub WriteRecord4()\r\nBeschreibung: ") + e.description());
        LogCurrentError();
        ++m_fehler;
    }
}

// With bAuswahl the sections come from the stored selection lAuswahlID, otherwise from the surveys
// in colUntersuchung. The lambda returns false only when the main query has no rows; a cancel or a
// failed write leaves the loop and still returns true.
int32_t Isybau96HWriter::Writex(const QVariant& /*lUntersuchungstagID*/, const QString& strDateiName,
                                const QString& strLiegenschaft, const QStringList& colUntersuchung,
                                int /*iTyp*/, bool bAuswahl, int32_t lAuswahlID, bool /*bLeereFelder*/,
                                bool /*bDatenFehler*/)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    return Export(
        strDateiName, strLiegenschaft, forms::vbOKCancel | forms::vbInformation, QStringLiteral("Hinweis!"),
        [&] {
            const QVariantList surveys = SurveyIds(colUntersuchung);
            const QString surveyList = Marks(surveys);
            // Serves all three queries below, because each contains either one mark for the
            // selection id or the marks of surveyList exactly once. A query with a further mark
            // needs its own list.
            const QVariantList params = bAuswahl ? QVariantList{lAuswahlID} : surveys;

            WriteHeader(QStringLiteral("H"), strLiegenschaft);

            // Condition records without a survey day cannot be exported.
            const ado::RecordsetPtr orphans = conn->execute(
                QStringLiteral(
                    "SELECT Zustand.UHaltungID, UHaltung.Name FROM (Zustand INNER JOIN UHaltung ON "
                    "Zustand.UHaltungID = UHaltung.ID) LEFT JOIN AuswahlHaltung ON AuswahlHaltung.HaltungID "
                    "= "
                    "UHaltung.ID WHERE (Zustand.UntersuchungstagID IS NULL OR Zustand.UntersuchungstagID = "
                    "0) "
                    "AND ") +
                    (bAuswahl
                         ? QStringLiteral("AuswahlHaltung.AuswahlID = ?")
                         : QStringLiteral("UHaltung.UntersuchungID IN (") + surveyList + QStringLiteral(")")),
                params);
            // The inner join of the main query drops a record whose day is null without a word, so
            // this loop is where the user learns of it.
            while (!orphans->eof()) {
                LogProblem(904, orphans->value(0).toInt(), orphans->value(1));
                orphans->moveNext();
            }

            // Section names surveyed more than once in one direction.
            const QString scope =
                bAuswahl ? QStringLiteral("UHaltung.ID IN (SELECT HaltungID FROM AuswahlHaltung WHERE "
                                          "AuswahlID = ?)")
                         : QStringLiteral("UHaltung.UntersuchungID IN (") + surveyList + QStringLiteral(")");
            // Name and direction form the group together. A section surveyed once as O and once as
            // U makes two groups of one and is not listed; two surveys as O make one group of two
            // and are.
            const ado::RecordsetPtr duplicates = conn->execute(
                QStringLiteral("SELECT UHaltung.Name, Zustand.InspRichtung, COUNT(*) FROM Zustand INNER JOIN "
                               "UHaltung ON "
                               "Zustand.UHaltungID = UHaltung.ID WHERE ") +
                    scope +
                    QStringLiteral(" GROUP BY UHaltung.Name, Zustand.InspRichtung HAVING COUNT(*) > 1"),
                params);
            // The values are 0 for no row met yet, 1 for a first row in a direction other than U,
            // 2 for a first row in U, and 3 for both directions written. Names are keyed in upper
            // case, so spellings that differ only in case share one state.
            QHash<QString, int> state; // the state of each name in the list, by the first row of the name
            int duplicateRows = 0;
            while (!duplicates->eof()) {
                state.insert(text(duplicates->value(0)).toUpper(), 0);
                ++duplicateRows;
                duplicates->moveNext();
            }
            if (duplicateRows > 0) {
                forms::MsgBox(
                    (bAuswahl
                         ? QStringLiteral("In der zu exportierenden Auswahl existieren ")
                         : QStringLiteral("In der zu exportierenden Auswahl an Untersuchungen existieren ")) +
                        QString::number(duplicateRows) +
                        QStringLiteral(
                            " Haltungen mit identischen Namen, \r\nes wird nur jeweils eine Haltung "
                            "exportiert!"),
                    forms::vbOKOnly);
                LogProblem(bAuswahl ? 900 : 901, lAuswahlID);
            }
            // The filter on repeated names applies to every selection and to lists of two or more
            // surveys.
            const bool duplicateRule = bAuswahl || colUntersuchung.size() > 1;

            // The select list must keep the order of the fields array below. Sorting by date first
            // keeps the rows of a day together under their survey-day line; the ids behind it fix
            // which row of a repeated name comes first and so gets written.
            const ado::RecordsetPtr main = conn->execute(
                QStringLiteral(
                    "SELECT Zustand.ID, Zustand.Unterart, Zustand.UntersuchungstagID, Zustand.UHaltungID, "
                    "Zustand.VKassetteNr, Zustand.InspRichtung, Zustand.UnterLaenge, UHaltung.Name, "
                    "UHaltung.SchachtOben, UHaltung.SchachtUnten, UHaltung.ProfilartID, "
                    "UHaltung.Profilhoehe, "
                    "UHaltung.Profilbreite, UHaltung.Strasse, UHaltung.MaterialID, UHaltung.InnenschutzID, "
                    "UHaltung.HKlasseA, UHaltung.HKlasseM, Untersuchungstag.UtagDatum, "
                    "Untersuchungstag.Firma, "
                    "Untersuchungstag.Ort FROM (Zustand INNER JOIN UHaltung ON Zustand.UHaltungID = "
                    "UHaltung.ID) "
                    "INNER JOIN Untersuchungstag ON Zustand.UntersuchungstagID = Untersuchungstag.ID WHERE "
                    "UHaltung.AnlagenTyp = 1 AND ") +
                    (bAuswahl
                         ? QStringLiteral("Zustand.UHaltungID IN (SELECT HaltungID FROM AuswahlHaltung WHERE "
                                          "AuswahlID = ?)")
                         : QStringLiteral("Untersuchungstag.UntersuchungID IN (") + surveyList +
                               QStringLiteral(")")) +
                    QStringLiteral(" ORDER BY Untersuchungstag.UtagDatum, Zustand.UHaltungID, Zustand.ID"),
                params);
            if (main->eof()) {
                NothingToExport(forms::vbOKCancel | forms::vbInformation, QStringLiteral("Hinweis!"));
                return false;
            }
            {
                forms::ProgressWindow& progress = StartProgress(
                    main->recordCount(), m_version == 2 ? QStringLiteral("ISYBau '01 H Export")
                                                        : QStringLiteral("ISYBau '96 H Export"));
                while (!main->eof()) {
                    if (progress.Abbruch()) {
                        Cancel();
                        break;
                    }
                    if (WriteFailed())
                        break;
                    Run run;
                    QVariant* fields[] = {&run.id,       &run.unterart, &run.tagId,    &run.haltungId,
                                          &run.kassette, &run.richtung, &run.laenge,   &run.name,
                                          &run.oben,     &run.unten,    &run.profil,   &run.hoehe,
                                          &run.breite,   &run.strasse,  &run.material, &run.innenschutz,
                                          &run.klasseA,  &run.klasseM,  &run.datum,    &run.firma,
                                          &run.ort};
                    // Copies the 21 columns by index. The array has as many pointers as the query
                    // has columns, and both must grow together.
                    for (int i = 0; i < int(std::size(fields)); ++i)
                        *fields[i] = main->value(i);
                    progress.SetMeldung2(run.name);
                    progress.Weiter(1);
                    // Must precede the records of the section, since the day line applies to what
                    // follows it. It runs before the duplicate rule, so a day can get its line
                    // even if its rows are then left out.
                    SurveyDayOnChange(QStringLiteral("H"), run.datum, run.ort, run.firma);
                    bool write = true;
                    if (duplicateRule) {
                        const auto it = state.find(text(run.name).toUpper());
                        if (it != state.end()) {
                            const bool u = text(run.richtung) == QLatin1String("U");
                            // Lets one row per direction through. Rows O, O, U of a listed name
                            // move the state from 0 to 1, leave it at 1 with the second O skipped,
                            // then move it to 3 with U written; after 3 nothing more passes. A row
                            // without a direction counts as a first row but never as the second
                            // direction.
                            if (*it == 0)
                                *it = u ? 2 : 1;
                            else if ((*it == 1 && u) ||
                                     (*it == 2 && text(run.richtung) == QLatin1String("O")))
                                *it = 3;
                            else
                                write = false;
                        }
                    }
                    if (write) {
                        WriteRecord2(run);
                        WriteRecord3(run);
                        WriteRecord4(run);
                    }
                    main->moveNext();
                }
            }
            return true;
        });
}
