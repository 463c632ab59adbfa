// The XML readers against the lengths the published ISYBAU XML schemas allow: a text within its
// published length but longer than its column is cut to the column and reported (1302, with the
// element, the record and the length), and the record it belongs to is kept.
//
// The table of the lengths is the published schemas themselves (1302-*.xsd of the shared reference
// material, read at test time): each element of a fixture is looked up below its parent's type, as
// a validator finds it. Every element the schemas give a text or number type is set, in turn, in
// every place of the fixture, to a value of its published maximum: a text of its maximum length (a
// free text without one of 1,000 characters), a number of its maximum digits and value. Every
// survey day, run, observation, section and manhole of the unchanged fixture must then arrive (and
// the objects of the master data be found and written), and every text a column holds cut must have
// its row of 1302. A text is made of the fixture's text, a mark "§", filling and a closing mark
// "¤", so that a cell of the project that holds the first mark and not the closing one is a cut.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"
#include "readers/IsyBau2006ZustReader.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "records/RecordFrame.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using projtest::scalar;

namespace {

const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
constexpr int kFreeText = 1000; // the length given a text without a published one
const QChar kCutMark(0x00a7);   // "§": the start of the filling
const QChar kEndMark(0x00a4);   // "¤": the end of a text of its full length

// What the published schema allows of an element's value.
struct PublishedLimit {
    enum Kind { None, Text, Number } kind = None;
    int length = 0; // of a text
    QString max;    // of a number, as a file writes it
};

// The published schemas: the declaration of each element below the type of its parent, and the
// limit of its value.
class PublishedSchemas {
public:
    explicit PublishedSchemas(const QString& folder)
    {
        for (const char* part : {"metadaten", "stammdaten", "zustandsdaten", "referenzlisten",
                                 "hydraulikdaten", "betriebsdaten"}) {
            xml::Document doc = xml::Document::load(
                QDir(folder).filePath(QStringLiteral("1302-%1.xsd").arg(QLatin1String(part))));
            EXPECT_TRUE(doc.ok()) << part;
            doc.setNamespace(QStringLiteral("xsd"), kXsdNamespace);
            for (const xml::Node& t : doc.select(QStringLiteral("/xsd:schema/xsd:complexType[@name]")))
                m_complex.insert(t.attribute(QStringLiteral("name")).value_or(QString()), t);
            for (const xml::Node& t : doc.select(QStringLiteral("/xsd:schema/xsd:simpleType[@name]")))
                m_simple.insert(t.attribute(QStringLiteral("name")).value_or(QString()), t);
            if (m_root.isNull())
                m_root = doc.first(QStringLiteral("/xsd:schema/xsd:element[@name='Identifikation']"));
            m_docs.push_back(std::move(doc));
        }
        EXPECT_FALSE(m_root.isNull());
    }

    xml::Node root() const { return m_root; }

    // The declaration of the child element name of an element declared by parent; none when its type
    // has no such child (or when parent is none).
    xml::Node child(const xml::Node& parent, const QString& name) const
    {
        if (parent.isNull())
            return xml::Node();
        xml::Node type;
        if (const std::optional<QString> t = parent.attribute(QStringLiteral("type")))
            type = m_complex.value(local(*t));
        else
            type = parent.child(QStringLiteral("complexType"));
        return type.isNull() ? xml::Node() : declaredIn(type, name);
    }

    PublishedLimit limit(const xml::Node& declaration) const
    {
        if (declaration.isNull())
            return {};
        if (const std::optional<QString> t = declaration.attribute(QStringLiteral("type"))) {
            if (t->startsWith(QLatin1String("xsd:")))
                return builtin(local(*t), Facets());
            const auto simple = m_simple.constFind(local(*t));
            return simple == m_simple.constEnd() ? PublishedLimit() : simpleLimit(*simple, Facets());
        }
        const xml::Node simple = declaration.child(QStringLiteral("simpleType"));
        return simple.isNull() ? PublishedLimit() : simpleLimit(simple, Facets());
    }

private:
    struct Facets {
        std::optional<int> maxLength, minLength, length, totalDigits, fractionDigits;
        std::optional<QString> maxInclusive, maxExclusive;
        bool fixed = false; // an enumeration or a pattern: a code or a form, no free value
    };

    static QString local(const QString& name) { return name.mid(name.indexOf(QLatin1Char(':')) + 1); }

    static xml::Node declaredIn(const xml::Node& content, const QString& name)
    {
        for (const xml::Node& c : content.children()) {
            if (c.name() == QLatin1String("element")) {
                if (c.attribute(QStringLiteral("name")) == name)
                    return c;
            } else if (c.name() == QLatin1String("sequence") || c.name() == QLatin1String("choice") ||
                       c.name() == QLatin1String("all")) {
                const xml::Node found = declaredIn(c, name);
                if (!found.isNull())
                    return found;
            }
        }
        return xml::Node();
    }

    PublishedLimit simpleLimit(const xml::Node& simple, Facets f) const
    {
        const xml::Node r = simple.child(QStringLiteral("restriction"));
        if (r.isNull())
            return {};
        // the facets of the derived type hold over those of its base
        for (const xml::Node& c : r.children()) {
            const QString value = c.attribute(QStringLiteral("value")).value_or(QString());
            const QString facet = c.name();
            const auto take = [&](std::optional<int>& to) {
                if (!to)
                    to = value.toInt();
            };
            if (facet == QLatin1String("maxLength"))
                take(f.maxLength);
            else if (facet == QLatin1String("minLength"))
                take(f.minLength);
            else if (facet == QLatin1String("length"))
                take(f.length);
            else if (facet == QLatin1String("totalDigits"))
                take(f.totalDigits);
            else if (facet == QLatin1String("fractionDigits"))
                take(f.fractionDigits);
            else if (facet == QLatin1String("maxInclusive") && !f.maxInclusive)
                f.maxInclusive = value;
            else if (facet == QLatin1String("maxExclusive") && !f.maxExclusive)
                f.maxExclusive = value;
            else if (facet == QLatin1String("enumeration") || facet == QLatin1String("pattern"))
                f.fixed = true;
        }
        const QString base = r.attribute(QStringLiteral("base")).value_or(QString());
        if (base.startsWith(QLatin1String("xsd:")))
            return builtin(local(base), f);
        const auto simpleBase = m_simple.constFind(local(base));
        return simpleBase == m_simple.constEnd() ? PublishedLimit() : simpleLimit(*simpleBase, f);
    }

    static PublishedLimit builtin(const QString& type, const Facets& f)
    {
        // a code, a form or a text of one length (an identifier) is no free value
        if (f.fixed || f.length || (f.minLength && f.maxLength && *f.minLength == *f.maxLength))
            return {};
        if (type == QLatin1String("string") || type == QLatin1String("token"))
            return {PublishedLimit::Text, f.maxLength.value_or(kFreeText), {}};
        if (type == QLatin1String("integer")) {
            qlonglong max = 1;
            for (int i = 0; i < f.totalDigits.value_or(9); ++i)
                max *= 10;
            --max;
            if (f.maxInclusive)
                max = std::min(max, f.maxInclusive->toLongLong());
            if (f.maxExclusive)
                max = std::min(max, f.maxExclusive->toLongLong() - 1);
            return {PublishedLimit::Number, 0, QString::number(max)};
        }
        if (type == QLatin1String("decimal")) {
            // in units of the last decimal: all digits nines, below or at the limit
            const int decimals = f.fractionDigits.value_or(0);
            qlonglong units = 1;
            for (int i = 0; i < f.totalDigits.value_or(decimals + 6); ++i)
                units *= 10;
            --units;
            qlonglong unit = 1;
            for (int i = 0; i < decimals; ++i)
                unit *= 10;
            if (f.maxInclusive)
                units = std::min(units, qlonglong(std::llround(f.maxInclusive->toDouble() * double(unit))));
            if (f.maxExclusive)
                units =
                    std::min(units, qlonglong(std::llround(f.maxExclusive->toDouble() * double(unit))) - 1);
            QString text = QString::number(units / unit);
            if (decimals > 0)
                text += QLatin1Char('.') +
                        QString::number(units % unit).rightJustified(decimals, QLatin1Char('0'));
            return {PublishedLimit::Number, 0, text};
        }
        return {}; // dates, times, Booleans
    }

    std::vector<xml::Document> m_docs;
    QHash<QString, xml::Node> m_complex;
    QHash<QString, xml::Node> m_simple;
    xml::Node m_root;
};

// The value of an element at its published maximum, made of its text in the fixture.
QString longValue(const PublishedLimit& limit, const QString& text)
{
    if (limit.kind == PublishedLimit::Number)
        return limit.max;
    const int n = limit.length;
    if (n < 3)
        return QString(n, QLatin1Char('x'));
    // the mark first, so that a text cut to its first character still shows it
    const QString kept = text.left(n - 2);
    return kCutMark + kept + QString(n - 2 - kept.size(), QLatin1Char('x')) + kEndMark;
}

// Walks a fixture as a validator does, each element with its declaration; an element the schemas
// do not declare below its parent has none. withElement is told of every element; when it gives a
// text, the element's content is replaced by it.
QString walk(const QString& text, const PublishedSchemas& schemas,
             const std::function<std::optional<QString>(const QString& name, const xml::Node& declaration,
                                                        const QString& content)>& withElement)
{
    QXmlStreamReader in(text);
    QString out;
    QXmlStreamWriter writer(&out);
    std::vector<xml::Node> open;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            const QString name = in.name().toString();
            const xml::Node declaration =
                open.empty() ? (name == QLatin1String("Identifikation") ? schemas.root() : xml::Node())
                             : schemas.child(open.back(), name);
            writer.writeCurrentToken(in);
            // only an element of a value of its own is read whole
            if (schemas.limit(declaration).kind != PublishedLimit::None) {
                const QString content = in.readElementText(QXmlStreamReader::IncludeChildElements);
                const std::optional<QString> replaced = withElement(name, declaration, content);
                writer.writeCharacters(replaced.value_or(content));
                writer.writeEndElement();
                continue;
            }
            withElement(name, declaration, QString());
            open.push_back(declaration);
        } else if (in.isEndElement()) {
            writer.writeCurrentToken(in);
            open.pop_back();
        } else if (!in.isStartDocument() && !in.isEndDocument()) {
            writer.writeCurrentToken(in);
        }
    }
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString();
    return out;
}

// The keys by which the readers find what they read (the collective, the order and its objects): a
// value of another length is another key, not a longer value.
bool isKey(const QString& name, bool master)
{
    return name == QLatin1String("Kennung") || name == QLatin1String("Auftragskennung") ||
           name == QLatin1String("Auftragsbezeichnung") ||
           (master && name == QLatin1String("Objektbezeichnung"));
}

// The elements of a fixture that have a value of their own, in the order of their first place.
QStringList valueElements(const QString& text, const PublishedSchemas& schemas, bool master)
{
    QStringList names;
    walk(text, schemas, [&](const QString& name, const xml::Node& declaration, const QString&) {
        if (schemas.limit(declaration).kind != PublishedLimit::None && !names.contains(name) &&
            !isKey(name, master))
            names.append(name);
        return std::optional<QString>();
    });
    return names;
}

QString readText(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

QString writeFile(const QString& text, const QString& name)
{
    static int n = 0;
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("lengths%1").arg(++n)) + QLatin1Char('/') + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

int countOf(const QString& sql, const QVariantList& values = {})
{
    return basic::CLng(catalogue().connFQ()->execute(sql, values)->value(0));
}

// What an import into a survey has brought.
struct Arrived {
    int days = 0, sections = 0, manholes = 0, runs = 0, observations = 0;
    bool operator>=(const Arrived& o) const
    {
        return days >= o.days && sections >= o.sections && manholes >= o.manholes && runs >= o.runs &&
               observations >= o.observations;
    }
};

std::string describe(const Arrived& a)
{
    return QStringLiteral("%1 days, %2 sections, %3 manholes, %4 runs, %5 observations")
        .arg(a.days)
        .arg(a.sections)
        .arg(a.manholes)
        .arg(a.runs)
        .arg(a.observations)
        .toStdString();
}

const QString kSectionRuns = QStringLiteral(
    "SELECT Z.ID FROM Zustand Z INNER JOIN UHaltung H ON H.ID = Z.UHaltungID WHERE H.UntersuchungID = ?");
const QString kManholeRuns = QStringLiteral("SELECT Z.ID FROM Zustand_Schacht Z INNER JOIN USchacht S ON "
                                            "S.ID = Z.USchachtID WHERE S.UntersuchungID = ?");

Arrived arrived(int32_t survey)
{
    Arrived a;
    a.days =
        countOf(QStringLiteral("SELECT COUNT(*) FROM Untersuchungstag WHERE UntersuchungID = ?"), {survey});
    a.sections = countOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = ?"), {survey});
    a.manholes = countOf(QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE UntersuchungID = ?"), {survey});
    a.runs = countOf(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE ID IN (") + kSectionRuns +
                         QStringLiteral(")"),
                     {survey}) +
             countOf(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE ID IN (") + kManholeRuns +
                         QStringLiteral(")"),
                     {survey});
    a.observations =
        countOf(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + kSectionRuns +
                    QStringLiteral(")"),
                {survey}) +
        countOf(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID IN (") +
                    kManholeRuns + QStringLiteral(")"),
                {survey});
    return a;
}

// The cells of the survey's records (and of its property) that hold a text cut.
int cutCells(const QString& property, int32_t survey)
{
    const std::pair<const char*, QString> records[] = {
        {"Liegenschaft", QStringLiteral("Liegenschaft = ?")},
        {"Untersuchung", QStringLiteral("ID = ?")},
        {"Untersuchungstag", QStringLiteral("UntersuchungID = ?")},
        {"UHaltung", QStringLiteral("UntersuchungID = ?")},
        {"USchacht", QStringLiteral("UntersuchungID = ?")},
        {"Zustand", QStringLiteral("ID IN (") + kSectionRuns + QStringLiteral(")")},
        {"Zustand_Schacht", QStringLiteral("ID IN (") + kManholeRuns + QStringLiteral(")")},
        {"Inspektion", QStringLiteral("ZustandID IN (") + kSectionRuns + QStringLiteral(")")},
        {"Inspektion_Schacht", QStringLiteral("Zustand_SchachtID IN (") + kManholeRuns + QStringLiteral(")")},
        {"Film", QStringLiteral("UntersuchungID = ?")},
        {"FilmObjekt", QStringLiteral("FilmId IN (SELECT Id FROM Film WHERE UntersuchungID = ?)")},
    };
    int cut = 0;
    for (const auto& [table, where] : records) {
        const QVariant key =
            QLatin1String(table) == QLatin1String("Liegenschaft") ? QVariant(property) : QVariant(survey);
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(table), where), {key});
        for (; !rs->eof(); rs->moveNext())
            for (int i = 0; i < rs->fields().count(); ++i) {
                const QVariant v = rs->value(i);
                if (v.typeId() == QMetaType::QString && v.toString().contains(kCutMark) &&
                    !v.toString().contains(kEndMark))
                    ++cut;
            }
    }
    return cut;
}

// The rows of 1302 of an import by the element they name.
QHash<QString, QStringList> rowsOfTooLong(int32_t importId)
{
    QHash<QString, QStringList> rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Quelle, Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 1302 AND ImDateiID = ? "
            "ORDER BY ID"),
        {importId});
    for (; !rs->eof(); rs->moveNext()) {
        const QString source = basic::CStr(rs->value(0));
        rows[source.mid(source.lastIndexOf(QLatin1Char(':')) + 1)].append(basic::CStr(rs->value(1)));
    }
    return rows;
}

// The rows of the import of the failures that cost a record (a record refused, a read or an object
// that failed). (A film's offset of the ten digits the format allows lies beyond the whole numbers
// of the project and is refused, with its row: it is none of the records the tests ask for.)
int failures(int32_t importId)
{
    return countOf(
        QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer IN (0, 1) AND ImDateiID = ? AND "
                       "Fehlerbeschreibung NOT LIKE '*(FilmOffset=*'"),
        {importId});
}

// The rows of the error log of an import, for a failure's message.
std::string logOf(int32_t importId)
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, Fehlerbeschreibung FROM FehlerLog WHERE ImDateiID = ? ORDER BY ID"),
        {importId});
    for (; !rs->eof(); rs->moveNext())
        rows << basic::CStr(rs->value(0)) + QStringLiteral(": ") + basic::CStr(rs->value(1));
    return rows.join(QLatin1Char('\n')).toStdString();
}

class LengthsProject : public projtest::ProjectScope {
public:
    LengthsProject() : projtest::ProjectScope({QStringLiteral("exchange/project.sql")})
    {
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
    }
};

// One import of condition data: its result, the survey it wrote and its Import row.
struct ConditionImport {
    int32_t result = -1;
    int32_t survey = 0;
    int32_t importId = 0;
    QString parseError;
};

ConditionImport importConditions(const QString& file, const QString& collective, const QString& order,
                                 const QString& property, const QString& survey)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    ConditionImport done;
    done.result = reader.Read(file, collective, order, property, survey, false, false, fqNewOrUpdate);
    done.importId = reader.ImportID();
    done.parseError = reader.ParseError();
    done.survey = basic::CLng(
        basic::Nz(scalar(QStringLiteral(
                             "SELECT U.ID FROM Untersuchung U INNER JOIN Liegenschaft L ON L.ID = U.LiegenID "
                             "WHERE U.Name = '%1' AND L.Liegenschaft = '%2'")
                             .arg(survey, property)),
                  0));
    return done;
}

struct ConditionFixture {
    const char* file;
    const char* collective;
    const char* order;
    std::vector<std::pair<const char*, const char*>> replace = {};
};

const ConditionFixture kConditionFixtures[] = {
    {"zustand.xml", "ZK1", "Mai", {{"%KODIERSYSTEM%", "2"}}},
    {"zustand_alle.xml", "ZK1", "Mai"},
    {"zustand_kommentare.xml", "ZUS01", "Oktober"},
    {"stamm_zustand_2013.xml", "ZUS01", "September 2024"},
};

QString lengthsFixture(const char* file, const std::vector<std::pair<const char*, const char*>>& replace)
{
    QString text = readText(testenv::fixture(QStringLiteral("isybau2006/") + QLatin1String(file)));
    for (const auto& [from, to] : replace)
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return text;
}

} // namespace

// Every element of the condition-data fixtures at its published maximum, in turn: every record of
// the unchanged file arrives, and every cut has its row of 1302 with the element and the length.
TEST(PublishedLengths, ConditionDataAtThePublishedMaximaArriveWhole)
{
    const QString folder = testenv::sharedReference(QStringLiteral("isybau-xml-2013-02"));
    if (folder.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    const PublishedSchemas schemas(folder);
    LengthsProject project;
    int n = 0;
    for (const ConditionFixture& f : kConditionFixtures) {
        SCOPED_TRACE(f.file);
        const QString text = lengthsFixture(f.file, f.replace);
        const QString collective = QLatin1String(f.collective);
        const QString order = QString::fromUtf8(f.order);
        const QString baseProperty = QStringLiteral("Lang %1").arg(++n);
        const ConditionImport base = importConditions(writeFile(text, QLatin1String(f.file)), collective,
                                                      order, baseProperty, baseProperty);
        ASSERT_GE(base.result, 0) << base.parseError.toStdString();
        const Arrived expected = arrived(base.survey);
        ASSERT_GT(expected.runs, 0);
        const QHash<QString, QStringList> baseRows = rowsOfTooLong(base.importId);
        const int baseFailures = failures(base.importId);
        const QStringList elements = valueElements(text, schemas, false);
        ASSERT_GT(elements.size(), 10);
        for (const QString& element : elements) {
            SCOPED_TRACE(element.toStdString());
            int places = 0;
            const QString varied = walk(text, schemas,
                                        [&](const QString& name, const xml::Node& declaration,
                                            const QString& content) -> std::optional<QString> {
                                            if (name != element)
                                                return std::nullopt;
                                            ++places;
                                            return longValue(schemas.limit(declaration), content);
                                        });
            ASSERT_GT(places, 0);
            const QString property = QStringLiteral("Lang %1").arg(++n);
            const ConditionImport done = importConditions(writeFile(varied, QLatin1String(f.file)),
                                                          collective, order, property, property);
            EXPECT_GE(done.result, 0) << done.parseError.toStdString();
            if (done.result < 0)
                continue;
            const Arrived got = arrived(done.survey);
            EXPECT_TRUE(got >= expected) << describe(got) << " instead of " << describe(expected);
            EXPECT_EQ(failures(done.importId), baseFailures) << logOf(done.importId);
            // every cut with its row, which names the element and the length; the other elements
            // are reported as before
            const QHash<QString, QStringList> rows = rowsOfTooLong(done.importId);
            const QStringList own = rows.value(element);
            EXPECT_EQ(int(std::count_if(
                          own.begin(), own.end(),
                          [](const QString& r) { return r.contains(QStringLiteral("gekürzt auf")); })),
                      cutCells(property, done.survey))
                << own.join(QLatin1Char('\n')).toStdString();
            for (const QString& row : own)
                EXPECT_TRUE(row.contains(QStringLiteral("Feld %1 (").arg(element)) &&
                            (row.contains(QStringLiteral(" Zeichen, gekürzt auf ")) ||
                             row.contains(QStringLiteral(" Zeichen, höchstens "))))
                    << row.toStdString();
            for (auto it = rows.begin(); it != rows.end(); ++it) {
                if (it.key() != element) {
                    EXPECT_EQ(it.value().size(), baseRows.value(it.key()).size()) << it.key().toStdString();
                }
            }
        }
    }
}

// The master data at the published maxima: every object of the unchanged file is found and
// written, as the unchanged file's are.
TEST(PublishedLengths, MasterDataAtThePublishedMaximaArriveWhole)
{
    const QString folder = testenv::sharedReference(QStringLiteral("isybau-xml-2013-02"));
    if (folder.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    const PublishedSchemas schemas(folder);
    LengthsProject project;
    // The objects of the combined file, imported from its condition data first.
    const QString combined = lengthsFixture("stamm_zustand_2013.xml", {});
    ASSERT_GE(importConditions(writeFile(combined, QStringLiteral("z.xml")), QStringLiteral("ZUS01"),
                               QStringLiteral("September 2024"), QStringLiteral("Depot Nord"),
                               QStringLiteral("September"))
                  .result,
              0);
    const struct {
        const char* file;
        const char* collective;
        const char* property;
        const char* survey;
    } fixtures[] = {
        {"stamm_alle.xml", "STA01", "Kaserne Nord", "U2006"},
        {"stamm_zustand_2013.xml", "STA01", "Depot Nord", "September"},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        const QString text = lengthsFixture(f.file, {});
        const auto read = [&](const QString& content) {
            forms::ScopedFakeProgress progress;
            IsyBau2006StReader reader;
            const int32_t result =
                reader.Read(writeFile(content, QLatin1String(f.file)), QLatin1String(f.collective),
                            QString::fromUtf8(f.property), QLatin1String(f.survey), true, false);
            EXPECT_GE(result, 0) << reader.ParseError().toStdString();
            // the objects not found, the objects and reads that failed
            const int32_t id = reader.ImportID();
            return std::vector<int>{
                countOf(QStringLiteral(
                            "SELECT COUNT(*) FROM FehlerLog WHERE Nummer IN (139, 140) AND ImDateiID = ?"),
                        {id}),
                failures(id)};
        };
        const std::vector<int> expected = read(text);
        const QStringList elements = valueElements(text, schemas, true);
        ASSERT_GT(elements.size(), 5);
        for (const QString& element : elements) {
            SCOPED_TRACE(element.toStdString());
            const QString varied = walk(text, schemas,
                                        [&](const QString& name, const xml::Node& declaration,
                                            const QString& content) -> std::optional<QString> {
                                            if (name != element)
                                                return std::nullopt;
                                            return longValue(schemas.limit(declaration), content);
                                        });
            EXPECT_EQ(read(varied), expected);
        }
    }
}

namespace {

// A text of n characters that begins with start.
QString textOf(const QString& start, int n)
{
    return (start + QString(n, QLatin1Char('x'))).left(n);
}

} // namespace

// The texts within their published lengths (and the continuous-defect numbers within their
// published range) that cost the record they belong to, each in the condition-data fixture: the
// record arrives with the text cut to its column, and one row of 1302 names the element, the record
// and the length; a number is never cut. A character outside the Basic Multilingual Plane (an
// emoji, which a text holds in two UTF-16 halves) is one character, as the schemas count it: a name
// or text of its column's length that ends on one arrives whole and is not reported, and a text cut
// keeps it whole and gives the lengths in characters.
TEST(PublishedLengths, TextsLongerThanTheirColumnsKeepTheirRecords)
{
    LengthsProject project;
    const QString firm = textOf(QStringLiteral("Kanal-TV "), 52);
    const QString remark = textOf(QStringLiteral("Lauf "), 256);
    const QString comment = textOf(QStringLiteral("Kommentar "), 256);
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString sectionName = textOf(QStringLiteral("H10-"), 29) + smile;
    const QString manholeName = textOf(QStringLiteral("S10-"), 29) + smile;
    const QString firmOfItsLength = textOf(QStringLiteral("Kanal-TV "), 39) + smile;
    const QString remarkOfItsLength = textOf(QStringLiteral("Lauf "), 254) + smile;
    const QString run =
        QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Rohrleitung>");
    const QString manholeRun =
        QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Knoten>");
    const QString firstManholeObservation = QStringLiteral("<VertikaleLage>1.75</VertikaleLage>");
    const QString firstObservation = QStringLiteral("<BAKZustandSanierung>C</BAKZustandSanierung>");
    // %S: the survey's id; %P: the property's name
    const QString runs =
        QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID IN (SELECT ID FROM UHaltung WHERE "
                       "UntersuchungID = %S)");
    const QString manholeRuns =
        QStringLiteral("SELECT ID FROM Zustand_Schacht WHERE USchachtID IN (SELECT ID FROM "
                       "USchacht WHERE UntersuchungID = %S)");
    const struct {
        const char* what;
        QList<QPair<QString, QString>> replace;
        QList<QPair<QString, QString>> values; // a query of one value and the value it gives
        QString tooLong;                       // the text of the row of 1302 (none: no such row)
    } cases[] = {
        {"a contractor longer than the survey day's firm",
         {{QStringLiteral("<Auftragnehmer>Kanal-TV</Auftragnehmer>"),
           QStringLiteral("<Auftragnehmer>%1</Auftragnehmer>").arg(firm)}},
         {{QStringLiteral("SELECT COUNT(*) FROM Untersuchungstag WHERE UntersuchungID = %S"),
           QStringLiteral("1")},
          {QStringLiteral("SELECT Firma FROM Untersuchungstag WHERE UntersuchungID = %S"), firm.left(40)},
          {QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE UntersuchungstagID > 0 AND ID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("1")},
          {QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE UntersuchungstagID > 0 AND ID IN (") +
               manholeRuns + QStringLiteral(")"),
           QStringLiteral("1")},
          {QStringLiteral("SELECT Auftragnehmer FROM Untersuchung WHERE ID = %S"), firm}},
         QStringLiteral("Fehler: Der Wert in Feld Auftragnehmer (52 Zeichen, gekürzt auf 40) ist zu groß! "
                        "(Untersuchungseinheit=") +
             firm.left(40) + QStringLiteral(")")},
        {"a section run's remark of 256 characters",
         {{run, QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum><Bemerkung>%1</Bemerkung>\n"
                               "          <Rohrleitung>")
                    .arg(remark)}},
         {{QStringLiteral("SELECT Bemerkung FROM Zustand WHERE ID IN (") + runs + QStringLiteral(")"),
           remark.left(255)},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("4")}},
         QStringLiteral("Fehler: Der Wert in Feld Bemerkung (256 Zeichen, gekürzt auf 255) ist zu groß! "
                        "(Haltung/Leitung=H10)")},
        {"a manhole run's remark of 256 characters",
         {{manholeRun,
           QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum><Bemerkung>%1</Bemerkung>\n"
                          "          <Knoten>")
               .arg(remark)}},
         {{QStringLiteral("SELECT Bemerkung FROM Zustand_Schacht WHERE ID IN (") + manholeRuns +
               QStringLiteral(")"),
           remark.left(255)},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID IN (") +
               manholeRuns + QStringLiteral(")"),
           QStringLiteral("2")}},
         QStringLiteral(
             "Fehler: Der Wert in Feld Bemerkung (256 Zeichen, gekürzt auf 255) ist zu groß! (Schacht=S10)")},
        {"a section observation's comment of 256 characters",
         {{QStringLiteral("<Kommentar>zweiter</Kommentar>"),
           QStringLiteral("<Kommentar>%1</Kommentar>").arg(comment)}},
         {{QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("4")},
          {QStringLiteral("SELECT Bemerkung FROM Inspektion WHERE Stationierung = 5 AND ZustandID IN (") +
               runs + QStringLiteral(")"),
           comment.left(255)}},
         QStringLiteral("Fehler: Der Wert in Feld Kommentar (256 Zeichen, gekürzt auf 255) ist zu groß! "
                        "(Haltung/Leitung=H10)")},
        {"a manhole observation's comment of 256 characters",
         {{firstManholeObservation,
           firstManholeObservation + QStringLiteral("<Kommentar>%1</Kommentar>").arg(comment)}},
         {{QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID IN (") +
               manholeRuns + QStringLiteral(")"),
           QStringLiteral("2")},
          {QStringLiteral("SELECT Bemerkung FROM Inspektion_Schacht WHERE Stationierung = 1.75 AND "
                          "Zustand_SchachtID IN (") +
               manholeRuns + QStringLiteral(")"),
           comment.left(255)}},
         QStringLiteral(
             "Fehler: Der Wert in Feld Kommentar (256 Zeichen, gekürzt auf 255) ist zu groß! (Schacht=S10)")},
        {"the collective's comment of 256 characters",
         {{QStringLiteral("<Kommentar>Zustand Mai</Kommentar>"),
           QStringLiteral("<Kommentar>%1</Kommentar>").arg(comment)}},
         {{QStringLiteral("SELECT Bemerkung FROM Untersuchung WHERE ID = %S"), comment.left(255)},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("4")}},
         QStringLiteral("Fehler: Der Wert in Feld Kommentar (256 Zeichen, gekürzt auf 255) ist zu groß! "
                        "(Zustandskollektiv=ZK1)")},
        {"the administration's comment of 256 characters",
         {{QStringLiteral("<Aktenzeichen></Aktenzeichen>"),
           QStringLiteral("<Aktenzeichen></Aktenzeichen><Kommentar>%1</Kommentar>").arg(comment)}},
         {{QStringLiteral("SELECT Bemerkung FROM Liegenschaft WHERE Liegenschaft = '%P'"), comment.left(255)},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("4")}},
         QStringLiteral("Fehler: Der Wert in Feld Kommentar (256 Zeichen, gekürzt auf 255) ist zu groß! "
                        "(Liegenschaft=%P)")},
        {"continuous defects numbered 10 and 99",
         {{firstObservation,
           firstObservation + QStringLiteral("<Streckenschaden>A</Streckenschaden>"
                                             "<StreckenschadenLfdNr>10</StreckenschadenLfdNr>")},
          {firstManholeObservation,
           firstManholeObservation + QStringLiteral("<Streckenschaden>A</Streckenschaden>"
                                                    "<StreckenschadenLfdNr>99</StreckenschadenLfdNr>")}},
         {{QStringLiteral(
               "SELECT StreckenschadenNr FROM Inspektion WHERE Streckenschaden = 'A' AND ZustandID IN (") +
               runs + QStringLiteral(")"),
           QStringLiteral("10")},
          {QStringLiteral("SELECT StreckenschadenNr FROM Inspektion_Schacht WHERE Streckenschaden = 'A' AND "
                          "Zustand_SchachtID IN (") +
               manholeRuns + QStringLiteral(")"),
           QStringLiteral("99")},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("4")}},
         QString()},
        {"a section name of 30 characters that ends on an emoji",
         {{QStringLiteral("<Objektbezeichnung>H10</Objektbezeichnung>"),
           QStringLiteral("<Objektbezeichnung>%1</Objektbezeichnung>").arg(sectionName)}},
         {{QStringLiteral("SELECT Name FROM UHaltung WHERE UntersuchungID = %S AND Name <> 'H99'"),
           sectionName},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (") + runs +
               QStringLiteral(")"),
           QStringLiteral("4")},
          {QStringLiteral(
               "SELECT COUNT(*) FROM FilmObjekt WHERE Name = '%1' AND UHaltungID IN (SELECT ID FROM "
               "UHaltung WHERE UntersuchungID = %S)")
               .arg(sectionName),
           QStringLiteral("1")}},
         QString()},
        {"a manhole name of 30 characters that ends on an emoji",
         {{QStringLiteral("<Objektbezeichnung>S10</Objektbezeichnung>"),
           QStringLiteral("<Objektbezeichnung>%1</Objektbezeichnung>").arg(manholeName)}},
         {{QStringLiteral("SELECT Name FROM USchacht WHERE UntersuchungID = %S"), manholeName},
          {QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID IN (") +
               manholeRuns + QStringLiteral(")"),
           QStringLiteral("2")}},
         QString()},
        {"a contractor of the survey day's 40 characters that ends on an emoji",
         {{QStringLiteral("<Auftragnehmer>Kanal-TV</Auftragnehmer>"),
           QStringLiteral("<Auftragnehmer>%1</Auftragnehmer>").arg(firmOfItsLength)}},
         {{QStringLiteral("SELECT Firma FROM Untersuchungstag WHERE UntersuchungID = %S"), firmOfItsLength},
          {QStringLiteral("SELECT Auftragnehmer FROM Untersuchung WHERE ID = %S"), firmOfItsLength}},
         QString()},
        {"a section run's remark of 255 characters that ends on an emoji",
         {{run, QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum><Bemerkung>%1</Bemerkung>\n"
                               "          <Rohrleitung>")
                    .arg(remarkOfItsLength)}},
         {{QStringLiteral("SELECT Bemerkung FROM Zustand WHERE ID IN (") + runs + QStringLiteral(")"),
           remarkOfItsLength}},
         QString()},
        {"a section run's remark of 256 characters whose 255th is an emoji",
         {{run, QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum><Bemerkung>%1</Bemerkung>\n"
                               "          <Rohrleitung>")
                    .arg(remarkOfItsLength + QStringLiteral("x"))}},
         {{QStringLiteral("SELECT Bemerkung FROM Zustand WHERE ID IN (") + runs + QStringLiteral(")"),
           remarkOfItsLength}},
         QStringLiteral("Fehler: Der Wert in Feld Bemerkung (256 Zeichen, gekürzt auf 255) ist zu groß! "
                        "(Haltung/Leitung=H10)")},
    };
    const QString text = lengthsFixture("zustand.xml", {{"%KODIERSYSTEM%", "2"}});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString varied = text;
        for (const auto& [from, to] : c.replace) {
            ASSERT_TRUE(varied.contains(from)) << from.toStdString();
            varied.replace(from, to);
        }
        const QString property = QStringLiteral("Fall %1").arg(++n);
        const ConditionImport done =
            importConditions(writeFile(varied, QStringLiteral("zustand.xml")), QStringLiteral("ZK1"),
                             QStringLiteral("Mai"), property, property);
        ASSERT_GE(done.result, 0) << done.parseError.toStdString();
        const auto filled = [&](QString sql) {
            return sql.replace(QLatin1String("%S"), QString::number(done.survey))
                .replace(QLatin1String("%P"), property);
        };
        for (const auto& [sql, expected] : c.values) {
            const QVariant v = scalar(filled(sql));
            EXPECT_EQ((basic::IsNull(v) ? QStringLiteral("NULL") : basic::CStr(v)).toStdString(),
                      expected.toStdString())
                << sql.toStdString();
        }
        EXPECT_EQ(failures(done.importId), 0) << logOf(done.importId);
        const QHash<QString, QStringList> rows = rowsOfTooLong(done.importId);
        // (the fixture's own property number and film storage reference are cut as well)
        QStringList all;
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (it.key() != QLatin1String("Liegenschaftsnummer") &&
                it.key() != QLatin1String("Videoablagereferenz"))
                all += it.value();
        const QStringList expected = c.tooLong.isEmpty() ? QStringList() : QStringList{filled(c.tooLong)};
        EXPECT_EQ(all.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    }
}

// Continuous-defect numbers of two digits go out whole, in both formats, and come back whole: a
// number cut to its first digit would pair the observation with another defect.
TEST(PublishedLengths, ContinuousDefectNumbersComeBackWhole)
{
    LengthsProject project;
    const QString firstObservation = QStringLiteral("<BAKZustandSanierung>C</BAKZustandSanierung>");
    const QString firstManholeObservation = QStringLiteral("<VertikaleLage>1.75</VertikaleLage>");
    QString text = lengthsFixture("zustand.xml", {{"%KODIERSYSTEM%", "2"}});
    text.replace(firstObservation,
                 firstObservation + QStringLiteral("<Streckenschaden>A</Streckenschaden>"
                                                   "<StreckenschadenLfdNr>10</StreckenschadenLfdNr>"));
    text.replace(
        firstManholeObservation,
        firstManholeObservation +
            QStringLiteral(
                "<Streckenschaden>A</Streckenschaden><StreckenschadenLfdNr>99</StreckenschadenLfdNr>"));
    ASSERT_GE(importConditions(writeFile(text, QStringLiteral("zustand.xml")), QStringLiteral("ZK1"),
                               QStringLiteral("Mai"), QStringLiteral("Kaserne West"), QStringLiteral("Mai"))
                  .result,
              0);
    for (const int32_t format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString file =
            testenv::makeTempSubdir(QStringLiteral("defects%1").arg(format)) + QStringLiteral("/mai.xml");
        {
            forms::ScopedFakeProgress progress;
            Isybau2006Writer writer;
            writer.Writex(file, QStringLiteral("Kaserne West"), {QStringLiteral("Mai")}, 0, false, 0, format);
        }
        const QString written = readText(file);
        EXPECT_TRUE(written.contains(QStringLiteral("<StreckenschadenLfdNr>10</StreckenschadenLfdNr>")));
        EXPECT_TRUE(written.contains(QStringLiteral("<StreckenschadenLfdNr>99</StreckenschadenLfdNr>")));
        const QString survey = QStringLiteral("Wieder %1").arg(format);
        const ConditionImport again = importConditions(file, QStringLiteral("ZUS01"), QStringLiteral("Mai"),
                                                       QStringLiteral("Kaserne West"), survey);
        ASSERT_GE(again.result, 0) << again.parseError.toStdString();
        EXPECT_EQ(
            countOf(QStringLiteral(
                        "SELECT COUNT(*) FROM Inspektion WHERE StreckenschadenNr = '10' AND ZustandID IN (") +
                        kSectionRuns + QStringLiteral(")"),
                    {again.survey}),
            1);
        EXPECT_EQ(countOf(QStringLiteral(
                              "SELECT COUNT(*) FROM Inspektion_Schacht WHERE StreckenschadenNr = '99' AND "
                              "Zustand_SchachtID IN (") +
                              kManholeRuns + QStringLiteral(")"),
                          {again.survey}),
                  1);
    }
}
