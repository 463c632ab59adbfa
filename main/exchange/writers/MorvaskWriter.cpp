/*
 * Writes two short fixed-column summaries, one line per section run and one per manhole run. Each
 * public method opens the file with Begin, runs one query over the given surveys and passes the
 * rows to writeSummary, which moves through them, shows the progress and puts a survey-day line
 * before each new date. The line of the row itself comes from a lambda that writes to the same
 * output. A database error is shown in a message box; after it, as after success, End is called
 * and 0 is returned.
 */
#include "MorvaskWriter.h"

#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "fixedcolumn/FixedColumnWriter.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <functional>
#include <memory>

namespace {

QString textMorvaskWriter(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Reads the first column of the first row. No row and a null both give 0.0, so a SUM over nothing
// cannot be told from a true zero.
double number(const ado::RecordsetPtr& rs)
{
    return rs->eof() || rs->value(0).isNull() ? 0.0 : rs->value(0).toDouble();
}

// The run shared by both summaries: the rows of the selection in date order, a survey-day line
// before each new date, one line per row; the columns of the row's name, place and date given.
void writeSummary(fixedcolumn::FixedColumnWriter& out, const ado::RecordsetPtr& rows, const QString& first,
                  const QString& caption, int nameColumn, int ortColumn, int dateColumn,
                  const std::function<void(const ado::RecordsetPtr&)>& line)
{
    // Owned by this function, so the window is released even when an error from a row leaves the
    // loop before Hide is reached.
    std::unique_ptr<forms::ProgressWindow> progress = forms::createProgressWindow();
    progress->Init(first, QStringLiteral("nichts"), rows->recordCount(), 0, caption);
    progress->Show();
    QVariant lastDate;
    bool any = false;
    for (; !rows->eof(); rows->moveNext()) {
        progress->SetMeldung2(rows->value(nameColumn));
        progress->Weiter(1);
        const QVariant date = rows->value(dateColumn);
        // Works only on rows sorted by date. A row without a date gets no day line and does not
        // change lastDate: the dates D1, null, D1, D2 give a line before the first and the fourth
        // row. The place is taken from the first row of a date, and a change of place alone starts
        // no new line.
        if (!date.isNull() && (!any || date != lastDate)) {
            any = true;
            lastDate = date;
            out.text(1, u"A");
            out.blank(2);
            out.text(12, textMorvaskWriter(rows->value(ortColumn)));
            out.blank(1);
            out.text(10, basic::Format(date, QStringLiteral("Short Date")));
            out.newLine();
        }
        // The callback must write a complete line, including its newLine, and must leave the
        // recordset where it stands.
        line(rows);
    }
    progress->Hide();
}

} // namespace

MorvaskHWriter::MorvaskHWriter() : FixedColumnExport(QStringLiteral("FQ61.MorvaskHWriter")) {}

// Uses only the file name, the property and the list of surveys; the selection and the other
// unnamed parameters have no effect.
int32_t MorvaskHWriter::WriteH(const QVariant&, const QString& strDateiName, const QString& strLiegenschaft,
                               const QStringList& colUntersuchung, int, bool, int32_t, bool, bool)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    try {
        Begin(strDateiName, strLiegenschaft);
        const QVariantList surveys = SurveyIds(colUntersuchung);
        // DISTINCT merges only rows that agree in all nine columns. UnterLaenge is among them, so
        // two runs of a section on one day with different lengths remain two lines. EXISTS leaves
        // out condition records without observations.
        const ado::RecordsetPtr rows = conn->execute(
            QStringLiteral(
                "SELECT DISTINCT Untersuchungstag.Ort, Untersuchungstag.UtagDatum, UHaltung.Name, "
                "UHaltung.ID, UHaltung.Profilhoehe, UHaltung.HKlasseA, UHaltung.HKlasseM, "
                "Zustand.UnterLaenge, UHaltung.Laenge FROM ((Untersuchungstag INNER JOIN Zustand ON "
                "Zustand.UntersuchungstagID = Untersuchungstag.ID) INNER JOIN UHaltung ON UHaltung.ID = "
                "Zustand.UHaltungID) WHERE Untersuchungstag.UntersuchungID IN (") +
                Marks(surveys) +
                QStringLiteral(
                    ") AND EXISTS (SELECT 1 FROM Inspektion WHERE Inspektion.ZustandID = Zustand.ID) ORDER "
                    "BY Untersuchungstag.UtagDatum"),
            surveys);
        writeSummary(
            out(), rows, QStringLiteral("Haltung"), QStringLiteral("Morvask H Export"), 2, 0, 1,
            [&](const ado::RecordsetPtr& r) {
                const QVariant id = r->value(3);
                // Takes the first HL observation by AutoID from all condition records of the
                // section, not just from the one in this row. Without one the value is 0.0.
                const double hl = number(conn->execute(
                    QStringLiteral(
                        "SELECT TOP 1 Inspektion.NumZusatz1 FROM (Inspektion INNER JOIN Zustand ON "
                        "Inspektion.ZustandID = Zustand.ID) INNER JOIN Kuerzel ON Kuerzel.ID = "
                        "Inspektion.KuerzelID WHERE Zustand.UHaltungID = ? AND Kuerzel.Kuerzel = "
                        "'HL' ORDER BY Inspektion.AutoID"),
                    {id}));
                // The length and the count below both cover all condition records of the section,
                // so the quotient compares like with like. A section that appears on several lines
                // therefore shows the same density on each.
                const double length = number(conn->execute(
                    QStringLiteral("SELECT SUM(UnterLaenge) FROM Zustand WHERE UHaltungID = ?"), {id}));
                const double n = number(conn->execute(
                    QStringLiteral("SELECT COUNT(*) FROM (Inspektion INNER JOIN Zustand ON "
                                   "Inspektion.ZustandID = Zustand.ID) INNER JOIN Kuerzel ON Kuerzel.ID = "
                                   "Inspektion.KuerzelID WHERE Zustand.UHaltungID = ? AND Kuerzel.Bewertbar "
                                   "<> 0"),
                    {id}));
                // Observations per unit of length: 12 over 40 gives 0.30. No observations give 0
                // whatever the length. Observations without a positive length give 99.99, the
                // largest number that fits 5 columns with 2 decimals, and the division by zero is
                // avoided.
                const double density = n == 0 ? 0.0 : length > 0 ? n / length : 99.99;
                out().text(1, u"H");
                out().blank(2);
                out().text(12, textMorvaskWriter(r->value(2)));
                out().blank(8);
                out().real(5, 1, hl);
                out().blank(1);
                // A missing height goes out as 0 and not as a null.
                WholeNumber(4, r->value(4).isNull() ? QVariant(0) : r->value(4));
                out().blank(1);
                out().text(1, textMorvaskWriter(r->value(5)));
                out().blank(1);
                out().text(1, textMorvaskWriter(r->value(6)));
                out().blank(1);
                out().real(5, 2, density);
                out().newLine();
            });
    } catch (const com::ComError& e) {
        forms::MsgBox(QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten!\r\n") + e.description(),
                      forms::vbOKCancel | forms::vbInformation, QStringLiteral("Hinweis!"));
    }
    // Stands behind the catch, so the file opened by Begin is also finished after a database
    // error.
    End(false);
    return 0;
}

MorvaskSWriter::MorvaskSWriter() : FixedColumnExport(QStringLiteral("FQ61.MorvaskSWriter")) {}

// As in WriteH, the selection and the other unnamed parameters have no effect.
int32_t MorvaskSWriter::WriteS(const QVariant&, const QString& strDateiName, const QString& strLiegenschaft,
                               const QStringList& colUntersuchung, int, bool, int32_t, bool, bool)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    try {
        Begin(strDateiName, strLiegenschaft);
        const QVariantList surveys = SurveyIds(colUntersuchung);
        // The observations are counted by a subquery, so no further query per row is needed.
        // Manholes are chosen by their own UntersuchungID, whereas WriteH goes by that of the
        // survey day.
        const ado::RecordsetPtr rows = conn->execute(
            QStringLiteral(
                "SELECT Untersuchungstag.Ort, Untersuchungstag.UtagDatum, USchacht.Name, "
                "Zustand_Schacht.ID, USchacht.SKlasseA, USchacht.SKlasseM, (SELECT COUNT(*) FROM "
                "Inspektion_Schacht WHERE Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID) FROM "
                "(Zustand_Schacht INNER JOIN Untersuchungstag ON Zustand_Schacht.UntersuchungstagID = "
                "Untersuchungstag.ID) INNER JOIN USchacht ON USchacht.ID = Zustand_Schacht.USchachtID "
                "WHERE USchacht.UntersuchungID IN (") +
                Marks(surveys) + QStringLiteral(") ORDER BY Untersuchungstag.UtagDatum"),
            surveys);
        writeSummary(out(), rows, QStringLiteral("Schacht"), QStringLiteral("Morvask S Export"), 2, 0, 1,
                     [&](const ado::RecordsetPtr& r) {
                         out().text(1, u"S");
                         out().blank(2);
                         out().text(12, textMorvaskWriter(r->value(2)));
                         out().blank(1);
                         out().text(1, textMorvaskWriter(r->value(4)));
                         out().blank(1);
                         out().text(1, textMorvaskWriter(r->value(5)));
                         out().blank(1);
                         // COUNT gives 0 and never null, so a manhole without observations is
                         // listed too, with a zero.
                         WholeNumber(2, r->value(6));
                         out().newLine();
                     });
    } catch (const com::ComError& e) {
        forms::MsgBox(QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten!\r\n") + e.description(),
                      forms::vbOKOnly | forms::vbInformation);
    }
    // Reached after success and after a caught error alike, as in WriteH.
    End(false);
    return 0;
}
