// The condition-data reader's observations: each one read into a row of its table (the code looked
// up by the bytes of the file, the position, the comment, the classification), the problems found
// in it held until it joins the rows of its run, the rest of a long run read from a second stream,
// and the rows of a run written together through a prepared statement.
#include "readers/IsyBau2006ZustReaderPrivate.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "codes/RefTabErgaezung.h"
#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"

#include "ado/Statement.h"
#include "basic/Basic.h"
#include "xml/XmlStream.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

using zustand::FieldRule;
using zustand::Take;

namespace {

constexpr int32_t kSlotInspektion = 5;
constexpr int32_t kSlotInspektionSchacht = 9;
// The observations of a run read before they are written together, at most (WriteObservations),
// and the bytes their texts may hold before they are written all the same: rows of comments of
// megabytes are written as they come, not a thousand at a time.
constexpr qsizetype kObservationsWrittenTogether = 1000;
constexpr qsizetype kObservationBytesWrittenTogether = 2 * 1024 * 1024;
const xml::ChildPath kPathKnotenDaten(QStringLiteral("Knoten/Inspektionsdaten"));
const xml::ChildPath kPathRohrDaten(QStringLiteral("Rohrleitung/Inspektionsdaten"));

// Puts the values of an observation's row back to Null, keeping the list for the next one. (A
// value is valid when it has a type: asked inline, as QVariant::isValid asks the library.)
void clearRow(QVariantList& row)
{
    for (QVariant& v : row) {
        QVariant::Private& d = v.data_ptr();
        if (!d.typeInterface())
            continue;
        // A number held in the variant itself has nothing to free: its variant is made Null in
        // place, without the library's destructor.
        const int id = d.type().id();
        if (!d.is_shared && (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::Bool))
            d = QVariant::Private();
        else
            v = QVariant();
    }
}

// The bytes the texts of an observation's row hold. (The type asked inline, as above.)
qsizetype textBytes(const QVariantList& row)
{
    qsizetype bytes = 0;
    for (const QVariant& v : row)
        if (v.data_ptr().type().id() == QMetaType::QString)
            bytes += static_cast<const QString*>(v.constData())->size() * qsizetype(sizeof(QChar));
    return bytes;
}

// The key of a code and its two characterisations in one number, where they are as short as they
// are in the code tables (a code of up to six characters, at most one character each after it, all
// ASCII): seven bits a character, with the lengths and the kind of object beside them, so that no
// two such triples share a key. False for anything else, which is looked up by its text.
// The characters of a text of at most maxChars ASCII characters as IdCache::asciiBits gives them,
// from its UTF-8 (whose bytes are its characters where they are all ASCII).
bool asciiBytes(QByteArrayView text, qsizetype maxChars, uint64_t& bits)
{
    if (text.size() > maxChars)
        return false;
    uint64_t k = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        k = (k << 7) | static_cast<unsigned char>(c);
    }
    bits = k;
    return true;
}

bool packedCodeKey(QByteArrayView code, QByteArrayView c1, QByteArrayView c2, bool manhole, uint64_t& key)
{
    uint64_t k = 0, a = 0, b = 0;
    if (!asciiBytes(code, 6, k) || !asciiBytes(c1, 1, a) || !asciiBytes(c2, 1, b))
        return false;
    // a present characterisation has its eighth bit set, as distinct from none
    a |= c1.isEmpty() ? 0 : uint64_t(1) << 7;
    b |= c2.isEmpty() ? 0 : uint64_t(1) << 7;
    key = (k << 19) | (a << 11) | (b << 3) | uint64_t(code.size());
    key = (key << 1) | (manhole ? 1u : 0u);
    return true;
}

} // namespace

int32_t IsyBau2006ZustReader::CodeId(QByteArrayView code, QByteArrayView c1, QByteArrayView c2, bool manhole)
{
    // Most keys are short codes: looked up by a number, from the bytes of the file, without a text
    // to build or hash.
    uint64_t packed = 0;
    if (packedCodeKey(code, c1, c2, manhole, packed)) {
        const auto found = m_packedCodes.find(packed);
        if (found != m_packedCodes.end())
            return found->second;
        const int32_t id =
            LookUpCodeId(QString::fromUtf8(code), QString::fromUtf8(c1), QString::fromUtf8(c2), manhole);
        m_packedCodes.emplace(packed, id);
        return id;
    }
    // The key is put together in a buffer kept for the read: most lookups find it without a copy.
    QString& key = m_codeKey;
    key.clear();
    key.append(manhole ? QLatin1Char('K') : QLatin1Char('R'))
        .append(QString::fromUtf8(code))
        .append(QChar(0x1f))
        .append(QString::fromUtf8(c1))
        .append(QChar(0x1f))
        .append(QString::fromUtf8(c2));
    const auto cached = m_codes.constFind(key);
    if (cached != m_codes.constEnd())
        return *cached;
    const int32_t id =
        LookUpCodeId(QString::fromUtf8(code), QString::fromUtf8(c1), QString::fromUtf8(c2), manhole);
    m_codes.insert(key, id);
    return id;
}

int32_t IsyBau2006ZustReader::LookUpCodeId(const QString& code, const QString& c1, const QString& c2,
                                           bool manhole)
{
    int32_t id = 0;
    if (m_kodiersystem == 2 || m_kodiersystem == 7)
        id = manhole ? KuerzelSchacht06Tab().GetKuerzelId(code, c1, c2)
                     : KuerzelTab06().GetKuerzelId(code, c1, c2);
    else if (m_kodiersystem == 5)
        id = manhole ? KuerzelSchachtTab().Id(code) : KuerzelTab().Id(code);
    else
        id = manhole ? KuerzelSchacht01Tab().Id(code) : KuerzelTab01().Id(code);
    return id;
}

void IsyBau2006ZustReader::ReadObservations(int32_t runId, const QString& name, const xml::Node& inspektion,
                                            bool manhole)
{
    const xml::Node container = inspektion.child(manhole ? kPathKnotenDaten : kPathRohrDaten);
    const QString element = manhole ? QStringLiteral("KZustand") : QStringLiteral("RZustand");
    WriteObservations();
    m_observationsOfManhole = manhole;
    m_observationsOf = name;
    // those read as the stream passed them
    std::vector<ReadObservationRow>& ahead = m_readAhead[manhole];
    const size_t count = std::exchange(m_readAheadCount[manhole], 0);
    for (size_t i = 0; i < count; ++i) {
        TakeObservation(runId, ahead[i]);
        if (observationsToWrite())
            WriteObservations();
    }
    // those the copy holds (of an object whose name follows them in the file)
    ReadObservationRow one;
    for (xml::Node obs : container.children()) {
        if (obs.name() == element) {
            ReadObservation(name, obs, manhole, one);
            TakeObservation(runId, one);
        }
        // Its row holds what was read: the element leaves the copy of the object while its nodes
        // are still at hand, instead of with the copy after the whole object.
        obs.release();
        if (observationsToWrite())
            WriteObservations();
    }
    if (!m_restOf[manhole].empty())
        ReadRestOfObservations(runId, name, manhole);
    WriteObservations();
}

void IsyBau2006ZustReader::ReadRestOfObservations(int32_t runId, const QString& name, bool manhole)
{
    const std::vector<int> position = std::exchange(m_restOf[manhole], std::vector<int>());
    const int32_t copied = m_restFrom[manhole]; // the elements of the container the copy holds
    if (!m_rest) {
        m_rest = std::make_unique<xml::StreamReader>(m_datei);
        m_rest->setNamespace(isybau::kPrefix, isybau::kNamespace);
    }
    xml::StreamReader& in = *m_rest;
    // The objects come one after another: the second stream only ever reads on.
    if (!in.moveTo(position)) {
        // a file that has changed since its first stream read the object
        const xml::LoadError changed{-1, QStringLiteral("Die Datei wurde beim Lesen geändert."), QString(), 0};
        throw ReadFailed{isybau::ParseErrorText(m_datei, in.ok() ? changed : in.error()), false, true};
    }
    {
        const QString element = manhole ? QStringLiteral("KZustand") : QStringLiteral("RZustand");
        const int depth = in.depth();
        int32_t elements = 0;
        ReadObservationRow one;
        while (in.nextElementBelow(depth)) {
            if (elements++ >= copied && in.localName() == element) {
                const xml::Node obs = in.expand();
                if (obs.isNull())
                    break;
                ReadObservation(name, obs, manhole, one);
                TakeObservation(runId, one);
                if (observationsToWrite())
                    WriteObservations();
            }
            in.skipSubtree();
        }
    }
    if (!in.ok())
        throw ReadFailed{isybau::ParseErrorText(m_datei, in.error()), false, true};
}

bool IsyBau2006ZustReader::observationsToWrite() const
{
    return m_observationsRead >= kObservationsWrittenTogether || m_observationBytes >= kObservationBytesWrittenTogether;
}

void IsyBau2006ZustReader::WriteObservations()
{
    if (m_writingObservations || m_observationsRead == 0)
        return;
    // The rows are taken before they are written: a failure logged below does not write them again.
    const qsizetype n = std::exchange(m_observationsRead, 0);
    m_observationBytes = 0;
    m_writingObservations = true;
    struct Done {
        IsyBau2006ZustReader* reader;
        qsizetype n;
        qsizetype cleared = 0; // each row is put back to Null once written, while it is at hand
        ~Done()
        {
            reader->m_writingObservations = false;
            for (qsizetype i = cleared; i < n; ++i)
                clearRow(reader->m_observationRows[size_t(i)]);
        }
    } done{this, n};
    std::shared_ptr<ado::Statement>& insert = m_observationInsert[m_observationsOfManhole ? 1 : 0];
    const qsizetype importColumn = observationTableOf(m_observationsOfManhole).importId;
    for (qsizetype i = 0; i < n; ++i) {
        QVariantList& r = m_observationRows[size_t(i)];
        try {
            r[cId] = TabellenID::instance().NextId(m_observationsOfManhole ? kSlotInspektionSchacht
                                                                           : kSlotInspektion);
            r[importColumn] = m_importId;
            if (!insert)
                insert = ado::prepare(catalogue().connFQ(), observationTableOf(m_observationsOfManhole).insert);
            insert->execute(r);
        } catch (const std::exception& e) {
            // The observation is left out whole; the next one follows. The log names its
            // element as it names those of the problems read. (A log that fails ends the read, as
            // it did when each row was written as soon as it was read.)
            LogXmlError(1, observationElement(), QStringLiteral("Inspektionstext"), m_observationsOf,
                        isybau::ErrorDescription(e));
        }
        clearRow(r);
        done.cleared = i + 1;
    }
}

void IsyBau2006ZustReader::ReadObservation(const QString& name, const xml::Node& obs, bool manhole,
                                           ReadObservationRow& into)
{
    const ObservationTable& table = observationTableOf(manhole);
    const QString kind = manhole ? kSchacht : kHaltung;
    // The problems found are held with the row, for the log when it joins its run. (A row still
    // there was left by a read that failed before it joined.)
    if (std::exchange(into.read, false))
        clearRow(into.row);
    into.problems.clear();
    const struct Hold {
        std::vector<HeldProblem>*& to;
        Hold(std::vector<HeldProblem>*& t, std::vector<HeldProblem>& problems) : to(t) { to = &problems; }
        ~Hold() { to = nullptr; }
    } hold{m_heldProblems, into.problems};
    // The row in the order of the table's columns; a column not written stays Null. The list is
    // kept for the next observation (its values are put back to Null when it is left); a row read
    // to its end changes places with the row of `into` (Null again, or empty).
    QVariantList& values = m_observationRow;
    if (values.size() != table.columns.size())
        values = QVariantList(table.columns.size());
    QVariant* row = values.data();
    struct Clear {
        QVariantList& values;
        bool kept = false; // swapped into the rows to write: what is left is Null already
        ~Clear()
        {
            if (!kept)
                clearRow(values);
        }
    } clear{values};
    const auto put = [&](const QString& c, const QVariant& v) {
        const qsizetype i = table.columns.indexOf(c);
        if (i >= 0)
            row[i] = v;
    };
    Target t{kind, name, put, put, nullptr, row, m_observationSizes[manhole].data()};
    try {
        // One pass over the observation's children finds every element read below.
        const xml::ChildElements children(obs, table.rules.names);
        into.unread = (children[eGruppe].isNull() ? 0 : kUnreadGroup) |
                      (children[eParameter].isNull() ? 0 : kUnreadParameter);
        // The code is looked up by the bytes of the file; its text is made for a code not defined.
        QByteArray codeBuffers[3];
        const QByteArrayView code = children[eKode].textUtf8(codeBuffers[0]);
        const QByteArrayView c1 = children[eChar1].textUtf8(codeBuffers[1]);
        const QByteArrayView c2 = children[eChar2].textUtf8(codeBuffers[2]);
        const int32_t placeholder = m_kodiersystem == 2 || m_kodiersystem == 7 ? (manhole ? 301 : 31001)
                                    : m_kodiersystem == 5                      ? 1
                                                                               : (manhole ? 100 : 15001);
        int32_t id = CodeId(code, c1, c2, manhole);
        const bool undefined =
            id <= 0 || id == 1 || id == (manhole ? 100 : 15001) || id == (manhole ? 301 : 31001);
        QString codeText;
        if (undefined) {
            codeText = QString::fromUtf8(code);
            if (!c1.isEmpty())
                codeText += QLatin1Char('-') + QString::fromUtf8(c1);
            if (!c2.isEmpty())
                codeText += QLatin1Char('-') + QString::fromUtf8(c2);
            LogXmlError(1306, obs, QString(), QStringLiteral("InspektionsKode"),
                        QVariantList{codeText, kind + QLatin1Char(' ') + name});
            if (id <= 0)
                id = placeholder;
            row[cBemerkung] = isybau::kUndefinedCodeNote + codeText;
        }
        row[cCode] = id;
        Apply(table.rules, children, t);

        // Supplementary codes of the rehabilitation: found in their reference tables, else 1305.
        const std::pair<int, RefTabErgaezung*> supplements[] = {
            {cSupplement1, manhole ? &gRefFeststellungDAKZ() : &gRefFeststellungBAKZ()},
            {cSupplement2, manhole ? &gRefFeststellungDALZ() : &gRefFeststellungBALZ()}};
        for (int i = 0; i < 2; ++i) {
            const QString& column = table.columns.at(supplements[i].first);
            const QString text = textOf(children[eSupplement1 + i]);
            if (text.isEmpty())
                continue;
            const bool keepUnknown = manhole && i == 1; // a manhole's DALZ code is kept all the same
            if (supplements[i].second->FindKuerzel(text) || keepUnknown)
                row[supplements[i].first] = text;
            if (!supplements[i].second->FindKuerzel(text))
                LogXmlError(1305, obs, kind, name, column, text);
        }
        const QString verbindung = textOf(children[eVerbindung]);
        if (!verbindung.isEmpty()) {
            if (const std::optional<bool> b = xmlBoolean(verbindung))
                row[cVerbindung] = *b;
            else
                LogXmlError(1305, obs, kind, name, QStringLiteral("Verbindung"), verbindung);
        }
        // The kind of position (ArtPosition: 1 time code, 2 frame, 3 video counter) is kept with it,
        // so that an export writes the position in the element it came from.
        for (const auto& [counter, art] : {std::pair{int(eVideozaehler), 3}, std::pair{int(eFrame), 2}}) {
            const QString text = textOf(children[counter]);
            if (text.isEmpty())
                continue;
            // integers, a frame number of the ten digits the format allows among them
            const WholeValue n = wholeValueOf(text, false);
            if (!n.number)
                LogXmlError(1301, obs, kind, name, table.rules.names.name(counter));
            else if (n.tooLarge)
                LogXmlError(1302, children[counter], kind, name, table.rules.names.name(counter));
            if (!n.number || n.tooLarge || basic::IsNull(n.value))
                continue;
            row[cTmcStd] = n.value;
            row[cArtPosition] = art;
        }
        QByteArray timecodeBuffer;
        const QByteArrayView timecode = children[eTimecode].textUtf8(timecodeBuffer);
        if (!timecode.isEmpty()) {
            if (const std::optional<zustand::Timecode> tc = zustand::ParseTimecodeUtf8(timecode)) {
                row[cTmcStd] = tc->hours;
                row[cTmcMin] = tc->minutes;
                row[cTmcSec] = tc->seconds;
                row[cTmcVollHalb] = tc->frames;
                row[cArtPosition] = 1;
            } else {
                LogXmlError(1301, obs, kind, name, QStringLiteral("Timecode"));
            }
        }
        // The remark of an undefined code keeps its note (the checks and the exports read the code
        // there) and the file's comment behind it.
        // (a token: its value is its collapsed form)
        const QString kommentar = xsd::collapse(textOf(children[eKommentar]));
        const int remarkSize =
            m_observationSizes[manhole].empty() ? 0 : m_observationSizes[manhole][cBemerkung];
        if (undefined) {
            // The note and the comment together may not fit the remark: the comment is cut to what
            // is left beside the note, and that is reported.
            const QString remark = isybau::UndefinedCodeRemark(codeText, kommentar, std::numeric_limits<int>::max());
            exchange::FittedText fitted = exchange::FitText(remark, remarkSize);
            if (fitted.cut()) {
                const qsizetype comment = exchange::Length(kommentar.trimmed());
                const qsizetype note = exchange::Length(remark) - comment; // the remark beside the comment
                LogXmlError(exchange::kErrValueTooLong, children[eKommentar], kind, name,
                            exchange::TooLongLabel(QStringLiteral("Kommentar"), comment,
                                                   std::max<qsizetype>(fitted.kept - note, 0)));
            }
            row[cBemerkung] = std::move(fitted.text);
        } else if (!kommentar.isEmpty()) {
            row[cBemerkung] =
                Fitted(kommentar, remarkSize, children[eKommentar], kind, name, QStringLiteral("Kommentar"));
        }
        const xml::Node klass = children[eKlassifizierung];
        if (!klass.isNull())
            Apply(table.classification, xml::ChildElements(klass, table.classification.names), t);

        into.row.swap(values);
        clear.kept = true;
        into.read = true;
    } catch (const std::exception& e) {
        // The observation is left out whole; the next one follows.
        LogXmlError(1, obs, QStringLiteral("Inspektionstext"), name, isybau::ErrorDescription(e));
    }
}

void IsyBau2006ZustReader::TakeObservation(int32_t runId, ReadObservationRow& read)
{
    std::vector<HeldProblem> problems;
    problems.swap(read.problems);
    // An observation left out by a failure holds that failure's own problem last: a log that fails
    // on it ends the read. A log that fails on one of the problems before leaves the observation out.
    const size_t found = read.read || problems.empty() ? problems.size() : problems.size() - 1;
    for (size_t i = 0; i < found; ++i) {
        const HeldProblem& p = problems[i];
        // The rows read before are written first, so that the log keeps the order of the file (a
        // failing log of their own failures ends the read).
        WriteObservations();
        try {
            LogXmlError(p.number, p.nodeName, p.typ, p.name, p.parameters, p.value);
        } catch (const std::exception& e) {
            // The observation is left out whole; the next one follows.
            if (std::exchange(read.read, false))
                clearRow(read.row);
            LogXmlError(1, observationElement(), QStringLiteral("Inspektionstext"), m_observationsOf,
                        isybau::ErrorDescription(e));
            return;
        }
    }
    if (found < problems.size()) {
        const HeldProblem& p = problems.back();
        LogXmlError(p.number, p.nodeName, p.typ, p.name, p.parameters, p.value);
    }
    if (!std::exchange(read.read, false))
        return;
    if (read.unread & kUnreadGroup)
        ++m_unread[m_observationsOfManhole ? UnreadKind::ManholeGroup : UnreadKind::SectionGroup];
    if (read.unread & kUnreadParameter)
        ++m_unread[m_observationsOfManhole ? UnreadKind::ManholeParameter : UnreadKind::SectionParameter];
    // written with the others of the run (and given its id there, as it is written)
    read.row[cParent] = runId;
    if (m_observationsRead == qsizetype(m_observationRows.size()))
        m_observationRows.emplace_back();
    QVariantList& row = m_observationRows[size_t(m_observationsRead++)];
    row.swap(read.row);
    m_observationBytes += textBytes(row);
}

QString IsyBau2006ZustReader::observationElement() const
{
    return isybau::kPrefix + QLatin1Char(':') +
           (m_observationsOfManhole ? QStringLiteral("KZustand") : QStringLiteral("RZustand"));
}

void IsyBau2006ZustReader::forgetReadAhead()
{
    for (int kind = 0; kind < 2; ++kind) {
        for (size_t i = 0; i < m_readAheadCount[kind]; ++i) {
            ReadObservationRow& r = m_readAhead[kind][i];
            clearRow(r.row);
            r.read = false;
            r.problems.clear();
        }
        m_readAheadCount[kind] = 0;
    }
}
