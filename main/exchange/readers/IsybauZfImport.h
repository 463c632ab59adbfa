#pragma once
// The film-data import of ISYBAU ZF files: the films of one survey of the file (elements in no
// namespace: //Untersuchung with Systemname, Film with its Frame data, its objects and its
// time-code offsets) go into the films, film objects and offsets of a survey of the project.
//
// A film is found by its name in the survey or added; a film object by its section, kind and
// direction, else by its name in the film, or added; the offsets of a film are replaced by those of
// the file, and only once all of the new ones are stored (a film whose new offsets fail keeps its
// old ones). Every problem writes one error-log row and counts; a run that imports no film says so
// in the error log. Read returns the count, -1 when the read fails as a whole (the file does not
// load or names no survey, the property or the survey is missing, a film that cannot be read or
// stored, a failure that ends the transaction, an unexpected error): its reason is then the
// ParseError and the text of a row of the error log.
//
// A run is all or nothing: the films, film objects and offsets and the run's row of table Import
// are written in one transaction, which is committed at the end of a read that did not fail; a read
// that fails as a whole is rolled back (the rows it logged to FehlerLog are kept), so that it, or a
// run killed halfway, leaves the project as it was.
#include "readers/XmlReaderPosition.h"

#include "xml/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class TabUHaltung;
class tabFilm;
namespace ado {
class Recordset;
}
class TabFilmObjekt;
class TabFilmOffset;

class IsybauZfImport : public XmlReaderPosition {
    Q_OBJECT
    Q_PROPERTY(QString ParseError READ ParseError)
public:
    IsybauZfImport();
    ~IsybauZfImport() override;

    QString ParseError() const { return m_parseError; }
    // The survey names PreRead found, each once, in document order.
    const QStringList& UntersCollection() const { return m_surveys; }

    // 0 when the file loads and names at least one survey (listed in UntersCollection); -1 with
    // ParseError otherwise. Writes nothing.
    int32_t PreRead(const QString& strDatei);
    // Imports the films of the file's survey strUntersNameInDatei into the survey strUntersuchung of
    // the property strLiegenschaft.
    int32_t Read(const QString& strDatei, const QString& strLiegenschaft, const QString& strUntersuchung,
                 const QString& strUntersNameInDatei);

private:
    bool load(const QString& path, xml::Document& doc);
    // The films of one survey element; the number of films stored.
    int32_t ImportFilmDaten(const QList<xml::Node>& films, int32_t surveyId);
    // One object of a film, of the kind typ (1 section, 2 line).
    void FilmObjekt(const xml::Node& anlage, int32_t filmId, int32_t surveyId, int32_t typ);
    void Offsets(const QList<xml::Node>& offsets, int32_t filmId);
    void logProblem(const QString& text);
    // The text for a column of the recordset: cut to the column when it is longer, and then reported
    // (1302 with the label and the lengths) for the record of the kind typ named recordName (the
    // text as stored when none is given).
    QString fitted(const QString& text, ado::Recordset& rs, const QString& column, const xml::Node& element,
                   const QString& typ, const QString& label, const std::optional<QString>& recordName);
    // A failure that ends the whole read (rolled back): its reason, which ParseError gives, and
    // whether a row of the error log names it already.
    struct ReadFailed {
        QString reason;
        bool logged = false;
    };
    // A read that failed as a whole: the reason as ParseError and in a row of the error log; -1.
    int32_t Failed(const QString& reason);

    QString m_parseError;
    QStringList m_surveys;
    int32_t m_errors = 0;
    std::unique_ptr<TabUHaltung> m_haltung;
    std::unique_ptr<tabFilm> m_film;
    std::unique_ptr<TabFilmObjekt> m_filmObjekt;
    std::unique_ptr<TabFilmOffset> m_filmOffset;
};
