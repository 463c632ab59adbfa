/*
 * Exports the chosen surveys of one property from the project database into one ISYBAU XML file.
 * Writex checks that the property and surveys exist, opens the file, walks through master data,
 * orders, inspected objects and films, ends the schema check and stores the log rows with the
 * file. The parts share a current record instead of passing it on: findSurvey and the row sets'
 * selections set it, so a record must be selected before its writer is called. Missing or cut
 * values are logged and counted, while an error goes through guarded and report.
 */
#include "writers/Isybau2006Writer.h"

#include "writers/ExportTarget.h"

#include "isybau2006/modIsyXmlUtil.h"
#include "isybau2006/XmlValidation.h"

#include "codes/RefTabs.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/windows/BasicMainWindow.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <exception>
#include <vector>

namespace {

using isybau::kCrLf;

// The catalogue number of what the file does not hold as the project has it ("Fehler: " and the
// text the writer makes): a text cut, a value missing, a finding of the check, a check not made.
constexpr int32_t kErrNichtImFormat = 916;

} // namespace

Isybau2006Writer::Isybau2006Writer()
{
    // The export reads the database: an edit still pending in a shared recordset of the tables it
    // reads (a record window's) is saved first, so that the file holds it. A recordset whose rows
    // are still to be read has none; an edit that cannot be saved stays as it is.
    std::vector<ado::RecordsetPtr> shared{m_liegenschaft.Recordset()};
    for (const char* name : {"rsUSchacht", "rsZustandSchacht", "rsInspektionSchacht", "rsUHaltung",
                             "rsZustand", "rsInspektion", "rsFilm"})
        shared.push_back(catalogue().rs(QLatin1String(name)));
    // The tests run from left to right, so editMode is asked only of a recordset that exists, is
    // open and has its rows. Each recordset has its own try block: one that cannot save its edit
    // does not keep the next ones from saving theirs.
    for (const ado::RecordsetPtr& rs : shared) {
        try {
            if (rs && rs->isOpen() && !rs->rowsPending() && rs->editMode() != ado::adEditNone)
                rs->updateBatch();
        } catch (const std::exception&) {
            // left pending
        }
    }
}

Isybau2006Writer::~Isybau2006Writer()
{
    // An exception that left the destructor would end the program, so a failing setFilter is
    // caught here. Filter 0 is ADO's "no filter".
    try {
        m_untersuchung.Recordset()->setFilter(QVariant(0));
    } catch (const std::exception&) {
        // a filter that cannot be removed leaves the recordset as it is
    }
    if (m_progress)
        m_progress->Hide();
}

namespace {

// The export has failed and said why: the parts it was in end without a word of their own.
struct ExportStopped {};

} // namespace

// The first failure wins: a later call still sets m_failed, but neither replaces the kept reason
// nor shows a second message. shownPrefix goes only into the message box, while m_failure keeps
// the bare reason.
void Isybau2006Writer::report(const QString& shownPrefix, const QString& reason)
{
    m_failed = true;
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    if (m_showFailures)
        forms::MsgBox(shownPrefix + reason, forms::vbOKOnly);
}

// Names the innermost part that failed. With nested calls the inner one reports with its own
// prefix and throws ExportStopped, which the outer ones pass on until Writex catches it. An error
// in the walk of WriteKennung is thus reported once, as "Fehler in WriteKennung!", and not again
// by the two levels around it.
void Isybau2006Writer::guarded(const QString& prefix, const std::function<void()>& part)
{
    try {
        part();
    } catch (const ExportStopped&) {
        throw;
    } catch (const IsyXMLFile::WriteFailure&) {
        throw; // the file is lost: Writex says so
    } catch (const std::exception& e) {
        // The prefix is part of the reason here, not of shownPrefix, so m_failure also names the
        // failed part when no message box is shown.
        report(QString(), prefix + isybau::ErrorDescription(e));
        throw ExportStopped{};
    }
}

void Isybau2006Writer::progress(const QString& line1, const QString& line2, int32_t max)
{
    if (m_progress)
        m_progress->Init(line1, line2, max, 0, QStringLiteral("Fortschritt"));
}

void Isybau2006Writer::step()
{
    if (m_progress)
        m_progress->Weiter(1);
    // Events are handled even without a progress window. Other code of the program can therefore
    // run between two objects of the walk.
    forms::DoEvents();
}

// Returns -1 when no file was exported or the export failed, 0 when the file is valid and nothing
// was lost, otherwise the number of problems logged. The surveys are addressed by their position
// in colUntersuchung, counted from 1; that number also becomes the key of the order in the file.
int32_t Isybau2006Writer::Writex(const QString& strDatei, const QString& strLiegenschaft,
                                 const QStringList& colUntersuchung, int16_t /*iTyp*/, bool /*bAuswahl*/,
                                 int32_t /*lAuswahlId*/, int32_t lFormat)
{
    m_datei = strDatei;
    m_liegenschaftName = strLiegenschaft;
    m_surveys = colUntersuchung;
    m_format = lFormat;
    m_version = lFormat == 1 ? QStringLiteral("2006-10") : QStringLiteral("2013-02");
    // Everything a former run left is reset. A key still in m_logged would keep a loss of this run
    // out of the log, and a reason still in m_failure would silence this run's message.
    m_kodierung = 0;
    m_codeTexts.clear();
    m_failed = false;
    m_failure.clear();
    m_problems = 0;
    m_logged.clear();
    m_log.Clear();
    const QString fail = QStringLiteral("Fehler beim erstellen der Datei!") + kCrLf;

    // What the document names must exist before anything is written.
    try {
        // A filter left on either recordset could hide the row that FindByName looks for, so both
        // filters go first.
        m_liegenschaft.Recordset()->setFilter(QVariant(0));
        m_untersuchung.Recordset()->setFilter(QVariant(0));
        if (!m_liegenschaft.FindByName(strLiegenschaft)) {
            report(fail, QStringLiteral("Die Liegenschaft '%1' existiert nicht.").arg(strLiegenschaft));
            return -1;
        }
        // Must be known before the first findSurvey, which compares it with the parent of the
        // survey table.
        m_propertyId = basic::CLng(m_liegenschaft.Value(QStringLiteral("ID")));
        if (m_surveys.isEmpty()) {
            report(fail, QStringLiteral("Es wurde keine Untersuchung angegeben."));
            return -1;
        }
        m_untersuchung.setParentId(m_propertyId);
        // All surveys are looked up before the file is opened, so a wrong name costs no
        // half-written document. The loop leaves the last survey as the current one; whoever needs
        // another must call findSurvey again.
        for (int32_t n = 1; n <= m_surveys.size(); ++n) {
            if (!findSurvey(n)) {
                report(fail, QStringLiteral("Die Untersuchung '%1' existiert in der Liegenschaft '%2' nicht.")
                                 .arg(m_surveys.at(n - 1), strLiegenschaft));
                return -1;
            }
        }
    } catch (const std::exception& e) {
        report(fail, isybau::ErrorDescription(e));
        return -1;
    }

    // Asked before OpenFile, so that the answer tells of a file that was there before this export.
    // The message about an empty export names the file only then.
    const bool existed = QFileInfo::exists(strDatei);
    m_runs = 0;
    if (!m_xml.OpenFile(strDatei)) {
        report(fail, CannotOpenText(strDatei, m_xml.OpenFailure()));
        return -1;
    }
    // The document is checked while it is written: the validator reads every piece that goes into
    // the file as it goes, and has its verdict ready with the last one.
    m_check = std::make_unique<exchange::StreamValidation>(m_xml.WrittenFile(), SchemaOf(m_format));
    // Set before the first write, because the copy receives only what is written from now on; set
    // later, the validator would miss the start of the document. The lambda tests m_check because
    // the failure path below resets it while the file may still be open.
    m_xml.SetCopy([this](const char* bytes, size_t size) {
        if (m_check)
            m_check->Feed(bytes, qsizetype(size));
    });

    m_progress = forms::createProgressWindow(mainprogram::mainWindow());
    progress(QStringLiteral("Schreiben einer ISYBAU XML Datei"),
             QStringLiteral("Die Datei wird geöffnet ..."), 1);
    m_progress->Show();

    // Becomes the rows logged during the walk plus those of the schema check: two cut texts and
    // three different findings give 5.
    int32_t result = 0;
    {
        // What the walk logs is kept until the end: the rows of an export go into the log with its
        // file, or not at all.
        try {
            // The outer guard covers the root and the master data; the inner one gives errors of
            // WriteDatenkollektive their own prefix. A WriteFailure passes both and is reported by
            // the handler at the end.
            guarded(fail, [&] {
                m_xml.WriteBeginOfFile();
                m_xml.WriteStringVal("Version", m_version, -1);
                progress(QStringLiteral("Schreiben einer ISYBAU XML Datei"),
                         QStringLiteral("Die Admindaten werden geschrieben ..."), 1);
                WriteAdmindaten();
                guarded(QStringLiteral("Fehler in WriteDatenkollektive!") + kCrLf,
                        [&] { WriteDatenkollektive(); });
            });
            // A document without a single inspected section or manhole is no export: an existing
            // file of that name stays as it was, and none is made.
            if (m_runs == 0) {
                // The rows logged so far are dropped with the file, as they would describe a
                // document that does not exist. Elements still open need no end tags here.
                m_log.Clear();
                m_xml.DiscardFile();
                m_check.reset();
                m_progress->Hide();
                forms::MsgBox(NothingToExportText(existed ? strDatei : QString()),
                              forms::vbOKOnly | forms::vbInformation, QStringLiteral("Hinweis"));
                // Also -1, but without a call of report: m_failed stays False and m_failure empty,
                // which tells this case from an error.
                return -1;
            }
            if (m_progress)
                m_progress->SetMeldung2(QStringLiteral("Die Datei wird geschlossen ..."));
            // CloseTo(1) ends whatever a part left open below the root, and WriteEndOfFile then
            // ends the root itself. The other way round, the root's end tag would stand before
            // those of its children.
            guarded(fail, [&] {
                m_xml.CloseTo(1);
                m_xml.WriteEndOfFile();
                // The whole document is in its file (and with the validator) before its check ends
                // and its rows are logged.
                m_xml.Flush();
            });
            // The file is a file of its format only when the schema of its version says so. Its
            // check ends before it takes the target's place, so that the rows of the check go with it.
            result = m_problems + CheckFile();
            // The rows are written, the file takes the target's place, and the rows are stored.
            m_log.Write(m_datei, [&] { m_xml.CloseFile(); });
        } catch (const IsyXMLFile::WriteFailure& e) {
            report(fail, e.description());
        } catch (const ExportLog::NotStored& e) {
            report(fail, e.description()); // the file is there, its rows are not
        } catch (const ExportStopped&) {
            // said already
        } catch (const std::exception& e) {
            report(fail, isybau::ErrorDescription(e)); // the rows cannot be stored: no file either
        }
        // Success and every handled failure come through here; only m_failed tells them apart.
        // Each handler above sets it through report, and ExportStopped is thrown only after
        // guarded has done so.
        m_log.Clear();
        m_check.reset();
        if (m_failed) {
            m_xml.DiscardFile();
            m_progress->Hide();
            return -1;
        }
    }
    m_progress->Hide();
    return result;
}

// Divides the formats as Writex does for m_version: 1 is 2006-10, any other number is 2013-02.
// Both choices must change together, or a file would be checked against the schema of the other
// version.
QString Isybau2006Writer::SchemaOf(int32_t lFormat)
{
    return lFormat == 1 ? QStringLiteral("0610-export.xsd") : QStringLiteral("1302-export.xsd");
}

// Ends the running validation and turns its verdict into log rows; returns how many it made, 0 for
// a valid file. The rows wait in m_log until Writex writes them. A validation that could not run
// is no error of the export but counts as one problem. Call it only after the end tag of the root
// has been flushed, since the validator must have had the whole document.
int32_t Isybau2006Writer::CheckFile()
{
    if (m_progress)
        m_progress->SetMeldung2(QStringLiteral("Die Datei wird geprüft ..."));
    QString findings;
    const QString schema = SchemaOf(m_format);
    const exchange::XmlValidation checked =
        m_check ? m_check->Finish(&findings) : exchange::XmlValidation::NotStarted;
    if (checked == exchange::XmlValidation::Valid)
        return 0;
    if (checked == exchange::XmlValidation::NotStarted) {
        m_log.File(kErrNichtImFormat, m_datei, 0, 0,
                   QStringLiteral("Die Datei wurde nicht gegen das Schema %1 ihres Formats geprüft: %2")
                       .arg(schema, exchange::ValidatorNotStartedText()));
        return 1;
    }
    // The findings, "Zeile <line>, Spalte <column>: <text>" each: one row for each text, with its
    // first place and the count of its places (a value missing in every observation is one row).
    static const QRegularExpression place(QStringLiteral("^Zeile (\\d+), Spalte (\\d+): (.*)$"));
    struct Finding {
        int line = 0;
        int column = 0;
        int count = 0;
    };
    QStringList texts;
    QHash<QString, Finding> found;
    const QStringList lines = findings.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& l : lines) {
        // The text is split at line feeds only, so trimmed removes a carriage return that may be
        // left at the end of a line.
        const QRegularExpressionMatch m = place.match(l.trimmed());
        if (!m.hasMatch())
            continue; // the line that names the file and the schema
        const QString text = m.captured(3);
        Finding& f = found[text];
        if (f.count++ == 0) {
            f.line = m.captured(1).toInt();
            f.column = m.captured(2).toInt();
            texts << text;
        }
    }
    if (texts.isEmpty()) // refused without a finding of its own: the validator's words
        texts << (lines.isEmpty() ? QStringLiteral("Das Prüfprogramm hat keinen Grund genannt.")
                                  : lines.last().trimmed());
    for (const QString& text : texts) {
        const Finding f = found.value(text);
        const QString where =
            f.count > 1 ? QStringLiteral(" (an %1 Stellen der Datei)").arg(f.count) : QString();
        m_log.File(kErrNichtImFormat, m_datei, f.line, f.column,
                   QStringLiteral("Die Datei entspricht nicht dem Schema %1 ihres Formats: %2")
                       .arg(schema, text + where));
    }
    return int32_t(texts.size());
}

// Logs a problem of one field of one record once and counts it in m_problems, however often the
// walk meets it. Without this, a survey field written for several runs would fill the log with
// equal rows and raise the result of Writex.
void Isybau2006Writer::LogOnce(const QString& kind, const Origin& origin, const QString& field,
                               const QString& text)
{
    // The origin's text is part of the key beside table and id, because films and their objects
    // are logged under the table and id of their survey: two films without a name reference would
    // otherwise share one row. The text and the field go in with one arg call, so a "%5" within a
    // name is not taken for a placeholder.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(kind)
                            .arg(int(origin.tab))
                            .arg(origin.id)
                            .arg(origin.text(), field);
    if (!m_logged.insert(key).second)
        return;
    m_log.Check(kErrNichtImFormat, origin.tab, origin.id, QVariant(text));
    ++m_problems;
}

// Writes one leaf and logs when the writer had to cut it. A remark of 130 characters with max 100
// goes out with its first 100 and gives one row; with a negative max nothing is cut and nothing
// logged. Null writes no element unless writeEmpty is set.
void Isybau2006Writer::Text(const Origin& origin, const char* field, const char* tag, const QVariant& value,
                            int max, int decimals, bool writeEmpty)
{
    if (m_xml.WriteVarValEx(tag, value, writeEmpty, max, decimals))
        LogOnce(
            QStringLiteral("gekürzt"), origin, QLatin1String(field),
            QStringLiteral("Der Text im Feld %1 %2 ist länger als die %3 Zeichen des Elements %4 und wurde "
                           "gekürzt exportiert!")
                .arg(QLatin1String(field), origin.text())
                .arg(max)
                .arg(QLatin1String(tag)));
}

// Only tests and logs; the caller writes the element itself, whatever the answer. Only Null counts
// as missing, an empty text does not. In format 1 a missing value is logged only with
// eitherFormat, in the other format in each case.
bool Isybau2006Writer::Present(const Origin& origin, const char* field, const char* element,
                               const QVariant& value, bool eitherFormat)
{
    if (!basic::IsNull(value))
        return true;
    if (m_format != 1 || eitherFormat)
        LogOnce(QStringLiteral("fehlt"), origin, QLatin1String(field),
                QStringLiteral(
                    "Im Feld %1 %2 fehlt der Wert, den das Element %3 im Format %4 verlangt; die Datei "
                    "entspricht nicht dem Format!")
                    .arg(QLatin1String(field), origin.text(), QLatin1String(element), m_version));
    return false;
}

Isybau2006Writer::Origin Isybau2006Writer::PropertyOrigin() const
{
    return {TabNr::Liegenschaft, m_propertyId,
            QStringLiteral("der Liegenschaft '%1'").arg(m_liegenschaftName)};
}

// Describes the survey that m_untersuchung stands on, so findSurvey must have succeeded before. Nz
// puts an empty text in place of a Null name.
Isybau2006Writer::Origin Isybau2006Writer::SurveyOrigin() const
{
    return {TabNr::Untersuchung, basic::CLng(m_untersuchung.Value(QStringLiteral("ID"))),
            QStringLiteral("der Untersuchung '%1'")
                .arg(basic::CStr(basic::Nz(m_untersuchung.Value(QStringLiteral("Name")), QString())))};
}

// Like SurveyOrigin, but for the current row of m_sections, which the caller must have selected.
Isybau2006Writer::Origin Isybau2006Writer::SectionOrigin() const
{
    return {TabNr::UHaltung, basic::CLng(m_sections("ID")),
            QStringLiteral("der Haltung/Leitung '%1'")
                .arg(basic::CStr(basic::Nz(m_sections("Name"), QString())))};
}

Isybau2006Writer::Origin Isybau2006Writer::ManholeOrigin() const
{
    return {TabNr::USchacht, basic::CLng(m_manholes("ID")),
            QStringLiteral("des Schachts '%1'").arg(basic::CStr(basic::Nz(m_manholes("Name"), QString())))};
}

// Makes the n-th chosen survey, counted from 1, the current row of m_untersuchung. The property is
// set as parent first if it is not already, because the name is searched within that property.
// False for a number out of range or a name not found.
bool Isybau2006Writer::findSurvey(int32_t n)
{
    if (n < 1 || n > m_surveys.size())
        return false;
    if (m_untersuchung.ParentId() != m_propertyId)
        m_untersuchung.setParentId(m_propertyId);
    return m_untersuchung.FindByName(m_surveys.at(n - 1));
}

void Isybau2006Writer::WriteAdmindaten()
{
    struct Leaf {
        const char* tag;
        const char* field;
        int max;
    };
    // The published format 2013-02 holds a property's name of up to 255 characters.
    const int nameLength = m_format == 1 ? 40 : 255;
    // Not static like the table below: nameLength depends on the format of this export, and a
    // static table would keep the length of the first one. The rows stand in the order in which
    // the elements are written; -1 means never cut.
    const Leaf liegenschaft[] = {{"Liegenschaftsnummer", "LiegenschaftNr", 20},
                                 {"Objektnummer", "LKennummer", 4},
                                 {"Liegenschaftsbezeichnung", "Liegenschaft", nameLength},
                                 {"Liegenschaftsstrasse", "Strasse", 40},
                                 {"LiegenschaftsPLZ", "PLZ", 5},
                                 {"Liegenschaftsort", "Ort", 40},
                                 {"Liegenschaftsnutzung", "LiegenschaftsNutzung", -1}};
    static const Leaf verwaltung[] = {{"Zustaendigkeit", "Nutzer_2006", 5},
                                      {"DienststelleVerwaltend", "DienststelleVerwaltend", 40},
                                      {"DienststelleHausverwaltend", "Bearbeitung", 40},
                                      {"DienststelleBauaufsicht", "TAM", 40},
                                      {"DienststelleBaudurchfuehrung", "Dienststelle", 40},
                                      {"NummerDienststelleBaudurchfuehrung", "BauamtsNr", 5},
                                      {"Zustaendigkeitsbereich", "Zustaendigkeit", 10},
                                      {"Aktenzeichen", "Aktenzeichen", 15},
                                      {"Abwasserbeseitigungspflicht", "AbwBesPflicht", 1},
                                      {"Wasserbehoerde", "Wasserbehoerde", 40}};
    const Origin property = PropertyOrigin();
    auto leaves = [&](const auto& table) {
        for (const Leaf& leaf : table)
            Text(property, leaf.field, leaf.tag, m_liegenschaft.Value(leaf.field), leaf.max);
    };
    Present(property, "LiegenschaftNr", "Liegenschaftsnummer", m_liegenschaft.Value("LiegenschaftNr"));
    m_xml.WriteBeginTag("Admindaten");
    m_xml.WriteBeginTag("Liegenschaft");
    leaves(liegenschaft);
    m_xml.WriteEndTag("Liegenschaft");
    m_xml.WriteBeginTag("Verwaltung");
    leaves(verwaltung);
    const QVariant genehmigung = m_liegenschaft.Value(QStringLiteral("EinlGenehmigung"));
    if (!basic::IsNull(genehmigung))
        m_xml.WriteDate("AblaufEinleitungsgenehmigung", genehmigung, false);
    // Written past Text, since a value without a maximum cannot be cut and leaves nothing to log.
    m_xml.WriteVarValEx("Kommentar", m_liegenschaft.Value(QStringLiteral("Bemerkung")), false, -1, 3);
    m_xml.WriteEndTag("Verwaltung");
    m_xml.WriteEndTag("Admindaten");
}

// Writes the collective's description first and its data after it. Remark, film flag and coding
// system come from the first survey alone and stand for the whole file. m_kodierung must be set
// before the orders are written, because WriteAuftrag puts it into each of them.
void Isybau2006Writer::WriteDatenkollektive()
{
    // Read once, so that both dates below agree even when the export runs past midnight.
    const QDateTime today = basic::Now();
    m_xml.WriteBeginTag("Datenkollektive");
    m_xml.WriteDblVal("Datenstatus", 8, 1, 0);
    m_xml.WriteDate("Erstellungsdatum", today, false);
    m_xml.WriteBeginTag("Kennungen");
    m_xml.WriteBeginTag("Kollektiv");
    m_xml.WriteStringVal("Kennung", QStringLiteral("ZUS01"), -1);
    m_xml.WriteStringVal("Kollektivart", QStringLiteral("2"), -1);
    m_xml.WriteBeginTag("Kollektiveigenschaft");
    m_xml.WriteBeginTag("Zustandsdaten");
    m_xml.WriteStringVal("Inspektion", QStringLiteral("1"), -1);
    m_xml.WriteStringVal("Dichtheit", QStringLiteral("0"), -1);
    // Needed although Writex has found all surveys: its loop ended on the last one, and the values
    // below belong to the first.
    if (!findSurvey(1))
        throw com::ComError(3021, QStringLiteral("Isybau2006Writer"),
                            QStringLiteral("Die Untersuchung '%1' existiert nicht.").arg(m_surveys.value(0)));
    // Kept in a variable because it is written twice: whole as the comment of the collective, and
    // cut to 100 characters as the description.
    const QVariant bemerkung = m_untersuchung.Value(QStringLiteral("Bemerkung"));
    m_xml.WriteStringVal("Film",
                         UntersuchungHatFilmDaten(basic::CLng(m_untersuchung.Value(QStringLiteral("ID"))))
                             ? QStringLiteral("1")
                             : QStringLiteral("0"),
                         -1);
    m_xml.WriteEndTag("Zustandsdaten");
    m_xml.WriteEndTag("Kollektiveigenschaft");
    m_kodierung = modUtil::KodierungFromVersionsNr(
        basic::Nz(m_untersuchung.Value(QStringLiteral("VersionsNr")), QString()).toString(), m_format);
    m_xml.WriteStringVal("Regelwerk", QString::number(modUtil::RegelwerkFromKodierung(m_kodierung)), -1);
    m_xml.WriteDate("Bearbeitungsstand", today, false);
    m_xml.WriteVarValEx("Kommentar", bemerkung, false, -1, 3);
    m_xml.WriteEndTag("Kollektiv");
    m_xml.WriteEndTag("Kennungen");

    m_xml.WriteBeginTag("Zustandsdatenkollektiv");
    // The same key as under Kennungen above; both places must change together.
    m_xml.WriteStringVal("Kennung", QStringLiteral("ZUS01"), -1);
    // The description holds 100 characters (the comment of the collective above the whole remark).
    Text(SurveyOrigin(), "Bemerkung", "Beschreibung", bemerkung, 100);
    m_xml.WriteBeginTag("Auftraege");
    for (int32_t n = 1; n <= m_surveys.size(); ++n)
        WriteAuftrag(n);
    m_xml.WriteEndTag("Auftraege");
    // Has its own guard, unlike the films after it: an error in WriteFilme is reported under
    // WriteDatenkollektive. The films come second and can reuse the sections of the last survey
    // read here.
    guarded(QStringLiteral("Fehler in WriteKennung!") + kCrLf, [&] { WriteKennung(); });
    WriteFilme();
    m_xml.WriteEndTag("Zustandsdatenkollektiv");
    m_xml.WriteEndTag("Datenkollektive");
}

// Writes the order of the n-th survey and leaves that survey current. Auftragskennung is the
// position n, and WriteFilm writes the same number, which links a film to its order.
void Isybau2006Writer::WriteAuftrag(int32_t n)
{
    m_xml.WriteBeginTag("Auftrag");
    if (findSurvey(n)) {
        auto v = [&](const char* field) { return m_untersuchung.Value(QLatin1String(field)); };
        const Origin survey = SurveyOrigin();
        auto text = [&](const char* tag, const char* field, int max) {
            Text(survey, field, tag, v(field), max);
        };
        // A Null name becomes an empty text, so the element is written with no content. Null
        // itself would leave the element out.
        Text(survey, "Name", "Auftragsbezeichnung", basic::Nz(v("Name"), QString()), 60);
        text("Auftragsnummer", "Auftragsnummer", 40);
        m_xml.WriteStringVal("Auftragskennung", QString::number(n), 6);
        m_xml.WriteDate("Auftragsdatum", v("Auftragsdatum"), false);
        Present(survey, "Auftragsart", "Auftragsart", v("Auftragsart"));
        text("Auftragsart", "Auftragsart", 1);
        // A survey without firm or place (entered by hand, say) has them on its survey days: the order
        // carries those, which an import gives its days back.
        const auto orDay = [&](const char* field, const char* dayField) {
            // The days are queried only when the survey's own value is Null or blank. DayValue may
            // return Null as well, and then Text writes no element.
            const QVariant own = v(field);
            return basic::IsNull(own) || basic::CStr(own).trimmed().isEmpty() ? DayValue(dayField) : own;
        };
        Text(survey, "InspektionsOrt", "Inspektionsort", orDay("InspektionsOrt", "Ort"), 40);
        text("Inspektionszweck", "Inspektionszweck", 8);
        m_xml.WriteStringVal("Kodiersystem", QString::number(m_kodierung), 6);
        Text(survey, "Auftragnehmer", "Auftragnehmer", orDay("Auftragnehmer", "Firma"), 60);
        text("Systemname", "Systemname", 40);
        text("Version", "Version", 10);
        m_xml.WriteDate("InspektionsdatumEnde", v("InspektionsdatumEnde"), false);
    }
    m_xml.WriteEndTag("Auftrag");
}

void Isybau2006Writer::readSections(int32_t surveyId)
{
    // The order of the shared recordsets of the tables, within the survey.
    m_sectionsOf = 0;
    m_sections.read(
        QStringLiteral("SELECT UHaltung.* FROM UHaltung WHERE UntersuchungID = ? ORDER BY UntersuchungID, "
                       "AnlagenTyp, Name"),
        {surveyId}, nullptr);
    // Set only after the read has succeeded. If the read throws, m_sectionsOf stays 0, and
    // WriteFilm does not take the rows for those of a survey.
    m_sectionsOf = surveyId;
}

// Loads all objects, runs and observations of a survey with one query for each table, instead of
// querying for each run. The column named last is the parent by which selectParent later picks the
// rows; each of those queries sorts by it first. Sections and manholes have none, as they are
// walked as a whole.
void Isybau2006Writer::readSurvey(int32_t surveyId)
{
    readSections(surveyId);
    const QString sections = QStringLiteral("SELECT ID FROM UHaltung WHERE UntersuchungID = ?");
    // The queries are nested from observation to run to object to survey. Only the innermost holds
    // the "?", so the survey's id is bound once at every level.
    const QString runs = QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID IN (%1)").arg(sections);
    m_sectionRuns.read(
        QStringLiteral("SELECT Zustand.* FROM Zustand WHERE UHaltungID IN (%1) ORDER BY UHaltungID, ID")
            .arg(sections),
        {surveyId}, "UHaltungID");
    m_sectionObservations.read(
        QStringLiteral("SELECT Inspektion.* FROM Inspektion WHERE ZustandID IN (%1) ORDER BY "
                       "ZustandID, Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, KuerzelID")
            .arg(runs),
        {surveyId}, "ZustandID");
    const QString manholes = QStringLiteral("SELECT ID FROM USchacht WHERE UntersuchungID = ?");
    const QString manholeRuns =
        QStringLiteral("SELECT ID FROM Zustand_Schacht WHERE USchachtID IN (%1)").arg(manholes);
    m_manholes.read(
        QStringLiteral(
            "SELECT USchacht.* FROM USchacht WHERE UntersuchungID = ? ORDER BY UntersuchungID, Name"),
        {surveyId}, nullptr);
    m_manholeRuns.read(
        QStringLiteral("SELECT Zustand_Schacht.* FROM Zustand_Schacht WHERE USchachtID IN (%1) "
                       "ORDER BY USchachtID, ID")
            .arg(manholes),
        {surveyId}, "USchachtID");
    m_manholeObservations.read(
        QStringLiteral("SELECT Inspektion_Schacht.* FROM Inspektion_Schacht WHERE Zustand_SchachtID IN (%1) "
                       "ORDER BY Zustand_SchachtID, Stationierung, TmcMin, TmcSec, TmcStd")
            .arg(manholeRuns),
        {surveyId}, "Zustand_SchachtID");
    // The dates of the survey's days; a day that cannot be read is read by itself when a run names it.
    m_days.clear();
    try {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT ID, UtagDatum FROM Untersuchungstag WHERE UntersuchungID = ?"),
            QVariantList{surveyId});
        // A day without a date is entered too, as nullopt: dayOf then finds it and does not ask
        // the database again.
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant date = rs->value(1);
            m_days[basic::CLng(rs->value(0))] =
                basic::IsNull(date) ? std::nullopt : std::optional<QDateTime>(basic::CDate(date));
        }
        rs->close();
    } catch (const std::exception&) {
        m_days.clear();
    }
}

void Isybau2006Writer::readFilms(int32_t surveyId)
{
    const QString films = QStringLiteral("SELECT Id FROM Film WHERE UntersuchungID = ?");
    m_films.read(QStringLiteral("SELECT * FROM Film WHERE UntersuchungID = ? ORDER BY Id"), {surveyId},
                 nullptr);
    m_filmOffsets.read(
        QStringLiteral("SELECT * FROM FilmOffsets WHERE FilmId IN (%1) ORDER BY FilmId, Id").arg(films),
        {surveyId}, "FilmId");
    m_filmObjects.read(
        QStringLiteral("SELECT * FROM FilmObjekt WHERE FilmId IN (%1) ORDER BY FilmId, Id").arg(films),
        {surveyId}, "FilmId");
}

// Walks survey, object and run, and selects the rows at each level before the level below is
// written: WriteHaltZustand and WriteSchachtZustand get only the order's number. Three sections
// with 2, 0 and 1 runs add 3 to m_runs and move the progress three times, since an object without
// a run writes nothing but is still a step.
void Isybau2006Writer::WriteKennung()
{
    for (int32_t n = 1; n <= m_surveys.size(); ++n) {
        if (!findSurvey(n))
            continue;
        readSurvey(basic::CLng(m_untersuchung.Value(QStringLiteral("ID"))));
        progress(QStringLiteral("Die Haltungs- und Leitungsdaten werden geschrieben"), QString(),
                 m_sections.selectAll());
        for (; !m_sections.atEnd(); m_sections.next()) {
            for (m_sectionRuns.selectParent(basic::CLng(m_sections("ID"))); !m_sectionRuns.atEnd();
                 m_sectionRuns.next()) {
                m_sectionObservations.selectParent(basic::CLng(m_sectionRuns("ID")));
                // Decides in Writex whether there is anything to export: if it stays 0 for all
                // surveys, the file is dropped.
                ++m_runs;
                WriteHaltZustand(n);
            }
            step();
        }
        progress(QStringLiteral("Die Schachtdaten werden geschrieben"), QString(), m_manholes.selectAll());
        for (; !m_manholes.atEnd(); m_manholes.next()) {
            for (m_manholeRuns.selectParent(basic::CLng(m_manholes("ID"))); !m_manholeRuns.atEnd();
                 m_manholeRuns.next()) {
                m_manholeObservations.selectParent(basic::CLng(m_manholeRuns("ID")));
                ++m_runs;
                WriteSchachtZustand(n);
            }
            step();
        }
        // The runs and observations are written: their rows go (the sections stay for the films).
        m_sectionRuns = SurveyRows();
        m_sectionObservations = SurveyRows();
        m_manholeRuns = SurveyRows();
        m_manholeObservations = SurveyRows();
    }
}

// Each chosen survey gets its own Filme element, an empty one if it has no films.
void Isybau2006Writer::WriteFilme()
{
    for (int32_t n = 1; n <= m_surveys.size(); ++n) {
        m_xml.WriteBeginTag("Filme");
        if (findSurvey(n))
            WriteFilm(n);
        m_xml.WriteEndTag("Filme");
    }
}

// Writes the films of the current survey, so WriteFilme calls findSurvey before it. Present comes
// before the writing of a required value: it logs the gap, and the writer then leaves the element
// out.
void Isybau2006Writer::WriteFilm(int32_t n)
{
    const int32_t surveyId = basic::CLng(m_untersuchung.Value(QStringLiteral("ID")));
    readFilms(surveyId);
    SurveyRows& films = m_films;
    progress(QStringLiteral("Die Filmdaten werden geschrieben"), QString(), films.selectAll());
    const Origin survey = SurveyOrigin();
    for (; !films.atEnd(); films.next()) {
        auto v = [&](const char* field) { return films(field); };
        const int32_t filmId = basic::CLng(v("ID"));
        // What the file misses of a film is logged with the survey, the film named.
        const Origin film{survey.tab, survey.id,
                          QStringLiteral("des Films '%1' %2")
                              .arg(basic::CStr(basic::Nz(v("FilmName"), QString())), survey.what)};
        m_xml.WriteBeginTag("Film");
        Present(film, "FilmName", "Filmname", v("FilmName"));
        Text(film, "FilmName", "Filmname", v("FilmName"), 255);
        m_xml.WriteStringVal("Auftragskennung", QString::number(n), 6);
        Text(film, "Filmpfad", "Filmpfad", v("Filmpfad"), 255);
        const QVariant absolut = v("FilmpfadIstAbsolut");
        // Converted to a Boolean, because the writer puts those out as 1 and 0. A stored -1 would
        // otherwise appear as the number -1; this way it becomes 1. Null stays Null and writes
        // nothing.
        m_xml.WriteVarValEx("FilmpfadIstAbsolut",
                            basic::IsNull(absolut) ? QVariant() : QVariant(basic::CLng(absolut) != 0), false,
                            -1, 3);
        Present(film, "Videoablagereferenz", "Videoablagereferenz", v("Videoablagereferenz"));
        Text(film, "Videoablagereferenz", "Videoablagereferenz", v("Videoablagereferenz"), 10);
        // The frame data of a film, when it has any: the format knows no empty Frame element, and
        // 2013-02 none without all three values.
        const QVariant fps = v("FrameFps"), start = v("FrameStart"), ende = v("FrameEnde");
        // One value is enough to open the element. With fps 25, no start and end 1500, Frame holds
        // fps and Ende, and in 2013-02 the missing start is logged.
        if (!basic::IsNull(fps) || !basic::IsNull(start) || !basic::IsNull(ende)) {
            m_xml.WriteBeginTag("Frame");
            Present(film, "FrameFps", "fps", fps);
            m_xml.WriteVarValEx("fps", fps, false, 3, 3);
            Present(film, "FrameStart", "Start", start);
            m_xml.WriteVarValEx("Start", start, false, 10, 3);
            Present(film, "FrameEnde", "Ende", ende);
            m_xml.WriteVarValEx("Ende", ende, false, 10, 3);
            m_xml.WriteEndTag("Frame");
        }

        if (m_filmOffsets.selectParent(filmId) > 0) {
            m_xml.WriteBeginTag("Offsets");
            for (; !m_filmOffsets.atEnd(); m_filmOffsets.next()) {
                m_xml.WriteBeginTag("Offset");
                for (const char* field : {"TcFrameNr", "MPEGFrameNr"}) {
                    const QVariant value = m_filmOffsets(field);
                    Present(film, field, field, value);
                    m_xml.WriteVarValEx(field, value, false, 10, 3);
                }
                m_xml.WriteEndTag("Offset");
            }
            m_xml.WriteEndTag("Offsets");
        }

        m_xml.WriteBeginTag("FilmObjekte");
        // Counts the objects written, not the rows found. Rows without a section, or with a
        // section of another survey, are skipped, so a film that has only such rows is treated as
        // one without objects.
        int32_t objects = 0;
        for (m_filmObjects.selectParent(filmId); !m_filmObjects.atEnd(); m_filmObjects.next()) {
            // The object's section among the sections of this survey.
            const QVariant sectionId = m_filmObjects("UHaltungID");
            if (basic::IsNull(sectionId))
                continue;
            // After WriteKennung the sections are those of the last survey. With surveys 11 and
            // 12, a film object of survey 11 has them read again; with a single survey the rows
            // still fit and no query is needed.
            if (m_sectionsOf != surveyId)
                readSections(surveyId);
            m_sections.selectAll();
            if (!m_sections.findId(basic::CLng(sectionId)))
                continue;
            ++objects;
            const Origin object{film.tab, film.id,
                                QStringLiteral("des Objekts '%1' %2")
                                    .arg(basic::CStr(basic::Nz(m_sections("Name"), QString())), film.what)};
            m_xml.WriteBeginTag("FilmObjekt");
            Text(object, "Name", "Objektbezeichnung", m_sections("Name"), 30);
            Present(object, "Typ", "Typ", m_filmObjects("Typ"));
            m_xml.WriteVarValEx("Typ", m_filmObjects("Typ"), false, 1, 3);
            m_xml.WriteVarValEx("Inspektionsrichtung", m_filmObjects("InspRichtung"), false, 1, 3);
            m_xml.WriteEndTag("FilmObjekt");
        }
        // The format 2013-02 knows no film that shows no inspected object.
        if (objects == 0)
            Present(film, "FilmObjekt", "FilmObjekt", QVariant());
        m_xml.WriteEndTag("FilmObjekte");
        m_xml.WriteEndTag("Film");
        step();
    }
}

// An error here does not end the export: it is shown, and the film flag is written as 0.
bool Isybau2006Writer::UntersuchungHatFilmDaten(int32_t lId)
{
    try {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT COUNT(*) FROM Film WHERE UntersuchungId = ?"), QVariantList{lId});
        const bool has = !(rs->bof() && rs->eof()) && basic::CLng(rs->value(0)) > 0;
        rs->close();
        return has;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler in UntersuchungHatFilmDaten() ") + isybau::ErrorDescription(e),
                      forms::vbOKOnly);
        return false;
    }
}

// Gives no date in three cases that the caller cannot tell apart: a Null id, a day that is missing
// or undated, and a failed query.
std::optional<QDateTime> Isybau2006Writer::DayDate(const QVariant& varId)
{
    if (basic::IsNull(varId))
        return std::nullopt;
    try {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT UtagDatum FROM Untersuchungstag WHERE ID = ?"),
            QVariantList{basic::CLng(varId)});
        std::optional<QDateTime> date;
        if (!(rs->bof() && rs->eof()) && !basic::IsNull(rs->value(0)))
            date = basic::CDate(rs->value(0));
        rs->close();
        return date;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Looks in the days loaded by readSurvey first and queries only for an id not found there. The
// answer is kept even when it is nullopt, so a missing day costs one query per survey and not one
// per run.
std::optional<QDateTime> Isybau2006Writer::dayOf(const QVariant& varId)
{
    if (basic::IsNull(varId))
        return std::nullopt;
    const int32_t id = basic::CLng(varId);
    const auto found = m_days.find(id);
    if (found != m_days.end())
        return found->second;
    const std::optional<QDateTime> date = DayDate(varId);
    m_days.emplace(id, date);
    return date;
}

QDateTime Isybau2006Writer::GetUntersuchungstagDatum(const QVariant& varId)
{
    return DayDate(varId).value_or(basic::Now());
}

// Gives the first usable value among the current survey's days, in order of date; Null when there
// is none. Days with Null, "<leer>" and "Firma A" give "Firma A". The column name is put into the
// SQL text, as a "?" can stand only for a value, so field must be a fixed column name. Unlike
// DayDate it catches nothing: a failing query ends the export.
QVariant Isybau2006Writer::DayValue(const char* field) const
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT %1 FROM Untersuchungstag WHERE UntersuchungID = ? ORDER BY UtagDatum, ID")
            .arg(QLatin1String(field)),
        QVariantList{m_untersuchung.Value(QStringLiteral("ID"))});
    QVariant value;
    for (; !rs->eof() && basic::IsNull(value); rs->moveNext()) {
        const QVariant v = rs->value(0);
        // "<leer>" is what an import gives a day whose order names no firm: no firm of the day's own
        if (!basic::IsNull(v) && !basic::CStr(v).trimmed().isEmpty() &&
            basic::CStr(v) != QLatin1String("<leer>"))
            value = v;
    }
    rs->close();
    return value;
}

// Searches the profile table row by row and moves its recordset on the way. The result is 0 when
// the table is empty or has no such id. The test for emptiness comes first because ADO's MoveFirst
// fails on a recordset without rows.
QVariant Isybau2006Writer::GetIsybauID(const QVariant& varId)
{
    const ado::RecordsetPtr rs = gRefProfil().Recordset();
    if (!rs || (rs->bof() && rs->eof()))
        return 0;
    const int32_t id = basic::CLng(varId);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (basic::CLng(rs->value(QStringLiteral("ID"))) == id)
            return rs->value(QStringLiteral("IsybauID"));
    return 0;
}
