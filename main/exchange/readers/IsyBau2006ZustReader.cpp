// The condition-data reader of ISYBAU 2006 and 2013 XML files, its frame: the format, the pre-read
// (the collectives and their orders), Read with its transaction and the end of a failed read, the
// log of the reader's problems and of what the import does not store, and the records the order
// gives: the property, the survey and the survey days. The objects and their runs, the
// observations, the films and the typed setters are in the files beside it.
#include "readers/IsyBau2006ZustReaderPrivate.h"

#include "readers/EnteredByHand.h"
#include "readers/ImportRow.h"

#include "checks/Checker.h"
#include "core/app/AppInfo.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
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
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "xml/XmlErrors.h"
#include "xml/XmlStream.h"

#include <exception>
#include <optional>
#include <utility>

using zustand::FieldRule;
using zustand::Take;

namespace {

const xml::ChildPath kPathAuftragnehmer(QStringLiteral("Auftragnehmer"));
const xml::ChildPath kPathInspektionsdatum(QStringLiteral("Inspektionsdatum"));
const xml::ChildPath kPathInspektionsort(QStringLiteral("Inspektionsort"));

} // namespace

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

bool IsyBau2006ZustReader::OfChosenOrder(const QString& key) const
{
    return orderKey(key) == m_auftragskennung;
}

bool IsyBau2006ZustReader::OfOrderOfFile(const QString& key) const
{
    return m_orderKeys.contains(orderKey(key));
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
    m_orderKeys.clear();
    m_fileObjects.clear();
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
    m_format = isybau::FormatOfVersion(textOf(m_header.first(QStringLiteral("//myns:Version")))) == 2 ? 2 : 1;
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
        // The keys of the collective's orders, as they are compared: an object or a film names its
        // order by one of them.
        m_auftragskennung = orderKey(m_auftragskennung);
        m_orderKeys.clear();
        for (const xml::Node& k :
             m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Zustandsdatenkollektiv")))
            if (k.textOf(QStringLiteral("myns:Kennung")).toString() == strZustKoll)
                for (const xml::Node& a : k.select(QStringLiteral("myns:Auftraege/myns:Auftrag")))
                    m_orderKeys.insert(orderKey(textOf(a.child(QStringLiteral("Auftragskennung")))));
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
        exchange::StoreCounters();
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
    if (exchange::Length(name) > 40) {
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
        // An integer by its value: " 7 " on a line of its own and "07" are 7.
        const std::optional<int32_t> code = wholeNumber(kod.text());
        if (!code || (*code != 2 && *code != 4 && *code != 5 && *code != 7)) {
            const QString text = xsd::collapse(kod.text());
            LogXmlError(1321, kod, QStringLiteral("Auftrag"), designation, text);
            m_parseError = QStringLiteral("Das Kodiersystem '%1' des Auftrags '%2' wird nicht unterstützt "
                                          "(unterstützt sind 2, 4, 5 und 7).")
                               .arg(text, designation);
            return -1;
        }
        m_kodiersystem = *code;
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
            Fitted(xsd::collapse(kommentar.text()), exchange::TextSize(*rs, QStringLiteral("Bemerkung")), kommentar,
                   QStringLiteral("Zustandskollektiv"), m_kennung, QStringLiteral("Kommentar")),
            QStringLiteral("Kommentar"), kommentar);
    if (!m_order.isNull()) {
        // (a rule set the register does not give counts as 0, but changes nothing entered)
        if (!keep || !regelwerkNode.isNull())
            put(QStringLiteral("Regelwerk"), regelwerk, QStringLiteral("Regelwerk"), regelwerkNode);
        // (the order's key is an integer, stored in its canonical form; the end of the inspections a
        // date, as the order's date)
        const struct {
            const char* element;
            Take how;
            zustand::Lexical lexical;
        } orderRows[] = {
            {"Auftragsnummer", Take::WhenPresent, zustand::Lexical::String},
            {"Auftragskennung", Take::WhenPresent, zustand::Lexical::Integer},
            {"Auftragsdatum", Take::Date, zustand::Lexical::String},
            {"Auftragsart", Take::WholeNumber, zustand::Lexical::String},
            {"Inspektionsort", Take::WhenPresent, zustand::Lexical::String},
            {"Inspektionszweck", Take::WholeNumber, zustand::Lexical::String},
            {"Auftragnehmer", Take::WhenPresent, zustand::Lexical::String},
            {"Systemname", Take::WhenPresent, zustand::Lexical::String},
            {"Version", Take::WhenPresent, zustand::Lexical::String},
            {"InspektionsdatumEnde", Take::Date, zustand::Lexical::String},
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
        for (const auto& row : orderRows) {
            const QString e = QString::fromLatin1(row.element);
            Apply(FieldRule{e,
                            e == QLatin1String("Inspektionsort") ? QStringLiteral("InspektionsOrt") : e,
                            row.how,
                            0,
                            {},
                            e,
                            row.lexical},
                  m_order.child(e), t);
        }
        const xml::Node kod = m_order.child(QStringLiteral("Kodiersystem"));
        put(QStringLiteral("Kodierung"), m_kodiersystem, QStringLiteral("Kodiersystem"), kod);
        put(QStringLiteral("VersionsNr"), versionsNr, QStringLiteral("Kodiersystem"), kod);
    }
    // (a survey without an order keeps no coding system: the one of its version, which the next
    // open would give)
    exchange::FillKodierung(rs);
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
                        exchange::TooLongLabel(QStringLiteral("Auftragnehmer"), firm.length, firm.kept));
        }
        return id;
    } catch (const std::exception& e) {
        cancelPending(m_tag->Recordset());
        LogXmlError(1, inspektion, QStringLiteral("Untersuchungseinheit"), company,
                    isybau::ErrorDescription(e));
        return QVariant();
    }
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
