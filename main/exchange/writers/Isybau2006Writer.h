#pragma once
// The condition-data writer of ISYBAU XML files in the versions "2006-10" (format 1) and "2013-02"
// (any other format): the administrative data of one property, one condition-data collective with
// one order per listed survey, every inspection run of the surveys' sections and manholes with its
// observations and assessment, and the films of the surveys.
//
// The surveys are looked up among the surveys of the chosen property. The document's coding system
// (Kodiersystem) follows the first survey's version and the format (modUtil::KodierungFromVersionsNr)
// and decides the code catalogue, the optional elements and the assessment method.
//
// The file takes the place of the target only when the whole document was written: an export that
// fails (a part that cannot be written, a full disk) ends at its first failure, says why once (in a
// message box, or to the caller alone: Failure), drops its file and the rows it logged, and leaves
// the file that was there as it was (-1).
//
// What the format cannot take as the project holds it is logged to the error log, each row counted
// in the result, so that an export is faultless (0) only when the file is a file of its format:
//  - a text longer than its element is cut to the element's length, the length of the published
//    format in characters as its schemas count them (916, with the record and the field);
//  - a run's temperature with decimals, which the format 2013-02 holds in whole degrees, is written
//    rounded, halves to even (916, with the run, the value and what the file holds);
//  - a value that the format 2013-02 requires and the project does not hold is left out (the file is
//    then no file of the format) and logged once for its record and field (916): the property's
//    number, the order's kind, a section's kind and node types, a run's direction, an observation's
//    station, position in the video and code, a film's name, storage reference and objects, an
//    object's kind, the three frame values of a film that has frame data, the frame numbers of an
//    offset; those that a file of 2006-10 needs as well (the program's own import misses them) are
//    logged in either format: a section's kind (its Anlagentyp then written empty) and node names,
//    a run's direction, a section observation's station, an observation's code;
//  - a run without a survey day (or one without a date) gets the day of the export as its
//    Inspektionsdatum and is logged as lacking its date (916), in either format;
//  - a drainage kind, profile or repair method of the program's lists that the 2013-02 lists do not
//    know is left out (914, 915);
//  - the file is checked against the shipped schema of its version (Schema/0610-export.xsd,
//    Schema/1302-export.xsd) by the outside validator, which reads the document while it is
//    written (exchange::StreamValidation) and gives the findings a check of the finished file
//    gives: each finding is logged once with its first place in the file and the count of its
//    places (916), a validator that cannot run is logged too.
// The rows are kept while the export runs and go into the log with the file (ExportLog.h): the
// whole document is written and its check ended, its rows are written, the file takes the
// target's place, and the rows are stored; an export that fails or is killed leaves none of them
// in the log (and stops its validator).
//
// The sections, manholes, runs, observations, films and survey days of each survey are read once,
// for that survey alone, into recordsets of the writer's own (SurveyRows.h), in the order of the
// program's shared recordsets of their tables; the shared recordsets are neither read nor filtered
// nor moved by the export (an edit pending in one of them is saved first, so that the file holds
// it), and an export costs by the rows of its surveys, not by those of the project. The property
// and survey recordsets are left without a filter.
#include "writers/ExportLog.h"
#include "writers/IsyXMLFile.h"
#include "writers/SurveyRows.h"

#include "records/TabLiegenschaft.h"
#include "records/TabUntersuchung.h"

#include "errors/ErrorType.h"
#include "forms/Progress.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace exchange {
class StreamValidation;
}

class Isybau2006Writer {
public:
    Isybau2006Writer();
    ~Isybau2006Writer();
    Isybau2006Writer(const Isybau2006Writer&) = delete;
    Isybau2006Writer& operator=(const Isybau2006Writer&) = delete;

    // Writes the file. 0 when the whole document was written and its check found nothing; the count
    // of the rows logged (the values cut, left out or missing, the findings of the check) when only
    // they were; -1 when the property or a survey is not found, the survey list is empty, the file
    // cannot be made or written (a full disk), or a part failed: the first failure is said once
    // (Failure), and the file before stays as it was.
    // A document without any section or manhole run is not written: the message "Die
    // Exportabfrage ergab keine Treffermenge. ..." (NothingToExportText) says so, an existing file
    // stays as it was, and the result is -1. iTyp, bAuswahl and lAuswahlId are accepted and not
    // used.
    int32_t Writex(const QString& strDatei, const QString& strLiegenschaft,
                   const QStringList& colUntersuchung, int16_t iTyp, bool bAuswahl, int32_t lAuswahlId,
                   int32_t lFormat);

    // The coding system of the document written last (0 before).
    int32_t Kodierung() const { return m_kodierung; }
    // Why the last Writex failed (-1), as its message box says it (without the line "Fehler beim
    // erstellen der Datei!" before it); empty when it did not fail or found nothing to export.
    const QString& Failure() const { return m_failure; }
    // Whether a failure is shown in a message box (True when the writer is made): a caller that
    // passes Failure on to its own caller shows none.
    void setShowFailures(bool shown) { m_showFailures = shown; }

    // The date of a survey day; the current date and time when the id is Null, names no day, or
    // the day has no date.
    static QDateTime GetUntersuchungstagDatum(const QVariant& varId);
    // The IsybauID of a profile type; 0 when no row of Art_Profil has that id.
    static QVariant GetIsybauID(const QVariant& varId);
    // Whether the survey has at least one film.
    static bool UntersuchungHatFilmDaten(int32_t lId);

    // The shipped schema of the exports of the format (1: 2006-10, else 2013-02).
    static QString SchemaOf(int32_t lFormat);

private:
    // The record a value comes from, as a logged row names it: its table and id, and the words for
    // it in the row's text ("der Untersuchung 'U1'"). The words for an observation are made only
    // when a row names it, from its station and the words for its object (what).
    struct Origin {
        Origin() = default;
        Origin(TabNr t, int32_t i, QString w) : tab(t), id(i), what(std::move(w)) {}
        TabNr tab = TabNr::Unbekannt;
        int32_t id = 0;
        QString what;
        bool observation = false;
        QVariant station;
        QString text() const;
    };
    // A text (or any value) leaf of a field: cut to max characters, a cut logged (916). The field
    // and tag are the writer's own names (plain ASCII).
    void Text(const Origin& origin, const char* field, const char* tag, const QVariant& value, int max,
              int decimals = 3, bool writeEmpty = false);
    // Whether a value that the format 2013-02 requires is there; in a 2013-02 document (in either
    // format with eitherFormat) a missing one is logged (916) once for its record and field.
    bool Present(const Origin& origin, const char* field, const char* element, const QVariant& value,
                 bool eitherFormat = false);
    // The lining of a section or manhole as the format's list holds it (0 to 9, in both formats): a
    // row of the project's list beyond them (an older project keeps such rows for linings the list
    // has no kind for) is left out and logged (916).
    QVariant PublishedLining(const Origin& origin, const QVariant& id);
    // Logs the text (916) for the record, once for each kind of row and field.
    void LogOnce(const QString& kind, const Origin& origin, const QString& field, const QString& text);
    // The end of the check of the written file against the shipped schema of its version; the rows
    // it logged.
    int32_t CheckFile();
    Origin PropertyOrigin() const;
    Origin SurveyOrigin() const;
    Origin SectionOrigin() const;
    Origin ManholeOrigin() const;

    // Runs one part; its failure ends the export: said with the prefix (report), and the walk left.
    // A file that cannot be written (IsyXMLFile::WriteFailure) leaves it for Writex to say.
    void guarded(const QString& prefix, const std::function<void()>& part);
    // The export has failed: the first failure is kept and shown (shownPrefix before the reason).
    void report(const QString& shownPrefix, const QString& reason);
    // The date of a survey day; none when the id is Null, names no day, the day has no date, or the
    // day cannot be read.
    static std::optional<QDateTime> DayDate(const QVariant& varId);
    // The same from the days of the survey being written, read once with it (a day of another
    // survey is read by itself, once).
    std::optional<QDateTime> dayOf(const QVariant& varId);
    // Reads the rows of the survey that WriteKennung writes (its sections with their runs and
    // observations, its manholes with theirs, its survey days), and those that WriteFilm writes.
    void readSurvey(int32_t surveyId);
    void readSections(int32_t surveyId);
    void readFilms(int32_t surveyId);
    // The firm and the place of the first survey day of the current survey (by date) that has one.
    QVariant DayValue(const char* field) const;
    void progress(const QString& line1, const QString& line2, int32_t max);
    void step();

    void WriteAdmindaten();
    void WriteDatenkollektive();
    void WriteAuftrag(int32_t n);
    void WriteKennung();
    void WriteFilme();
    void WriteFilm(int32_t n);
    void WriteHaltZustand(int32_t n);
    void WriteInspZustHalt();
    void WriteSchachtZustand(int32_t n);
    void WriteInspZustSchacht();
    // The groups that sections and manholes share: the location, the run's data of the survey
    // (codeMax: the length of the coded values, 2 for sections and 1 for manholes) and the
    // object's assessment (its column names differ).
    void WriteLage(const SurveyRows& object, const Origin& origin);
    void WriteUntersuchung(const SurveyRows& run, const Origin& origin, int32_t n, int codeMax);
    void WriteBewertung(const SurveyRows& object, const Origin& origin, const char* zahlVorlaeufig,
                        const char* zahlEndgueltig, const char* klasseAutomatisch, const char* klasseManuell);
    void WriteKlassifizierung(const SurveyRows& value);
    // The position element (Timecode, Frame, Videozaehler) of the current observation.
    // False when the observation has none (nothing is written).
    bool WritePosition(const SurveyRows& value);
    // The observation code by the coding system; the main code and first characterisation of a
    // 2006 code come back for the renovation elements. An undefined code (a placeholder id) is the
    // code its remark names.
    // False when no code was written, or an empty one.
    bool WriteCode(const QVariant& codeId, const QVariant& remark, bool manhole, QVariant& mainCode,
                   QVariant& char1);
    // The whole code text of a code id in the catalogue of the document's coding system (the 2006,
    // 2001 or 96 catalogue of sections or manholes); empty for Null or an id the catalogue lacks.
    // Each id is looked up once for a document.
    QString CodeText(const QVariant& codeId, bool manhole);
    QString Bewertungsverfahren() const;
    // The code of a section's drainage kind (Kanalart) or profile (Profilart) as the file takes it:
    // in a 2013-02 document a code that the format's reference list does not know is left out
    // (Null) and logged (914, counted); the row of no drainage kind ("--") is left out alone.
    QVariant PublishedCode(const char* field, const QVariant& code);
    // The repair method of the current manhole observation as the file takes it: in a 2013-02
    // document a method that the format's list does not hold (it ends at G, besides Z; the program
    // reads H and I from earlier files) is left out (Null) and logged (915, counted).
    QVariant PublishedRepairMethod(const QVariant& method);
    // Positions the survey table on the n-th survey of the list (from 1); False when not found.
    bool findSurvey(int32_t n);

    TabLiegenschaft m_liegenschaft;
    TabUntersuchung m_untersuchung;
    // The rows of the survey being written.
    SurveyRows m_sections, m_sectionRuns, m_sectionObservations;
    SurveyRows m_manholes, m_manholeRuns, m_manholeObservations;
    SurveyRows m_films, m_filmObjects, m_filmOffsets;
    int32_t m_sectionsOf = 0; // the survey whose sections m_sections holds (0: none)
    std::unordered_map<int32_t, std::optional<QDateTime>> m_days; // the dates of survey days, by id
    QHash<qint64, QString> m_codeTexts; // CodeText of the document, by id and kind (manhole or not)

    IsyXMLFile m_xml;
    std::unique_ptr<exchange::StreamValidation> m_check; // of the document being written
    std::unique_ptr<forms::ProgressWindow> m_progress;

    QString m_datei;
    QString m_liegenschaftName;
    QStringList m_surveys;
    int32_t m_propertyId = 0;
    int32_t m_format = 1;
    QString m_version;
    int32_t m_kodierung = 0;
    bool m_failed = false;
    QString m_failure;
    bool m_showFailures = true;
    int32_t m_runs = 0;         // the section and manhole runs written
    int32_t m_problems = 0;     // the rows logged for values cut, left out or missing
    ExportLog m_log;            // the rows logged, until they go into the error log with the file
    std::set<QString> m_logged; // what was logged: the kind, table, record and field of each row
};
