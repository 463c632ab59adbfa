/*
 * Imports the films of one survey from an XML file, together with the sections they show and their
 * frame offsets. PreRead collects the survey names found in a file; Read loads the file anew,
 * finds the target property and survey, and opens a transaction in which ImportFilmDaten stores a
 * film before FilmObjekt and Offsets attach rows to its ID. Problems that spare the run go through
 * logProblem and are counted, while ReadFailed carries a fatal one up to Read, which rolls back.
 * m_tabelle and m_feld follow the place being worked on, and m_feld goes into the log entries.
 */
#include "readers/IsybauZfImport.h"

#include "readers/ImportRow.h"
#include "readers/TextFit.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "core/project/modDBUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchung.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "xml/XmlErrors.h"
#include "xml/XsdLexical.h"

#include <cmath>
#include <exception>

namespace {

using isybau::kCrLf;

QString textOf(const xml::Node& node, const QString& xpath)
{
    return modIsyXmlUtil::GetNodeText(node, xpath).toString();
}

// A number of the file, read as the XML Schema types read numbers (an xsd:integer or xsd:decimal: a
// sign, leading zeros and blanks around it allowed, "." as decimal separator); Null for an empty
// text. A whole number is taken exactly, one beyond 32 bits as a 64-bit number (the columns of whole
// numbers hold 64 bits: a frame number of ten digits); a decimal with nothing after its point
// ("25.0") is whole too. A text that is no number, or a whole number beyond 64 bits, throws,
// naming the element.
QVariant numberOf(const QString& text, const QString& element, bool whole)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (whole) {
        // A text in integer form never passes through a double, so its digits stay exact:
        // "3000000000" exceeds 2147483647 and comes back as a 64-bit value.
        if (const std::optional<xsd::Integer> n = xsd::parseInteger(QStringView(t))) {
            if (const std::optional<int32_t> v = n->toInt32())
                return QVariant(*v);
            if (const std::optional<int64_t> v = n->toInt64())
                return QVariant(qlonglong(*v));
            throw com::ComError(
                6, QStringLiteral("IsybauZfImport"),
                QStringLiteral("Der Wert '%1' von %2 liegt außerhalb des Bereichs der ganzen Zahlen.")
                    .arg(xml::excerpt(t), element));
        }
    }
    // Reached for decimals, and for whole numbers whose text is not in integer form. With whole
    // set, "25.0" equals its floor and passes, while "25.5" raises error 13.
    const std::optional<double> v = xsd::parseDecimal(QStringView(t));
    if (!v || !std::isfinite(*v) || (whole && *v != std::floor(*v)))
        throw com::ComError(
            13, QStringLiteral("IsybauZfImport"),
            QStringLiteral("Der Wert '%1' von %2 ist keine %3.")
                .arg(xml::excerpt(t), element, whole ? QStringLiteral("ganze Zahl") : QStringLiteral("Zahl")));
    if (!whole)
        return QVariant(*v);
    const std::optional<int32_t> n = basic::ToLong(*v);
    if (!n)
        throw com::ComError(6, QStringLiteral("IsybauZfImport"),
                            QStringLiteral("Der Wert '%1' von %2 liegt außerhalb des Bereichs der ganzen Zahlen.")
                                .arg(xml::excerpt(t), element));
    return QVariant(*n);
}

// The kind of an object of a film (its Typ, an integer by its value: " 1 " and "01" are 1): 1 to 4,
// or 0 for a text that is none of them.
int32_t objectKindOf(const QString& text)
{
    const std::optional<xsd::Integer> n = xsd::parseInteger(QStringView(text));
    // A number too large for 32 bits has no value here and ends as 0 too, like a text that is no
    // number.
    const std::optional<int32_t> kind = n ? n->toInt32() : std::nullopt;
    return kind && *kind >= 1 && *kind <= 4 ? *kind : 0;
}

// Drops a half-filled row, which would otherwise stay pending in a recordset that is used again
// for the next object. It is called from catch blocks, so an error of its own must not replace the
// one being handled.
void cancelPendingIsybauZfImport(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
    } catch (const std::exception&) {
        // nothing more to drop
    }
}

} // namespace

IsybauZfImport::IsybauZfImport()
    : m_haltung(std::make_unique<TabUHaltung>()), m_film(std::make_unique<tabFilm>()),
      m_filmObjekt(std::make_unique<TabFilmObjekt>()), m_filmOffset(std::make_unique<TabFilmOffset>())
{
    m_tabelle = QStringLiteral("Film");
}

IsybauZfImport::~IsybauZfImport() = default;

// For problems the run can survive: the count kept here is what Read returns after a commit. The
// entry carries m_feld, so that must be set before the work that may fail.
void IsybauZfImport::logProblem(const QString& text)
{
    ErrorLogger::instance().LogImportError(this, nullptr, text, m_feld);
    ++m_errors;
}

// Ends a run: keeps the reason in m_parseError, logs it and returns -1, so that a caller can
// return its result directly. m_feld is cleared first because the reason concerns the run and not
// one field.
int32_t IsybauZfImport::Failed(const QString& reason)
{
    m_parseError = reason;
    m_feld.clear();
    // Not counted: the result is -1.
    ErrorLogger::instance().LogImportError(this, nullptr, reason, m_feld);
    return -1;
}

bool IsybauZfImport::load(const QString& path, xml::Document& doc)
{
    doc = xml::Document::load(path);
    if (doc.ok())
        return true;
    // The reason is just kept here. Read passes it on to Failed to have it logged, whereas PreRead
    // leaves the log untouched.
    m_parseError = isybau::ParseErrorText(path, doc.error());
    return false;
}

int32_t IsybauZfImport::PreRead(const QString& strDatei)
{
    m_errors = 0;
    m_datei = strDatei;
    try {
        xml::Document doc;
        if (!load(strDatei, doc))
            return -1;
        const QList<xml::Node> surveys = doc.select(QStringLiteral("//Untersuchung"));
        if (surveys.isEmpty()) {
            m_parseError = QStringLiteral("Keine Untersuchung gefunden!");
            return -1;
        }
        for (const xml::Node& u : surveys) {
            const xml::Node name = u.first(QStringLiteral("Systemname"));
            // Surveys that share a name are listed once; Read later imports the films of all
            // surveys bearing that name. One without a Systemname is left out, so 0 does not
            // promise that a name was found.
            if (!name.isNull() && !m_surveys.contains(name.text()))
                m_surveys.append(name.text());
        }
        return 0;
    } catch (const std::exception& e) {
        m_parseError = QStringLiteral("Fehler in PreRead(...)") + kCrLf + isybau::ErrorDescription(e);
        return -1;
    }
}

// Returns the number of logged problems once the run is committed, or -1 when it failed. Loading
// the file and finding the target survey come before the transaction, so a failure there needs no
// rollback.
int32_t IsybauZfImport::Read(const QString& strDatei, const QString& strLiegenschaft,
                             const QString& strUntersuchung, const QString& strUntersNameInDatei)
{
    m_errors = 0;
    m_datei = strDatei;
    m_importId = 0;
    xml::Document doc;
    int32_t surveyId = 0;
    // Used for errors nobody expected: they are logged and also shown in a message box, unlike a
    // ReadFailed, for which Read opens no box.
    const auto unexpected = [&](const std::exception& e) {
        const QString text = isybau::ErrorDescription(e);
        const int32_t result = Failed(text);
        forms::MsgBox(QStringLiteral("Fehler in Read(...)") + kCrLf + text, forms::vbOKOnly);
        return result;
    };
    try {
        if (!load(strDatei, doc))
            return Failed(m_parseError);
        TabLiegenschaft property;
        if (!property.FindByName(strLiegenschaft))
            return Failed(
                QStringLiteral("Die Liegenschaft '%1' ist nicht vorhanden. Es wurde nichts importiert!")
                    .arg(strLiegenschaft));
        TabUntersuchung survey;
        // Declared after survey and therefore destroyed before it, so the filter is put back while
        // the recordset's owner still exists.
        const records::FilterGuard surveyFilter(survey.Recordset());
        survey.setParentId(basic::CLng(property.Value(QStringLiteral("ID"))));
        if (!survey.FindByName(strUntersuchung))
            return Failed(
                QStringLiteral("Die Untersuchung '%1' der Liegenschaft '%2' ist nicht vorhanden. Es "
                               "wurde nichts importiert!")
                    .arg(strUntersuchung, strLiegenschaft));
        surveyId = basic::CLng(survey.Value(QStringLiteral("ID")));
    } catch (const std::exception& e) {
        return unexpected(e);
    }

    // The run is one transaction: the films, their objects and offsets and the Import row are
    // stored together or not at all. The problems it logged outlive a rollback.
    const ado::ConnectionPtr conn = catalogue().connFQ();
    QVariant lastLog;
    bool open = false;
    // Does nothing unless beginTrans has succeeded and no commit has followed. The flag is cleared
    // before the attempt, so a rollback that throws is not tried a second time.
    const auto rollback = [&] {
        if (!open)
            return;
        open = false;
        try {
            exchange::RollbackKeepingLog(lastLog);
        } catch (const std::exception&) {
            // the read's own failure is the one reported
        }
        m_importId = 0; // the row of the reason names no import that is not there
    };
    try {
        // Taken before the transaction starts, as the mark that RollbackKeepingLog needs to tell
        // the entries of this run from older ones.
        lastLog = exchange::LastLogId();
        conn->beginTrans();
        open = true;
        m_importId = exchange::AddImportRow(strDatei);
        const QList<xml::Node> surveys = doc.select(QStringLiteral("//Untersuchung"));
        if (surveys.isEmpty())
            throw ReadFailed{QStringLiteral("Keine Untersuchung gefunden!")};
        int32_t films = 0;
        bool named = false;
        for (const xml::Node& u : surveys) {
            const xml::Node name = u.first(QStringLiteral("Systemname"));
            if (name.isNull() || name.text() != strUntersNameInDatei)
                continue;
            // Remembers that the survey exists in the file, even if it has no films; the message
            // below depends on the difference.
            named = true;
            const QList<xml::Node> filmNodes = u.select(QStringLiteral("Film"));
            if (!filmNodes.isEmpty())
                films += ImportFilmDaten(filmNodes, surveyId);
        }
        // A run without films still goes on to the commit. Its Import row stays, and the entry
        // made here lifts the result to at least 1.
        if (films == 0) {
            m_feld.clear();
            logProblem(
                named
                    ? QStringLiteral("Es wurden keine Filme der Untersuchung '%1' importiert.")
                          .arg(strUntersNameInDatei)
                    : QStringLiteral("Die Datei enthält keine Untersuchung '%1'.").arg(strUntersNameInDatei));
        }
        // Steps below log some errors and carry on, so the transaction is tested once more before
        // the commit.
        if (!exchange::TransactionOpen())
            throw ReadFailed{exchange::TransactionEndedText()};
        exchange::StoreCounters();
        conn->commitTrans();
        // Cleared right after the commit: if the requery below throws, rollback finds nothing to
        // undo.
        open = false;
        modDBUtil::RequeryAllRecordsets();
        return m_errors;
    } catch (const ReadFailed& failed) {
        rollback();
        // A reason that ImportFilmDaten has already logged is just kept; passing it to Failed
        // would enter it twice.
        if (failed.logged)
            m_parseError = failed.reason;
        else
            Failed(failed.reason);
    } catch (const std::exception& e) {
        // Rolling back first means that the entry is written after the transaction has ended, and
        // that the message box does not hold it open.
        rollback();
        return unexpected(e);
    }
    return -1;
}

int32_t IsybauZfImport::ImportFilmDaten(const QList<xml::Node>& films, int32_t surveyId)
{
    int32_t stored = 0;
    // The record objects belong to the importer and outlive this call, so the guards put their
    // filters back on return and on an exception.
    const records::FilterGuard objektFilter(m_filmObjekt->Recordset());
    const records::FilterGuard filmFilter(m_film->Recordset());
    const records::FilterGuard haltungFilter(m_haltung->Recordset());
    try {
        // Sections and films are tied to the target survey before the first search by name, so
        // that equal names in other surveys are not matched.
        m_haltung->setParentId(surveyId);
        m_film->setParentId(surveyId);
        for (const xml::Node& film : films) {
            // A Film element without attributes is passed over silently. One that has attributes
            // but no Filmname raises an error and ends the whole read.
            if (!film.hasAttributes())
                continue;
            const std::optional<QString> filmname = film.attribute(QStringLiteral("Filmname"));
            if (!filmname)
                throw com::ComError(91, QStringLiteral("IsybauZfImport"),
                                    QStringLiteral("Ein Film hat kein Attribut Filmname."));
            // the film is found and stored by its name as the column holds it
            const QString name = fitted(*filmname, *m_film->Recordset(), QStringLiteral("FilmName"), film,
                                        QStringLiteral("Film"), QStringLiteral("Filmname"), std::nullopt);
            m_tabelle = QStringLiteral("Film");
            m_feld = QStringLiteral("Frame");
            // The three numbers are read before AddNew, so a malformed one raises its error with
            // no film row begun. The rate may have decimals; the start and end frames must be
            // whole.
            const QVariant fps =
                numberOf(textOf(film, QStringLiteral("Frame/fps")), QStringLiteral("Frame/fps"), false);
            const QVariant start =
                numberOf(textOf(film, QStringLiteral("Frame/Start")), QStringLiteral("Frame/Start"), true);
            const QVariant ende =
                numberOf(textOf(film, QStringLiteral("Frame/Ende")), QStringLiteral("Frame/Ende"), true);
            m_film->AddNew(fqNewOrUpdate, name);
            m_film->setValue(QStringLiteral("FilmName"), name);
            m_film->setValue(QStringLiteral("UntersuchungId"), surveyId);
            m_film->setValue(QStringLiteral("ImportID"), m_importId);
            m_film->setValue(QStringLiteral("FrameFps"), fps);
            m_film->setValue(QStringLiteral("FrameStart"), start);
            m_film->setValue(QStringLiteral("FrameEnde"), ende);
            m_film->Update();
            // Read after Update, because the objects and offsets below refer to the stored film by
            // this ID.
            const int32_t filmId = basic::CLng(m_film->Value(QStringLiteral("ID")));
            m_datensatzId = filmId;
            ++stored;

            for (const xml::Node& anlage : film.select(QStringLiteral("AbwassertechnischeAnlage"))) {
                const QString typ = textOf(anlage, QStringLiteral("Typ"));
                const int32_t kind = objectKindOf(typ);
                if (kind == 0) {
                    ErrorLogger::instance().LogXmlDateiError(
                        1305, this, anlage.name(), textOf(anlage, QStringLiteral("Name")),
                        QStringLiteral("unbekannt"), QStringLiteral("AbwassertechnischeAnlage/Typ"), typ);
                    ++m_errors;
                }
                // Kinds 3 and 4 are valid but not imported, and leave no entry. An unknown kind
                // was logged and counted above, and the film itself stays.
                if (kind == 1 || kind == 2)
                    FilmObjekt(anlage, filmId, surveyId, kind);
            }
            const QList<xml::Node> offsets = film.select(QStringLiteral("Offset"));
            // A film without Offset elements keeps the offsets it already has, since Offsets
            // replaces the stored ones.
            if (!offsets.isEmpty())
                Offsets(offsets, filmId);
        }
    } catch (const ReadFailed&) {
        cancelPendingIsybauZfImport(m_film->Recordset());
        cancelPendingIsybauZfImport(m_filmObjekt->Recordset());
        throw;
    } catch (const std::exception& e) {
        // A film that cannot be read or stored ends the whole read (rolled back).
        const QString text = isybau::ErrorDescription(e);
        forms::MsgBox(QStringLiteral("Fehler in ImportFilmDaten(...)") + kCrLf + text, forms::vbOKOnly);
        cancelPendingIsybauZfImport(m_film->Recordset());
        cancelPendingIsybauZfImport(m_filmObjekt->Recordset());
        // Logged here while m_feld still names the field in hand; the true in ReadFailed tells
        // Read not to log it again.
        logProblem(text);
        throw ReadFailed{text, true};
    }
    return stored;
}

// Shortens a text to what its column holds. The shortened text must also be the search key: the
// full text would miss a row stored in shortened form, and a repeated import would add it again. A
// cut is logged with both lengths and counted, but does not stop the import. Without a recordName
// the entry shows the shortened text itself.
QString IsybauZfImport::fitted(const QString& text, ado::Recordset& rs, const QString& column,
                               const xml::Node& element, const QString& typ, const QString& label,
                               const std::optional<QString>& recordName)
{
    exchange::FittedText fit = exchange::FitText(text, exchange::TextSize(rs, column));
    if (fit.cut()) {
        ErrorLogger::instance().LogXmlDateiError(exchange::kErrValueTooLong, this, element.name(),
                                                 recordName.value_or(fit.text), typ,
                                                 exchange::TooLongLabel(label, fit.length, fit.kept));
        ++m_errors;
    }
    return std::move(fit.text);
}

// Links one section to the film just stored. An error here costs this object alone: it is logged
// and counted, and the caller goes on with the next one as long as the transaction is still open.
void IsybauZfImport::FilmObjekt(const xml::Node& anlage, int32_t filmId, int32_t surveyId, int32_t typ)
{
    const QString name = textOf(anlage, QStringLiteral("Name"));
    const QString direction = textOf(anlage, QStringLiteral("Urichtung"));
    const int16_t kind = int16_t(typ);
    m_tabelle = QStringLiteral("FilmObjekt");
    m_feld = QStringLiteral("Name");
    try {
        if (!m_haltung->FindByName(name))
            return; // no section of that name in the survey: passed over
        // the object is found and stored by its direction as the column holds it
        const QString richtung = fitted(direction, *m_filmObjekt->Recordset(), QStringLiteral("InspRichtung"),
                                        anlage.first(QStringLiteral("Urichtung")),
                                        QStringLiteral("FilmObjekt"), QStringLiteral("Urichtung"), name);
        const int32_t sectionId = basic::CLng(m_haltung->Value(QStringLiteral("ID")));
        m_filmObjekt->setParentId(filmId);
        // A row found for the section and direction is reused just when it belongs to this film.
        // If film 7 already shows the section, importing film 8 adds a row of its own and does not
        // take over that of film 7. FilmId is read after a successful search, never without a
        // current row.
        const bool found = m_filmObjekt->FindByHaltIdAndRichtung(surveyId, sectionId, richtung, kind) &&
                           basic::CLng(m_filmObjekt->Value(QStringLiteral("FilmId"))) == filmId;
        if (!found)
            m_filmObjekt->AddNew(name, kind, m_importId);
        // Set for new and reused rows alike, so a repeated import refreshes the row.
        m_filmObjekt->setValue(QStringLiteral("FilmId"), filmId);
        m_filmObjekt->setValue(QStringLiteral("UHaltungID"), sectionId);
        m_filmObjekt->setValue(QStringLiteral("Name"), name);
        m_filmObjekt->setValue(QStringLiteral("Typ"), kind);
        m_filmObjekt->setValue(QStringLiteral("InspRichtung"), richtung);
        m_filmObjekt->Update();
    } catch (const std::exception& e) {
        // The unfinished row is dropped before the transaction is tested, so that it is gone
        // whether the read ends or goes on.
        cancelPendingIsybauZfImport(m_filmObjekt->Recordset());
        // A failure that ended the transaction (a full disk) ends the read: nothing more is saved.
        if (!exchange::TransactionOpen())
            throw ReadFailed{isybau::ErrorDescription(e)};
        logProblem(QStringLiteral("Filmobjekt '%1': %2").arg(name, isybau::ErrorDescription(e)));
    }
}

// Replaces the stored offsets of a film as a whole or leaves them as they were. The caller must
// not pass an empty list: nothing would be added, yet the old rows would be deleted.
void IsybauZfImport::Offsets(const QList<xml::Node>& offsets, int32_t filmId)
{
    m_tabelle = QStringLiteral("FilmOffsets");
    m_feld = QStringLiteral("Offset");
    // The new offsets are read first: one that is no whole number keeps the film's stored ones.
    QList<QPair<QVariant, QVariant>> values;
    try {
        // With three offsets of which the second is "abc", none of the three is stored. The return
        // below leaves the film itself in place.
        for (const xml::Node& offset : offsets)
            values.append(
                {numberOf(textOf(offset, QStringLiteral("TcFrameNr")), QStringLiteral("TcFrameNr"), true),
                 numberOf(textOf(offset, QStringLiteral("MPEGFrameNr")), QStringLiteral("MPEGFrameNr"),
                          true)});
    } catch (const std::exception& e) {
        logProblem(
            QStringLiteral("Die Offsets des Films bleiben unverändert: %1").arg(isybau::ErrorDescription(e)));
        return;
    }

    const ado::ConnectionPtr conn = catalogue().connFQ();
    QList<int32_t> old;
    {
        // The old IDs are collected before the first insert, so the final deletion cannot hit a
        // new row.
        const ado::RecordsetPtr rs = conn->execute(
            QStringLiteral("SELECT Id FROM FilmOffsets WHERE FilmId = ?"), QVariantList{filmId});
        for (; !rs->eof(); rs->moveNext())
            old.append(basic::CLng(rs->value(0)));
        rs->close();
    }
    // Then they are added; only when all of them are stored do the old ones go.
    QList<int32_t> added;
    try {
        m_filmOffset->setParentId(filmId);
        for (const auto& [tc, mpeg] : values) {
            m_filmOffset->AddNew();
            m_filmOffset->setValue(QStringLiteral("FilmId"), filmId);
            // An empty number is left unset in the new row; an offset with both numbers empty
            // still gets a row.
            if (!basic::IsNull(tc))
                m_filmOffset->setValue(QStringLiteral("TcFrameNr"), tc);
            if (!basic::IsNull(mpeg))
                m_filmOffset->setValue(QStringLiteral("MPEGFrameNr"), mpeg);
            m_filmOffset->Update();
            // Noted after Update, so the list names stored rows only; the row that fails is
            // dropped by the cancel below.
            added.append(basic::CLng(m_filmOffset->Value(QStringLiteral("ID"))));
        }
    } catch (const std::exception& e) {
        cancelPendingIsybauZfImport(m_filmOffset->Recordset());
        if (!exchange::TransactionOpen())
            throw ReadFailed{isybau::ErrorDescription(e)};
        // The transaction goes on for the other films, so the rows already added are taken back
        // one by one here. The old ones have not been touched yet.
        for (const int32_t id : added)
            conn->execute(QStringLiteral("DELETE FROM FilmOffsets WHERE Id = ?"), QVariantList{id});
        logProblem(
            QStringLiteral("Die Offsets des Films bleiben unverändert: %1").arg(isybau::ErrorDescription(e)));
        return;
    }
    // With 11 and 12 stored before and 13 to 15 added, 11 and 12 are deleted here. An error in
    // this loop is not caught here; it reaches ImportFilmDaten and ends the read.
    for (const int32_t id : old)
        conn->execute(QStringLiteral("DELETE FROM FilmOffsets WHERE Id = ?"), QVariantList{id});
}
