// The condition-data reader's films: each film of the chosen order with its objects (the sections
// it shows) and its offsets.
#include "readers/IsyBau2006ZustReaderPrivate.h"

#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"
#include "records/TabUHaltung.h"

#include "basic/Basic.h"
#include "xml/XmlErrors.h"

#include <exception>
#include <optional>

using zustand::FieldRule;
using zustand::Take;

void IsyBau2006ZustReader::ReadFilme(const xml::Node& filme)
{
    for (const xml::Node& film : filme.children())
        if (film.name() == QLatin1String("Film"))
            ReadFilm(film);
}

void IsyBau2006ZustReader::ReadFilm(const xml::Node& film)
{
    const xml::Node kennung = film.child(QStringLiteral("Auftragskennung"));
    if (kennung.isNull())
        return;
    if (!OfChosenOrder(kennung.text())) {
        // A film of another order of the collective is that order's; one of an order the file does
        // not hold is named, with its key.
        if (!OfOrderOfFile(kennung.text()))
            LogXmlError(1305, kennung, QStringLiteral("Film"), textOf(film.child(QStringLiteral("Filmname"))),
                        QStringLiteral("Auftragskennung"), xsd::collapse(kennung.text()));
        return;
    }
    for (const xml::Node& file : film.child(QStringLiteral("Datendateien")).children())
        if (file.name() == QLatin1String("Datendatei"))
            ++m_unread[UnreadKind::FilmDataFile];
    const QString name = textOf(film.child(QStringLiteral("Filmname")));
    if (name.trimmed().isEmpty())
        return;
    int32_t filmId = 0;
    try {
        // A film of that name is overwritten, else added, also when only existing records are
        // replaced (the record class would refuse a missing film in that mode).
        m_film->AddNew(m_typ == fqUpdate ? int32_t(fqNewOrUpdate) : m_typ, name);
        const ado::RecordsetPtr rs = m_film->Recordset();
        Target t{QStringLiteral("Film"), name,
                 [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                 [&](const QString& c, const QVariant& v) { m_film->setValue(c, v); }, rs.get()};
        t.value(QStringLiteral("FilmName"), name);
        t.value(QStringLiteral("UntersuchungId"), m_untersuchungId);
        t.value(QStringLiteral("ImportID"), m_importId);
        Apply(FieldRule{QStringLiteral("Filmpfad"), QStringLiteral("Filmpfad"), Take::AsIs, 0, {}, QString()},
              film.child(QStringLiteral("Filmpfad")), t);
        Apply(FieldRule{QStringLiteral("Videoablagereferenz"),
                        QStringLiteral("Videoablagereferenz"),
                        Take::Text,
                        10,
                        {},
                        QStringLiteral("Videoablagereferenz")},
              film.child(QStringLiteral("Videoablagereferenz")), t);
        const QString absolut = textOf(film.child(QStringLiteral("FilmpfadIstAbsolut")));
        if (!absolut.isEmpty()) {
            if (const std::optional<bool> b = xmlBoolean(absolut))
                t.value(QStringLiteral("FilmpfadIstAbsolut"), *b);
            else
                LogXmlError(1305, film, QStringLiteral("Film"), name, QStringLiteral("FilmpfadIstAbsolut"),
                            absolut);
        }
        const std::pair<const char*, const char*> frames[] = {
            {"Frame/fps", "FrameFps"}, {"Frame/Start", "FrameStart"}, {"Frame/Ende", "FrameEnde"}};
        for (const auto& [path, column] : frames) {
            const xml::Node element = film.child(QString::fromLatin1(path));
            const QString text = textOf(element);
            if (text.isEmpty())
                continue;
            // Whole numbers (a decimal rounded), of the ten digits the format allows; a number of
            // more digits than any column holds is refused.
            const WholeValue whole = wholeValueOf(text, true);
            if (!whole.number)
                LogXmlError(1301, film, QStringLiteral("Film"), name, QString::fromLatin1(column));
            else if (whole.tooLarge)
                LogXmlError(1302, element, QStringLiteral("Film"), name, QString::fromLatin1(column));
            else if (!basic::IsNull(whole.value))
                t.value(QString::fromLatin1(column), whole.value);
        }
        m_film->Update();
        filmId = basic::CLng(m_film->Value(QStringLiteral("Id")));
    } catch (const std::exception& e) {
        cancelPending(m_film->Recordset());
        LogXmlError(1, film, QStringLiteral("Film"), name, isybau::ErrorDescription(e));
        return;
    }

    m_filmObjekt->setParentId(filmId);
    for (const xml::Node& objekt : film.child(QStringLiteral("FilmObjekte")).children()) {
        const QString oname = textOf(objekt.child(QStringLiteral("Objektbezeichnung")));
        try {
            const QString typText = textOf(objekt.child(QStringLiteral("Typ")));
            if (oname.isEmpty() || typText.isEmpty())
                continue;
            const std::optional<int32_t> typ = wholeNumber(typText);
            if (!typ) {
                LogXmlError(1301, objekt, QStringLiteral("FilmObjekt"), oname, QStringLiteral("Typ"));
                continue;
            }
            if (*typ != 1 && *typ != 2)
                continue;
            if (!m_haltung->FindByName(oname)) {
                // An object of the file that was not stored (of another order, refused) is passed
                // over; one the file does not hold is named.
                if (!m_fileObjects.contains(oname))
                    LogXmlError(1305, objekt, QStringLiteral("FilmObjekt"), oname,
                                QStringLiteral("Objektbezeichnung"), oname);
                continue;
            }
            const int32_t haltId = basic::CLng(m_haltung->Value(QStringLiteral("Id")));
            const QString direction = textOf(objekt.child(QStringLiteral("Inspektionsrichtung")));
            // The film's object of this section in this direction is overwritten, else one is
            // added: a section the film shows in both directions keeps both objects.
            m_filmObjekt->AddNewHaltung(haltId, direction);
            m_filmObjekt->setValue(QStringLiteral("Name"), oname);
            m_filmObjekt->setValue(QStringLiteral("FilmId"), filmId);
            m_filmObjekt->setValue(QStringLiteral("UHaltungID"), haltId);
            m_filmObjekt->setValue(QStringLiteral("Typ"), *typ);
            m_filmObjekt->setValue(QStringLiteral("InspRichtung"), direction);
            m_filmObjekt->Update();
        } catch (const std::exception& e) {
            cancelPending(m_filmObjekt->Recordset());
            LogXmlError(1, objekt, QStringLiteral("FilmObjekt"), oname, isybau::ErrorDescription(e));
        }
    }

    m_filmOffset->DeleteOffsets(filmId);
    m_filmOffset->setParentId(filmId);
    QString last;
    for (const xml::Node& offset : film.child(QStringLiteral("Offsets")).children()) {
        try {
            m_filmOffset->AddNew();
            m_filmOffset->setValue(QStringLiteral("FilmId"), filmId);
            for (const char* column : {"TcFrameNr", "MPEGFrameNr"}) {
                const xml::Node element = offset.child(QString::fromLatin1(column));
                const QString text = textOf(element);
                if (text.isEmpty())
                    continue;
                last = text;
                // Frame numbers of the ten digits the format allows (a decimal rounded); one of more
                // digits than the column holds is refused, and the offset keeps the other.
                const WholeValue frame = wholeValueOf(text, true);
                if (!frame.number)
                    raiseError(QStringLiteral("Die Bildnummer '") + xml::excerpt(text) +
                               QStringLiteral("' ist keine Zahl."));
                if (frame.tooLarge)
                    LogXmlError(1302, element, QStringLiteral("FilmOffset"), xsd::collapse(text),
                                QString::fromLatin1(column));
                else
                    m_filmOffset->setValue(QString::fromLatin1(column), frame.value);
            }
            m_filmOffset->Update();
        } catch (const std::exception& e) {
            cancelPending(m_filmOffset->Recordset());
            LogXmlError(1, offset, QStringLiteral("FilmOffset"), last, isybau::ErrorDescription(e));
        }
    }
}
