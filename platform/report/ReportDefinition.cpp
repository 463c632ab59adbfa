/*
 * Turns a JSON report definition into a Definition value that a report can work from.
 * Definition::load reads the whole file and hands the bytes to Definition::parse, which builds the
 * page settings, the fixed bands and the groups, sending each band object through parseBand and
 * each object type through objectType. Missing or wrongly typed values mostly fall back to
 * defaults; the faults that make a definition unusable are thrown as com::ComError carrying the
 * source name. The result is returned by value, so a caller gets a complete definition or an
 * exception.
 */
#include "ReportDefinition.h"

#include "com/ComError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace {

// Only builds the error; the callers throw it, so the throw stays visible where the fault is
// found.
com::ComError badDefinition(const QString& source, const QString& why)
{
    return com::ComError(com::hresult::Fail, QStringLiteral("Report"),
                         QStringLiteral("Die Berichtsdefinition %1 ist fehlerhaft: %2").arg(source, why));
}

// The comparison is exact and case-sensitive: "line" is accepted, "Line" ends the whole parse with
// an error naming the type.
ReportObject::Type objectType(const QString& type, const QString& source)
{
    if (type == QLatin1String("text"))
        return ReportObject::Type::Text;
    if (type == QLatin1String("field"))
        return ReportObject::Type::Field;
    if (type == QLatin1String("picture"))
        return ReportObject::Type::Picture;
    if (type == QLatin1String("line"))
        return ReportObject::Type::Line;
    if (type == QLatin1String("box"))
        return ReportObject::Type::Box;
    throw badDefinition(source, QStringLiteral("unbekannte Objektart \"%1\"").arg(type));
}

// A band missing from the file arrives here as an empty object and comes out with height 0 and no
// objects, which Band::isEmpty reports as empty. Objects are checked whatever the height, so a bad
// object in an unprinted band still rejects the definition.
Band parseBand(const QJsonObject& o, const QString& source)
{
    Band band;
    band.name = o.value(QLatin1String("name")).toString();
    band.height = o.value(QLatin1String("height")).toDouble();
    for (const QJsonValue& v : o.value(QLatin1String("objects")).toArray()) {
        const QJsonObject j = v.toObject();
        ReportObject obj;
        // An object without a type counts as text; a type that is given must be one objectType
        // knows.
        obj.type = objectType(j.value(QLatin1String("type")).toString(QStringLiteral("text")), source);
        obj.name = j.value(QLatin1String("name")).toString();
        obj.rect = QRectF(j.value(QLatin1String("x")).toDouble(), j.value(QLatin1String("y")).toDouble(),
                          j.value(QLatin1String("w")).toDouble(), j.value(QLatin1String("h")).toDouble());
        obj.text = j.value(QLatin1String("text")).toString();
        obj.field = j.value(QLatin1String("field")).toString();
        obj.format = j.value(QLatin1String("format")).toString();
        obj.aggregate = j.value(QLatin1String("aggregate")).toString();
        // Passing the member's own value as fallback keeps the default in ReportObject as the
        // single place for it: without "font" the size stays 9. lineWidth works the same way.
        obj.font = j.value(QLatin1String("font")).toDouble(obj.font);
        obj.bold = j.value(QLatin1String("bold")).toBool();
        obj.italic = j.value(QLatin1String("italic")).toBool();
        obj.wrap = j.value(QLatin1String("wrap")).toBool();
        obj.suppress = j.value(QLatin1String("suppress")).toBool();
        obj.lineWidth = j.value(QLatin1String("lineWidth")).toDouble(obj.lineWidth);
        const QString align = j.value(QLatin1String("align")).toString();
        // Anything but the exact words "right" and "center", a missing value included, means left.
        obj.align = align == QLatin1String("right")    ? Align::Right
                    : align == QLatin1String("center") ? Align::Center
                                                       : Align::Left;
        // The column is required even for a field that has an aggregate.
        if (obj.type == ReportObject::Type::Field && obj.field.isEmpty())
            throw badDefinition(source, QStringLiteral("ein Feld ohne Spalte"));
        band.objects.append(obj);
    }
    return band;
}

} // namespace

// The pointers lead into this Definition and its groups list, so they hold only while it lives and
// groups is not changed. The order is the fixed bands, then header and footer of each group, which
// is not the printing order; two groups give 6 + 4 = 10 entries.
QList<Band*> Definition::bands()
{
    QList<Band*> all{&reportHeader, &pageHeader, &columnHeader, &detail, &pageFooter, &reportFooter};
    for (Group& g : groups) {
        all.append(&g.header);
        all.append(&g.footer);
    }
    return all;
}

Definition Definition::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw com::ComError(53, QStringLiteral("Report"),
                            QStringLiteral("Die Berichtsdefinition %1 wurde nicht gefunden.").arg(path));
    // The path goes along as the source name, so that parse errors tell the user which file is
    // meant.
    return parse(file.readAll(), path);
}

Definition Definition::parse(const QByteArray& json, const QString& source)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull() || !doc.isObject())
        throw badDefinition(source, error.errorString());
    const QJsonObject root = doc.object();
    Definition d;
    d.name = root.value(QLatin1String("name")).toString();
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    d.pageWidth = page.value(QLatin1String("width")).toDouble(d.pageWidth);
    d.pageHeight = page.value(QLatin1String("height")).toDouble(d.pageHeight);
    const QJsonArray margins = page.value(QLatin1String("margins")).toArray();
    // Margins count only as a full set of four, in the order left, top, right, bottom. A list such
    // as [15, 12, 15] is ignored and all four defaults stay.
    if (margins.size() == 4) {
        d.marginLeft = margins[0].toDouble();
        d.marginTop = margins[1].toDouble();
        d.marginRight = margins[2].toDouble();
        d.marginBottom = margins[3].toDouble();
    }
    const QJsonObject bands = root.value(QLatin1String("bands")).toObject();
    d.reportHeader = parseBand(bands.value(QLatin1String("reportHeader")).toObject(), source);
    d.pageHeader = parseBand(bands.value(QLatin1String("pageHeader")).toObject(), source);
    d.columnHeader = parseBand(bands.value(QLatin1String("columnHeader")).toObject(), source);
    d.detail = parseBand(bands.value(QLatin1String("detail")).toObject(), source);
    d.pageFooter = parseBand(bands.value(QLatin1String("pageFooter")).toObject(), source);
    d.reportFooter = parseBand(bands.value(QLatin1String("reportFooter")).toObject(), source);
    // Groups keep the order of the file. Each one needs a column, as its value decides where a new
    // group starts; header and footer may be left out and are then empty bands.
    for (const QJsonValue& v : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject g = v.toObject();
        Group group;
        group.field = g.value(QLatin1String("field")).toString();
        if (group.field.isEmpty())
            throw badDefinition(source, QStringLiteral("eine Gruppe ohne Spalte"));
        group.header = parseBand(g.value(QLatin1String("header")).toObject(), source);
        group.footer = parseBand(g.value(QLatin1String("footer")).toObject(), source);
        d.groups.append(group);
    }
    // The detail band is the one band a definition must have, with a height above 0. The test
    // comes last, so faults in bands and groups are reported before it.
    if (d.detail.isEmpty())
        throw badDefinition(source, QStringLiteral("kein Detailbereich"));
    return d;
}

} // namespace report
