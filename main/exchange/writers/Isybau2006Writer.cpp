#include "writers/Isybau2006Writer.h"

#include "writers/ExportTarget.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "codes/RefTabs.h"
#include "core/windows/BasicMainWindow.h"
#include "core/app/MainProgram.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"

#include <QFileInfo>

#include <exception>

namespace {

using isybau::kCrLf;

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

bool Isybau2006Writer::guarded(const QString& prefix, const std::function<void()>& part)
{
    const int depth = m_xml.Depth();
    try {
        part();
        return true;
    } catch (const std::exception& e) {
        m_failed = true;
        forms::MsgBox(prefix + isybau::ErrorDescription(e), forms::vbOKOnly);
        try {
            m_xml.CloseTo(depth);
        } catch (const std::exception&) {
            // the file itself fails: Writex reports it when it closes the file
        }
        return false;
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
    m_leftOut = 0;
    const QString fail = QStringLiteral("Fehler beim erstellen der Datei!") + kCrLf;

    // What the document names must exist before anything is written.
    try {
        m_liegenschaft.Recordset()->setFilter(QVariant(0));
        m_untersuchung.Recordset()->setFilter(QVariant(0));
        if (!m_liegenschaft.FindByName(strLiegenschaft)) {
            forms::MsgBox(fail +
                              QStringLiteral("Die Liegenschaft '%1' existiert nicht.").arg(strLiegenschaft),
                          forms::vbOKOnly);
            return -1;
        }
        m_propertyId = basic::CLng(m_liegenschaft.Value(QStringLiteral("ID")));
        if (m_surveys.isEmpty()) {
            forms::MsgBox(fail + QStringLiteral("Es wurde keine Untersuchung angegeben."), forms::vbOKOnly);
            return -1;
        }
        m_untersuchung.setParentId(m_propertyId);
        for (int32_t n = 1; n <= m_surveys.size(); ++n) {
            if (!findSurvey(n)) {
                forms::MsgBox(
                    fail + QStringLiteral("Die Untersuchung '%1' existiert in der Liegenschaft '%2' nicht.")
                               .arg(m_surveys.at(n - 1), strLiegenschaft),
                    forms::vbOKOnly);
                return -1;
            }
        }
    } catch (const std::exception& e) {
        forms::MsgBox(fail + isybau::ErrorDescription(e), forms::vbOKOnly);
        return -1;
    }

    const bool existed = QFileInfo::exists(strDatei);
    m_runs = 0;
    if (!m_xml.OpenFile(strDatei)) {
        forms::MsgBox(fail + CannotOpenText(strDatei, m_xml.OpenFailure()), forms::vbOKOnly);
        return -1;
    }

    m_progress = forms::createProgressWindow(mainprogram::mainWindow());
    progress(QStringLiteral("Schreiben einer ISYBAU XML Datei"),
             QStringLiteral("Die Datei wird geöffnet ..."), 1);
    m_progress->Show();

    guarded(fail, [&] {
        m_xml.WriteBeginOfFile();
        m_xml.WriteStringVal(QStringLiteral("Version"), m_version, -1);
        progress(QStringLiteral("Schreiben einer ISYBAU XML Datei"),
                 QStringLiteral("Die Admindaten werden geschrieben ..."), 1);
        WriteAdmindaten();
        guarded(QStringLiteral("Fehler in WriteDatenkollektive!") + kCrLf, [&] { WriteDatenkollektive(); });
    });

    int32_t result = m_failed ? -1 : m_leftOut;
    // A document without a single inspected section or manhole is no export: an existing file of
    // that name stays as it was, and none is made.
    if (!m_failed && m_runs == 0) {
        m_xml.DiscardFile();
        m_progress->Hide();
        forms::MsgBox(NothingToExportText(existed ? strDatei : QString()),
                      forms::vbOKOnly | forms::vbInformation, QStringLiteral("Hinweis"));
        return -1;
    }
    try {
        if (m_progress)
            m_progress->SetMeldung2(QStringLiteral("Die Datei wird geschlossen ..."));
        if (m_xml.Depth() > 0) {
            m_xml.CloseTo(1);
            m_xml.WriteEndOfFile();
        }
        m_xml.CloseFile();
    } catch (const std::exception& e) {
        forms::MsgBox(fail + isybau::ErrorDescription(e), forms::vbOKOnly);
        result = -1;
        try {
            m_xml.CloseFile();
        } catch (const std::exception&) {
            // already reported
        }
    }
    m_progress->Hide();
    return result;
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
    static const Leaf liegenschaft[] = {{"Liegenschaftsnummer", "LiegenschaftNr", 20},
                                        {"Objektnummer", "LKennummer", 4},
                                        {"Liegenschaftsbezeichnung", "Liegenschaft", 40},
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
    auto leaves = [&](const auto& table) {
        for (const Leaf& leaf : table)
            m_xml.WriteVarValEx(QLatin1String(leaf.tag), m_liegenschaft.Value(QLatin1String(leaf.field)),
                                false, leaf.max, 3);
    };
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
    m_xml.WriteVarValEx(QStringLiteral("Beschreibung"), bemerkung, false, -1, 3);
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
        m_xml.WriteStringVal(QStringLiteral("Auftragsbezeichnung"),
                             basic::Nz(v("Name"), QString()).toString(), 60);
        m_xml.WriteVarValEx(QStringLiteral("Auftragsnummer"), v("Auftragsnummer"), false, 40, 3);
        m_xml.WriteStringVal(QStringLiteral("Auftragskennung"), QString::number(n), 6);
        m_xml.WriteDate(QStringLiteral("Auftragsdatum"), v("Auftragsdatum"), false);
        m_xml.WriteVarValEx(QStringLiteral("Auftragsart"), v("Auftragsart"), false, 1, 3);
        m_xml.WriteVarValEx(QStringLiteral("Inspektionsort"), v("InspektionsOrt"), false, 40, 3);
        m_xml.WriteVarValEx(QStringLiteral("Inspektionszweck"), v("Inspektionszweck"), false, 8, 3);
        m_xml.WriteStringVal(QStringLiteral("Kodiersystem"), QString::number(m_kodierung), 6);
        m_xml.WriteVarValEx(QStringLiteral("Auftragnehmer"), v("Auftragnehmer"), false, 60, 3);
        m_xml.WriteVarValEx(QStringLiteral("Systemname"), v("Systemname"), false, 40, 3);
        m_xml.WriteVarValEx(QStringLiteral("Version"), v("Version"), false, 10, 3);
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
    eachRow(films, [&] {
        auto v = [&](const char* field) { return m_film.Value(QLatin1String(field)); };
        const int32_t filmId = basic::CLng(v("ID"));
        m_xml.WriteBeginTag(QStringLiteral("Film"));
        m_xml.WriteVarValEx(QStringLiteral("Filmname"), v("FilmName"), false, 255, 3);
        m_xml.WriteStringVal(QStringLiteral("Auftragskennung"), QString::number(n), 6);
        m_xml.WriteVarValEx(QStringLiteral("Filmpfad"), v("Filmpfad"), false, 255, 3);
        const QVariant absolut = v("FilmpfadIstAbsolut");
        m_xml.WriteVarValEx(QStringLiteral("FilmpfadIstAbsolut"),
                            basic::IsNull(absolut) ? QVariant() : QVariant(basic::CLng(absolut) != 0), false,
                            -1, 3);
        m_xml.WriteVarValEx(QStringLiteral("Videoablagereferenz"), v("Videoablagereferenz"), false, 10, 3);
        // The frame data of a film, when it has any: the format knows no empty Frame element.
        const QVariant fps = v("FrameFps"), start = v("FrameStart"), ende = v("FrameEnde");
        if (!basic::IsNull(fps) || !basic::IsNull(start) || !basic::IsNull(ende)) {
            m_xml.WriteBeginTag(QStringLiteral("Frame"));
            m_xml.WriteVarValEx(QStringLiteral("fps"), fps, false, 3, 3);
            m_xml.WriteVarValEx(QStringLiteral("Start"), start, false, 10, 3);
            m_xml.WriteVarValEx(QStringLiteral("Ende"), ende, false, 10, 3);
            m_xml.WriteEndTag(QStringLiteral("Frame"));
        }

        m_filmOffset.setParentId(filmId);
        const ado::RecordsetPtr offsets = m_filmOffset.Recordset();
        if (rowCount(offsets) > 0) {
            m_xml.WriteBeginTag(QStringLiteral("Offsets"));
            eachRow(offsets, [&] {
                m_xml.WriteBeginTag(QStringLiteral("Offset"));
                m_xml.WriteVarValEx(QStringLiteral("TcFrameNr"),
                                    m_filmOffset.Value(QStringLiteral("TcFrameNr")), false, 10, 3);
                m_xml.WriteVarValEx(QStringLiteral("MPEGFrameNr"),
                                    m_filmOffset.Value(QStringLiteral("MPEGFrameNr")), false, 10, 3);
                m_xml.WriteEndTag(QStringLiteral("Offset"));
            });
            m_xml.WriteEndTag(QStringLiteral("Offsets"));
        }

        m_xml.WriteBeginTag(QStringLiteral("FilmObjekte"));
        m_filmObjekt.setParentId(filmId);
        eachRow(m_filmObjekt.Recordset(), [&] {
            const QVariant sectionId = m_filmObjekt.Value(QStringLiteral("UHaltungID"));
            if (basic::IsNull(sectionId) || !m_haltung.FindById(basic::CLng(sectionId)))
                return;
            m_xml.WriteBeginTag(QStringLiteral("FilmObjekt"));
            m_xml.WriteVarValEx(QStringLiteral("Objektbezeichnung"), m_haltung.Value(QStringLiteral("Name")),
                                false, 30, 3);
            m_xml.WriteVarValEx(QStringLiteral("Typ"), m_filmObjekt.Value(QStringLiteral("Typ")), false, 1,
                                3);
            m_xml.WriteVarValEx(QStringLiteral("Inspektionsrichtung"),
                                m_filmObjekt.Value(QStringLiteral("InspRichtung")), false, 1, 3);
            m_xml.WriteEndTag(QStringLiteral("FilmObjekt"));
        });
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

QDateTime Isybau2006Writer::GetUntersuchungstagDatum(const QVariant& varId)
{
    QDateTime result = basic::Now();
    if (basic::IsNull(varId))
        return result;
    try {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT UtagDatum FROM Untersuchungstag WHERE ID = ?"),
            QVariantList{basic::CLng(varId)});
        if (!(rs->bof() && rs->eof()) && !basic::IsNull(rs->value(0)))
            result = basic::CDate(rs->value(0));
        rs->close();
    } catch (const std::exception&) {
        // the current date and time stand
    }
    return result;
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
