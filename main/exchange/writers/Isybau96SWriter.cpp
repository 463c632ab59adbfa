/*
 * Turns the surveyed manholes of a project database into a fixed-column text file. WriteS hands
 * the export to the base class as a lambda that picks its rows either through the manhole names of
 * the selected sections or through a list of surveys, and logs what lacks a survey day. For each
 * new name it then writes one record 2 with WriteManhole and one record 3 per observation with
 * WriteObservations. Both ways of picking build on the same select list, whose columns are read by
 * position. EncodeCode uses no database or object state; it only divides a code and its additions
 * between two fields.
 */
#include "Isybau96SWriter.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "isybau2006/modIsyXmlUtil.h"

#include "com/ComError.h"
#include "fixedcolumn/FixedColumnWriter.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>

namespace {

const QString kIsybau96SWriterSource = QStringLiteral("FQ61.Isybau96SWriter");

QString textIsybau96SWriter(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Ends in an open WHERE, which each branch of WriteS completes with its condition and order.
// WriteS and WriteManhole rely on the positions: 0 condition record, 2 manhole id, 3 name, 7 date,
// 8 firm, 9 place. A new column belongs at the end of the list, or these indexes shift.
const QString kMain = QStringLiteral(
    "SELECT Zustand_Schacht.ID, Zustand_Schacht.UntersuchungstagID, Zustand_Schacht.USchachtID, "
    "USchacht.Name, "
    "USchacht.InnenschutzID, USchacht.SKlasseA, USchacht.SKlasseM, Untersuchungstag.UtagDatum, "
    "Untersuchungstag.Firma, "
    "Untersuchungstag.Ort FROM (Zustand_Schacht INNER JOIN USchacht ON Zustand_Schacht.USchachtID = "
    "USchacht.ID) "
    "INNER JOIN Untersuchungstag ON Zustand_Schacht.UntersuchungstagID = Untersuchungstag.ID WHERE ");

} // namespace

Isybau96SWriter::Isybau96SWriter() : FixedColumnExport(kIsybau96SWriterSource) {}
Isybau96SWriter::~Isybau96SWriter() = default;

// Appends the numeric addition to the code, so ABC with 3 becomes ABC3, and puts the text addition
// into its own digit. A null addition, or a code that takes none, leaves the code as it is. The
// result may exceed four characters; measuring it is left to the caller.
Isybau96SWriter::CodeColumns Isybau96SWriter::EncodeCode(const QString& code, bool takesAddition,
                                                         const QVariant& numZusatz,
                                                         const QVariant& textzusatz)
{
    // With the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    CodeColumns c{code,
                  textzusatz.isNull() ? QVariant() : QVariant(int(std::nearbyint(textzusatz.toDouble())))};
    if (!takesAddition || numZusatz.isNull())
        return c;
    const int n = int(std::nearbyint(numZusatz.toDouble()));
    // An addition of 10 or more ending in 0 that does not fit beside the code: its last digit goes
    // into the textIsybau96SWriter-addition column, which the import joins to it again (SWM1 and 0 read as 10).
    if (code == QLatin1String("SWM") && n == 10 && (textzusatz.isNull() || textzusatz.toInt() == 0)) {
        // SWM with 10 becomes SWM1 and 0, which fills the five columns as SWM10. This needs a free
        // text column: with a text addition of 3 the code below stays SWM10, five characters long,
        // and WriteObservations reports it.
        c.code = code + QStringLiteral("1");
        c.textDigit = 0;
        return c;
    }
    c.code = code + QString::number(n);
    return c;
}

// Reads the row on which the recordset stands and does not move it; the loop in WriteS does that.
// A name of more than 10 characters is logged under 908 with the manhole's id, and the line is
// still written.
void Isybau96SWriter::WriteManhole(const ado::RecordsetPtr& row)
{
    const QVariant name = row->value(3);
    Key(QStringLiteral("SI"), 2);
    if (!name.isNull() && name.toString().size() > 10)
        LogProblem(908, row->value(2).toInt(), name);
    V(10, 0, name);
    V(7, 0, gRefInnenschutz().GetKuerzel(row->value(4)));
    V(1, 0, row->value(5));
    V(1, 0, row->value(6));
    out().newLine();
}

// Writes one line per observation, sorted by code id and then by row id, so that repeated exports
// give the same order. A manhole without observations gets no line here.
void Isybau96SWriter::WriteObservations(const QVariant& zustandId, const QVariant& name)
{
    const ado::RecordsetPtr rows = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Kuerzel_SchachtID, NumZusatz, TextzusatzID, Bemerkung, ID FROM Inspektion_Schacht WHERE "
            "Zustand_SchachtID = ? ORDER BY Kuerzel_SchachtID, ID"),
        {zustandId});
    for (; !rows->eof(); rows->moveNext()) {
        Key(QStringLiteral("SI"), 3);
        V(10, 0, name);
        out().blank(1);
        const QVariant id = rows->value(0);
        QString code;
        bool takes = false;
        // Without a code id the code stays empty and takes stays false, so EncodeCode adds no
        // number. Of the values the lookup fills in, only takes is used afterwards.
        if (!id.isNull()) {
            QString langtext, dim;
            bool textZusatz = false;
            code = m_version == 2
                       ? KuerzelSchacht01Tab().GetZusatzById(id.toInt(), langtext, takes, textZusatz, dim)
                       : KuerzelSchachtTab().GetZusatzById(id.toInt(), langtext, takes, textZusatz, dim);
        }
        CodeColumns c = EncodeCode(code, takes, rows->value(1), rows->value(2));
        const int32_t observationId = rows->value(4).toInt();
        // A code that does not fit its columns goes out as asterisks: that is reported.
        const auto fits = [&](const QString& field, const QVariant& value, int width) {
            // A null value and one of exactly the given width pass. The log entry is a side effect
            // that two of the three calls below want alone, ignoring the result.
            if (value.isNull() || value.toString().size() <= width)
                return true;
            LogProblem(913, observationId, QVariantList{field, name, value});
            return false;
        };
        // A placeholder id goes out as the code its remark names, with the numeric addition the
        // import took off it, and with the comment of its file behind the note: a re-import meets
        // the code and the comment of the file. A named code that does not fit its columns is
        // reported and leaves the placeholder's code and the whole note, which names it.
        QVariant remark = rows->value(3);
        const QString undefined = isybau::UndefinedCodeOf(id, remark, true);
        if (!undefined.isEmpty()) {
            // The addition counts as taken here, because the table was asked about the placeholder
            // and not about the named code. ABC with 3 gives ABC3 and replaces c; ABCD with 3
            // gives ABCD3, is logged, and leaves c and the remark unchanged.
            const CodeColumns named = EncodeCode(undefined, true, rows->value(1), rows->value(2));
            if (fits(QStringLiteral("Kürzel"), named.code, 4)) {
                c = named;
                remark = isybau::FileComment(id, remark, true);
            }
        } else {
            fits(QStringLiteral("Kürzel"), c.code, 4);
        }
        out().text(4, c.code);
        V(1, 0, c.textDigit);
        // Measured only now, since the remark may have been reduced to the comment of the file
        // above; what counts is the text that goes out.
        fits(QStringLiteral("Bemerkung"), remark, 60);
        V(60, 0, remark);
        out().newLine();
    }
}

void Isybau96SWriter::LogManholesNotFound(int32_t lAuswahlID)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const ado::RecordsetPtr sections = conn->execute(
        QStringLiteral("SELECT ID, SchachtOben, SchachtUnten FROM UHaltung WHERE ID IN (SELECT HaltungID FROM "
                       "AuswahlHaltung WHERE AuswahlID = ?) ORDER BY UntersuchungID, AnlagenTyp, Name"),
        {lAuswahlID});
    QHash<QString, bool> found; // by name: whether a manhole of that name has a run with a survey day
    const auto exported = [&](const QString& name) {
        const auto it = found.constFind(name);
        if (it != found.constEnd())
            return *it;
        // Uses the same joins as the selection query in WriteS, so a name counted here also has a
        // row to export there. The answer is kept per name, because neighbouring sections often
        // share a manhole.
        const ado::RecordsetPtr rows = conn->execute(
            QStringLiteral("SELECT COUNT(*) FROM (Zustand_Schacht Z INNER JOIN USchacht S ON Z.USchachtID = "
                           "S.ID) INNER JOIN Untersuchungstag T ON Z.UntersuchungstagID = T.ID WHERE S.Name = ?"),
            {name});
        const bool any = !rows->eof() && rows->value(0).toInt() > 0;
        found.insert(name, any);
        return any;
    };
    // The upper manholes of the sections first, then the lower ones; a section without a manhole
    // name names nothing that could be missing.
    for (const int column : {1, 2}) {
        // Each pass rewinds the one recordset, which the pass before has left at its end. A
        // missing name is logged again for each section that bears it, since the entry carries the
        // section's id.
        for (sections->moveFirst(); !sections->eof(); sections->moveNext()) {
            const QVariant name = sections->value(column);
            if (!name.isNull() && !exported(name.toString()))
                LogProblem(906, sections->value(0).toInt(), name);
        }
    }
}

int32_t Isybau96SWriter::WriteS(const QVariant& /*lUntersuchungstagID*/, const QString& strDateiName,
                                const QString& strLiegenschaft, const QStringList& colUntersuchung,
                                int /*iTyp*/, bool bAuswahl, int32_t lAuswahlID, bool /*bLeereFelder*/,
                                bool /*bDatenFehler*/)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    return Export(strDateiName, strLiegenschaft, forms::vbOKOnly | forms::vbInformation, QString(), [&] {
        // Filled by one of two branches and then read by common code, so both must deliver the
        // columns of kMain and sort by date first.
        ado::RecordsetPtr main;
        if (bAuswahl) {
            // The manholes named by the sections of the selection: of each name its earliest row.
            main = conn->execute(
                kMain +
                    QStringLiteral("Zustand_Schacht.ID IN (SELECT (SELECT TOP 1 Z.ID FROM (Zustand_Schacht Z "
                                   "INNER JOIN USchacht S ON Z.USchachtID = S.ID) INNER JOIN "
                                   "Untersuchungstag T ON Z.UntersuchungstagID = T.ID WHERE S.Name = "
                                   "N.Name ORDER BY T.UtagDatum, S.ID) FROM (SELECT "
                                   "SchachtOben AS Name FROM UHaltung WHERE ID IN (SELECT HaltungID "
                                   "FROM AuswahlHaltung WHERE AuswahlID = ?) UNION SELECT "
                                   "SchachtUnten FROM UHaltung WHERE ID IN (SELECT HaltungID FROM "
                                   "AuswahlHaltung WHERE AuswahlID = ?)) N)") +
                    QStringLiteral(" ORDER BY Untersuchungstag.UtagDatum, Zustand_Schacht.USchachtID"),
                {lAuswahlID, lAuswahlID});
            // A name without a dated run finds no row in the subquery and simply drops out of the
            // result, so it has to be searched for separately.
            LogManholesNotFound(lAuswahlID);
        } else {
            const QVariantList surveys = SurveyIds(colUntersuchung);
            main = conn->execute(
                kMain + QStringLiteral("Untersuchungstag.UntersuchungID IN (") + Marks(surveys) +
                    QStringLiteral(") ORDER BY Untersuchungstag.UtagDatum, Zustand_Schacht.USchachtID"),
                surveys);
            // The inner join in kMain leaves out a record whose day is null; this query finds such
            // records for the log.
            const ado::RecordsetPtr orphans = conn->execute(
                QStringLiteral(
                    "SELECT USchacht.ID, USchacht.Name FROM USchacht INNER JOIN Zustand_Schacht ON "
                    "Zustand_Schacht.USchachtID = USchacht.ID WHERE (Zustand_Schacht.UntersuchungstagID IS "
                    "NULL OR Zustand_Schacht.UntersuchungstagID = 0) AND USchacht.UntersuchungID IN (") +
                    Marks(surveys) + QStringLiteral(")"),
                surveys);
            for (; !orphans->eof(); orphans->moveNext())
                LogProblem(905, orphans->value(0).toInt(), orphans->value(1));
        }
        // Tested before WriteHeader, so an empty result puts no header into the file.
        if (main->eof()) {
            NothingToExport(forms::vbOKOnly | forms::vbInformation, QStringLiteral("Hinweis"));
            return false;
        }
        {
            forms::ProgressWindow& progress =
                StartProgress(main->recordCount(), QStringLiteral("ISYBau '96 S Export"));
            WriteHeader(QStringLiteral("S"), strLiegenschaft);
            progress.SetMeldung(QStringLiteral("Schacht"));
            // Names are compared exactly as stored, upper and lower case apart. As the rows come
            // in date order, the earliest row of a name is the one written.
            QSet<QString> written;
            for (; !main->eof(); main->moveNext()) {
                if (progress.Abbruch()) {
                    Cancel();
                    break;
                }
                if (WriteFailed())
                    break;
                progress.SetMeldung2(main->value(3));
                progress.Weiter(1);
                const QString name = textIsybau96SWriter(main->value(3));
                // Stands before SurveyDayOnChange, so a day that holds only repeated names gets no
                // line of its own. The continue still advances the recordset, because moveNext is
                // in the loop head.
                if (written.contains(name)) {
                    LogProblem(bAuswahl ? 902 : 903, main->value(2).toInt());
                    continue;
                }
                written.insert(name);
                // Place comes before firm in this call, the reverse of their order in the query,
                // hence 9 before 8.
                SurveyDayOnChange(QStringLiteral("S"), main->value(7), main->value(9), main->value(8));
                WriteManhole(main);
                WriteObservations(main->value(0), main->value(3));
            }
        }
        return true;
    });
}
