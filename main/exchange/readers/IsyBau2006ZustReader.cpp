#include "readers/IsyBau2006ZustReader.h"

#include "readers/EnteredByHand.h"
#include "readers/IdCache.h"
#include "readers/ImportRow.h"
#include "readers/TextFit.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "checks/Checker.h"
#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "codes/RefTabErgaezung.h"
#include "codes/RefTabs.h"
#include "core/app/AppInfo.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorLogger.h"
#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustand.h"
#include "records/TabZustandSchacht.h"

#include "ado/Connection.h"
#include "ado/Statement.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "xml/XmlErrors.h"
#include "xml/XmlStream.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

using zustand::FieldRule;
using zustand::Take;

namespace {

using isybau::kCrLf;

const QString kIsyBau2006ZustReaderSource = QStringLiteral("IsyBau2006ZustReader");
const QString kHaltung = QStringLiteral("Haltung/Leitung");
const QString kSchacht = QStringLiteral("Schacht");
constexpr int32_t kSlotInspektion = 5;
constexpr int32_t kSlotInspektionSchacht = 9;
// The observations of a run read before they are written together, at most (WriteObservations),
// and the bytes their texts may hold before they are written all the same: rows of comments of
// megabytes are written as they come, not a thousand at a time.
constexpr qsizetype kObservationsWrittenTogether = 1000;
constexpr qsizetype kObservationBytesWrittenTogether = 2 * 1024 * 1024;

// The element paths read for every object, split once.
const xml::ChildPath kPathAuftragskennung(QStringLiteral("OptischeInspektion/Auftragskennung"));
const xml::ChildPath kPathAnlagentyp(QStringLiteral("Anlagentyp"));
const xml::ChildPath kIsyBau2006ZustReaderPathObjektbezeichnung(QStringLiteral("Objektbezeichnung"));
const xml::ChildPath kPathInspektion(QStringLiteral("OptischeInspektion"));
const xml::ChildPath kPathRichtung(QStringLiteral("Rohrleitung/Inspektionsrichtung"));
const xml::ChildPath kPathRGrunddaten(QStringLiteral("Rohrleitung/RGrunddaten"));
const xml::ChildPath kPathProfilart(QStringLiteral("Profilart"));
const xml::ChildPath kPathKGrunddaten(QStringLiteral("Knoten/KGrunddaten"));
const xml::ChildPath kPathInnenschutz(QStringLiteral("Innenschutz"));
const xml::ChildPath kPathAuftragnehmer(QStringLiteral("Auftragnehmer"));
const xml::ChildPath kPathInspektionsdatum(QStringLiteral("Inspektionsdatum"));
const xml::ChildPath kPathInspektionsort(QStringLiteral("Inspektionsort"));
const xml::ChildPath kPathKnotenDaten(QStringLiteral("Knoten/Inspektionsdaten"));
const xml::ChildPath kPathRohrDaten(QStringLiteral("Rohrleitung/Inspektionsdaten"));

QString textOf(const xml::Node& n)
{
    return n.isNull() ? QString() : n.text();
}

std::optional<int32_t> wholeNumber(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i >= t.size())
        return std::nullopt;
    for (; i < t.size(); ++i)
        if (!t[i].isDigit() || t[i].unicode() >= 128)
            return std::nullopt;
    bool ok = false;
    const int32_t v = t.toInt(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

std::optional<QDate> xmlDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<bool> xmlBoolean(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    if (const std::optional<double> n = zustand::ParseDecimal(t))
        return *n != 0;
    return std::nullopt;
}

void cancelPending(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
    } catch (const std::exception&) {
        // the transaction's end discards it as well
    }
}

[[noreturn]] void raiseError(const QString& description)
{
    throw com::ComError(13, kIsyBau2006ZustReaderSource, description);
}

// The statement that writes one observation row with every column the reader fills, and the
// reading tables of an observation made ready for its row: the names the reader looks up among
// the children of the observation element come first, in the order of Child.
struct ObservationTable {
    QString table;
    QStringList columns;
    QString insert;
    zustand::CompiledRules rules;          // below the observation element
    zustand::CompiledRules classification; // below its Klassifizierung
    qsizetype importId = 0;                // the column of the import that writes the row
};

// The columns of an observation row that the reader writes beside its tables.
enum Column {
    cId,
    cParent,
    cCode,
    cSupplement1,
    cSupplement2,
    cBemerkung,
    cVerbindung,
    cTmcStd,
    cTmcMin,
    cTmcSec,
    cTmcVollHalb,
    cArtPosition
};
// The elements of an observation that the reader looks up beside its tables.
enum Child {
    eKode,
    eChar1,
    eChar2,
    eSupplement1,
    eSupplement2,
    eVerbindung,
    eVideozaehler,
    eFrame,
    eTimecode,
    eKommentar,
    eKlassifizierung,
    eGruppe,    // not stored: counted (UnreadKind)
    eParameter, // a position given as a parameter: not stored, counted
};

ObservationTable observationTable(bool manhole)
{
    ObservationTable t;
    t.table = manhole ? QStringLiteral("Inspektion_Schacht") : QStringLiteral("Inspektion");
    t.columns =
        manhole ? QStringList{QStringLiteral("ID"), QStringLiteral("Zustand_SchachtID"),
                              QStringLiteral("Kuerzel_SchachtID"), QStringLiteral("DAKZustandSanierung"),
                              QStringLiteral("DALZustandSanierung")}
                : QStringList{QStringLiteral("ID"), QStringLiteral("ZustandID"), QStringLiteral("KuerzelID"),
                              QStringLiteral("BAKZustandSanierung"), QStringLiteral("BALZustandSanierung")};
    t.columns << QStringLiteral("Bemerkung") << QStringLiteral("Verbindung") << QStringLiteral("TmcStd")
              << QStringLiteral("TmcMin") << QStringLiteral("TmcSec") << QStringLiteral("TmcVollHalb")
              << QStringLiteral("ArtPosition");
    for (const FieldRule& r :
         manhole ? zustand::ManholeObservationRules() : zustand::SectionObservationRules())
        t.columns << r.column;
    for (const FieldRule& r : zustand::ClassificationRules())
        t.columns << r.column;
    t.importId = t.columns.size();
    t.columns << QStringLiteral("ImportID");
    QStringList marks;
    for (int i = 0; i < t.columns.size(); ++i)
        marks << QStringLiteral("?");
    t.insert = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") +
               t.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const QStringList children = {QStringLiteral("InspektionsKode"),    QStringLiteral("Charakterisierung1"),
                                  QStringLiteral("Charakterisierung2"), t.columns.at(cSupplement1),
                                  t.columns.at(cSupplement2),           QStringLiteral("Verbindung"),
                                  QStringLiteral("Videozaehler"),       QStringLiteral("Frame"),
                                  QStringLiteral("Timecode"),           QStringLiteral("Kommentar"),
                                  QStringLiteral("Klassifizierung"),    QStringLiteral("Gruppe"),
                                  QStringLiteral("Parameter")};
    t.rules =
        zustand::Compile(manhole ? zustand::ManholeObservationRules() : zustand::SectionObservationRules(),
                         children, t.columns);
    t.classification = zustand::Compile(zustand::ClassificationRules(), {}, t.columns);
    return t;
}

const ObservationTable& observationTableOf(bool manhole)
{
    static const ObservationTable sections = observationTable(false);
    static const ObservationTable manholes = observationTable(true);
    return manhole ? manholes : sections;
}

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

} // namespace

// Where the values of one record go: field writes the column directly (the typed setters), value
// through the record class (which obeys its SetNULL switch). The recordset of the record, or the
// sizes of the columns of a row of values, tell how many characters a text column holds.
struct IsyBau2006ZustReader::Target {
    QString typ;
    QString name;
    std::function<void(const QString&, const QVariant&)> field;
    std::function<void(const QString&, const QVariant&)> value;
    ado::Recordset* columns = nullptr;
    QVariant* row = nullptr;       // a row of values: a rule with a slot writes there
    const int* rowSizes = nullptr; // the sizes of the row's columns

    // The most characters the column holds (0: any).
    int textSize(const QString& column, int slot) const
    {
        if (row && slot >= 0)
            return rowSizes ? rowSizes[slot] : 0;
        return columns ? exchange::TextSize(*columns, column) : 0;
    }
    // A record entered by hand whose values are kept (WriteKept): the rule being applied names its
    // element and label there.
    KeptRecord* kept = nullptr;

    void setField(const QString& column, int slot, QVariant v)
    {
        if (row && slot >= 0)
            row[slot] = std::move(v);
        else
            field(column, v);
    }
    void setValue(const QString& column, int slot, QVariant v)
    {
        if (row && slot >= 0)
            row[slot] = std::move(v);
        else
            value(column, v);
    }
};

// A property or survey entered by hand (no import wrote it), whose values the read keeps: its row
// (the current row of rs), its kind and name for the notes, whether the file filled an empty column
// of it, and the element and label of the value being written.
struct IsyBau2006ZustReader::KeptRecord {
    KeptRecord(ado::RecordsetPtr row, QString recordKind, QString recordName)
        : rs(std::move(row)), kind(std::move(recordKind)), name(std::move(recordName))
    {
    }
    ado::RecordsetPtr rs;
    QString kind;
    QString name;
    bool filled = false;
    QString label;
    xml::Node element;
};

IsyBau2006ZustReader::IsyBau2006ZustReader() = default;
IsyBau2006ZustReader::~IsyBau2006ZustReader() = default;

void IsyBau2006ZustReader::LogXmlError(int32_t number, const QString& nodeName, const QString& typ,
                                       const QString& name, const QVariant& parameters,
                                       const std::optional<QString>& value)
{
    if (m_heldProblems) {
        // found in an observation being read: logged when its row joins those of its run
        m_heldProblems->push_back(HeldProblem{number, nodeName, typ, name, parameters, value});
        return;
    }
    EndIfTransactionEnded();
    WriteObservations(); // the failures of rows read before are logged before this problem
    ErrorLogger::instance().LogXmlDateiError(
        number, this, nodeName.isEmpty() ? std::optional<QString>() : std::optional(nodeName), name, typ,
        parameters.isValid() ? std::optional(parameters) : std::nullopt, value);
    ++m_errors;
}

void IsyBau2006ZustReader::LogXmlError(int32_t number, const xml::Node& node, const QString& typ,
                                       const QString& name, const QVariant& parameters,
                                       const std::optional<QString>& value)
{
    LogXmlError(number, node.isNull() ? QString() : isybau::kPrefix + QLatin1Char(':') + node.name(), typ,
                name, parameters, value);
}

void IsyBau2006ZustReader::EndIfTransactionEnded()
{
    if (!m_inTransaction || exchange::TransactionOpen())
        return;
    const auto cancel = [](const auto& table) {
        if (table)
            cancelPending(table->Recordset());
    };
    cancel(m_haltung);
    cancel(m_schacht);
    cancel(m_zustand);
    cancel(m_zustandSchacht);
    cancel(m_tag);
    cancel(m_film);
    cancel(m_filmObjekt);
    cancel(m_filmOffset);
    // the rows read and not written go with the read
    m_observationsRead = 0;
    m_observationBytes = 0;
    throw ReadFailed{exchange::TransactionEndedText()};
}

void IsyBau2006ZustReader::LogReason(const QString& reason)
{
    // A failure of the whole read that no row names yet: one row on the file itself.
    LogXmlError(1, QString(), QStringLiteral("Datei"), m_datei, reason);
}

// ---- Format and pre-read -----------------------------------------------------------------------

int32_t IsyBau2006ZustReader::GetFormat(const QString& strDatei)
{
    return isybau::FileFormat(strDatei);
}

// The first pass: the whole file is parsed (so that a file that is not well formed is refused
// before anything is written), and everything but the inspected objects and the films is kept in
// m_header, in the file's structure; the objects of the chosen collective are counted.
bool IsyBau2006ZustReader::LoadHeader(const QString& path)
{
    m_objects = 0;
    // Every element outside a skipped one is asked for in document order: a collective's parents
    // are seen before its children.
    bool inKollektive = false; // below a Datenkollektive at depth 1
    bool inKollektiv = false;  // below one of its collectives at depth 2
    const auto skip = [&](const xml::ScanElement& e) {
        if (e.depth == 1)
            inKollektive = e.localName == QLatin1String("Datenkollektive");
        else if (e.depth == 2)
            inKollektiv = inKollektive && (e.localName == QLatin1String("Zustandsdatenkollektiv") ||
                                           e.localName == QLatin1String("Stammdatenkollektiv"));
        if (e.depth != 3 || !inKollektiv)
            return false;
        if (e.localName == QLatin1String("InspizierteAbwassertechnischeAnlage")) {
            // The collective's identifier read last before the object decides.
            bool matching = false;
            for (const xml::Node& c : e.parent.children())
                if (c.name() == QLatin1String("Kennung"))
                    matching = c.text() == m_kennung;
            if (matching)
                ++m_objects;
            return true;
        }
        return e.localName == QLatin1String("Filme") ||
               e.localName == QLatin1String("AbwassertechnischeAnlage");
    };
    xml::LoadError error;
    xml::Document header = xml::scanDocument(path, skip, error);
    if (error.code != 0) {
        m_parseError = isybau::ParseErrorText(path, error);
        return false;
    }
    m_header = std::move(header);
    m_header.setNamespace(isybau::kPrefix, isybau::kNamespace);
    return true;
}

bool IsyBau2006ZustReader::StreamHeader(xml::StreamReader& in)
{
    // What LoadHeader keeps, read up to the first object or film list of the chosen collective:
    // the elements of the root but Datenkollektive, the elements of Datenkollektive but its
    // collectives, and the elements of each collective but its objects and films, each copied
    // whole; the containers themselves without their text.
    std::optional<xml::DocumentBuilder> builder;
    xml::Node kollektive; // the copy of Datenkollektive (below the root, depth 1)
    xml::Node kollektiv;  // the copy of the collective being read (depth 2)
    bool inKollektive = false;
    bool inKollektiv = false;
    bool zustand = false;  // the collective is a condition-data one
    bool matching = false; // its identifier read last is the chosen one
    bool positioned = false;
    while (in.nextElement()) {
        const int depth = in.depth();
        const QString name = in.localName();
        if (depth == 0) {
            if (builder)
                break; // a second root: the parser reports it
            builder.emplace(name, in.namespaceUri());
            continue;
        }
        if (depth == 1) {
            inKollektive = name == QLatin1String("Datenkollektive");
            inKollektiv = false;
            if (inKollektive)
                kollektive = builder->appendShallowCopy(builder->root(), in.current());
            else
                builder->appendCopy(builder->root(), in.expand());
        } else if (depth == 2 && inKollektive) {
            zustand = name == QLatin1String("Zustandsdatenkollektiv");
            inKollektiv = zustand || name == QLatin1String("Stammdatenkollektiv");
            matching = false;
            if (inKollektiv)
                kollektiv = builder->appendShallowCopy(kollektive, in.current());
            else
                builder->appendCopy(kollektive, in.expand());
        } else if (depth == 3 && inKollektiv) {
            if (name == QLatin1String("InspizierteAbwassertechnischeAnlage") ||
                name == QLatin1String("Filme")) {
                if (zustand && matching) {
                    positioned = true;
                    break;
                }
            } else if (name != QLatin1String("AbwassertechnischeAnlage")) {
                const xml::Node e = in.expand();
                if (name == QLatin1String("Kennung"))
                    matching = e.text() == m_kennung;
                builder->appendCopy(kollektiv, e);
            }
        }
        // a container is read on; every other element has been taken whole or is passed over
        if (!((depth == 1 && inKollektive) || (depth == 2 && inKollektiv)))
            in.skipSubtree();
    }
    m_header = builder ? builder->take() : xml::Document();
    m_header.setNamespace(isybau::kPrefix, isybau::kNamespace);
    return positioned && in.ok();
}

int32_t IsyBau2006ZustReader::PreRead(const QString& strDatei, const QString& strSchema, bool bValidate)
{
    try {
        if (bValidate) {
            const xml::Document doc = isybau::LoadIsybauDocument(
                strDatei, app::ProgramFolder() + QStringLiteral("/Schema/") + strSchema);
            if (!doc.ok()) {
                m_parseError = isybau::ParseErrorText(strDatei, doc.error());
                return -1;
            }
        }
        m_kennung.clear();
        if (!LoadHeader(strDatei))
            return -1;
        if (m_header.select(QStringLiteral("//myns:Admindaten")).size() != 1) {
            m_parseError = QStringLiteral("Keine Admindaten gefunden!");
            return -1;
        }
        const QVariant bezeichnung = m_header.root().textOf(
            QStringLiteral("myns:Admindaten/myns:Liegenschaft/myns:Liegenschaftsbezeichnung"));
        const QString liegenschaft =
            bezeichnung.isNull() ? QStringLiteral("<unbenannt>") : bezeichnung.toString();
        const QList<xml::Node> register_ =
            m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Kennungen/myns:Kollektiv"));
        if (register_.isEmpty()) {
            m_parseError = QStringLiteral("Keine Kollektive gefunden!");
            return -1;
        }
        for (const xml::Node& k : register_) {
            const xml::Node art = k.first(QStringLiteral("myns:Kollektivart"));
            if (art.isNull())
                raiseError(QStringLiteral("Das Kollektiv hat keine Kollektivart."));
            const std::optional<double> number = zustand::ParseDecimal(art.text());
            if (!number)
                raiseError(QStringLiteral("Typen unverträglich"));
            if (*number != 2)
                continue;
            auto entry = std::make_shared<Datenkollektiv>();
            entry->setLiegenschaft(liegenschaft);
            if (!entry->Init(k.first(QStringLiteral("myns:Kennung")),
                             k.first(QStringLiteral("myns:Regelwerk")),
                             k.first(QStringLiteral("myns:Kommentar"))))
                continue;
            for (const xml::Node& kollektiv :
                 m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Zustandsdatenkollektiv"))) {
                if (kollektiv.textOf(QStringLiteral("myns:Kennung")).toString() != entry->Kennung())
                    continue;
                for (const xml::Node& auftrag :
                     kollektiv.select(QStringLiteral("myns:Auftraege/myns:Auftrag"))) {
                    QString name = auftrag.textOf(QStringLiteral("myns:Auftragsbezeichnung")).toString();
                    if (name.isEmpty())
                        name = QStringLiteral("<leer>");
                    const xml::Node kod = auftrag.first(QStringLiteral("myns:Kodiersystem"));
                    if (kod.isNull())
                        continue;
                    const std::optional<int32_t> kodierung = wholeNumber(kod.text());
                    if (!kodierung)
                        raiseError(QStringLiteral("Typen unverträglich"));
                    auto order = std::make_shared<CAuftrag>();
                    order->Init(name, *kodierung, auftrag.first(QStringLiteral("myns:Inspektionsort")));
                    entry->AddAuftrag(order);
                }
            }
            m_kollektion.append(entry);
        }
        return 0;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler in PreRead(...)") + kCrLf + isybau::ErrorDescription(e),
                      forms::vbOKOnly);
        return -1;
    }
}

// ---- Read --------------------------------------------------------------------------------------

int32_t IsyBau2006ZustReader::Read(const QString& strDatei, const QString& strZustKoll,
                                   const QString& strAuftrag, const QString& strLiegenschaft,
                                   const QString& strUntersuchung, bool bLeereFelder, bool /*bDatenFehler*/,
                                   int32_t iTyp)
{
    m_errors = 0;
    m_importId = 0;
    m_checkFailure.clear();
    m_leereFelder = bLeereFelder;
    m_datei = strDatei;
    m_kennung = strZustKoll;
    m_typ = iTyp;
    m_kodiersystem = 0;
    m_untersuchungId = 0;
    m_codes.clear();
    m_packedCodes.clear();
    m_days.clear();
    m_cutFirms.clear();
    m_unread.fill(0);
    m_heldRemarks.clear();
    m_observationInsert[0].reset();
    m_observationInsert[1].reset();
    m_observationRows.clear();
    m_observationsRead = 0;
    m_observationBytes = 0;
    m_restOf[0].clear();
    m_restOf[1].clear();
    m_rest.reset();
    const checks::ImportStart start = checks::ImportStart::capture();
    // A file of another format (ISYBAU XML 2017, say) is refused as the import dialog refuses it.
    if (isybau::UnknownFormat(strDatei)) {
        m_parseError = isybau::kUnknownFormat;
        LogReason(m_parseError);
        return -1;
    }
    xml::StreamReader in(strDatei);
    in.setNamespace(isybau::kPrefix, isybau::kNamespace);
    const bool positioned = StreamHeader(in);
    if (!in.ok()) {
        m_header = xml::Document();
        m_parseError = isybau::ParseErrorText(strDatei, in.error());
        LogReason(m_parseError);
        return -1;
    }
    m_format = textOf(m_header.first(QStringLiteral("//myns:Version"))) == QLatin1String("2013-02") ? 2 : 1;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    m_methods.clear();
    for (const ado::RecordsetPtr rs = conn->execute(QStringLiteral("SELECT ID FROM Untersuchungsart"));
         !rs->eof(); rs->moveNext())
        m_methods.append(basic::CLng(rs->value(0)));
    const QVariant lastLog = exchange::LastLogId();
    // The observations go in through prepared statements of the reader: their shared recordsets
    // take them in after the commit.
    const exchange::WrittenRows observations[] = {
        {QStringLiteral("rsInspektion"), QStringLiteral("Inspektion"), QStringLiteral("ID"),
         QStringLiteral("ZustandID")},
        {QStringLiteral("rsInspektionSchacht"), QStringLiteral("Inspektion_Schacht"), QStringLiteral("ID"),
         QStringLiteral("Zustand_SchachtID")}};
    conn->beginTrans();
    bool open = true;
    m_inTransaction = true;
    // keepLog: the problems logged by the read stay (else only the reason that ends it is logged)
    const auto rollback = [&](bool keepLog) {
        m_inTransaction = false;
        if (!open)
            return;
        open = false;
        try {
            exchange::RollbackKeepingLog(keepLog ? lastLog : exchange::LastLogId());
        } catch (const std::exception&) {
            // the read's own failure is the one reported
        }
    };
    try {
        m_importId = exchange::AddImportRow(strDatei);
        const int32_t propertyId = ReadLiegenschaft(strLiegenschaft);
        if (propertyId < 1)
            throw ReadFailed{QStringLiteral("Der Name der Liegenschaft '%1' ist länger als 40 Zeichen.")
                                 .arg(strLiegenschaft),
                             true};
        m_auftragskennung = modIsyXmlUtil::GetAuftragFromZustKol(m_header, strZustKoll, strAuftrag);
        if (m_auftragskennung.isEmpty())
            throw ReadFailed{
                QStringLiteral("Das Zustandsdatenkollektiv '%1' hat keinen Auftrag '%2' mit einer "
                               "Auftragskennung.")
                    .arg(strZustKoll, strAuftrag)};
        m_order = modIsyXmlUtil::GetAuftragNodeFromZustKol(m_header, strZustKoll, m_auftragskennung);
        // The order as Read chose it (the designation decides, as in the list of the dialog).
        for (const xml::Node& k :
             m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Zustandsdatenkollektiv"))) {
            if (k.textOf(QStringLiteral("myns:Kennung")).toString() != strZustKoll)
                continue;
            for (const xml::Node& a : k.select(QStringLiteral("myns:Auftraege/myns:Auftrag"))) {
                QString name = a.textOf(QStringLiteral("myns:Auftragsbezeichnung")).toString();
                if ((name.isEmpty() ? QStringLiteral("<leer>") : name) == strAuftrag) {
                    m_order = a;
                    break;
                }
            }
            break;
        }
        m_untersuchungId = ReadUntersuchung(strUntersuchung, propertyId);
        if (m_untersuchungId < 1)
            throw ReadFailed{m_parseError, true}; // the survey's reason, logged already
        if (m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Zustandsdatenkollektiv")).isEmpty())
            throw ReadFailed{QStringLiteral("Kein Zustandsdatenkollektiv gefunden!")};
        ReadObjects(in, positioned);
        NameHeldRemarks();
        if (!in.ok())
            throw ReadFailed{isybau::ParseErrorText(strDatei, in.error()), false, true};
        LogUnreadContent();
        conn->commitTrans();
        open = false;
        m_inTransaction = false;
        m_header = xml::Document();
        m_order = xml::Node();
        // The import is stored: a check that fails now is reported on its own, leaves the import's
        // count as it is and is told to the caller (CheckFailure).
        const int32_t surveyId = m_untersuchungId;
        const int32_t importId = m_importId;
        QList<ado::RecordsetPtr> upToDate;
        for (const exchange::WrittenRows& written : observations)
            if (const ado::RecordsetPtr rs = written.takeIn())
                upToDate.append(rs);
        return m_errors +
               exchange::CheckAfterImport(
                   start,
                   [&](Checker& checker) { return checker.Import(propertyId, surveyId, importId, false); },
                   upToDate, m_checkFailure);
    } catch (const ReadFailed& failed) {
        rollback(!failed.unreadable);
        if (failed.unreadable)
            m_importId = 0; // as for a file refused before anything is written
        m_parseError = failed.reason;
        if (!failed.logged)
            LogReason(failed.reason);
    } catch (const std::exception& e) {
        if (!in.ok()) {
            // the file proved not to be well formed: that is the reason, whatever failed on it
            rollback(false);
            m_importId = 0;
            m_parseError = isybau::ParseErrorText(strDatei, in.error());
            LogReason(m_parseError);
            m_header = xml::Document();
            m_order = xml::Node();
            return -1;
        }
        rollback(true);
        m_parseError = isybau::ErrorDescription(e);
        LogReason(m_parseError);
        forms::MsgBox(QStringLiteral("Fehler in Read(...)") + kCrLf + m_parseError, forms::vbOKOnly);
    }
    m_header = xml::Document();
    m_order = xml::Node();
    return -1;
}

int32_t IsyBau2006ZustReader::ReadLiegenschaft(const QString& name)
{
    const xml::Node property = m_header.first(QStringLiteral("//myns:Admindaten/myns:Liegenschaft"));
    const xml::Node administration = m_header.first(QStringLiteral("//myns:Admindaten/myns:Verwaltung"));
    const xml::Node collections = m_header.first(QStringLiteral("//myns:Datenkollektive"));
    if (name.size() > 40) {
        LogXmlError(1307, property, QStringLiteral("Liegenschaft"), name);
        return -1;
    }
    if (property.isNull())
        raiseError(QStringLiteral("Die Datei hat keine Liegenschaft in ihren Admindaten."));
    TabLiegenschaft l;
    l.AddNew(fqNewOrUpdate, name);
    const ado::RecordsetPtr rs = l.Recordset();
    // A property entered by hand keeps what was entered: the file fills only its empty columns.
    KeptRecord kept{rs, exchange::kKindLiegenschaft, name};
    const bool keep = l.EnteredByHand();
    const auto keptValue = [&](const QString& c, const QVariant& v) {
        WriteKept(kept, c, v, kept.label, kept.element);
    };
    Target t{QStringLiteral("Liegenschaft"), name,
             keep ? std::function<void(const QString&, const QVariant&)>(keptValue)
                  : [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
             keep ? std::function<void(const QString&, const QVariant&)>(keptValue)
                  : [&](const QString& c, const QVariant& v) { l.setValue(c, v); },
             rs.get()};
    if (keep) {
        t.kept = &kept;
    } else {
        t.value(QStringLiteral("Liegenschaft"), name);
        l.setValue(QStringLiteral("ImportID"), m_importId);
    }
    Apply(zustand::PropertyRules(), property, t);
    if (!collections.isNull())
        Apply(FieldRule{QStringLiteral("Erstellungsdatum"),
                        QStringLiteral("ErstDatum"),
                        Take::Date,
                        0,
                        {},
                        QStringLiteral("Erstellungsdatum")},
              collections.child(QStringLiteral("Erstellungsdatum")), t);
    if (!administration.isNull())
        Apply(zustand::AdministrationRules(), administration, t);
    if (!l.Update())
        raiseError(QStringLiteral("Die Liegenschaft '") + name +
                   QStringLiteral("' konnte nicht gespeichert werden."));
    return basic::CLng(l.Value(QStringLiteral("Id")));
}

int32_t IsyBau2006ZustReader::ReadUntersuchung(const QString& name, int32_t propertyId)
{
    xml::Node entry;
    for (const xml::Node& k :
         m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Kennungen/myns:Kollektiv")))
        if (k.textOf(QStringLiteral("myns:Kennung")).toString() == m_kennung)
            entry = k;
    if (entry.isNull())
        raiseError(QStringLiteral("Das Kollektiv '") + m_kennung +
                   QStringLiteral("' fehlt im Verzeichnis der Kollektive."));
    const xml::Node regelwerkNode = entry.first(QStringLiteral("myns:Regelwerk"));
    int32_t regelwerk = 0;
    if (!regelwerkNode.isNull()) {
        const std::optional<int32_t> n = wholeNumber(regelwerkNode.text());
        if (!n)
            raiseError(QStringLiteral("Typen unverträglich"));
        regelwerk = *n;
    }
    if (regelwerk != 1 && regelwerk != 2)
        LogXmlError(1320, entry, QStringLiteral("Zustandskollektiv"), m_kennung, regelwerk);

    const QString designation = m_order.isNull()
                                    ? QString()
                                    : (textOf(m_order.child(QStringLiteral("Auftragsbezeichnung"))).isEmpty()
                                           ? QStringLiteral("<leer>")
                                           : m_order.child(QStringLiteral("Auftragsbezeichnung")).text());
    // The coding system decides before the survey is touched.
    QString versionsNr;
    if (!m_order.isNull()) {
        const xml::Node kod = m_order.child(QStringLiteral("Kodiersystem"));
        if (kod.isNull()) {
            LogXmlError(1321, m_order, QStringLiteral("Auftrag"), designation, QStringLiteral("not set"));
            m_parseError = QStringLiteral("Der Auftrag '%1' nennt kein Kodiersystem.").arg(designation);
            return -1;
        }
        const QString text = kod.text();
        if (text != QLatin1String("2") && text != QLatin1String("4") && text != QLatin1String("5") &&
            text != QLatin1String("7")) {
            LogXmlError(1321, kod, QStringLiteral("Auftrag"), designation, text);
            m_parseError = QStringLiteral("Das Kodiersystem '%1' des Auftrags '%2' wird nicht unterstützt "
                                          "(unterstützt sind 2, 4, 5 und 7).")
                               .arg(text, designation);
            return -1;
        }
        m_kodiersystem = text.toInt();
        versionsNr = modUtil::VersionsNrFromKodierung(m_kodiersystem);
    }

    // The survey is looked up among the surveys of the importing property only.
    TabUntersuchung u;
    u.setParentId(propertyId);
    u.AddNew(fqNewOrUpdate, name);
    const ado::RecordsetPtr rs = u.Recordset();
    const bool existing = rs->editMode() != ado::adEditAdd;
    if (existing && !versionsNr.isEmpty()) {
        const QString stored = basic::IsNull(u.Value(QStringLiteral("VersionsNr")))
                                   ? QString()
                                   : basic::CStr(u.Value(QStringLiteral("VersionsNr"))).trimmed();
        if (!stored.isEmpty() && stored != versionsNr) {
            // Observations of another ISYBAU version do not go into an existing survey.
            LogXmlError(105, m_order.child(QStringLiteral("Kodiersystem")), QStringLiteral("Untersuchung"),
                        name);
            m_parseError = QStringLiteral("Die Untersuchung '%1' hat die ISYBAU-Version %2, der Auftrag der "
                                          "Datei die Version %3.")
                               .arg(name, stored, versionsNr);
            cancelPending(rs);
            return -1;
        }
    }
    // A survey entered by hand keeps what was entered: the file fills only its empty columns.
    KeptRecord kept{rs, exchange::kKindUntersuchung, name};
    const bool keep = existing && u.EnteredByHand();
    const auto put = [&](const QString& column, const QVariant& value, const QString& label,
                         const xml::Node& element) {
        if (keep)
            WriteKept(kept, column, value, label, element);
        else
            u.setValue(column, value);
    };
    u.setValue(QStringLiteral("LiegenID"), propertyId);
    u.setValue(QStringLiteral("Name"), name);
    if (!keep)
        u.setValue(QStringLiteral("ImportID"), m_importId);
    const xml::Node kommentar = entry.first(QStringLiteral("myns:Kommentar"));
    if (!kommentar.isNull())
        put(QStringLiteral("Bemerkung"),
            Fitted(kommentar.text(), exchange::TextSize(*rs, QStringLiteral("Bemerkung")), kommentar,
                   QStringLiteral("Zustandskollektiv"), m_kennung, QStringLiteral("Kommentar")),
            QStringLiteral("Kommentar"), kommentar);
    if (!m_order.isNull()) {
        // (a rule set the register does not give counts as 0, but changes nothing entered)
        if (!keep || !regelwerkNode.isNull())
            put(QStringLiteral("Regelwerk"), regelwerk, QStringLiteral("Regelwerk"), regelwerkNode);
        const std::pair<const char*, Take> orderRows[] = {
            {"Auftragsnummer", Take::WhenPresent}, {"Auftragskennung", Take::WhenPresent},
            {"Auftragsdatum", Take::Date},         {"Auftragsart", Take::WholeNumber},
            {"Inspektionsort", Take::WhenPresent}, {"Inspektionszweck", Take::WholeNumber},
            {"Auftragnehmer", Take::WhenPresent},  {"Systemname", Take::WhenPresent},
            {"Version", Take::WhenPresent},        {"InspektionsdatumEnde", Take::WhenPresent},
        };
        const auto keptValue = [&](const QString& c, const QVariant& v) {
            WriteKept(kept, c, v, kept.label, kept.element);
        };
        Target t{QStringLiteral("Auftrag"), designation,
                 keep ? std::function<void(const QString&, const QVariant&)>(keptValue)
                      : [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                 keep ? std::function<void(const QString&, const QVariant&)>(keptValue)
                      : [&](const QString& c, const QVariant& v) { u.setValue(c, v); },
                 rs.get()};
        if (keep)
            t.kept = &kept;
        for (const auto& [element, how] : orderRows) {
            const QString e = QString::fromLatin1(element);
            Apply(FieldRule{e,
                            e == QLatin1String("Inspektionsort") ? QStringLiteral("InspektionsOrt") : e,
                            how,
                            0,
                            {},
                            e},
                  m_order.child(e), t);
        }
        const xml::Node kod = m_order.child(QStringLiteral("Kodiersystem"));
        put(QStringLiteral("Kodierung"), m_kodiersystem, QStringLiteral("Kodiersystem"), kod);
        put(QStringLiteral("VersionsNr"), versionsNr, QStringLiteral("Kodiersystem"), kod);
    }
    if (!keep || kept.filled)
        u.setValue(QStringLiteral("AenderungDatum"), basic::Now());
    u.Update();
    return basic::CLng(u.Value(QStringLiteral("Id")));
}

QVariant IsyBau2006ZustReader::ReadUntersuchungstag(const xml::Node& inspektion, const QString& defaultPlace)
{
    const xml::Node contractor = m_order.child(kPathAuftragnehmer);
    QString company = textOf(contractor);
    if (company.isEmpty())
        company = QStringLiteral("<leer>");
    // The day is found by its firm as the column holds it: a contractor longer than the column finds
    // the day its firm was cut to.
    const exchange::FittedText firm = exchange::FitText(company, m_firmSize);
    company = firm.text;
    try {
        QString dateText = textOf(inspektion.child(kPathInspektionsdatum));
        if (dateText.isEmpty())
            dateText = QStringLiteral("1970-01-01");
        const std::optional<QDate> date = xmlDate(dateText);
        if (!date)
            raiseError(QStringLiteral("Das Inspektionsdatum '") + dateText +
                       QStringLiteral("' ist kein Datum."));
        const QString ort = textOf(m_order.child(kPathInspektionsort));
        const QString place = ort.isEmpty() ? defaultPlace : ort;
        // A day this read has written already with the same place would be written again with
        // the same values: its row is taken as it is.
        const auto written = m_days.constFind(*date);
        if (written != m_days.constEnd() && written->place == place)
            return written->id;
        const QDateTime day(*date, QTime(0, 0));
        m_tag->AddNew(fqNewOrUpdate, company, day);
        m_tag->setValue(QStringLiteral("UntersuchungId"), m_untersuchungId);
        m_tag->setValue(QStringLiteral("UtagDatum"), day);
        // The order's place replaces the day's. Without one the default place is no value of the
        // file: a day that this read did not write keeps the place it holds (one the user entered,
        // say), and only a day without a place takes it.
        bool keepPlace = false;
        if (ort.isEmpty() && written == m_days.constEnd() &&
            m_tag->Recordset()->editMode() != ado::adEditAdd) {
            const QVariant stored = m_tag->Value(QStringLiteral("Ort"));
            keepPlace = !basic::IsNull(stored) && !stored.toString().trimmed().isEmpty();
        }
        if (!keepPlace)
            m_tag->setValue(QStringLiteral("Ort"), place);
        m_tag->setValue(QStringLiteral("Firma"), company);
        m_tag->Update();
        const QVariant id = m_tag->Value(QStringLiteral("Id"));
        m_days.insert(*date, WrittenDay{id, place});
        // each day whose firm is cut is reported once
        if (firm.cut() && !m_cutFirms.contains(basic::CLng(id))) {
            m_cutFirms.insert(basic::CLng(id));
            LogXmlError(exchange::kErrValueTooLong, contractor, QStringLiteral("Untersuchungseinheit"),
                        company,
                        exchange::TooLongLabel(QStringLiteral("Auftragnehmer"), firm.length, company.size()));
        }
        return id;
    } catch (const std::exception& e) {
        cancelPending(m_tag->Recordset());
        LogXmlError(1, inspektion, QStringLiteral("Untersuchungseinheit"), company,
                    isybau::ErrorDescription(e));
        return QVariant();
    }
}

// ---- Objects -----------------------------------------------------------------------------------

void IsyBau2006ZustReader::ReadObjects(xml::StreamReader& in, bool positioned)
{
    m_haltung = std::make_unique<TabUHaltung>();
    m_schacht = std::make_unique<TabUSchacht>();
    m_zustand = std::make_unique<TabZustand>();
    m_zustandSchacht = std::make_unique<TabZustandSchacht>();
    m_tag = std::make_unique<TabUntersuchungstag>();
    m_film = std::make_unique<tabFilm>();
    m_filmObjekt = std::make_unique<TabFilmObjekt>();
    m_filmOffset = std::make_unique<TabFilmOffset>();
    m_progress = forms::createProgressWindow(mainprogram::mainWindow());
    m_firmSize = exchange::TextSize(*m_tag->Recordset(), QStringLiteral("Firma"));
    for (const bool manhole : {false, true})
        m_observationSizes[manhole] =
            exchange::TextSizes(observationTableOf(manhole).table, observationTableOf(manhole).columns);
    {
        const records::FilterGuard haltungFilter(m_haltung->Recordset());
        const records::FilterGuard schachtFilter(m_schacht->Recordset());
        const records::FilterGuard tagFilter(m_tag->Recordset());
        const records::FilterGuard zustandFilter(m_zustand->Recordset());
        const records::FilterGuard zustandSchachtFilter(m_zustandSchacht->Recordset());
        m_haltung->setParentId(m_untersuchungId);
        m_schacht->setParentId(m_untersuchungId);
        m_tag->setParentId(m_untersuchungId);
        m_film->setParentId(m_untersuchungId);
        m_haltung->setSetNULL(m_leereFelder);
        m_schacht->setSetNULL(m_leereFelder);
        FQStatusBar::instance().Text(QStringLiteral("Importiere '") + m_datei + QStringLiteral("'"));
        // The objects are not counted before (the file is read once): the bar follows the part
        // of the file read, in KiB.
        const auto readKiB = [&in] { return int32_t(std::min<qint64>(in.bytesConsumed() / 1024, INT32_MAX)); };
        m_progress->Init(QStringLiteral("Abwassertechnische Anlagen"), QString(),
                         int32_t(std::clamp<qint64>(QFileInfo(m_datei).size() / 1024, 1, INT32_MAX)), 0,
                         QStringLiteral("Isybau 2006 Zustandsdaten Import"));
        m_progress->Show();
        bool matching = positioned; // the stream stands on an element of the chosen collective
        bool filme = false;
        bool first = positioned;
        while (std::exchange(first, false) || in.nextElement()) {
            const int depth = in.depth();
            const QString name = in.localName();
            if (depth == 0 || (depth == 1 && name == QLatin1String("Datenkollektive")))
                continue;
            if (depth == 2 && name == QLatin1String("Zustandsdatenkollektiv")) {
                matching = false;
                continue;
            }
            if (depth == 3 && name == QLatin1String("Kennung")) {
                matching = in.expand().text() == m_kennung;
            } else if (depth == 3 && matching &&
                       name == QLatin1String("InspizierteAbwassertechnischeAnlage")) {
                const xml::Document object = CopyObject(in);
                if (in.ok())
                    ReadObject(object.root());
                m_progress->Wert(readKiB());
                // The window's own pump: events run (and the window is repainted) at its bounded
                // rate, not at every object.
                m_progress->SetMeldung2();
            } else if (depth == 3 && matching && name == QLatin1String("Filme")) {
                // The schema puts the films after the objects, so their sections are written.
                ReadFilme(in.expand());
                filme = true;
            }
            in.skipSubtree();
        }
        if (filme) {
            m_film->Recordset()->setFilter(0);
            m_filmObjekt->Recordset()->setFilter(0);
        }
        m_progress->Hide();
    }
    FQStatusBar::instance().Bereit();
    m_observationInsert[0].reset();
    m_observationInsert[1].reset();
    m_rest.reset();
    m_progress.reset();
    m_filmOffset.reset();
    m_filmObjekt.reset();
    m_film.reset();
    m_tag.reset();
    m_zustandSchacht.reset();
    m_zustand.reset();
    m_schacht.reset();
    m_haltung.reset();
}

xml::Document IsyBau2006ZustReader::CopyObject(xml::StreamReader& in)
{
    m_restOf[0].clear();
    m_restOf[1].clear();
    forgetReadAhead();
    m_copiedName.reset();
    xml::DocumentBuilder builder(in.localName(), in.namespaceUri());
    CopyBelow(in, builder, builder.root(), 0, false);
    return builder.take();
}

void IsyBau2006ZustReader::CopyBelow(xml::StreamReader& in, xml::DocumentBuilder& builder,
                                     const xml::Node& parent, int level, bool manhole)
{
    // Only the elements the reader reads the observations from are gone into (the first of their
    // names, as Node::child finds them); every other element is taken whole, its nodes moved out of
    // the stream into the copy of the object. The observations themselves are read as the stream
    // passes them, once the copy holds the object's name: their rows and problems wait for their
    // run (ReadObservations), and the stream's parser frees their nodes and builds the next ones
    // of them.
    const int depth = in.depth();
    const std::vector<int> position = level == 3 ? in.position() : std::vector<int>();
    bool inspection = false, pipe = false, node = false, data = false; // met already
    int32_t elements = 0;
    qint64 copiedBytes = 0; // of the file, by the observations read with the object
    while (in.nextElementBelow(depth)) {
        if (level == 3 && (!m_restOf[manhole].empty() || elements >= m_observationsKept ||
                           copiedBytes >= m_observationBytesKept)) {
            if (m_restOf[manhole].empty()) {
                m_restOf[manhole] = position;
                m_restFrom[manhole] = elements;
            }
            in.skipSubtree();
            continue;
        }
        ++elements;
        // (the name's bytes, compared before the stream moves on)
        const QByteArrayView name = in.localNameUtf8();
        int below = -1; // the level of the element gone into
        if (level == 0 && !inspection && name == QByteArrayView("OptischeInspektion"))
            below = 1, inspection = true;
        else if (level == 1 && !pipe && name == QByteArrayView("Rohrleitung"))
            below = 2, pipe = true, manhole = false;
        else if (level == 1 && !node && name == QByteArrayView("Knoten"))
            below = 2, node = true, manhole = true;
        else if (level == 2 && !data && name == QByteArrayView("Inspektionsdaten"))
            below = 3, data = true;
        if (below >= 0) {
            CopyBelow(in, builder, builder.appendShallowCopy(parent, in.current()), below, manhole);
        } else if (level == 3 && m_copiedName) {
            // (what else the container holds is read by nothing)
            const qint64 before = in.bytesConsumed();
            if (name == (manhole ? QByteArrayView("KZustand") : QByteArrayView("RZustand"))) {
                const xml::Node obs = in.expand();
                if (!obs.isNull()) {
                    std::vector<ReadObservationRow>& ahead = m_readAhead[manhole];
                    size_t& count = m_readAheadCount[manhole];
                    if (count == ahead.size())
                        ahead.emplace_back();
                    ReadObservation(*m_copiedName, obs, manhole, ahead[count++]);
                }
            }
            in.skipSubtree();
            copiedBytes += in.bytesConsumed() - before;
        } else {
            const bool objectName =
                level == 0 && !m_copiedName && name == QByteArrayView("Objektbezeichnung");
            const qint64 before = level == 3 ? in.bytesConsumed() : 0;
            const xml::Node taken = builder.appendTaken(parent, in);
            in.skipSubtree();
            if (level == 3)
                copiedBytes += in.bytesConsumed() - before;
            else if (objectName && !taken.isNull())
                m_copiedName = taken.text();
        }
    }
}

void IsyBau2006ZustReader::ReadObject(const xml::Node& anlage)
{
    // The tightness tests of the chosen order, whatever the object's inspection
    for (const xml::Node& test : anlage.child(QStringLiteral("Dichtheitspruefungen")).children())
        if (test.name() == QLatin1String("Pruefung") &&
            textOf(test.child(QStringLiteral("Auftragskennung"))) == m_auftragskennung)
            ++m_unread[UnreadKind::TightnessTest];
    const xml::Node kennung = anlage.child(kPathAuftragskennung);
    if (kennung.isNull() || kennung.text() != m_auftragskennung)
        return;
    CountUnread(anlage.child(QStringLiteral("OptischeInspektion")));
    const xml::Node typNode = anlage.child(kPathAnlagentyp);
    const std::optional<int32_t> typ = wholeNumber(textOf(typNode));
    if (!typ) {
        LogXmlError(1301, typNode.isNull() ? anlage : typNode, kHaltung,
                    textOf(anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung)), QStringLiteral("Anlagentyp"));
        return;
    }
    if (*typ == 1 || *typ == 2)
        ReadHaltung(anlage, *typ);
    else if (*typ == 3)
        ReadSchacht(anlage);
}

void IsyBau2006ZustReader::ReadHaltung(const xml::Node& anlage, int32_t anlagenTyp)
{
    const xml::Node inspektion = anlage.child(kPathInspektion);
    QString name;
    int32_t id = 0;
    try {
        const xml::Node nameNode = anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung);
        if (nameNode.isNull())
            raiseError(QStringLiteral("Das Objekt hat keine Objektbezeichnung."));
        name = nameNode.text();
        if (name.size() > 30) {
            LogXmlError(1307, nameNode, kHaltung, name);
            return;
        }
        const xml::Node direction = inspektion.child(kPathRichtung);
        if (direction.isNull()) {
            // a section without its inspection direction has no run to read into: reported
            LogXmlError(1303, anlage, kHaltung, name, QStringLiteral("Inspektionsrichtung"));
            return;
        }
        if (!m_haltung->AddNew(m_typ, name, m_importId, direction.text())) {
            // adding only new records passes over a section that holds a run in this direction
            LogXmlError(154, anlage, kHaltung, name, name);
            return;
        }
        // The run of the file's direction that an earlier import placed in a section entered by
        // hand makes way for this delivery's; what a user added to the runs that go is named.
        if (m_haltung->EnteredByHand())
            m_haltung->ReplaceImportedRun(direction.text(), m_importId);
        NameDroppedRuns(m_haltung->TakeDroppedRuns(), basic::CLng(m_haltung->Value(QStringLiteral("Id"))),
                        false, name, anlage);
        // A section entered by hand keeps its own run of the file's direction: the file's run is
        // refused, as a section file refuses it, and the section is left as it was.
        if (m_haltung->EnteredByHand() &&
            m_zustand->IstInspRichtungVorhanden(basic::CLng(m_haltung->Value(QStringLiteral("Id"))),
                                                direction.text())) {
            cancelPending(m_haltung->Recordset());
            LogXmlError(124, direction, kHaltung, name, QVariantList{name, direction.text()});
            return;
        }
        const ado::RecordsetPtr rs = m_haltung->Recordset();
        // An existing section is overwritten with the file's values in every mode (adding only new
        // records adds its run in a new direction below); one entered by hand keeps its own
        // columns and only gets the file's run (its classification results, which the run makes
        // out of date, were reset when it was found).
        if (m_haltung->EnteredByHand()) {
            m_haltung->Update();
        } else {
            Target t{kHaltung, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                     [&](const QString& c, const QVariant& v) { m_haltung->setValue(c, v); }, rs.get()};
            t.value(QStringLiteral("Name"), name);
            t.value(QStringLiteral("AnlagenTyp"), anlagenTyp);
            Apply(zustand::SectionRules(), anlage, t);
            const xml::Node grund = inspektion.child(kPathRGrunddaten);
            if (!grund.isNull()) {
                Apply(zustand::SectionBasicRules(), grund, t);
                const xml::Node profil = grund.child(kPathProfilart);
                if (!profil.isNull())
                    t.value(QStringLiteral("ProfilartId"), GetProfilartId(profil.text(), name, grund));
                static const xml::ChildPath paths[] = {xml::ChildPath(QStringLiteral("Material")),
                                                       xml::ChildPath(QStringLiteral("Innenschutz")),
                                                       xml::ChildPath(QStringLiteral("Kanalart"))};
                const std::pair<const char*, RefTab*> lookups[] = {{"Material", &gRefMaterial()},
                                                                   {"Innenschutz", &gRefInnenschutz()},
                                                                   {"Kanalart", &gRefKanal()}};
                const char* columns[] = {"MaterialID", "InnenschutzID", "KanalartID"};
                for (int i = 0; i < 3; ++i) {
                    const QString text = textOf(grund.child(paths[i]));
                    if (text.isEmpty())
                        continue;
                    const QString column = QString::fromLatin1(columns[i]);
                    t.value(column, lookups[i].second->Id(text));
                    if (basic::IsNull(m_haltung->Value(column)))
                        LogXmlError(1305, grund, kHaltung, name, QString::fromLatin1(lookups[i].first), text);
                }
            }
            Apply(zustand::SectionRatingRules(), inspektion, t);
            t.value(QStringLiteral("AenderungDatum"), basic::Now());
            t.value(QStringLiteral("UntersuchungId"), m_untersuchungId);
            t.value(QStringLiteral("ImportID"), m_importId);
            m_haltung->Update();
            // The manual class a user typed, reset with the results the file replaces, is named
            // unless the file brings it again.
            const QVariant dropped = m_haltung->TakeDroppedManualClass();
            if (!basic::IsNull(dropped) && !exchange::SameValue(dropped, m_haltung->Value(QStringLiteral("HKlasseM"))))
                LogXmlError(exchange::kWarnClassDropped, anlage, kHaltung, name,
                            exchange::DroppedClassParameters(exchange::kKindHaltung, name, dropped,
                                                             exchange::XmlTail(kHaltung, name)));
        }
        id = basic::CLng(m_haltung->Value(QStringLiteral("Id")));
    } catch (const std::exception& e) {
        cancelPending(m_haltung->Recordset());
        LogXmlError(1, anlage, QStringLiteral("Haltung"), name, isybau::ErrorDescription(e));
        return;
    }
    ReadHaltungZustand(id, inspektion, name);
}

QVariant IsyBau2006ZustReader::GetProfilartId(const QString& text, const QString& name,
                                              const xml::Node& grunddaten)
{
    const std::optional<double> number = zustand::ParseDecimal(text);
    if (!number) {
        LogXmlError(1301, grunddaten, kHaltung, name, QStringLiteral("Profilart"));
        return QVariant();
    }
    const ado::RecordsetPtr rs = gRefProfil().Recordset();
    if (rs && !(rs->bof() && rs->eof())) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant isybau = rs->value(QStringLiteral("IsybauID"));
            if (!basic::IsNull(isybau) && basic::CDbl(isybau) == *number)
                return rs->value(QStringLiteral("Id"));
        }
    }
    LogXmlError(1305, grunddaten, kHaltung, name, QStringLiteral("Profilart"), text);
    return QVariant();
}

void IsyBau2006ZustReader::WriteKept(KeptRecord& record, const QString& column, const QVariant& value,
                                     const QString& label, const xml::Node& element)
{
    const QVariant stored = record.rs->value(column);
    switch (exchange::KeepEntered(stored, value)) {
    case exchange::KeptValue::Write:
        record.rs->setValue(column, value);
        record.filled = true;
        break;
    case exchange::KeptValue::Keep:
        break;
    case exchange::KeptValue::Note:
        LogXmlError(exchange::kNoteValueKept, element, record.kind, record.name,
                    exchange::KeptValueParameters(label, record.kind, record.name, stored, value,
                                                  exchange::XmlTail(record.kind, record.name)));
        break;
    }
}

void IsyBau2006ZustReader::NameDroppedRuns(std::vector<records::DroppedRun> dropped, int32_t objectId,
                                           bool manhole, const QString& name, const xml::Node& anlage)
{
    const QString& kind = manhole ? exchange::kKindSchacht : exchange::kKindHaltung;
    for (records::DroppedRun& run : dropped) {
        for (const records::DroppedRun::Observation& o : run.handAdded)
            LogXmlError(exchange::kWarnObservationDropped, anlage, manhole ? kSchacht : kHaltung, name,
                        exchange::DroppedObservationParameters(
                            kind, name, run, o, exchange::XmlTail(manhole ? kSchacht : kHaltung, name)));
        if (!run.remark.trimmed().isEmpty())
            m_heldRemarks.push_back({objectId, manhole, name, std::move(run)});
    }
}

void IsyBau2006ZustReader::HeldRemarksMet(int32_t objectId, bool manhole, const QString& direction,
                                          const QVariant& remark, const xml::Node& inspektion)
{
    const QString written = basic::Nz(remark, QString()).toString().trimmed();
    for (auto it = m_heldRemarks.begin(); it != m_heldRemarks.end();) {
        if (it->objectId != objectId || it->manhole != manhole ||
            (!manhole && it->run.direction.compare(direction, Qt::CaseInsensitive) != 0)) {
            ++it;
            continue;
        }
        // The file brings the remark again: nothing of the user's is lost.
        if (it->run.remark.trimmed() != written)
            LogXmlError(exchange::kWarnRemarkDropped, inspektion, manhole ? kSchacht : kHaltung, it->name,
                        exchange::DroppedRemarkParameters(
                            manhole ? exchange::kKindSchacht : exchange::kKindHaltung, it->name, it->run,
                            exchange::XmlTail(manhole ? kSchacht : kHaltung, it->name)));
        it = m_heldRemarks.erase(it);
    }
}

void IsyBau2006ZustReader::NameHeldRemarks()
{
    for (const HeldRemark& held : std::exchange(m_heldRemarks, {}))
        LogXmlError(exchange::kWarnRemarkDropped, QString(), held.manhole ? kSchacht : kHaltung, held.name,
                    exchange::DroppedRemarkParameters(
                        held.manhole ? exchange::kKindSchacht : exchange::kKindHaltung, held.name, held.run,
                        exchange::XmlTail(held.manhole ? kSchacht : kHaltung, held.name)));
}

void IsyBau2006ZustReader::ReadHaltungZustand(int32_t haltungId, const xml::Node& inspektion,
                                              const QString& name)
{
    int32_t runId = 0;
    try {
        const QString direction = textOf(inspektion.child(kPathRichtung));
        m_zustand->setParentId(haltungId);
        // The run of the section in this direction is overwritten when there is one; the same
        // section twice in one file thus gives one run, the second object's observations appended
        // to the first one's.
        if (!m_zustand->IstInspRichtungVorhanden(haltungId, direction))
            m_zustand->AddNew();
        const ado::RecordsetPtr rs = m_zustand->Recordset();
        Target t{kHaltung, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                 [&](const QString& c, const QVariant& v) { m_zustand->setValue(c, v); }, rs.get()};
        t.value(QStringLiteral("UHaltungID"), haltungId);
        t.value(QStringLiteral("InspRichtung"), direction);
        t.value(QStringLiteral("ImportID"), m_importId);
        Apply(zustand::SectionRunRules(), inspektion, t);
        t.value(QStringLiteral("AenderungDatum"), basic::Now());
        if (!m_order.isNull()) {
            const QVariant tag = ReadUntersuchungstag(
                inspektion, basic::Nz(m_haltung->Value(QStringLiteral("Ortsteil")), QString()).toString());
            if (!basic::IsNull(tag) && basic::CLng(tag) > 0)
                t.value(QStringLiteral("UntersuchungstagID"), tag);
        }
        m_zustand->Update();
        runId = basic::CLng(m_zustand->Value(QStringLiteral("Id")));
        HeldRemarksMet(haltungId, false, direction, m_zustand->Value(QStringLiteral("Bemerkung")),
                       inspektion);
    } catch (const std::exception& e) {
        cancelPending(m_zustand->Recordset());
        LogXmlError(1, inspektion, kHaltung, name, isybau::ErrorDescription(e));
        return;
    }
    ReadObservations(runId, name, inspektion, false);
}

void IsyBau2006ZustReader::ReadSchacht(const xml::Node& anlage)
{
    const xml::Node inspektion = anlage.child(kPathInspektion);
    QString name;
    int32_t id = 0;
    try {
        const xml::Node nameNode = anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung);
        if (nameNode.isNull())
            raiseError(QStringLiteral("Das Objekt hat keine Objektbezeichnung."));
        name = nameNode.text();
        if (name.size() > 30) {
            LogXmlError(1307, nameNode, kSchacht, name);
            return;
        }
        // Adding only new records passes over a manhole the survey holds, as a section: said so.
        if (!m_schacht->AddNew(m_typ, name, m_importId)) {
            LogXmlError(155, anlage, kSchacht, name, name);
            return;
        }
        NameDroppedRuns(m_schacht->TakeDroppedRuns(), basic::CLng(m_schacht->Value(QStringLiteral("Id"))),
                        true, name, anlage);
        // A manhole entered by hand keeps what the user entered: while it holds a run of its own
        // the file's run is refused, as a section refuses the run of a direction it has a run of,
        // unless the file's run takes the place of one an earlier import placed in it; else it
        // gets the file's run and keeps its own columns.
        if (m_schacht->EnteredByHand() && !m_schacht->ImportedRunsReplaced() && m_schacht->HoldsRun()) {
            LogXmlError(1, anlage, kSchacht, name, TabUSchacht::RunRefusedText(name));
            return;
        }
        if (!m_schacht->EnteredByHand()) {
            const ado::RecordsetPtr rs = m_schacht->Recordset();
            Target t{kSchacht, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                     [&](const QString& c, const QVariant& v) { m_schacht->setValue(c, v); }, rs.get()};
            t.value(QStringLiteral("Name"), name);
            Apply(zustand::ManholeRules(), anlage, t);
            const xml::Node grund = inspektion.child(kPathKGrunddaten);
            if (!grund.isNull()) {
                const QString innenschutz = textOf(grund.child(kPathInnenschutz));
                if (!innenschutz.isEmpty()) {
                    t.value(QStringLiteral("InnenschutzID"), gRefInnenschutz().Id(innenschutz));
                    if (basic::IsNull(m_schacht->Value(QStringLiteral("InnenschutzID"))))
                        LogXmlError(1305, grund, kSchacht, name, QStringLiteral("Innenschutz"), innenschutz);
                }
                Apply(zustand::ManholeBasicRules(), grund, t);
            }
            Apply(zustand::ManholeRatingRules(), inspektion, t);
            t.value(QStringLiteral("AenderungDatum"), basic::Now());
            t.value(QStringLiteral("UntersuchungId"), m_untersuchungId);
            t.value(QStringLiteral("ImportID"), m_importId);
            m_schacht->Update();
        }
        id = basic::CLng(m_schacht->Value(QStringLiteral("Id")));
    } catch (const std::exception& e) {
        cancelPending(m_schacht->Recordset());
        LogXmlError(1, anlage, kSchacht, name, isybau::ErrorDescription(e));
        return;
    }
    ReadSchachtZustand(id, inspektion, name);
}

void IsyBau2006ZustReader::ReadSchachtZustand(int32_t schachtId, const xml::Node& inspektion,
                                              const QString& name)
{
    int32_t runId = 0;
    try {
        m_zustandSchacht->setParentId(schachtId);
        m_zustandSchacht->AddNew();
        const ado::RecordsetPtr rs = m_zustandSchacht->Recordset();
        Target t{kSchacht, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                 [&](const QString& c, const QVariant& v) { m_zustandSchacht->setValue(c, v); }, rs.get()};
        t.value(QStringLiteral("USchachtID"), schachtId);
        t.value(QStringLiteral("ImportID"), m_importId);
        if (!m_order.isNull()) {
            Apply(zustand::ManholeRunRules(), inspektion, t);
            t.value(QStringLiteral("AenderungDatum"), basic::Now());
            const QVariant tag = ReadUntersuchungstag(
                inspektion, basic::Nz(m_schacht->Value(QStringLiteral("Ortsteil")), QString()).toString());
            if (!basic::IsNull(tag) && basic::CLng(tag) > 0)
                t.value(QStringLiteral("UntersuchungstagID"), tag);
        }
        m_zustandSchacht->Update();
        runId = basic::CLng(m_zustandSchacht->Value(QStringLiteral("Id")));
        HeldRemarksMet(schachtId, true, QString(), m_zustandSchacht->Value(QStringLiteral("Bemerkung")),
                       inspektion);
    } catch (const std::exception& e) {
        cancelPending(m_zustandSchacht->Recordset());
        LogXmlError(1, inspektion, kSchacht, name, isybau::ErrorDescription(e));
        return;
    }
    ReadObservations(runId, name, inspektion, true);
}

// ---- Observations ------------------------------------------------------------------------------

namespace {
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
            if (const std::optional<int32_t> n = wholeNumber(text)) {
                row[cTmcStd] = *n;
                row[cArtPosition] = art;
            } else {
                LogXmlError(1301, obs, kind, name, table.rules.names.name(counter));
            }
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
        const QString kommentar = textOf(children[eKommentar]);
        const int remarkSize =
            m_observationSizes[manhole].empty() ? 0 : m_observationSizes[manhole][cBemerkung];
        if (undefined) {
            // The note and the comment together may not fit the remark: the comment is cut to what
            // is left beside the note, and that is reported.
            const QString remark = isybau::UndefinedCodeRemark(codeText, kommentar, std::numeric_limits<int>::max());
            exchange::FittedText fitted = exchange::FitText(remark, remarkSize);
            if (fitted.cut()) {
                const qsizetype comment = kommentar.trimmed().size();
                const qsizetype note = remark.size() - comment; // what the remark holds beside the comment
                LogXmlError(exchange::kErrValueTooLong, children[eKommentar], kind, name,
                            exchange::TooLongLabel(QStringLiteral("Kommentar"), comment,
                                                   std::max<qsizetype>(fitted.text.size() - note, 0)));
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

// ---- What the import does not store ------------------------------------------------------------

namespace {

// The content of a file that the import does not store, as the rows of the error log name it: the
// element that marks one piece of it, by its path.
const char* const kUnreadContent[] = {
    "Admindaten/Geometrie",
    "Datenkollektive/Kommentar",
    "Dichtheitspruefungen/Pruefung",
    "OptischeInspektion/Bauwerk",
    "OptischeInspektion/Dokumente/Dokument",
    "RGrunddaten/Anschlussdaten",
    "RZustand/Gruppe",
    "KZustand/Gruppe",
    "RZustand/Parameter",
    "KZustand/Parameter",
    "Film/Datendateien/Datendatei",
};
static_assert(std::size(kUnreadContent) == size_t(IsyBau2006ZustReader::UnreadKind::Count));

} // namespace

void IsyBau2006ZustReader::CountUnread(const xml::Node& inspektion)
{
    if (inspektion.isNull())
        return;
    if (!inspektion.child(QStringLiteral("Bauwerk")).isNull())
        ++m_unread[UnreadKind::Structure];
    for (const xml::Node& d : inspektion.child(QStringLiteral("Dokumente")).children())
        if (d.name() == QLatin1String("Dokument"))
            ++m_unread[UnreadKind::Document];
    if (!inspektion.child(QStringLiteral("Rohrleitung/RGrunddaten/Anschlussdaten")).isNull())
        ++m_unread[UnreadKind::Connection];
}

void IsyBau2006ZustReader::LogUnreadContent()
{
    // What the header holds: the administrative data and the collectives around the one read. (The
    // description of the collective is passed over: the program's exports write the start of the
    // register's comment there, which the survey's remark takes whole.)
    if (!m_header.first(QStringLiteral("//myns:Admindaten/myns:Geometrie")).isNull())
        ++m_unread[UnreadKind::Geometry];
    if (!m_header.first(QStringLiteral("/*/myns:Datenkollektive/myns:Kommentar")).isNull())
        ++m_unread[UnreadKind::CollectivesComment];
    WriteObservations();
    for (size_t kind = 0; kind < m_unread.size(); ++kind)
        if (m_unread[kind] > 0)
            LogXmlError(1309, QString(), QStringLiteral("Datei"), m_datei,
                        QVariantList{QString::fromLatin1(kUnreadContent[kind]), m_unread[kind]});
}

// ---- Films -------------------------------------------------------------------------------------

void IsyBau2006ZustReader::ReadFilme(const xml::Node& filme)
{
    for (const xml::Node& film : filme.children())
        if (film.name() == QLatin1String("Film"))
            ReadFilm(film);
}

void IsyBau2006ZustReader::ReadFilm(const xml::Node& film)
{
    const xml::Node kennung = film.child(QStringLiteral("Auftragskennung"));
    if (kennung.isNull() || kennung.text() != m_auftragskennung)
        return;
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
            const QString text = textOf(film.child(QString::fromLatin1(path)));
            if (text.isEmpty())
                continue;
            // Whole numbers (rounded): one beyond the range of a Long is as bad a value as no number.
            const std::optional<double> n = zustand::ParseDecimal(text);
            if (const std::optional<int32_t> whole = n ? basic::ToLong(*n) : std::nullopt)
                t.value(QString::fromLatin1(column), *whole);
            else
                LogXmlError(1301, film, QStringLiteral("Film"), name, QString::fromLatin1(column));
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
            if ((*typ != 1 && *typ != 2) || !m_haltung->FindByName(oname))
                continue;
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
                const QString text = textOf(offset.child(QString::fromLatin1(column)));
                if (text.isEmpty())
                    continue;
                last = text;
                const std::optional<double> n = zustand::ParseDecimal(text);
                if (!n)
                    raiseError(QStringLiteral("Die Bildnummer '") + xml::excerpt(text) +
                               QStringLiteral("' ist keine Zahl."));
                const std::optional<int32_t> frame = basic::ToLong(*n);
                if (!frame)
                    raiseError(QStringLiteral("Die Bildnummer '") + xml::excerpt(text) +
                               QStringLiteral("' liegt außerhalb des Bereichs der ganzen Zahlen."));
                m_filmOffset->setValue(QString::fromLatin1(column), *frame);
            }
            m_filmOffset->Update();
        } catch (const std::exception& e) {
            cancelPending(m_filmOffset->Recordset());
            LogXmlError(1, offset, QStringLiteral("FilmOffset"), last, isybau::ErrorDescription(e));
        }
    }
}

// ---- The typed setters -------------------------------------------------------------------------

void IsyBau2006ZustReader::Apply(const QList<FieldRule>& rules, const xml::Node& base, Target& t)
{
    if (base.isNull())
        return;
    // The tables are static: each is made ready once, by its address.
    static std::unordered_map<const QList<FieldRule>*, zustand::CompiledRules> compiled;
    auto it = compiled.find(&rules);
    if (it == compiled.end())
        it = compiled.emplace(&rules, zustand::Compile(rules)).first;
    Apply(it->second, xml::ChildElements(base, it->second.names), t);
}

void IsyBau2006ZustReader::Apply(const zustand::CompiledRules& rules, const xml::ChildElements& children,
                                 Target& t)
{
    for (const zustand::CompiledRule& r : rules.rules) {
        xml::Node element = children[r.first];
        if (!r.rest.isEmpty() && !element.isNull())
            element = element.child(r.rest);
        // (a rule without its element applies nothing but a node's text, and names the element of a
        // kept record: the others are passed over here, most of an observation's rules)
        if (element.isNull() && !t.kept && r.rule->take != Take::NodeText)
            continue;
        Apply(*r.rule, element, t, r.slot);
    }
}

QString IsyBau2006ZustReader::Fitted(const QString& text, int size, const xml::Node& element,
                                     const QString& typ, const QString& name, const QString& label)
{
    if (exchange::Fits(text.size(), size))
        return text;
    exchange::FittedText fitted = exchange::FitText(text, size);
    LogXmlError(
        exchange::kErrValueTooLong, element, typ, name,
        exchange::TooLongLabel(label.isEmpty() ? element.name() : label, fitted.length, fitted.text.size()));
    return std::move(fitted.text);
}

bool IsyBau2006ZustReader::ListOfTexts(const FieldRule& rule, const xml::Node& element, Target& t, int slot)
{
    // A list of texts is compared with the element's bytes: a value of the list is stored as the
    // list holds it, without a text made of the element. (A list with numbers, and a value that
    // is not in the list, take the way of the text.)
    // (the type asked inline, as QVariant::typeId asks the library)
    for (const QVariant& allowed : rule.list)
        if (allowed.data_ptr().type().id() != QMetaType::QString)
            return false;
    QByteArray buffer;
    const QByteArrayView bytes = element.textUtf8(buffer);
    if (bytes.isEmpty())
        return true;
    // A text of n UTF-8 bytes has n UTF-16 characters only when every byte is ASCII: a list value
    // of n characters equals it when each character is its byte.
    for (const QVariant& allowed : rule.list) {
        const QString& entry = *static_cast<const QString*>(allowed.constData());
        if (entry.size() != bytes.size())
            continue;
        const auto* e = entry.utf16();
        qsizetype i = 0;
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80 &&
               e[i] == static_cast<unsigned char>(bytes[i]))
            ++i;
        if (i == bytes.size()) {
            t.setField(rule.column, slot, allowed);
            return true;
        }
    }
    return false;
}

void IsyBau2006ZustReader::Apply(const FieldRule& rule, const xml::Node& element, Target& t, int slot)
{
    if (t.kept) {
        t.kept->label = rule.label.isEmpty() ? rule.path.section(QLatin1Char('/'), -1) : rule.label;
        t.kept->element = element;
    }
    if (rule.take == Take::NodeText) {
        t.setValue(
            rule.column, slot,
            Fitted(textOf(element), t.textSize(rule.column, slot), element, t.typ, t.name, rule.label));
        return;
    }
    if (element.isNull())
        return;
    if (rule.take == Take::Number || rule.take == Take::SmallNumber) {
        // Read from the element's bytes: most values are numbers, and they need no QString.
        QByteArray buffer;
        const QByteArrayView bytes = element.textUtf8(buffer);
        if (bytes.isEmpty())
            return;
        const std::optional<double> n = zustand::ParseDecimalUtf8(bytes);
        // A number beyond the range of its whole-number column is as bad a value as no number.
        if (!n || (rule.take == Take::SmallNumber && !basic::ToInteger(*n))) {
            LogXmlError(1301, element, t.typ, t.name, rule.label);
            return;
        }
        // A class is one of 0 to 5: another value (the schema lets a digit through) is no class
        // the program knows, and it stores none rather than a class it would rate by.
        if (rule.take == Take::SmallNumber && (*n < 0 || *n > 5 || *n != std::floor(*n))) {
            LogXmlError(1305, element, t.typ, t.name, rule.label, QString::fromUtf8(bytes).trimmed());
            return;
        }
        t.setField(rule.column, slot, *n);
        return;
    }
    if (rule.take == Take::List && ListOfTexts(rule, element, t, slot))
        return;
    const QString text = element.text();
    switch (rule.take) {
    case Take::Text: {
        if (text.isEmpty()) {
            LogXmlError(1303, element, t.typ, t.name, rule.label);
            return;
        }
        // the length of the rule, or the column's when it holds fewer characters
        const int column = t.textSize(rule.column, slot);
        t.setField(rule.column, slot,
                   Fitted(text, column > 0 ? std::min(column, rule.length) : rule.length, element, t.typ,
                          t.name, rule.label));
        return;
    }
    case Take::Number: // read above
    case Take::SmallNumber:
        return;
    case Take::List: {
        if (text.isEmpty())
            return;
        // (the text is read as a number only for a list of numbers, and compared with the texts of
        // a list of texts as they are held)
        std::optional<std::optional<int32_t>> number;
        for (const QVariant& allowed : rule.list) {
            const int type = allowed.typeId();
            if (type == QMetaType::Int) {
                if (!number)
                    number = wholeNumber(text);
                if (*number && **number == allowed.toInt()) {
                    t.setField(rule.column, slot, QVariant(**number));
                    return;
                }
            } else if (type == QMetaType::QString ? *static_cast<const QString*>(allowed.constData()) == text
                                                  : allowed.toString() == text) {
                t.setField(rule.column, slot, QVariant(text));
                return;
            }
        }
        LogXmlError(1305, element, t.typ, t.name, rule.label, text);
        return;
    }
    case Take::AsIs:
        if (!text.isEmpty())
            t.setValue(rule.column, slot,
                       Fitted(text, t.textSize(rule.column, slot), element, t.typ, t.name, rule.label));
        return;
    case Take::WhenPresent:
        t.setValue(rule.column, slot,
                   Fitted(text, t.textSize(rule.column, slot), element, t.typ, t.name, rule.label));
        return;
    case Take::Date:
        if (text.isEmpty())
            return;
        if (const std::optional<QDate> d = xmlDate(text))
            t.setValue(rule.column, slot, QDateTime(*d, QTime(0, 0)));
        else
            LogXmlError(1301, element, t.typ, t.name, rule.label);
        return;
    case Take::WholeNumber:
        if (text.isEmpty())
            return;
        if (const std::optional<int32_t> n = wholeNumber(text))
            t.setValue(rule.column, slot, *n);
        else
            LogXmlError(1301, element, t.typ, t.name, rule.label);
        return;
    case Take::NodeText:
        return;
    case Take::NumberText: {
        const QString number = text.trimmed();
        if (number.isEmpty())
            return;
        if (!zustand::ParseDecimal(number)) {
            LogXmlError(1301, element, t.typ, t.name, rule.label);
            return;
        }
        // A number that its column does not hold is not cut ("10" is no "1"): it is not stored.
        const int size = t.textSize(rule.column, slot);
        if (exchange::Fits(number.size(), size))
            t.setField(rule.column, slot, number);
        else
            LogXmlError(exchange::kErrValueTooLong, element, t.typ, t.name,
                        exchange::NotTakenLabel(rule.label, number.size(), size));
        return;
    }
    case Take::Boolean:
        if (text.isEmpty())
            return;
        if (const std::optional<bool> b = xmlBoolean(text))
            t.setValue(rule.column, slot, *b);
        else
            LogXmlError(1301, element, t.typ, t.name, rule.label);
        return;
    case Take::Method: {
        if (text.isEmpty())
            return;
        const std::optional<int32_t> code = wholeNumber(text);
        const QVariant method = code ? isybau::InspektionsverfahrenFromFormat(*code, m_format) : QVariant();
        if (!basic::IsNull(method) && m_methods.contains(basic::CLng(method)))
            t.setField(rule.column, slot, basic::CLng(method));
        else
            LogXmlError(1305, element, t.typ, t.name, rule.label, text);
        return;
    }
    }
}
