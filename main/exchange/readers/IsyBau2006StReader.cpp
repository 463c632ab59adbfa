#include "readers/IsyBau2006StReader.h"

#include "readers/ImportRow.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "codes/RefTabs.h"
#include "core/app/AppInfo.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorLogger.h"
#include "records/TabUHaltung.h"
#include "records/TabUSchacht.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "xml/XmlStream.h"
#include "xml/XsdLexical.h"

#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace {

using isybau::kCrLf;

const QString kSource = QStringLiteral("IsyBau2006StReader");

// The element paths the reader reads (local names), split once.
const xml::ChildPath kPathKennung(QStringLiteral("Kennung"));
const xml::ChildPath kPathObjektbezeichnung(QStringLiteral("Objektbezeichnung"));
const xml::ChildPath kPathObjektart(QStringLiteral("Objektart"));
const xml::ChildPath kPathKnotenTyp(QStringLiteral("Knoten/KnotenTyp"));

xml::Node searchAll(const xml::Node& node, const std::vector<QByteArray>& steps, size_t step)
{
    const QString name = QString::fromUtf8(steps[step]);
    for (const xml::Node& c : node.children()) {
        if (c.name() != name)
            continue;
        if (step + 1 == steps.size())
            return c;
        const xml::Node found = searchAll(c, steps, step + 1);
        if (!found.isNull())
            return found;
    }
    return xml::Node();
}

// The element a path of several steps selects first in document order, as the relative XPath of
// its names does: the first element of the last step below any element of the steps before it (an
// object with two Kante elements has its Profil in the second one), not only below the first.
xml::Node firstOf(const xml::Node& from, const xml::ChildPath& path)
{
    // The first element of each step leads to the first one in document order when it leads to any.
    const xml::Node direct = from.child(path);
    if (!direct.isNull() || path.steps().size() < 2)
        return direct;
    return searchAll(from, path.steps(), 0);
}

// A number in the file's form, an xsd:decimal (its integers among them: a sign, leading zeros and
// blanks around it allowed, "." as the decimal separator), or one with an exponent as an xsd:double
// writes it ("1.25E1"); never the user's locale.
bool parseNumber(const QString& text, double& value)
{
    if (const std::optional<double> v = xsd::parseDecimal(QStringView(text))) {
        value = *v;
        return std::isfinite(value);
    }
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

namespace stamm {

const QList<ValueRule>& SectionRules()
{
    static const QList<ValueRule> rules = {
        {QStringLiteral("Kante/Profil"), QStringLiteral("Profilart"), QStringLiteral("ProfilartID"),
         Take::Profile, QStringLiteral("Profilart")},
        {QStringLiteral("Kante/Profil"),
         QStringLiteral("Profilhoehe"),
         QStringLiteral("Profilhoehe"),
         Take::Number,
         QStringLiteral("Profilhoehe"),
         {},
         {},
         true},
        {QStringLiteral("Kante/Profil"),
         QStringLiteral("Profilbreite"),
         QStringLiteral("Profilbreite"),
         Take::Number,
         QStringLiteral("Profilbreite"),
         {},
         {},
         true},
        {QStringLiteral("Kante"), QStringLiteral("Material"), QStringLiteral("MaterialID"), Take::Material,
         QStringLiteral("Material")},
        {QStringLiteral("Kante"),
         QStringLiteral("Laenge"),
         QStringLiteral("Laenge"),
         Take::Number,
         QStringLiteral("Laenge"),
         {},
         QStringLiteral("Haltung/DMPLaenge")},
        {QString(), QStringLiteral("Entwaesserungsart"), QStringLiteral("KanalartID"), Take::Drainage,
         QStringLiteral("Entwaesserungsart")},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("Abwasserart"),
         QStringLiteral("MediumID"),
         Take::List,
         QStringLiteral("Abwasserart"),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("Wasserschutzzone"),
         QStringLiteral("SchutzzoneID"),
         Take::List,
         QStringLiteral("Wasserschutzzone"),
         {-1, 0, 1, 2, 3, 4, 5, 6, 7}},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("Bodenart"),
         QStringLiteral("UntergrundID"),
         Take::List,
         QStringLiteral("Bodenart"),
         {-1, 0, 1, 2, 3, 4}},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("GWabstand"),
         QStringLiteral("GrundwasserstandID"),
         Take::List,
         QStringLiteral("GWabstand"),
         {-1, 0, 1, 2, 3}},
    };
    return rules;
}

const QList<ValueRule>& ManholeRules()
{
    static const QList<ValueRule> rules = {
        {QString(), QStringLiteral("Entwaesserungsart"), QStringLiteral("KanalartID"), Take::Drainage,
         QStringLiteral("Entwaesserungsart")},
        {QStringLiteral("Knoten/Schacht"), QStringLiteral("Schachttiefe"), QStringLiteral("Schachttiefe"),
         Take::Number, QStringLiteral("Schachttiefe")},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("Abwasserart"),
         QStringLiteral("MediumID"),
         Take::List,
         QStringLiteral("Abwasserart"),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("Wasserschutzzone"),
         QStringLiteral("SchutzzoneID"),
         Take::List,
         QStringLiteral("Wasserschutzzone"),
         {-1, 0, 1, 2, 3, 4, 5, 6, 7}},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("Bodenart"),
         QStringLiteral("UntergrundID"),
         Take::List,
         QStringLiteral("Bodenart"),
         {-1, 0, 1, 2, 3, 4}},
        {QStringLiteral("Umweltparameter"),
         QStringLiteral("GWabstand"),
         QStringLiteral("GrundwasserstandID"),
         Take::List,
         QStringLiteral("GWabstand"),
         {-1, 0, 1, 2, 3}},
    };
    return rules;
}

// sameContainer: the rule before it reads the same container.
struct CompiledRule {
    const ValueRule* rule = nullptr;
    xml::ChildPath container;
    xml::ChildPath path;
    xml::ChildPath fallback;
    bool sameContainer = false;
};

namespace {

std::vector<CompiledRule> compile(const QList<ValueRule>& rules)
{
    std::vector<CompiledRule> compiled;
    for (qsizetype i = 0; i < rules.size(); ++i)
        compiled.push_back({&rules[i], xml::ChildPath(rules[i].container), xml::ChildPath(rules[i].path),
                            xml::ChildPath(rules[i].fallback),
                            i > 0 && rules[i - 1].container == rules[i].container});
    return compiled;
}

} // namespace

} // namespace stamm

// The row being updated (the current row of the run's section or manhole recordset), the kind of
// the object as the reports name it and the type text of its unknown drainage codes (142).
struct IsyBau2006StReader::Target {
    std::function<QVariant(const QString&)> value;
    std::function<void(const QString&, const QVariant&)> setValue;
    QString typ;  // "Haltung/Leitung" or "Schacht"
    QString name; // the object's name
    QString drainageTyp;
};

IsyBau2006StReader::IsyBau2006StReader() = default;
IsyBau2006StReader::~IsyBau2006StReader() = default;

void IsyBau2006StReader::LogXmlError(int32_t number, const xml::Node& node, const QString& typ,
                                     const QString& value, const QVariant& parameters,
                                     const std::optional<QString>& wert)
{
    ErrorLogger::instance().LogXmlDateiError(
        number, this, node.isNull() ? std::optional<QString>() : std::optional(node.name()), value, typ,
        parameters, wert);
    ++m_errors;
}

int32_t IsyBau2006StReader::GetFormat(const QString& strDatei)
{
    return isybau::FileFormat(strDatei);
}

// The first pass: the whole file is parsed (so that a file that is not well formed is refused
// before anything is written), and everything but the objects of the collectives is kept in
// m_header, in the file's structure (the condition-data collectives are left out whole). The
// master-data collectives (below Datenkollektive) are listed in document order with their
// identifiers and the number of their objects.
bool IsyBau2006StReader::LoadHeader(const QString& path, QList<Collective>* collectives)
{
    QList<int32_t> objects;    // of each master-data collective, in document order
    bool inKollektive = false; // below a Datenkollektive at depth 1
    bool inStamm = false;      // below a Stammdatenkollektiv of it at depth 2
    // Every element outside a skipped one is asked for in document order: a collective's parents
    // are seen before its children.
    const auto skip = [&](const xml::ScanElement& e) {
        if (e.depth == 1) {
            inKollektive = e.localName == QLatin1String("Datenkollektive");
            inStamm = false;
        } else if (e.depth == 2) {
            inStamm = inKollektive && e.localName == QLatin1String("Stammdatenkollektiv");
            if (inStamm)
                objects.append(0);
            // the collectives of other kinds are no business of this reader
            return inKollektive && !inStamm && e.localName.endsWith(QLatin1String("kollektiv"));
        }
        if (e.depth != 3 || !inStamm || e.localName != QLatin1String("AbwassertechnischeAnlage"))
            return false;
        ++objects.last();
        return true;
    };
    xml::LoadError error;
    xml::Document header = xml::scanDocument(path, skip, error);
    if (error.code != 0) {
        m_parseError = isybau::ParseErrorText(path, error);
        return false;
    }
    m_header = std::move(header);
    m_header.setNamespace(isybau::kPrefix, isybau::kNamespace);
    if (collectives) {
        collectives->clear();
        const xml::Node root = m_header.root();
        for (const xml::Node& k : root.isNull() ? QList<xml::Node>() : root.children()) {
            if (k.name() != QLatin1String("Datenkollektive"))
                continue;
            for (const xml::Node& c : k.children()) {
                if (c.name() != QLatin1String("Stammdatenkollektiv"))
                    continue;
                const xml::Node kennung = c.child(kPathKennung);
                collectives->append(Collective{kennung.isNull() ? QVariant() : QVariant(kennung.text()),
                                               objects.value(collectives->size())});
            }
        }
    }
    return true;
}

int32_t IsyBau2006StReader::PreRead(const QString& strDatei, const QString& strSchema, bool bValidate)
{
    m_errors = 0;
    try {
        if (bValidate) {
            const xml::Document doc = isybau::LoadIsybauDocument(
                strDatei, app::ProgramFolder() + QStringLiteral("/Schema/") + strSchema);
            if (!doc.ok()) {
                m_parseError = isybau::ParseErrorText(strDatei, doc.error());
                return -1;
            }
        }
        const bool loaded = LoadHeader(strDatei);
        const xml::Document doc = std::move(m_header);
        if (!loaded)
            return -1;
        if (doc.select(QStringLiteral("//myns:Admindaten")).size() != 1) {
            m_parseError = QStringLiteral("Keine Admindaten gefunden!");
            return -1;
        }
        const QList<xml::Node> kollektive =
            doc.select(QStringLiteral("//myns:Datenkollektive/myns:Kennungen/myns:Kollektiv"));
        if (kollektive.isEmpty()) {
            m_parseError = QStringLiteral("Keine Kollektive gefunden!");
            return -1;
        }
        for (const xml::Node& k : kollektive) {
            const xml::Node art = k.first(QStringLiteral("myns:Kollektivart"));
            if (art.isNull())
                throw com::ComError(91, kSource, QStringLiteral("Das Kollektiv hat keine Kollektivart."));
            double number = 0;
            if (!parseNumber(art.text(), number))
                throw com::ComError(13, kSource, QStringLiteral("Typen unverträglich"));
            if (number != 1)
                continue;
            auto entry = std::make_shared<Datenkollektiv>();
            if (entry->Init(k.first(QStringLiteral("myns:Kennung")),
                            k.first(QStringLiteral("myns:Regelwerk")),
                            k.first(QStringLiteral("myns:Kommentar"))))
                m_stammKollektion.append(entry);
        }
        return 0;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler in PreRead(...)") + kCrLf + isybau::ErrorDescription(e),
                      forms::vbOKOnly);
        return -1;
    }
}

int32_t IsyBau2006StReader::FindUntersuchungByNames(const QString& strUntersuchung,
                                                    const QString& strLiegenschaft)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Untersuchung.ID FROM Untersuchung INNER JOIN Liegenschaft ON Liegenschaft.ID = "
            "Untersuchung.LiegenID WHERE Untersuchung.Name = ? AND Liegenschaft.Liegenschaft = ? "
            "ORDER BY Untersuchung.ID"),
        QVariantList{strUntersuchung, strLiegenschaft});
    const int32_t id = (rs->bof() && rs->eof()) ? 0 : basic::CLng(rs->value(0));
    rs->close();
    return id;
}

int32_t IsyBau2006StReader::Read(const QString& strDatei, const QString& strStamKoll,
                                 const QString& strLiegenschaft, const QString& strUntersuchung,
                                 bool bLeereFelder, bool /*bDatenFehler*/)
{
    m_errors = 0;
    m_datei = strDatei;
    m_overwrite = bLeereFelder;
    QList<Collective> collectives;
    int32_t surveyId = 0;
    const auto failedWithMessage = [&](const std::exception& e) {
        const int32_t result = Failed(isybau::ErrorDescription(e));
        forms::MsgBox(QStringLiteral("Fehler in Read(...)") + kCrLf + m_parseError, forms::vbOKOnly);
        m_header = xml::Document();
        return result;
    };
    try {
        // A file of another format (ISYBAU XML 2017, say) is refused as the import dialog refuses it.
        if (isybau::UnknownFormat(strDatei))
            return Failed(isybau::kUnknownFormat);
        surveyId = FindUntersuchungByNames(strUntersuchung, strLiegenschaft);
        if (!LoadHeader(strDatei, &collectives))
            return Failed(m_parseError);
        catalogue().connFQ()->beginTrans();
    } catch (const std::exception& e) {
        return failedWithMessage(e);
    }
    const QVariant lastLog = exchange::LastLogId();
    bool open = true;
    const auto rollback = [&] {
        if (!open)
            return;
        open = false;
        try {
            exchange::RollbackKeepingLog(lastLog);
        } catch (const std::exception&) {
            // the read's own failure is the one reported
        }
    };
    try {
        m_importId = exchange::AddImportRow(strDatei);
        if (m_header.select(QStringLiteral("//myns:Datenkollektive/myns:Stammdatenkollektiv")).isEmpty())
            throw ReadFailed{QStringLiteral("Kein Stammdatenkollektiv gefunden!")};
        xml::StreamReader in(strDatei);
        in.setNamespace(isybau::kPrefix, isybau::kNamespace);
        ReadObjects(in, collectives, strStamKoll, surveyId);
        if (!in.ok())
            throw ReadFailed{isybau::ParseErrorText(strDatei, in.error())};
        exchange::StoreCounters();
        catalogue().connFQ()->commitTrans();
        open = false;
        m_header = xml::Document();
        return m_errors;
    } catch (const ReadFailed& failed) {
        rollback();
        if (failed.logged)
            m_parseError = failed.reason;
        else
            Failed(failed.reason);
    } catch (const std::exception& e) {
        rollback();
        return failedWithMessage(e);
    }
    m_header = xml::Document();
    return -1;
}

int32_t IsyBau2006StReader::Failed(const QString& reason)
{
    m_parseError = reason;
    // The row names the file: the read failed as a whole.
    ErrorLogger::instance().LogXmlDateiError(1, this, std::nullopt, m_datei, QStringLiteral("Datei"),
                                             QVariant(reason));
    return -1;
}

// The run over the objects of one collective: the survey's sections and manholes (the filters of
// their recordsets put back at its end), the status bar and the progress window.
class IsyBau2006StReader::Run {
public:
    Run(IsyBau2006StReader& reader, int32_t surveyId, int32_t objects) : m_reader(reader)
    {
        reader.m_haltung = std::make_unique<TabUHaltung>();
        reader.m_schacht = std::make_unique<TabUSchacht>();
        m_haltungFilter.emplace(reader.m_haltung->Recordset());
        m_schachtFilter.emplace(reader.m_schacht->Recordset());
        m_progress = forms::createProgressWindow(mainprogram::mainWindow());
        const QString filter = QStringLiteral("UntersuchungID = ") + QString::number(surveyId);
        reader.m_haltung->Recordset()->setFilter(filter);
        reader.m_schacht->Recordset()->setFilter(filter);
        indexByName(*reader.m_haltung->Recordset(), reader.m_sectionRows);
        indexByName(*reader.m_schacht->Recordset(), reader.m_manholeRows);
        FQStatusBar::instance().Text(QStringLiteral("Importiere '") + reader.m_datei + QStringLiteral("'"));
        m_progress->Init(QStringLiteral("Abwassertechn. Anlagen"), QString(), objects, 0,
                         QStringLiteral("Isybau 2006 Stammdaten Import"));
        m_progress->Show();
    }
    ~Run()
    {
        m_progress->Hide();
        FQStatusBar::instance().Bereit();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // One object; a failure that is no problem of a value ends the whole read (rolled back).
    void read(const xml::Node& anlage)
    {
        try {
            m_reader.ReadObject(anlage);
            // Whatever ended the transaction (a row of the error log that a full disk refused)
            // ends the read before anything is saved on its own.
            if (!exchange::TransactionOpen())
                throw ReadFailed{exchange::TransactionEndedText()};
            m_progress->Weiter(1);
            // The window's own pump, at its bounded rate: the window is drawn and answers while
            // the run goes on.
            m_progress->SetMeldung2();
        } catch (const std::exception& e) {
            const QString text = isybau::ErrorDescription(e);
            forms::MsgBox(QStringLiteral("Fehler in ReadAbwTechnAnlagen(...)") + kCrLf + text,
                          forms::vbOKOnly);
            m_reader.m_tabelle.clear();
            ErrorLogger::instance().LogImportError(&m_reader, nullptr, text, QString());
            ++m_reader.m_errors;
            throw ReadFailed{text, true};
        }
    }

private:
    // Once for the run: the first row of each name in the order of the recordset (the run changes
    // no name and adds no row).
    static void indexByName(ado::Recordset& rs, QHash<QString, QVariant>& rows)
    {
        rows.clear();
        if (rs.bof() && rs.eof())
            return;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QVariant name = rs.value(QStringLiteral("Name"));
            if (basic::IsNull(name))
                continue;
            const QString key = basic::CStr(name).toCaseFolded();
            if (!rows.contains(key))
                rows.insert(key, rs.bookmark());
        }
    }

    IsyBau2006StReader& m_reader;
    std::optional<records::FilterGuard> m_haltungFilter;
    std::optional<records::FilterGuard> m_schachtFilter;
    std::unique_ptr<forms::ProgressWindow> m_progress;
};

void IsyBau2006StReader::ReadObjects(xml::StreamReader& in, const QList<Collective>& collectives,
                                     const QString& kennung, int32_t surveyId)
{
    int index = -1; // of the master-data collective being read, in the order of collectives
    std::unique_ptr<Run> run;
    while (in.nextElement()) {
        const int depth = in.depth();
        if (depth == 0)
            continue;
        if (depth <= 2)
            run.reset();
        const QString name = in.localName();
        if (depth == 1 && name == QLatin1String("Datenkollektive"))
            continue;
        if (depth == 2 && name == QLatin1String("Stammdatenkollektiv")) {
            if (++index >= collectives.size()) // the file changed since its first pass
                throw com::ComError(13, kSource,
                                    QStringLiteral("Die Datei wurde während des Imports geändert."));
            const Collective& c = collectives.at(index);
            if (c.kennung.isNull())
                throw com::ComError(91, kSource,
                                    QStringLiteral("Das Stammdatenkollektiv hat keine Kennung."));
            if (c.kennung.toString() == kennung) {
                run = std::make_unique<Run>(*this, surveyId, c.objects);
                continue;
            }
        } else if (depth == 3 && run && name == QLatin1String("AbwassertechnischeAnlage")) {
            const xml::Node anlage = in.expand();
            if (anlage.isNull())
                return; // the file's error ends the read
            run->read(anlage);
        }
        in.skipSubtree();
    }
}

// The row of the name in the run's recordset, as FindByName finds it: the first row of that name
// (compared case-folded, as the recordset's criteria compare texts); the recordset at its end when
// there is none.
bool IsyBau2006StReader::FindRow(ado::Recordset& rs, const QHash<QString, QVariant>& rows,
                                 const QString& name)
{
    const auto found = rows.constFind(name.toCaseFolded());
    if (found != rows.constEnd()) {
        rs.setBookmark(*found);
        return true;
    }
    if (!(rs.bof() && rs.eof())) {
        rs.moveLast();
        rs.moveNext();
    }
    return false;
}

void IsyBau2006StReader::ReadObject(const xml::Node& anlage)
{
    const xml::Node nameNode = anlage.child(kPathObjektbezeichnung);
    const xml::Node artNode = anlage.child(kPathObjektart);
    double art = 0;
    if (nameNode.isNull() || artNode.isNull() || !parseNumber(artNode.text(), art) || art != std::floor(art))
        throw com::ComError(13, kSource,
                            QStringLiteral("Objekt ohne gültige Objektbezeichnung oder Objektart."));
    const QString name = nameNode.text();
    if (art == 1) {
        if (FindRow(*m_haltung->Recordset(), m_sectionRows, name))
            ReadHaltung(anlage, name);
        else
            LogXmlError(140, anlage, QString(), name, name);
    } else if (art == 2) {
        const xml::Node typ = firstOf(anlage, kPathKnotenTyp);
        double knotenTyp = -1;
        if (!typ.isNull() && parseNumber(typ.text(), knotenTyp) && knotenTyp == 0) {
            if (FindRow(*m_schacht->Recordset(), m_manholeRows, name))
                ReadSchacht(anlage, name);
            else
                LogXmlError(139, anlage, QString(), name, name);
        }
    }
}

void IsyBau2006StReader::updateObject(const std::function<void()>& update)
{
    const ado::RecordsetPtr rs =
        m_tabelle == QLatin1String("UHaltung") ? m_haltung->Recordset() : m_schacht->Recordset();
    try {
        update();
    } catch (const std::exception& e) {
        // The row's changes are dropped, so that the next object does not save them by its move.
        try {
            if (rs->editMode() != ado::adEditNone)
                rs->cancelUpdate();
        } catch (const std::exception&) {
            // nothing more to drop
        }
        // A failure that ended the transaction (a full disk) ends the read: nothing more is saved.
        if (!exchange::TransactionOpen())
            throw ReadFailed{isybau::ErrorDescription(e)};
        ErrorLogger::instance().LogImportError(this, rs, isybau::ErrorDescription(e), m_feld);
        ++m_errors;
    }
    m_feld.clear();
}

void IsyBau2006StReader::ReadHaltung(const xml::Node& anlage, const QString& name)
{
    static const std::vector<stamm::CompiledRule> rules = stamm::compile(stamm::SectionRules());
    m_tabelle = QStringLiteral("UHaltung");
    m_datensatzId = basic::CLng(m_haltung->Value(QStringLiteral("ID")));
    Target t{[&](const QString& c) { return m_haltung->Value(c); },
             [&](const QString& c, const QVariant& v) { m_haltung->setValue(c, v); },
             QStringLiteral("Haltung/Leitung"), name, QStringLiteral("1")};
    updateObject([&] {
        Apply(rules, anlage, t);
        m_feld.clear();
        m_haltung->Update();
    });
}

void IsyBau2006StReader::ReadSchacht(const xml::Node& anlage, const QString& name)
{
    static const std::vector<stamm::CompiledRule> rules = stamm::compile(stamm::ManholeRules());
    m_tabelle = QStringLiteral("USchacht");
    m_datensatzId = basic::CLng(m_schacht->Value(QStringLiteral("ID")));
    Target t{[&](const QString& c) { return m_schacht->Value(c); },
             [&](const QString& c, const QVariant& v) { m_schacht->setValue(c, v); },
             QStringLiteral("Schacht"), name, QStringLiteral("7")};
    updateObject([&] {
        Apply(rules, anlage, t);
        m_feld.clear();
        m_schacht->Update();
    });
}

void IsyBau2006StReader::Apply(const std::vector<stamm::CompiledRule>& rules, const xml::Node& anlage,
                               Target& t)
{
    using stamm::Take;
    bool profileStored = false;
    xml::Node container;
    for (const stamm::CompiledRule& r : rules) {
        const stamm::ValueRule& rule = *r.rule;
        if (!r.sameContainer)
            container = rule.container.isEmpty() ? anlage : firstOf(anlage, r.container);
        if (container.isNull() || (rule.afterProfile && !profileStored))
            continue;
        xml::Node element = firstOf(container, r.path);
        if (element.isNull() && !r.fallback.isEmpty())
            element = firstOf(container, r.fallback);
        switch (rule.take) {
        case Take::Profile:
            if (!element.isNull() && !element.text().trimmed().isEmpty()) {
                m_feld = rule.label;
                const int32_t id = GetProfilartId(element.text(), element, t.name);
                profileStored = id > 0 && SetRefValue(t, rule.column, id, element, rule.label);
            }
            break;
        case Take::Material:
            if (!element.isNull()) {
                const QVariant id = gRefMaterial().Id(element.text());
                // A code the list lacks is reported, as the condition-data reader reports it.
                if (basic::IsNull(id) && !element.text().trimmed().isEmpty())
                    LogXmlError(1305, element, t.typ, t.name, rule.label, element.text());
                else
                    SetRefValue(t, rule.column, id, element, rule.label);
            }
            break;
        case Take::Drainage:
            if (!element.isNull()) {
                const QVariant id = gRefKanal().Id(element.text());
                if (basic::IsNull(id))
                    LogXmlError(142, element, t.drainageTyp, t.name, element.text());
                else
                    SetRefValue(t, rule.column, id, element, rule.label);
            }
            break;
        case Take::Number:
            SetNumValue(t, rule.column, element, rule.label);
            break;
        case Take::List:
            SetListValue(t, rule.column, element, rule.label, rule.list);
            break;
        }
    }
}

bool IsyBau2006StReader::SetRefValue(Target& t, const QString& column, const QVariant& id,
                                     const xml::Node& element, const QString& label)
{
    if (basic::IsNull(id))
        return false;
    m_feld = label;
    const QVariant stored = t.value(column);
    if (m_overwrite) {
        if (!basic::IsNull(stored) && basic::CLng(stored) != basic::CLng(id))
            LogXmlError(136, element, t.typ, t.name, QVariantList{label, t.typ, t.name});
        t.setValue(column, basic::CLng(id));
        return true;
    }
    if (!basic::IsNull(stored))
        return false;
    t.setValue(column, basic::CLng(id));
    return true;
}

void IsyBau2006StReader::SetNumValue(Target& t, const QString& column, const xml::Node& element,
                                     const QString& label)
{
    if (element.isNull() || element.text().trimmed().isEmpty())
        return;
    m_feld = label;
    double value = 0;
    if (!parseNumber(element.text(), value)) {
        LogXmlError(1301, element, t.typ, t.name, label);
        return;
    }
    const QVariant stored = t.value(column);
    if (m_overwrite) {
        if (!basic::IsNull(stored) && basic::CDbl(stored) != value)
            LogXmlError(136, element, t.typ, t.name, QVariantList{label, t.typ, t.name});
        t.setValue(column, value);
    } else if (basic::IsNull(stored)) {
        t.setValue(column, value);
    }
}

void IsyBau2006StReader::SetListValue(Target& t, const QString& column, const xml::Node& element,
                                      const QString& label, const QList<int>& list)
{
    if (element.isNull() || element.text().trimmed().isEmpty())
        return;
    m_feld = label;
    double number = 0;
    if (!parseNumber(element.text(), number)) {
        LogXmlError(1301, element, t.typ, t.name, label);
        return;
    }
    // A number beyond the range of a whole number is outside every list (and no conversion's).
    const std::optional<int32_t> rounded = basic::ToLong(number);
    const int value = rounded.value_or(0);
    if (!rounded || !list.contains(value)) {
        LogXmlError(1305, element, t.typ, t.name, label, element.text());
        return;
    }
    const QVariant stored = t.value(column);
    if (m_overwrite) {
        if (!basic::IsNull(stored) && basic::CDbl(stored) != number)
            LogXmlError(136, element, t.typ, t.name, QVariantList{label, t.typ, t.name});
        t.setValue(column, value);
    } else if (basic::IsNull(stored)) {
        t.setValue(column, value);
    }
}

int32_t IsyBau2006StReader::GetProfilartId(const QString& code, const xml::Node& element, const QString& name)
{
    const ado::RecordsetPtr rs = gRefProfil().Recordset();
    double wanted = 0;
    const bool numeric = parseNumber(code, wanted);
    if (rs && !(rs->bof() && rs->eof())) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant isybau = rs->value(QStringLiteral("IsybauID"));
            if (basic::IsNull(isybau))
                continue;
            const bool equal =
                numeric ? basic::CDbl(isybau) == wanted : basic::CStr(isybau) == code.trimmed();
            if (equal)
                return basic::CLng(rs->value(QStringLiteral("ID")));
        }
    }
    LogXmlError(132, element, QStringLiteral("1"), name, QVariantList{name, code});
    return 0;
}
