// The XML readers against the lexical forms of the published ISYBAU XML types: a value is read as
// its published type defines it (XML Schema datatypes), not as one writer happens to write it.
//
// The types are the published schemas themselves (1302-*.xsd of the shared reference material, read
// at test time): each element of a fixture is looked up below its parent's type, as a validator
// finds it, with the facets of its type. Each declaration of a date, time, year-month, integer,
// decimal, Boolean or token element is set, in turn, in every place of the fixture where the
// fixture's own value is one the type admits, to each other form of the same value the type
// admits: a sign, leading zeros, trailing zeros of a fraction, a point without digits on one side,
// a time zone, a fraction of a second (which a time of day drops), the other spelling of a Boolean,
// blanks around the value (line feeds, tabs) and, in a token, inside it. Every record of the
// unchanged file must then arrive with the values of the unchanged file, and the import must log
// what it logs of the unchanged file.
//
// Beside them, the decisions for what a column keeps of a form: the clock time of a time with a
// zone or a fraction, the date of a date with a zone, a time code with a sign, frame numbers of
// ten digits, a token's collapsed form, and an order key of the file that no order has.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"
#include "readers/IsyBau2006ZustReader.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "records/RecordFrame.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"
#include "xml/XmlDocument.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lexicalforms {

const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// An element declaration of the published schemas and a key that names it: the type that declares
// it and its name.
struct Declaration {
    xml::Node node;
    QString key;
};

// What the published type of an element's value is: its built-in type and its facets.
struct Type {
    QString builtin; // "integer", "decimal", "date", "time", "boolean", "token", "gYearMonth", ...
    std::optional<int> totalDigits, fractionDigits;
    std::optional<QString> minInclusive, maxInclusive, minExclusive, maxExclusive;
    QStringList enumeration;
};

// The published schemas: the declaration of each element below the type of its parent, and the
// type of its value.
class Schemas {
public:
    explicit Schemas(const QString& folder)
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
            if (m_root.node.isNull())
                m_root = {doc.first(QStringLiteral("/xsd:schema/xsd:element[@name='Identifikation']")),
                          QStringLiteral("Identifikation")};
            m_docs.push_back(std::move(doc));
        }
        EXPECT_FALSE(m_root.node.isNull());
    }

    Declaration root() const { return m_root; }

    // The declaration of the child element name of an element declared by parent; a null one when
    // its type has no such child.
    Declaration child(const Declaration& parent, const QString& name) const
    {
        if (parent.node.isNull())
            return {};
        xml::Node type;
        QString owner;
        if (const std::optional<QString> t = parent.node.attribute(QStringLiteral("type"))) {
            owner = local(*t);
            type = m_complex.value(owner);
        } else {
            owner = parent.key;
            type = parent.node.child(QStringLiteral("complexType"));
        }
        const xml::Node found = type.isNull() ? xml::Node() : declaredIn(type, name);
        return found.isNull() ? Declaration() : Declaration{found, owner + QLatin1Char('/') + name};
    }

    // The type of the value of an element of a simple type; an empty built-in name for an element
    // of a complex type.
    Type typeOf(const Declaration& d) const
    {
        Type type;
        if (d.node.isNull())
            return type;
        if (const std::optional<QString> t = d.node.attribute(QStringLiteral("type"))) {
            if (t->startsWith(QLatin1String("xsd:")))
                type.builtin = local(*t);
            else if (m_simple.contains(local(*t)))
                restrict(m_simple.value(local(*t)), type);
            return type;
        }
        const xml::Node simple = d.node.child(QStringLiteral("simpleType"));
        if (!simple.isNull())
            restrict(simple, type);
        return type;
    }

private:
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

    // The facets of a simple type (those of a derived type hold over those of its base).
    void restrict(const xml::Node& simple, Type& type) const
    {
        const xml::Node r = simple.child(QStringLiteral("restriction"));
        if (r.isNull())
            return;
        const bool enumerated = !type.enumeration.isEmpty();
        for (const xml::Node& c : r.children()) {
            const QString value = c.attribute(QStringLiteral("value")).value_or(QString());
            const QString facet = c.name();
            if (facet == QLatin1String("totalDigits") && !type.totalDigits)
                type.totalDigits = value.toInt();
            else if (facet == QLatin1String("fractionDigits") && !type.fractionDigits)
                type.fractionDigits = value.toInt();
            else if (facet == QLatin1String("minInclusive") && !type.minInclusive)
                type.minInclusive = value;
            else if (facet == QLatin1String("maxInclusive") && !type.maxInclusive)
                type.maxInclusive = value;
            else if (facet == QLatin1String("minExclusive") && !type.minExclusive)
                type.minExclusive = value;
            else if (facet == QLatin1String("maxExclusive") && !type.maxExclusive)
                type.maxExclusive = value;
            else if (facet == QLatin1String("enumeration") && !enumerated)
                type.enumeration << value;
        }
        const QString base = r.attribute(QStringLiteral("base")).value_or(QString());
        if (base.startsWith(QLatin1String("xsd:")))
            type.builtin = local(base);
        else if (m_simple.contains(local(base)))
            restrict(m_simple.value(local(base)), type);
    }

    std::vector<xml::Document> m_docs;
    QHash<QString, xml::Node> m_complex;
    QHash<QString, xml::Node> m_simple;
    Declaration m_root;
};

// ---- The forms of a value ----------------------------------------------------------------------

const QString kSpace = QStringLiteral("[ \\t\\r\\n]*");
const QString kZone = QStringLiteral("(Z|[+-][0-9]{2}:[0-9]{2})?");

// A number of the text of a decimal, for the facets: its value (a double is near enough for the
// values of the fixtures) and its significant digits before and after the point.
struct Number {
    double value = 0;
    int total = 0;
    int fraction = 0;
};

std::optional<Number> numberOf(const QString& sign, const QString& whole, const QString& fraction)
{
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    QString w = whole;
    while (w.startsWith(QLatin1Char('0')))
        w.remove(0, 1);
    QString f = fraction;
    while (f.endsWith(QLatin1Char('0')))
        f.chop(1);
    Number n;
    n.value = (sign + (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') +
               (fraction.isEmpty() ? QStringLiteral("0") : fraction))
                  .toDouble();
    n.total = int(w.size() + f.size());
    n.fraction = int(f.size());
    return n;
}

// Whether a number is one its type admits (digits, range, list).
bool admitted(const Type& type, const Number& n)
{
    if ((type.totalDigits && n.total > *type.totalDigits) ||
        (type.fractionDigits && n.fraction > *type.fractionDigits))
        return false;
    if ((type.minInclusive && n.value < type.minInclusive->toDouble()) ||
        (type.maxInclusive && n.value > type.maxInclusive->toDouble()) ||
        (type.minExclusive && n.value <= type.minExclusive->toDouble()) ||
        (type.maxExclusive && n.value >= type.maxExclusive->toDouble()))
        return false;
    if (!type.enumeration.isEmpty())
        return std::any_of(type.enumeration.begin(), type.enumeration.end(),
                           [&](const QString& e) { return e.toDouble() == n.value; });
    return true;
}

// The other forms of a value of the type beside its text as written, by the name of each form;
// none when the text is not one the type admits (a bad value of a fixture).
std::map<QString, QString> formsOf(const Type& type, const QString& text)
{
    std::map<QString, QString> forms;
    const auto match = [&](const QString& pattern) {
        return QRegularExpression(QStringLiteral("^") + kSpace + pattern + kSpace + QStringLiteral("$"))
            .match(text);
    };
    const QString blanks = QStringLiteral("\n\t  ");
    const QString trailingBlanks = QStringLiteral(" \n");
    if (type.builtin == QLatin1String("integer")) {
        const QRegularExpressionMatch m = match(QStringLiteral("([+-]?)([0-9]+)"));
        const std::optional<Number> n =
            m.hasMatch() ? numberOf(m.captured(1), m.captured(2), {}) : std::nullopt;
        if (!n || !admitted(type, *n))
            return forms;
        const QString sign = m.captured(1), digits = m.captured(2);
        if (sign != QLatin1String("-"))
            forms[QStringLiteral("sign")] = QStringLiteral("+") + digits;
        forms[QStringLiteral("leading zeros")] = sign + QStringLiteral("00") + digits;
        forms[QStringLiteral("blanks")] = blanks + sign + digits + trailingBlanks;
    } else if (type.builtin == QLatin1String("decimal")) {
        const QRegularExpressionMatch m = match(QStringLiteral("([+-]?)([0-9]*)(?:\\.([0-9]*))?"));
        const std::optional<Number> n =
            m.hasMatch() ? numberOf(m.captured(1), m.captured(2), m.captured(3)) : std::nullopt;
        if (!n || !admitted(type, *n))
            return forms;
        const QString sign = m.captured(1), whole = m.captured(2), fraction = m.captured(3);
        const bool point = text.contains(QLatin1Char('.'));
        const QString written = sign + whole + (point ? QStringLiteral(".") + fraction : QString());
        if (sign != QLatin1String("-"))
            forms[QStringLiteral("sign")] =
                QStringLiteral("+") + whole + (point ? QStringLiteral(".") + fraction : QString());
        forms[QStringLiteral("leading zeros")] =
            sign + QStringLiteral("00") + whole + (point ? QStringLiteral(".") + fraction : QString());
        forms[QStringLiteral("trailing zeros")] =
            written + (point ? QStringLiteral("000") : QStringLiteral(".000"));
        if (!point)
            forms[QStringLiteral("point")] = written + QLatin1Char('.');
        else if (!fraction.isEmpty() && QRegularExpression(QStringLiteral("^0*$")).match(whole).hasMatch())
            forms[QStringLiteral("point")] = sign + QLatin1Char('.') + fraction;
        forms[QStringLiteral("blanks")] = blanks + written + trailingBlanks;
    } else if (type.builtin == QLatin1String("date")) {
        const QRegularExpressionMatch m = match(QStringLiteral("([0-9]{4}-[0-9]{2}-[0-9]{2})") + kZone);
        if (!m.hasMatch() || !QDate::fromString(m.captured(1), Qt::ISODate).isValid())
            return forms;
        const QString date = m.captured(1), zone = m.captured(2);
        if (zone.isEmpty()) {
            forms[QStringLiteral("zone Z")] = date + QLatin1Char('Z');
            forms[QStringLiteral("zone east")] = date + QStringLiteral("+02:00");
            forms[QStringLiteral("zone west")] = date + QStringLiteral("-11:00");
        }
        forms[QStringLiteral("blanks")] = blanks + date + zone + trailingBlanks;
    } else if (type.builtin == QLatin1String("time")) {
        const QRegularExpressionMatch m =
            match(QStringLiteral("([0-9]{2}:[0-9]{2}:[0-9]{2})(\\.[0-9]+)?") + kZone);
        if (!m.hasMatch() || !QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss")).isValid())
            return forms;
        const QString clock = m.captured(1), fraction = m.captured(2), zone = m.captured(3);
        if (zone.isEmpty()) {
            forms[QStringLiteral("zone Z")] = clock + fraction + QLatin1Char('Z');
            forms[QStringLiteral("zone east")] = clock + fraction + QStringLiteral("+01:00");
        }
        if (fraction.isEmpty()) {
            forms[QStringLiteral("fraction")] = clock + QStringLiteral(".5") + zone;
            forms[QStringLiteral("fraction and zone")] = clock + QStringLiteral(".999-05:00");
        }
        forms[QStringLiteral("blanks")] = blanks + clock + fraction + zone + trailingBlanks;
    } else if (type.builtin == QLatin1String("gYearMonth")) {
        const QRegularExpressionMatch m = match(QStringLiteral("([0-9]{4}-[0-9]{2})") + kZone);
        if (!m.hasMatch())
            return forms;
        if (m.captured(2).isEmpty())
            forms[QStringLiteral("zone Z")] = m.captured(1) + QLatin1Char('Z');
        forms[QStringLiteral("blanks")] = blanks + m.captured(1) + m.captured(2) + trailingBlanks;
    } else if (type.builtin == QLatin1String("boolean")) {
        const QRegularExpressionMatch m = match(QStringLiteral("(true|false|1|0)"));
        if (!m.hasMatch())
            return forms;
        const QString v = m.captured(1);
        const bool truth = v == QLatin1String("true") || v == QLatin1String("1");
        forms[QStringLiteral("other spelling")] =
            v.size() == 1 ? (truth ? QStringLiteral("true") : QStringLiteral("false"))
                          : (truth ? QStringLiteral("1") : QStringLiteral("0"));
        forms[QStringLiteral("blanks")] = blanks + v + trailingBlanks;
    } else if (type.builtin == QLatin1String("token")) {
        const QString value = text.simplified(); // (the fixtures' tokens hold XML white space only)
        if (value.isEmpty())
            return forms;
        forms[QStringLiteral("blanks")] =
            blanks + QString(value).replace(QLatin1Char(' '), QStringLiteral(" \t\n  ")) + trailingBlanks;
    }
    return forms;
}

// ---- Walking a fixture -------------------------------------------------------------------------

// Walks a fixture as a validator does, each element with its declaration; an element the schemas do
// not declare below its parent has none. withValue is told of every element of a simple type, and
// when it gives a text, the element's content is replaced by it.
QString walk(const QString& text, const Schemas& schemas,
             const std::function<std::optional<QString>(const Declaration& declaration, const Type& type,
                                                        const QString& content)>& withValue)
{
    QXmlStreamReader in(text);
    QString out;
    QXmlStreamWriter writer(&out);
    std::vector<Declaration> open;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            const QString name = in.name().toString();
            const Declaration declaration =
                open.empty() ? (name == QLatin1String("Identifikation") ? schemas.root() : Declaration())
                             : schemas.child(open.back(), name);
            writer.writeCurrentToken(in);
            const Type type = schemas.typeOf(declaration);
            if (!type.builtin.isEmpty()) {
                const QString content = in.readElementText(QXmlStreamReader::IncludeChildElements);
                const std::optional<QString> replaced = withValue(declaration, type, content);
                writer.writeCharacters(replaced.value_or(content));
                writer.writeEndElement();
                continue;
            }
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

// The declarations of a fixture's values that have other forms, each with the names of its forms,
// in the order of their first place.
std::vector<std::pair<QString, QStringList>> variedDeclarations(const QString& text, const Schemas& schemas)
{
    std::vector<std::pair<QString, QStringList>> found;
    walk(text, schemas, [&](const Declaration& d, const Type& type, const QString& content) {
        const std::map<QString, QString> forms = formsOf(type, content);
        if (forms.empty())
            return std::optional<QString>();
        auto it = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == d.key; });
        if (it == found.end()) {
            found.emplace_back(d.key, QStringList());
            it = found.end() - 1;
        }
        for (const auto& [name, form] : forms)
            if (!it->second.contains(name))
                it->second.append(name);
        return std::optional<QString>();
    });
    return found;
}

// The fixture with every place of the declaration, where it has the form, in that form.
QString varied(const QString& text, const Schemas& schemas, const QString& key, const QString& form,
               int& places)
{
    places = 0;
    return walk(text, schemas, [&](const Declaration& d, const Type& type, const QString& content) {
        if (d.key != key)
            return std::optional<QString>();
        const std::map<QString, QString> forms = formsOf(type, content);
        const auto f = forms.find(form);
        if (f == forms.end())
            return std::optional<QString>();
        ++places;
        return std::optional<QString>(f->second);
    });
}

// ---- What an import brought --------------------------------------------------------------------

QString fixtureText(const char* file)
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/") + QLatin1String(file)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return QString::fromUtf8(f.readAll());
}

QString written(const QString& text, const QString& name)
{
    static int n = 0;
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("forms%1").arg(++n)) + QLatin1Char('/') + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// The columns that differ between two imports of one file into two surveys: the rows' ids and their
// links, the import's id and the time of the change.
bool volatileColumn(const QString& column)
{
    static const QSet<QString> columns = {QStringLiteral("id"),
                                          QStringLiteral("autoid"),
                                          QStringLiteral("importid"),
                                          QStringLiteral("aenderungdatum"),
                                          QStringLiteral("liegenid"),
                                          QStringLiteral("untersuchungid"),
                                          QStringLiteral("uhaltungid"),
                                          QStringLiteral("uschachtid"),
                                          QStringLiteral("zustandid"),
                                          QStringLiteral("zustand_schachtid"),
                                          QStringLiteral("untersuchungstagid"),
                                          QStringLiteral("filmid"),
                                          QStringLiteral("liegenschaft")};
    return columns.contains(column.toLower());
}

QString cell(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

// The rows a query gives, each as its table, then column=value of every column that is not volatile,
// sorted.
QStringList rowsOf(const char* table, const QString& sql, const QVariant& key)
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql, {key});
    for (; !rs->eof(); rs->moveNext()) {
        QString row = QLatin1String(table);
        for (int i = 0; i < rs->fields().count(); ++i) {
            const QString column = rs->fields().item(i).name();
            if (!volatileColumn(column))
                row += QLatin1Char('|') + column + QLatin1Char('=') + cell(rs->value(i));
        }
        rows << row;
    }
    rows.sort();
    return rows;
}

// Every record of a condition-data import into the survey (and its property): each row with the
// names of the rows it belongs to.
QStringList conditionRecords(const QString& property, int32_t survey)
{
    QStringList all;
    all << rowsOf("Liegenschaft", QStringLiteral("SELECT * FROM Liegenschaft WHERE Liegenschaft = ?"),
                  property);
    // (the survey's name is the variant's own)
    all << rowsOf("Untersuchung", QStringLiteral("SELECT * FROM Untersuchung WHERE ID = ?"), survey)
               .replaceInStrings(QRegularExpression(QStringLiteral("\\|Name=[^|]*")), QString());
    all << rowsOf("Untersuchungstag",
                  QStringLiteral("SELECT * FROM Untersuchungstag WHERE UntersuchungID = ?"), survey);
    all << rowsOf("UHaltung", QStringLiteral("SELECT * FROM UHaltung WHERE UntersuchungID = ?"), survey);
    all << rowsOf("USchacht", QStringLiteral("SELECT * FROM USchacht WHERE UntersuchungID = ?"), survey);
    all << rowsOf(
        "Zustand",
        QStringLiteral("SELECT H.Name AS Objekt, T.UtagDatum AS Tag, T.Firma AS Firma, Z.* FROM Zustand Z "
                       "JOIN UHaltung H ON H.ID = Z.UHaltungID LEFT JOIN Untersuchungstag T ON T.ID = "
                       "Z.UntersuchungstagID WHERE H.UntersuchungID = ?"),
        survey);
    all << rowsOf(
        "Zustand_Schacht",
        QStringLiteral("SELECT S.Name AS Objekt, T.UtagDatum AS Tag, T.Firma AS Firma, Z.* FROM "
                       "Zustand_Schacht Z JOIN USchacht S ON S.ID = Z.USchachtID LEFT JOIN "
                       "Untersuchungstag T ON T.ID = Z.UntersuchungstagID WHERE S.UntersuchungID = ?"),
        survey);
    all << rowsOf(
        "Inspektion",
        QStringLiteral("SELECT H.Name AS Objekt, Z.InspRichtung AS Richtung, I.* FROM Inspektion I JOIN "
                       "Zustand Z ON Z.ID = I.ZustandID JOIN UHaltung H ON H.ID = Z.UHaltungID WHERE "
                       "H.UntersuchungID = ?"),
        survey);
    all << rowsOf(
        "Inspektion_Schacht",
        QStringLiteral("SELECT S.Name AS Objekt, I.* FROM Inspektion_Schacht I JOIN Zustand_Schacht Z ON "
                       "Z.ID = I.Zustand_SchachtID JOIN USchacht S ON S.ID = Z.USchachtID WHERE "
                       "S.UntersuchungID = ?"),
        survey);
    all << rowsOf("Film", QStringLiteral("SELECT * FROM Film WHERE UntersuchungID = ?"), survey);
    all << rowsOf(
        "FilmObjekt",
        QStringLiteral("SELECT F.FilmName AS Film, H.Name AS Objekt, O.* FROM FilmObjekt O JOIN Film F ON "
                       "F.Id = O.FilmId LEFT JOIN UHaltung H ON H.ID = O.UHaltungID WHERE "
                       "F.UntersuchungID = ?"),
        survey);
    all << rowsOf(
        "FilmOffsets",
        QStringLiteral("SELECT F.FilmName AS Film, O.* FROM FilmOffsets O JOIN Film F ON F.Id = O.FilmId "
                       "WHERE F.UntersuchungID = ?"),
        survey);
    return all;
}

// The rows of the error log of an import by their number and the element they name, sorted.
QStringList logOf(int32_t importId)
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, Quelle FROM FehlerLog WHERE ImDateiID = ?"), {importId});
    for (; !rs->eof(); rs->moveNext()) {
        // (the source names the file, which is the variant's own, and then the element)
        const QString source = basic::CStr(rs->value(1));
        const qsizetype element = source.indexOf(QStringLiteral("  "));
        rows << basic::CStr(rs->value(0)) + QLatin1Char(' ') +
                    (element < 0 ? QStringLiteral("(Datei)") : source.mid(element + 2));
    }
    rows.sort();
    return rows;
}

// What of one list is not in the other, for a failure's message.
std::string difference(const QStringList& got, const QStringList& expected)
{
    QStringList lines;
    for (const QString& r : got)
        if (!expected.contains(r))
            lines << QStringLiteral("+ ") + r;
    for (const QString& r : expected)
        if (!got.contains(r))
            lines << QStringLiteral("- ") + r;
    return lines.join(QLatin1Char('\n')).toStdString();
}

class FormsProject : public projtest::ProjectScope {
public:
    FormsProject() : projtest::ProjectScope({QStringLiteral("exchange/project.sql")})
    {
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
    }
};

struct Imported {
    int32_t result = -1;
    int32_t survey = 0;
    int32_t importId = 0;
    QString parseError;
};

Imported importConditions(const QString& file, const QString& collective, const QString& order,
                          const QString& property, const QString& survey)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    Imported done;
    done.result = reader.Read(file, collective, order, property, survey, false, false, fqNewOrUpdate);
    done.importId = reader.ImportID();
    done.parseError = reader.ParseError();
    done.survey = basic::CLng(basic::Nz(
        projtest::scalar(QStringLiteral("SELECT U.ID FROM Untersuchung U INNER JOIN Liegenschaft L ON "
                                        "L.ID = U.LiegenID WHERE U.Name = '%1' AND L.Liegenschaft = '%2'")
                             .arg(survey, property)),
        0));
    return done;
}

QString schemaFolder()
{
    return testenv::sharedReference(QStringLiteral("isybau-xml-2013-02"));
}

// The master data of a survey: its sections and manholes.
QStringList masterRecords(int32_t survey)
{
    return rowsOf("UHaltung", QStringLiteral("SELECT * FROM UHaltung WHERE UntersuchungID = ?"), survey) +
           rowsOf("USchacht", QStringLiteral("SELECT * FROM USchacht WHERE UntersuchungID = ?"), survey);
}

} // namespace lexicalforms

// Every date, time, integer, decimal, Boolean and token element of the condition-data fixtures in
// each other form its published type admits, in turn: every record of the unchanged file arrives
// with the values of the unchanged file, and the log holds what the unchanged file's holds.
TEST(PublishedLexicalForms, ConditionDataInEveryFormArriveAsWritten)
{
    using namespace lexicalforms;
    if (schemaFolder().isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    const Schemas schemas(schemaFolder());
    FormsProject project;
    const struct {
        const char* file;
        const char* collective;
        const char* order;
        std::vector<std::pair<const char*, const char*>> replace;
    } fixtures[] = {
        {"zustand.xml", "ZK1", "Mai", {{"%KODIERSYSTEM%", "2"}}},
        {"zustand_alle.xml", "ZK1", "Mai", {}},
        {"zustand_kommentare.xml", "ZUS01", "Oktober", {}},
        {"stamm_zustand_2013.xml", "ZUS01", "September 2024", {}},
    };
    int n = 0;
    int variants = 0;
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        QString text = fixtureText(f.file);
        for (const auto& [from, to] : f.replace)
            text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        // the file as the walk writes it, so that a variant differs from it in its values alone
        const QString unchanged = walk(text, schemas, [](const Declaration&, const Type&, const QString&) {
            return std::optional<QString>();
        });
        const QString collective = QLatin1String(f.collective);
        const QString order = QString::fromUtf8(f.order);
        const QString baseProperty = QStringLiteral("Form %1").arg(++n);
        const Imported base = importConditions(written(unchanged, QLatin1String(f.file)), collective, order,
                                               baseProperty, baseProperty);
        ASSERT_GE(base.result, 0) << base.parseError.toStdString();
        const QStringList expected = conditionRecords(baseProperty, base.survey);
        const QStringList expectedLog = logOf(base.importId);
        ASSERT_GT(expected.filter(QStringLiteral("Inspektion")).size(), 0);
        const auto declarations = variedDeclarations(text, schemas);
        ASSERT_GT(declarations.size(), size_t(10));
        for (const auto& [key, forms] : declarations) {
            for (const QString& form : forms) {
                SCOPED_TRACE((key + QStringLiteral(" as ") + form).toStdString());
                int places = 0;
                const QString variant = varied(text, schemas, key, form, places);
                ASSERT_GT(places, 0);
                ++variants;
                const QString property = QStringLiteral("Form %1").arg(++n);
                const Imported done = importConditions(written(variant, QLatin1String(f.file)), collective,
                                                       order, property, property);
                EXPECT_EQ(done.result, base.result) << done.parseError.toStdString();
                if (done.result < 0)
                    continue;
                const QStringList got = conditionRecords(property, done.survey);
                EXPECT_EQ(got.size(), expected.size());
                EXPECT_TRUE(got == expected) << difference(got, expected);
                const QStringList log = logOf(done.importId);
                EXPECT_TRUE(log == expectedLog) << difference(log, expectedLog);
            }
        }
    }
    // (the fixtures hold values of every kind: the run of the test is no empty one)
    EXPECT_GT(variants, 100);
}

// The master data in every form, in turn: every object of the unchanged file is found and written
// with the values of the unchanged file.
TEST(PublishedLexicalForms, MasterDataInEveryFormArriveAsWritten)
{
    using namespace lexicalforms;
    if (schemaFolder().isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    const Schemas schemas(schemaFolder());
    FormsProject project;
    // The objects of the combined file, imported from its condition data first.
    ASSERT_GE(importConditions(written(fixtureText("stamm_zustand_2013.xml"), QStringLiteral("z.xml")),
                               QStringLiteral("ZUS01"), QStringLiteral("September 2024"),
                               QStringLiteral("Depot Nord"), QStringLiteral("September"))
                  .result,
              0);
    const struct {
        const char* file;
        const char* property;
        const char* survey;
    } fixtures[] = {
        {"stamm_alle.xml", "Kaserne Nord", "U2006"},
        {"stamm_zustand_2013.xml", "Depot Nord", "September"},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        const QString text = fixtureText(f.file);
        const QString unchanged = walk(text, schemas, [](const Declaration&, const Type&, const QString&) {
            return std::optional<QString>();
        });
        const int32_t survey = basic::CLng(projtest::scalar(
            QStringLiteral(
                "SELECT U.ID FROM Untersuchung U INNER JOIN Liegenschaft L ON L.ID = U.LiegenID WHERE "
                "U.Name = '%1' AND L.Liegenschaft = '%2'")
                .arg(QLatin1String(f.survey), QString::fromUtf8(f.property))));
        ASSERT_GT(survey, 0);
        const auto read = [&](const QString& content) {
            forms::ScopedFakeProgress progress;
            IsyBau2006StReader reader;
            const int32_t result =
                reader.Read(written(content, QLatin1String(f.file)), QStringLiteral("STA01"),
                            QString::fromUtf8(f.property), QLatin1String(f.survey), true, false);
            EXPECT_GE(result, 0) << reader.ParseError().toStdString();
            return std::pair{result, logOf(reader.ImportID())};
        };
        // (the first import changes what the condition data wrote and says so; the second is the
        // unchanged file's own)
        read(unchanged);
        const auto [baseResult, expectedLog] = read(unchanged);
        const QStringList expected = masterRecords(survey);
        int variants = 0;
        for (const auto& [key, forms] : variedDeclarations(text, schemas)) {
            for (const QString& form : forms) {
                SCOPED_TRACE((key + QStringLiteral(" as ") + form).toStdString());
                int places = 0;
                const QString variant = varied(text, schemas, key, form, places);
                ASSERT_GT(places, 0);
                ++variants;
                const auto [result, log] = read(variant);
                EXPECT_EQ(result, baseResult);
                const QStringList got = masterRecords(survey);
                EXPECT_TRUE(got == expected) << difference(got, expected);
                EXPECT_TRUE(log == expectedLog) << difference(log, expectedLog);
            }
        }
        EXPECT_GT(variants, 10);
    }
}

namespace lexicalforms {

// The condition-data fixture of the format 2006-10 with its texts replaced, imported into a survey
// of its own.
Imported importVariant(const std::vector<std::pair<QString, QString>>& replace, const QString& survey)
{
    QString text = fixtureText("zustand.xml");
    text.replace(QStringLiteral("%KODIERSYSTEM%"), QStringLiteral("2"));
    for (const auto& [from, to] : replace) {
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
    }
    return importConditions(written(text, QStringLiteral("zustand.xml")), QStringLiteral("ZK1"),
                            QStringLiteral("Mai"), survey, survey);
}

QString valueOf(const QString& sql, int32_t survey)
{
    const QVariant v = projtest::scalar(QString(sql).replace(QLatin1String("%S"), QString::number(survey)));
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

const QString kRunOfH10 =
    QStringLiteral("FROM Zustand WHERE UHaltungID IN (SELECT ID FROM UHaltung WHERE Name = 'H10' AND "
                   "UntersuchungID = %S)");
const QString kFirstObservationOfH10 = QStringLiteral(
    "FROM Inspektion WHERE Stationierung = 1.5 AND ZustandID IN (SELECT Z.ID FROM Zustand Z JOIN "
    "UHaltung H ON H.ID = Z.UHaltungID WHERE H.UntersuchungID = %S)");
const QString kOffsetOfFilm1 =
    QStringLiteral("FROM FilmOffsets WHERE FilmId IN (SELECT Id FROM Film WHERE FilmName = 'film1.mpg' AND "
                   "UntersuchungID = %S)");
const QString kRunDate =
    QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Rohrleitung>");

} // namespace lexicalforms

// What a column keeps of a form of a value: the clock time as written of a time with a zone or a
// fraction of a second (the fraction dropped, not rounded), the date as written of a date with a
// zone, the parts of a time code written with a sign (negative for a negative one), frame numbers
// of the ten digits the format allows, the collapsed form of a token, and an order's key and its
// coding system by their value.
TEST(PublishedLexicalForms, WhatAColumnKeepsOfAForm)
{
    using namespace lexicalforms;
    const auto atRun = [](const char* uhrzeit) {
        return std::pair{
            kRunDate, QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum><Uhrzeit>%1</Uhrzeit>\n"
                                     "          <Rohrleitung>")
                          .arg(QLatin1String(uhrzeit))};
    };
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> replace;
        QString sql; // %S: the survey
        const char* value;
    } cases[] = {
        {"a time with a fraction and a zone",
         {atRun("13:00:00.9+01:00")},
         QStringLiteral("SELECT Uhrzeit ") + kRunOfH10,
         "1899-12-30 13:00:00"},
        {"a time of UTC just before midnight",
         {atRun("23:59:59.999Z")},
         QStringLiteral("SELECT Uhrzeit ") + kRunOfH10,
         "1899-12-30 23:59:59"},
        {"a time west of UTC",
         {atRun("\n  07:30:00-05:00\n")},
         QStringLiteral("SELECT Uhrzeit ") + kRunOfH10,
         "1899-12-30 07:30:00"},
        {"the midnight that ends a day",
         {atRun("24:00:00")},
         QStringLiteral("SELECT Uhrzeit ") + kRunOfH10,
         "1899-12-30 00:00:00"},
        {"the end of the inspections with a zone east",
         {{QStringLiteral("<Inspektionsort>Köln</Inspektionsort>"),
           QStringLiteral("<Inspektionsort>Köln</Inspektionsort><InspektionsdatumEnde>2013-08-31+02:00"
                          "</InspektionsdatumEnde>")}},
         QStringLiteral("SELECT InspektionsdatumEnde FROM Untersuchung WHERE ID = %S"),
         "2013-08-31 00:00:00"},
        {"the end of the inspections with a zone west",
         {{QStringLiteral("<Inspektionsort>Köln</Inspektionsort>"),
           QStringLiteral("<Inspektionsort>Köln</Inspektionsort><InspektionsdatumEnde>2013-08-31-11:00"
                          "</InspektionsdatumEnde>")}},
         QStringLiteral("SELECT InspektionsdatumEnde FROM Untersuchung WHERE ID = %S"),
         "2013-08-31 00:00:00"},
        {"a time code with a sign",
         {{QStringLiteral("<Timecode>00:01:02</Timecode>"),
           QStringLiteral("<Timecode>+02241310</Timecode>")}},
         QStringLiteral("SELECT TmcStd & ':' & TmcMin & ':' & TmcSec & ':' & TmcVollHalb ") +
             kFirstObservationOfH10,
         "2:24:13:10"},
        {"a time code with leading zeros beyond eight digits",
         {{QStringLiteral("<Timecode>00:01:02</Timecode>"),
           QStringLiteral("<Timecode>0002241310</Timecode>")}},
         QStringLiteral("SELECT TmcStd & ':' & TmcMin & ':' & TmcSec & ':' & TmcVollHalb ") +
             kFirstObservationOfH10,
         "2:24:13:10"},
        {"a negative time code",
         {{QStringLiteral("<Timecode>00:01:02</Timecode>"),
           QStringLiteral("<Timecode>-02241310</Timecode>")}},
         QStringLiteral("SELECT TmcStd & ':' & TmcMin & ':' & TmcSec & ':' & TmcVollHalb ") +
             kFirstObservationOfH10,
         "-2:-24:-13:-10"},
        {"frame numbers of ten digits",
         {{QStringLiteral("<TcFrameNr>0</TcFrameNr><MPEGFrameNr>10</MPEGFrameNr>"),
           QStringLiteral("<TcFrameNr>9999999999</TcFrameNr><MPEGFrameNr>+0000000010</MPEGFrameNr>")}},
         QStringLiteral("SELECT TcFrameNr & '/' & MPEGFrameNr ") + kOffsetOfFilm1,
         "9999999999/10"},
        {"a comment, a token, on lines of its own",
         {{QStringLiteral("<Kommentar>zweiter</Kommentar>"),
           QStringLiteral("<Kommentar>\n\t  zweiter \n   Teil\t</Kommentar>")}},
         QStringLiteral(
             "SELECT Bemerkung FROM Inspektion WHERE Stationierung = 5 AND ZustandID IN (SELECT Z.ID FROM "
             "Zustand Z JOIN UHaltung H ON H.ID = Z.UHaltungID WHERE H.UntersuchungID = %S)"),
         "zweiter Teil"},
        {"the order's key on a line of its own",
         {{QStringLiteral("<Auftragskennung>1</Auftragskennung><Kodiersystem>"),
           QStringLiteral("<Auftragskennung>\n          1\n        </Auftragskennung><Kodiersystem>")}},
         QStringLiteral("SELECT Auftragskennung FROM Untersuchung WHERE ID = %S"),
         "1"},
        {"the coding system on a line of its own",
         {{QStringLiteral("<Kodiersystem>2</Kodiersystem>"),
           QStringLiteral("<Kodiersystem>\n          2\n        </Kodiersystem>")}},
         QStringLiteral("SELECT Kodierung FROM Untersuchung WHERE ID = %S"),
         "2"},
    };
    FormsProject project;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Imported done = importVariant(c.replace, QStringLiteral("Fall %1").arg(++n));
        ASSERT_GE(done.result, 0) << done.parseError.toStdString();
        EXPECT_EQ(valueOf(c.sql, done.survey).toStdString(), c.value);
        // the run and its survey day, the section and its observations arrive
        EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) ") + kRunOfH10 +
                              QStringLiteral(" AND UntersuchungstagID > 0"),
                          done.survey),
                  QStringLiteral("1"));
        EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (SELECT ID ") +
                              kRunOfH10 + QStringLiteral(")"),
                          done.survey),
                  QStringLiteral("4"));
        EXPECT_EQ(logOf(done.importId).filter(QRegularExpression(QStringLiteral("^1 "))), QStringList());
    }
}

// An order's key is an integer compared by its value: an order written " 1 " and its runs and
// films "01" and "+1" are one order, and all of it arrives as with the keys written alike; a run or
// a film whose key names no order of the file, and a film object that names no object of the file,
// are named with their key, never passed over. (A run of another order of the file is that
// order's, and passed over.)
TEST(PublishedLexicalForms, OrdersAreFoundByTheValueOfTheirKey)
{
    using namespace lexicalforms;
    FormsProject project;
    const Imported plain = importVariant({}, QStringLiteral("Gleich"));
    ASSERT_GE(plain.result, 0);
    const QStringList expected = conditionRecords(QStringLiteral("Gleich"), plain.survey);
    const Imported mixed = importVariant(
        {{QStringLiteral("<Auftragskennung>1</Auftragskennung><Kodiersystem>"),
          QStringLiteral("<Auftragskennung> 1 </Auftragskennung><Kodiersystem>")},
         {QStringLiteral("<OptischeInspektion>\n          <Auftragskennung>1</Auftragskennung>"),
          QStringLiteral("<OptischeInspektion>\n          <Auftragskennung>01</Auftragskennung>")},
         {QStringLiteral("<Film><Auftragskennung>1</Auftragskennung>"),
          QStringLiteral("<Film><Auftragskennung>+1</Auftragskennung>")}},
        QStringLiteral("Gemischt"));
    ASSERT_GE(mixed.result, 0) << mixed.parseError.toStdString();
    const QStringList got = conditionRecords(QStringLiteral("Gemischt"), mixed.survey);
    EXPECT_TRUE(got == expected) << difference(got, expected);
    EXPECT_EQ(logOf(mixed.importId), logOf(plain.importId));

    // keys of no order of the file, and an object the file does not hold
    const Imported missing = importVariant(
        {{QStringLiteral("<OptischeInspektion><Auftragskennung>2</Auftragskennung>"),
          QStringLiteral("<OptischeInspektion><Auftragskennung>7</Auftragskennung>")},
         {QStringLiteral("<Film><Auftragskennung>2</Auftragskennung>"),
          QStringLiteral("<Film><Auftragskennung>8</Auftragskennung>")},
         {QStringLiteral("</FilmObjekt></FilmObjekte>"),
          QStringLiteral("</FilmObjekt><FilmObjekt><Objektbezeichnung>H77</Objektbezeichnung><Typ>1</Typ>"
                         "<Inspektionsrichtung>O</Inspektionsrichtung></FilmObjekt></FilmObjekte>")}},
        QStringLiteral("Fehlt"));
    ASSERT_GE(missing.result, 0) << missing.parseError.toStdString();
    EXPECT_EQ(missing.result, plain.result + 3);
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 1305 AND ImDateiID = ? ORDER BY ID"),
        {missing.importId});
    QStringList rows;
    for (; !rs->eof(); rs->moveNext())
        rows << basic::CStr(rs->value(0));
    EXPECT_EQ(
        rows.filter(QStringLiteral("Auftragskennung")),
        (QStringList{QStringLiteral("Fehler: Der Wert in Feld Auftragskennung ist nicht in der Referenzliste "
                                    "vorhanden! (Haltung/Leitung=H99, Wert=7)"),
                     QStringLiteral("Fehler: Der Wert in Feld Auftragskennung ist nicht in der Referenzliste "
                                    "vorhanden! (Film=fremd.mpg, Wert=8)")}));
    EXPECT_EQ(rows.filter(QStringLiteral("Objektbezeichnung")),
              QStringList{
                  QStringLiteral("Fehler: Der Wert in Feld Objektbezeichnung ist nicht in der Referenzliste "
                                 "vorhanden! (FilmObjekt=H77, Wert=H77)")});
    // what belongs to the chosen order arrives as before
    EXPECT_TRUE(conditionRecords(QStringLiteral("Fehlt"), missing.survey) == expected)
        << difference(conditionRecords(QStringLiteral("Fehlt"), missing.survey), expected);
}
