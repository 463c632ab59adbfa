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
#include "errors/ErrorLogger.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <exception>

namespace {

using isybau::kCrLf;

// The catalogue number of what the file does not hold as the project has it ("Fehler: " and the
// text the writer makes): a text cut, a value missing, a finding of the check, a check not made.
constexpr int32_t kErrNichtImFormat = 916;

} // namespace

Isybau2006Writer::Isybau2006Writer()
{
    for (const ado::RecordsetPtr& rs :
         {m_schacht.Recordset(), m_zustandSchacht.Recordset(), m_inspektionSchacht.Recordset(),
          m_haltung.Recordset(), m_zustand.Recordset(), m_inspektion.Recordset(), m_film.Recordset()}) {
        RecordsetStatusSaver saver;
        saver.Save(rs);
        m_saved.emplace_back(rs, saver);
    }
    for (const ado::RecordsetPtr& rs :
         {m_liegenschaft.Recordset(), m_schacht.Recordset(), m_zustandSchacht.Recordset(),
          m_inspektionSchacht.Recordset(), m_haltung.Recordset(), m_zustand.Recordset(),
          m_inspektion.Recordset(), m_film.Recordset()})
        modDBUtil::RequeryRecordset(rs);
}

Isybau2006Writer::~Isybau2006Writer()
{
    for (auto& [rs, saver] : m_saved)
        saver.Restore(rs);
    try {
        m_filmObjekt.setFilter(QVariant(0));
        m_filmOffset.setFilter(QVariant(0));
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

void Isybau2006Writer::report(const QString& shownPrefix, const QString& reason)
{
    m_failed = true;
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    if (m_showFailures)
        forms::MsgBox(shownPrefix + reason, forms::vbOKOnly);
}

void Isybau2006Writer::guarded(const QString& prefix, const std::function<void()>& part)
{
    try {
        part();
    } catch (const ExportStopped&) {
        throw;
    } catch (const IsyXMLFile::WriteFailure&) {
        throw; // the file is lost: Writex says so
    } catch (const std::exception& e) {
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
    forms::DoEvents();
}

int32_t Isybau2006Writer::Writex(const QString& strDatei, const QString& strLiegenschaft,
                                 const QStringList& colUntersuchung, int16_t /*iTyp*/, bool /*bAuswahl*/,
                                 int32_t /*lAuswahlId*/, int32_t lFormat)
{
    m_datei = strDatei;
    m_liegenschaftName = strLiegenschaft;
    m_surveys = colUntersuchung;
    m_format = lFormat;
    m_version = lFormat == 1 ? QStringLiteral("2006-10") : QStringLiteral("2013-02");
    m_kodierung = 0;
    m_failed = false;
    m_failure.clear();
    m_problems = 0;
    m_logged.clear();
    const QString fail = QStringLiteral("Fehler beim erstellen der Datei!") + kCrLf;

    // What the document names must exist before anything is written.
    try {
        m_liegenschaft.Recordset()->setFilter(QVariant(0));
        m_untersuchung.Recordset()->setFilter(QVariant(0));
        if (!m_liegenschaft.FindByName(strLiegenschaft)) {
            report(fail, QStringLiteral("Die Liegenschaft '%1' existiert nicht.").arg(strLiegenschaft));
            return -1;
        }
        m_propertyId = basic::CLng(m_liegenschaft.Value(QStringLiteral("ID")));
        if (m_surveys.isEmpty()) {
            report(fail, QStringLiteral("Es wurde keine Untersuchung angegeben."));
            return -1;
        }
        m_untersuchung.setParentId(m_propertyId);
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

    const bool existed = QFileInfo::exists(strDatei);
    m_runs = 0;
    if (!m_xml.OpenFile(strDatei)) {
        report(fail, CannotOpenText(strDatei, m_xml.OpenFailure()));
        return -1;
    }

    m_progress = forms::createProgressWindow(mainprogram::mainWindow());
    progress(QStringLiteral("Schreiben einer ISYBAU XML Datei"),
             QStringLiteral("Die Datei wird geöffnet ..."), 1);
    m_progress->Show();

    {
        // What the walk logs is written together, a few thousand rows at a time; the rows of an
        // export that fails go with its file.
        ErrorLogger::Batch rows;
        try {
            guarded(fail, [&] {
                m_xml.WriteBeginOfFile();
                m_xml.WriteStringVal(QStringLiteral("Version"), m_version, -1);
                progress(QStringLiteral("Schreiben einer ISYBAU XML Datei"),
                         QStringLiteral("Die Admindaten werden geschrieben ..."), 1);
                WriteAdmindaten();
                guarded(QStringLiteral("Fehler in WriteDatenkollektive!") + kCrLf,
                        [&] { WriteDatenkollektive(); });
            });
            // A document without a single inspected section or manhole is no export: an existing
            // file of that name stays as it was, and none is made.
            if (m_runs == 0) {
                rows.discard();
                m_xml.DiscardFile();
                m_progress->Hide();
                forms::MsgBox(NothingToExportText(existed ? strDatei : QString()),
                              forms::vbOKOnly | forms::vbInformation, QStringLiteral("Hinweis"));
                return -1;
            }
            if (m_progress)
                m_progress->SetMeldung2(QStringLiteral("Die Datei wird geschlossen ..."));
            guarded(fail, [&] {
                m_xml.CloseTo(1);
                m_xml.WriteEndOfFile();
                // The whole document is in its file before its rows are logged, and they are logged
                // before the file takes the target's place.
                m_xml.Flush();
                rows.flush();
                m_xml.CloseFile();
            });
        } catch (const IsyXMLFile::WriteFailure& e) {
            report(fail, e.description());
        } catch (const ExportStopped&) {
            // said already
        }
        if (m_failed) {
            rows.discard();
            m_xml.DiscardFile();
            m_progress->Hide();
            return -1;
        }
    }
    // The file is a file of its format only when the schema of its version says so.
    const int32_t result = m_problems + CheckFile();
    m_progress->Hide();
    return result;
}

QString Isybau2006Writer::SchemaOf(int32_t lFormat)
{
    return lFormat == 1 ? QStringLiteral("0610-export.xsd") : QStringLiteral("1302-export.xsd");
}

int32_t Isybau2006Writer::CheckFile()
{
    if (m_progress)
        m_progress->SetMeldung2(QStringLiteral("Die Datei wird geprüft ..."));
    QString findings;
    const QString schema = SchemaOf(m_format);
    const exchange::XmlValidation checked = exchange::ValidateXmlFile(m_datei, schema, &findings);
    if (checked == exchange::XmlValidation::Valid)
        return 0;
    if (checked == exchange::XmlValidation::NotStarted) {
        ErrorLogger::instance().LogFileError(
            kErrNichtImFormat, m_datei, 0, 0,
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
        ErrorLogger::instance().LogFileError(
            kErrNichtImFormat, m_datei, f.line, f.column,
            QStringLiteral("Die Datei entspricht nicht dem Schema %1 ihres Formats: %2")
                .arg(schema, text + where));
    }
    return int32_t(texts.size());
}

void Isybau2006Writer::LogOnce(const QString& kind, const Origin& origin, const QString& field,
                               const QString& text)
{
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(kind)
                            .arg(int(origin.tab))
                            .arg(origin.id)
                            .arg(origin.what, field);
    if (!m_logged.insert(key).second)
        return;
    ErrorLogger::instance().LogCheckError(kErrNichtImFormat, origin.tab, origin.id, QVariant(text));
    ++m_problems;
}

void Isybau2006Writer::Text(const Origin& origin, const QString& field, const QString& tag,
                            const QVariant& value, int max, int decimals, bool writeEmpty)
{
    if (m_xml.WriteVarValEx(tag, value, writeEmpty, max, decimals))
        LogOnce(
            QStringLiteral("gekürzt"), origin, field,
            QStringLiteral("Der Text im Feld %1 %2 ist länger als die %3 Zeichen des Elements %4 und wurde "
                           "gekürzt exportiert!")
                .arg(field, origin.what)
                .arg(max)
                .arg(tag));
}

bool Isybau2006Writer::Present(const Origin& origin, const QString& field, const QString& element,
                               const QVariant& value, bool eitherFormat)
{
    if (!basic::IsNull(value))
        return true;
    if (m_format != 1 || eitherFormat)
        LogOnce(QStringLiteral("fehlt"), origin, field,
                QStringLiteral(
                    "Im Feld %1 %2 fehlt der Wert, den das Element %3 im Format %4 verlangt; die Datei "
                    "entspricht nicht dem Format!")
                    .arg(field, origin.what, element, m_version));
    return false;
}

Isybau2006Writer::Origin Isybau2006Writer::PropertyOrigin() const
{
    return {TabNr::Liegenschaft, m_propertyId,
            QStringLiteral("der Liegenschaft '%1'").arg(m_liegenschaftName)};
}

Isybau2006Writer::Origin Isybau2006Writer::SurveyOrigin() const
{
    return {TabNr::Untersuchung, basic::CLng(m_untersuchung.Value(QStringLiteral("ID"))),
            QStringLiteral("der Untersuchung '%1'")
                .arg(basic::CStr(basic::Nz(m_untersuchung.Value(QStringLiteral("Name")), QString())))};
}

Isybau2006Writer::Origin Isybau2006Writer::SectionOrigin() const
{
    return {TabNr::UHaltung, basic::CLng(m_haltung.Value(QStringLiteral("ID"))),
            QStringLiteral("der Haltung/Leitung '%1'")
                .arg(basic::CStr(basic::Nz(m_haltung.Value(QStringLiteral("Name")), QString())))};
}

Isybau2006Writer::Origin Isybau2006Writer::ManholeOrigin() const
{
    return {TabNr::USchacht, basic::CLng(m_schacht.Value(QStringLiteral("ID"))),
            QStringLiteral("des Schachts '%1'")
                .arg(basic::CStr(basic::Nz(m_schacht.Value(QStringLiteral("Name")), QString())))};
}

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
            Text(property, QLatin1String(leaf.field), QLatin1String(leaf.tag),
                 m_liegenschaft.Value(QLatin1String(leaf.field)), leaf.max);
    };
    Present(property, QStringLiteral("LiegenschaftNr"), QStringLiteral("Liegenschaftsnummer"),
            m_liegenschaft.Value(QStringLiteral("LiegenschaftNr")));
    m_xml.WriteBeginTag(QStringLiteral("Admindaten"));
    m_xml.WriteBeginTag(QStringLiteral("Liegenschaft"));
    leaves(liegenschaft);
    m_xml.WriteEndTag(QStringLiteral("Liegenschaft"));
    m_xml.WriteBeginTag(QStringLiteral("Verwaltung"));
    leaves(verwaltung);
    const QVariant genehmigung = m_liegenschaft.Value(QStringLiteral("EinlGenehmigung"));
    if (!basic::IsNull(genehmigung))
        m_xml.WriteDate(QStringLiteral("AblaufEinleitungsgenehmigung"), genehmigung, false);
    m_xml.WriteVarValEx(QStringLiteral("Kommentar"), m_liegenschaft.Value(QStringLiteral("Bemerkung")), false,
                        -1, 3);
    m_xml.WriteEndTag(QStringLiteral("Verwaltung"));
    m_xml.WriteEndTag(QStringLiteral("Admindaten"));
}

void Isybau2006Writer::WriteDatenkollektive()
{
    const QDateTime today = basic::Now();
    m_xml.WriteBeginTag(QStringLiteral("Datenkollektive"));
    m_xml.WriteDblVal(QStringLiteral("Datenstatus"), 8, 1, 0);
    m_xml.WriteDate(QStringLiteral("Erstellungsdatum"), today, false);
    m_xml.WriteBeginTag(QStringLiteral("Kennungen"));
    m_xml.WriteBeginTag(QStringLiteral("Kollektiv"));
    m_xml.WriteStringVal(QStringLiteral("Kennung"), QStringLiteral("ZUS01"), -1);
    m_xml.WriteStringVal(QStringLiteral("Kollektivart"), QStringLiteral("2"), -1);
    m_xml.WriteBeginTag(QStringLiteral("Kollektiveigenschaft"));
    m_xml.WriteBeginTag(QStringLiteral("Zustandsdaten"));
    m_xml.WriteStringVal(QStringLiteral("Inspektion"), QStringLiteral("1"), -1);
    m_xml.WriteStringVal(QStringLiteral("Dichtheit"), QStringLiteral("0"), -1);
    if (!findSurvey(1))
        throw com::ComError(3021, QStringLiteral("Isybau2006Writer"),
                            QStringLiteral("Die Untersuchung '%1' existiert nicht.").arg(m_surveys.value(0)));
    const QVariant bemerkung = m_untersuchung.Value(QStringLiteral("Bemerkung"));
    m_xml.WriteStringVal(QStringLiteral("Film"),
                         UntersuchungHatFilmDaten(basic::CLng(m_untersuchung.Value(QStringLiteral("ID"))))
                             ? QStringLiteral("1")
                             : QStringLiteral("0"),
                         -1);
    m_xml.WriteEndTag(QStringLiteral("Zustandsdaten"));
    m_xml.WriteEndTag(QStringLiteral("Kollektiveigenschaft"));
    m_kodierung = modUtil::KodierungFromVersionsNr(
        basic::Nz(m_untersuchung.Value(QStringLiteral("VersionsNr")), QString()).toString(), m_format);
    m_xml.WriteStringVal(QStringLiteral("Regelwerk"),
                         QString::number(modUtil::RegelwerkFromKodierung(m_kodierung)), -1);
    m_xml.WriteDate(QStringLiteral("Bearbeitungsstand"), today, false);
    m_xml.WriteVarValEx(QStringLiteral("Kommentar"), bemerkung, false, -1, 3);
    m_xml.WriteEndTag(QStringLiteral("Kollektiv"));
    m_xml.WriteEndTag(QStringLiteral("Kennungen"));

    m_xml.WriteBeginTag(QStringLiteral("Zustandsdatenkollektiv"));
    m_xml.WriteStringVal(QStringLiteral("Kennung"), QStringLiteral("ZUS01"), -1);
    // The description holds 100 characters (the comment of the collective above the whole remark).
    Text(SurveyOrigin(), QStringLiteral("Bemerkung"), QStringLiteral("Beschreibung"), bemerkung, 100);
    m_xml.WriteBeginTag(QStringLiteral("Auftraege"));
    for (int32_t n = 1; n <= m_surveys.size(); ++n)
        WriteAuftrag(n);
    m_xml.WriteEndTag(QStringLiteral("Auftraege"));
    guarded(QStringLiteral("Fehler in WriteKennung!") + kCrLf, [&] { WriteKennung(); });
    WriteFilme();
    m_xml.WriteEndTag(QStringLiteral("Zustandsdatenkollektiv"));
    m_xml.WriteEndTag(QStringLiteral("Datenkollektive"));
}

void Isybau2006Writer::WriteAuftrag(int32_t n)
{
    m_xml.WriteBeginTag(QStringLiteral("Auftrag"));
    if (findSurvey(n)) {
        auto v = [&](const char* field) { return m_untersuchung.Value(QLatin1String(field)); };
        const Origin survey = SurveyOrigin();
        auto text = [&](const char* tag, const char* field, int max) {
            Text(survey, QLatin1String(field), QLatin1String(tag), v(field), max);
        };
        Text(survey, QStringLiteral("Name"), QStringLiteral("Auftragsbezeichnung"),
             basic::Nz(v("Name"), QString()), 60);
        text("Auftragsnummer", "Auftragsnummer", 40);
        m_xml.WriteStringVal(QStringLiteral("Auftragskennung"), QString::number(n), 6);
        m_xml.WriteDate(QStringLiteral("Auftragsdatum"), v("Auftragsdatum"), false);
        Present(survey, QStringLiteral("Auftragsart"), QStringLiteral("Auftragsart"), v("Auftragsart"));
        text("Auftragsart", "Auftragsart", 1);
        // A survey without firm or place (entered by hand, say) has them on its survey days: the order
        // carries those, which an import gives its days back.
        const auto orDay = [&](const char* field, const char* dayField) {
            const QVariant own = v(field);
            return basic::IsNull(own) || basic::CStr(own).trimmed().isEmpty() ? DayValue(dayField) : own;
        };
        Text(survey, QStringLiteral("InspektionsOrt"), QStringLiteral("Inspektionsort"),
             orDay("InspektionsOrt", "Ort"), 40);
        text("Inspektionszweck", "Inspektionszweck", 8);
        m_xml.WriteStringVal(QStringLiteral("Kodiersystem"), QString::number(m_kodierung), 6);
        Text(survey, QStringLiteral("Auftragnehmer"), QStringLiteral("Auftragnehmer"),
             orDay("Auftragnehmer", "Firma"), 60);
        text("Systemname", "Systemname", 40);
        text("Version", "Version", 10);
        m_xml.WriteDate(QStringLiteral("InspektionsdatumEnde"), v("InspektionsdatumEnde"), false);
    }
    m_xml.WriteEndTag(QStringLiteral("Auftrag"));
}

namespace {

// Calls row for every row of the (filtered) recordset, from the first.
void eachRow(const ado::RecordsetPtr& rs, const std::function<void()>& row)
{
    if (rs->bof() && rs->eof())
        return;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        row();
}

int32_t rowCount(const ado::RecordsetPtr& rs)
{
    return (rs->bof() && rs->eof()) ? 0 : rs->recordCount();
}

} // namespace

void Isybau2006Writer::WriteKennung()
{
    for (int32_t n = 1; n <= m_surveys.size(); ++n) {
        if (!findSurvey(n))
            continue;
        const int32_t surveyId = basic::CLng(m_untersuchung.Value(QStringLiteral("ID")));
        m_haltung.setParentId(surveyId);
        const ado::RecordsetPtr sections = m_haltung.Recordset();
        progress(QStringLiteral("Die Haltungs- und Leitungsdaten werden geschrieben"), QString(),
                 rowCount(sections));
        eachRow(sections, [&] {
            m_zustand.setParentId(basic::CLng(m_haltung.Value(QStringLiteral("ID"))));
            eachRow(m_zustand.Recordset(), [&] {
                m_inspektion.setParentId(basic::CLng(m_zustand.Value(QStringLiteral("ID"))));
                ++m_runs;
                WriteHaltZustand(n);
            });
            step();
        });
        m_schacht.setParentId(surveyId);
        const ado::RecordsetPtr manholes = m_schacht.Recordset();
        progress(QStringLiteral("Die Schachtdaten werden geschrieben"), QString(), rowCount(manholes));
        eachRow(manholes, [&] {
            m_zustandSchacht.setParentId(basic::CLng(m_schacht.Value(QStringLiteral("ID"))));
            eachRow(m_zustandSchacht.Recordset(), [&] {
                m_inspektionSchacht.setParentId(basic::CLng(m_zustandSchacht.Value(QStringLiteral("ID"))));
                ++m_runs;
                WriteSchachtZustand(n);
            });
            step();
        });
    }
}

void Isybau2006Writer::WriteFilme()
{
    for (int32_t n = 1; n <= m_surveys.size(); ++n) {
        m_xml.WriteBeginTag(QStringLiteral("Filme"));
        if (findSurvey(n))
            WriteFilm(n);
        m_xml.WriteEndTag(QStringLiteral("Filme"));
    }
}

void Isybau2006Writer::WriteFilm(int32_t n)
{
    const int32_t surveyId = basic::CLng(m_untersuchung.Value(QStringLiteral("ID")));
    m_film.setParentId(surveyId);
    m_haltung.setParentId(surveyId);
    const ado::RecordsetPtr films = m_film.Recordset();
    progress(QStringLiteral("Die Filmdaten werden geschrieben"), QString(), rowCount(films));
    const Origin survey = SurveyOrigin();
    eachRow(films, [&] {
        auto v = [&](const char* field) { return m_film.Value(QLatin1String(field)); };
        const int32_t filmId = basic::CLng(v("ID"));
        // What the file misses of a film is logged with the survey, the film named.
        const Origin film{survey.tab, survey.id,
                          QStringLiteral("des Films '%1' %2")
                              .arg(basic::CStr(basic::Nz(v("FilmName"), QString())), survey.what)};
        m_xml.WriteBeginTag(QStringLiteral("Film"));
        Present(film, QStringLiteral("FilmName"), QStringLiteral("Filmname"), v("FilmName"));
        Text(film, QStringLiteral("FilmName"), QStringLiteral("Filmname"), v("FilmName"), 255);
        m_xml.WriteStringVal(QStringLiteral("Auftragskennung"), QString::number(n), 6);
        Text(film, QStringLiteral("Filmpfad"), QStringLiteral("Filmpfad"), v("Filmpfad"), 255);
        const QVariant absolut = v("FilmpfadIstAbsolut");
        m_xml.WriteVarValEx(QStringLiteral("FilmpfadIstAbsolut"),
                            basic::IsNull(absolut) ? QVariant() : QVariant(basic::CLng(absolut) != 0), false,
                            -1, 3);
        Present(film, QStringLiteral("Videoablagereferenz"), QStringLiteral("Videoablagereferenz"),
                v("Videoablagereferenz"));
        Text(film, QStringLiteral("Videoablagereferenz"), QStringLiteral("Videoablagereferenz"),
             v("Videoablagereferenz"), 10);
        // The frame data of a film, when it has any: the format knows no empty Frame element, and
        // 2013-02 none without all three values.
        const QVariant fps = v("FrameFps"), start = v("FrameStart"), ende = v("FrameEnde");
        if (!basic::IsNull(fps) || !basic::IsNull(start) || !basic::IsNull(ende)) {
            m_xml.WriteBeginTag(QStringLiteral("Frame"));
            Present(film, QStringLiteral("FrameFps"), QStringLiteral("fps"), fps);
            m_xml.WriteVarValEx(QStringLiteral("fps"), fps, false, 3, 3);
            Present(film, QStringLiteral("FrameStart"), QStringLiteral("Start"), start);
            m_xml.WriteVarValEx(QStringLiteral("Start"), start, false, 10, 3);
            Present(film, QStringLiteral("FrameEnde"), QStringLiteral("Ende"), ende);
            m_xml.WriteVarValEx(QStringLiteral("Ende"), ende, false, 10, 3);
            m_xml.WriteEndTag(QStringLiteral("Frame"));
        }

        m_filmOffset.setParentId(filmId);
        const ado::RecordsetPtr offsets = m_filmOffset.Recordset();
        if (rowCount(offsets) > 0) {
            m_xml.WriteBeginTag(QStringLiteral("Offsets"));
            eachRow(offsets, [&] {
                m_xml.WriteBeginTag(QStringLiteral("Offset"));
                for (const char* field : {"TcFrameNr", "MPEGFrameNr"}) {
                    const QVariant value = m_filmOffset.Value(QLatin1String(field));
                    Present(film, QLatin1String(field), QLatin1String(field), value);
                    m_xml.WriteVarValEx(QLatin1String(field), value, false, 10, 3);
                }
                m_xml.WriteEndTag(QStringLiteral("Offset"));
            });
            m_xml.WriteEndTag(QStringLiteral("Offsets"));
        }

        m_xml.WriteBeginTag(QStringLiteral("FilmObjekte"));
        m_filmObjekt.setParentId(filmId);
        int32_t objects = 0;
        eachRow(m_filmObjekt.Recordset(), [&] {
            const QVariant sectionId = m_filmObjekt.Value(QStringLiteral("UHaltungID"));
            if (basic::IsNull(sectionId) || !m_haltung.FindById(basic::CLng(sectionId)))
                return;
            ++objects;
            const Origin object{
                film.tab, film.id,
                QStringLiteral("des Objekts '%1' %2")
                    .arg(basic::CStr(basic::Nz(m_haltung.Value(QStringLiteral("Name")), QString())),
                         film.what)};
            m_xml.WriteBeginTag(QStringLiteral("FilmObjekt"));
            Text(object, QStringLiteral("Name"), QStringLiteral("Objektbezeichnung"),
                 m_haltung.Value(QStringLiteral("Name")), 30);
            Present(object, QStringLiteral("Typ"), QStringLiteral("Typ"),
                    m_filmObjekt.Value(QStringLiteral("Typ")));
            m_xml.WriteVarValEx(QStringLiteral("Typ"), m_filmObjekt.Value(QStringLiteral("Typ")), false, 1,
                                3);
            m_xml.WriteVarValEx(QStringLiteral("Inspektionsrichtung"),
                                m_filmObjekt.Value(QStringLiteral("InspRichtung")), false, 1, 3);
            m_xml.WriteEndTag(QStringLiteral("FilmObjekt"));
        });
        // The format 2013-02 knows no film that shows no inspected object.
        if (objects == 0)
            Present(film, QStringLiteral("FilmObjekt"), QStringLiteral("FilmObjekt"), QVariant());
        m_xml.WriteEndTag(QStringLiteral("FilmObjekte"));
        m_xml.WriteEndTag(QStringLiteral("Film"));
        step();
    });
}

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

QDateTime Isybau2006Writer::GetUntersuchungstagDatum(const QVariant& varId)
{
    return DayDate(varId).value_or(basic::Now());
}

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
