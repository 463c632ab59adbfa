// The upgrades of a project file at every open (see Upgrades.h for the steps).
#include "core/project/Upgrades.h"

#include "core/data/DE.h"

#include "ado/Recordset.h"
#include "CsvReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// A recordset of the step's own on the connection (client-side, optimistic locking).
ado::RecordsetPtr openOwn(const ado::ConnectionPtr& conn, const QString& statement)
{
    auto rs = ado::Recordset::create();
    rs->open(statement, conn, ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
    return rs;
}

// Runs a step; an error ends it silently (its recordsets close as they go out of scope).
template <class Step> void trapped(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
        // the step is left; the next one runs
    }
}

// Runs work in a transaction of its own when none is open, so that it is done whole or not at all.
template <class Work> void whole(const ado::ConnectionPtr& conn, Work&& work)
{
    if (conn->inTransaction()) {
        work();
        return;
    }
    conn->beginTrans();
    try {
        work();
    } catch (...) {
        conn->rollbackTrans();
        throw;
    }
    conn->commitTrans();
}

bool isText(const QVariant& v, const QString& text)
{
    return v.isValid() && v.toString() == text; // exact, with regard to case
}

// 1. The database version.
void upgradeVersion(const ado::ConnectionPtr& conn, const QString& programVersion)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM Variablen WHERE Variable = 'DatenbankVersion'"));
    while (!rs->eof()) {
        const QVariant stored = rs->value(QStringLiteral("Wert"));
        const std::optional<int> order = CompareVersions(stored.toString(), programVersion);
        if (!order)
            return; // not a version: the step ends
        if (*order < 0) {
            rs->setValue(QStringLiteral("Wert"), programVersion);
            rs->update();
        }
        rs->moveNext();
    }
}

// 2. The column Kodierung of the surveys, added when the table lacks it.
void addKodierung(const ado::ConnectionPtr& conn)
{
    bool present = false;
    {
        // the columns of the table, as the schema gives them (no row is read)
        auto probe = conn->execute(QStringLiteral("SELECT * FROM Untersuchung WHERE False"));
        present = probe->fields().contains(QStringLiteral("Kodierung"));
    }
    if (!present)
        conn->execute(QStringLiteral("ALTER TABLE Untersuchung ADD Kodierung SMALLINT"));
}

// 3. The coding system of surveys that have none.
void fillKodierung(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM Untersuchung WHERE Kodierung is null"));
    while (!rs->eof()) {
        const QVariant version = rs->value(QStringLiteral("VersionsNr"));
        int kodierung = 5;
        if (isText(version, QStringLiteral("2006")))
            kodierung = 2;
        else if (isText(version, QStringLiteral("0601")))
            kodierung = 4;
        rs->setValue(QStringLiteral("Kodierung"), kodierung);
        rs->update();
        rs->moveNext();
    }
}

// Sets the given fields of every row of a statement to the given values.
void setAll(const ado::ConnectionPtr& conn, const QString& statement, const QStringList& fields,
            const QVariantList& values)
{
    auto rs = openOwn(conn, statement);
    while (!rs->eof()) {
        for (int i = 0; i < fields.size(); ++i)
            rs->setValue(fields[i], values[i]);
        rs->update();
        rs->moveNext();
    }
}

// 7. The limits of the ISYBAU 2001 rating row 850.
void limits850(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM IsyBau01BewertungsMatrix WHERE Reihenfolge = 850"));
    while (!rs->eof()) {
        bool changed = false;
        for (const auto& [field, limit] : {std::pair{"Grenze1", 2}, std::pair{"Grenze2", 5}}) {
            const QString name = QString::fromLatin1(field);
            const QVariant v = rs->value(name);
            if (v.isValid() && v.toDouble() != limit) {
                rs->setValue(name, limit);
                changed = true;
            }
        }
        if (changed)
            rs->update();
        rs->moveNext();
    }
}

// 8., 9. The supplement values of a code family, copied from "VC" when the family has none.
void copySupplements(const ado::ConnectionPtr& conn, const QString& family)
{
    auto target = openOwn(conn, QStringLiteral("SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like '") +
                                    family + QStringLiteral("%'"));
    if (target->recordCount() > 0)
        return;
    auto source = openOwn(conn, QStringLiteral("SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like 'VC%'"));
    whole(conn, [&] {
        while (!source->eof()) {
            target->addNew();
            target->setValue(QStringLiteral("Id"), source->value(QStringLiteral("Id")));
            target->setValue(QStringLiteral("Text"), source->value(QStringLiteral("Text")));
            target->setValue(QStringLiteral("Kuerzel"), family);
            target->update();
            source->moveNext();
        }
    });
}

// 10. "R" from position 7 to 6. The statement finds "r" as well (texts compare without regard to
// case); only the upper-case "R" moves.
void moveR(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM [KuerzelInfo] WHERE Zeichen = 'R' AND Stelle = 7"));
    while (!rs->eof()) {
        if (isText(rs->value(QStringLiteral("Zeichen")), QStringLiteral("R"))) {
            rs->setValue(QStringLiteral("Stelle"), 6);
            rs->update();
        }
        rs->moveNext();
    }
}

// 11. One row of the code information with its text.
void ensureInfo(const ado::ConnectionPtr& conn, const QString& zeichen, int stelle, const QString& text)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM [KuerzelInfo] WHERE Zeichen = '") + zeichen +
                                QStringLiteral("' AND Stelle = ") + QString::number(stelle));
    bool found = false;
    while (!rs->eof()) {
        // rows of a character of the other case are rows of their own
        if (isText(rs->value(QStringLiteral("Zeichen")), zeichen)) {
            found = true;
            if (!isText(rs->value(QStringLiteral("Beschreibung")), text)) {
                rs->setValue(QStringLiteral("Beschreibung"), text);
                rs->update();
            }
        }
        rs->moveNext();
    }
    if (!found) {
        rs->addNew();
        rs->setValue(QStringLiteral("Zeichen"), zeichen);
        rs->setValue(QStringLiteral("Stelle"), stelle);
        rs->setValue(QStringLiteral("Beschreibung"), text);
        rs->update();
    }
}

// 12. The medium 0; the first query is outside the trap.
void ensureMedium0(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM Art_Medium Where ID=0"));
    trapped([&] {
        if (rs->recordCount() > 0)
            return;
        rs->addNew();
        rs->setValue(QStringLiteral("Id"), 0);
        rs->setValue(QStringLiteral("Medium"), QStringLiteral("0 - häuslich"));
        rs->setValue(QStringLiteral("Medium2"), QStringLiteral("häuslich"));
        rs->setValue(QStringLiteral("Reihenfolge"), 2);
        rs->setValue(QStringLiteral("P2006D"), 0);
        rs->setValue(QStringLiteral("P2006S"), 0);
        rs->setValue(QStringLiteral("P2006B"), 0);
        rs->setValue(QStringLiteral("2006"), true);
        rs->setValue(QStringLiteral("96"), true);
        rs->update();
    });
}

// 13. The lists of allowed values. The program carries the rows of those lists that this version's
// template gives otherwise than the earlier one did (":/lists/current/<table>.csv"), and the earlier
// template's rows of the same tables (":/lists/earlier/<table>.csv"). A row of the current list
// whose key (the first column) the file lacks is added, unless a row of the file holds its code
// already (the column that the exchange maps, see listCode); a row of the file that is the earlier
// template's row as it was (every column holds the earlier value) takes the current values. Any
// other row (one a user may have made or changed) stays as it is.

// The column whose value must stay unique in a list: the code the exchange maps the rows by.
QString listCode(const QString& table)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("Art_Profil"), QStringLiteral("IsybauID")},
        {QStringLiteral("Art_Kanal"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_Material"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_Innenschutz"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungBAKZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungBALZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungDAKZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungDALZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_GrundAbbruch"), QStringLiteral("Wert")},
        {QStringLiteral("Art_Schachtbereich"), QStringLiteral("Wert")},
    };
    return codes.value(table);
}

using ListRow = QHash<QString, std::optional<QString>>; // column (case-folded) -> text

// The rows of a list file by their key, with its columns in order.
struct ListFile {
    QStringList header;
    QHash<QString, ListRow> rows;
};

ListFile readList(const QString& resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing list rows");
    const projectbuilder::CsvTable table = projectbuilder::parseCsv(resource, f.readAll());
    ListFile list{table.header, {}};
    for (const projectbuilder::CsvRecord& record : table.records) {
        ListRow& row = list.rows[record.fields.value(0).value_or(QString())];
        for (qsizetype c = 0; c < table.header.size(); ++c)
            row.insert(table.header[c].toCaseFolded(), record.fields[c]);
    }
    return list;
}

// A text of a list file as the value of a field of that type.
QVariant typedValue(const std::optional<QString>& text, ado::DataTypeEnum type)
{
    if (!text)
        return QVariant();
    switch (type) {
    case ado::adBoolean:
        return text->toInt() != 0;
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adBigInt:
    case ado::adUnsignedTinyInt:
        return text->toLongLong();
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
        return text->toDouble();
    default:
        return *text;
    }
}

// Whether a field holds the value (numbers and Booleans by their number, texts exactly).
bool holds(const QVariant& field, const QVariant& value)
{
    if (!field.isValid() || !value.isValid())
        return field.isValid() == value.isValid();
    const auto number = [](const QVariant& v) {
        return v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.toDouble();
    };
    if (value.typeId() == QMetaType::QString || field.typeId() == QMetaType::QString)
        return field.toString() == value.toString();
    return number(field) == number(value);
}

QString keyText(const QVariant& v)
{
    return v.isValid() ? QString::number(v.toLongLong()) : QString();
}

void upgradeList(const ado::ConnectionPtr& conn, const QString& table)
{
    const ListFile list = readList(QStringLiteral(":/lists/current/%1.csv").arg(table));
    const QHash<QString, ListRow>& current = list.rows;
    const QHash<QString, ListRow> earlier = readList(QStringLiteral(":/lists/earlier/%1.csv").arg(table)).rows;
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM [%1]").arg(table));
    QStringList columns; // the columns of the list that the file has
    for (const QString& c : list.header)
        if (rs->fields().contains(c))
            columns << c;
    const QString key = list.header.value(0);
    const QString code = listCode(table);
    const auto type = [&](const QString& column) { return rs->fields()[column].type(); };
    const auto value = [&](const ListRow& row, const QString& column) {
        return typedValue(row.value(column.toCaseFolded()), type(column));
    };
    QSet<QString> keys;
    QSet<QString> codes;
    whole(conn, [&] {
        for (; !rs->eof(); rs->moveNext()) {
            const QString k = keyText(rs->value(key));
            keys.insert(k);
            if (current.contains(k) && earlier.contains(k)) {
                QStringList changed;
                for (const QString& c : columns)
                    if (!holds(value(current[k], c), value(earlier[k], c)))
                        changed << c;
                const bool asEarlier = std::all_of(columns.begin(), columns.end(), [&](const QString& c) {
                    return holds(rs->value(c), value(earlier[k], c));
                });
                if (!changed.isEmpty() && asEarlier) {
                    for (const QString& c : changed)
                        rs->setValue(c, value(current[k], c));
                    rs->update();
                }
            }
            if (!code.isEmpty())
                codes.insert(rs->value(code).toString().toCaseFolded());
        }
        QStringList added;
        for (auto it = current.begin(); it != current.end(); ++it)
            if (!keys.contains(it.key()) &&
                (code.isEmpty() || !codes.contains(value(it.value(), code).toString().toCaseFolded())))
                added << it.key();
        std::sort(added.begin(), added.end(), [](const QString& a, const QString& b) {
            return a.toLongLong() < b.toLongLong();
        });
        for (const QString& k : added) {
            rs->addNew();
            for (const QString& c : columns)
                rs->setValue(c, value(current[k], c));
            rs->update();
        }
    });
}

// Every list whose rows the program carries.
void upgradeLists(const ado::ConnectionPtr& conn)
{
    for (const QString& file : QDir(QStringLiteral(":/lists/current")).entryList(QDir::Files, QDir::Name)) {
        const QString table = file.chopped(4);
        trapped([&] { upgradeList(conn, table); });
    }
}

std::optional<QList<qlonglong>> versionParts(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QList<qlonglong> parts;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        const qlonglong n = part.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts.append(n);
    }
    return parts;
}

} // namespace

std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qlonglong x = i < pa->size() ? pa->at(i) : 0;
        const qlonglong y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void UpgradeProjectDb(const QString& programVersion)
{
    UpgradeProjectDb(DE::instance().connFQ(), programVersion);
}

void UpgradeProjectDb(const ado::ConnectionPtr& conn, const QString& programVersion)
{
    trapped([&] { upgradeVersion(conn, programVersion); });
    trapped([&] { addKodierung(conn); });
    trapped([&] { fillKodierung(conn); });
    trapped([&] {
        setAll(conn,
               QStringLiteral(
                   "SELECT * FROM Kuerzel WHERE Version = 1 and Bewertbar = true and Kuerzel LIKE 'SO-%'"),
               {QStringLiteral("Bewertbar")}, {false});
    });
    trapped([&] {
        setAll(conn,
               QStringLiteral("SELECT * FROM IsyBau01BewertungsMatrix WHERE Reihenfolge = 1180 AND Stelle1 = "
                              "'S' AND Stelle2 = 'N'"),
               {QStringLiteral("Reihenfolge")}, {1220});
    });
    trapped([&] {
        setAll(
            conn,
            QStringLiteral(
                "SELECT * FROM Kuerzel WHERE Kuerzel like 'C%' AND Version = 2 AND NumZusatz1 = false"),
            {QStringLiteral("NumZusatz1"), QStringLiteral("DimNumZusatz1"), QStringLiteral("DimNumZusatz2")},
            {true, QStringLiteral("Kennwert"), QStringLiteral("Kennwert")});
    });
    trapped([&] { limits850(conn); });
    trapped([&] { copySupplements(conn, QStringLiteral("VA")); });
    trapped([&] { copySupplements(conn, QStringLiteral("V-")); });
    trapped([&] { moveR(conn); });
    static const struct {
        const char* zeichen;
        int stelle;
        const char* text;
    } info[] = {
        {"A", 4, "Längs, Axial"},
        {"P", 4, "Spiralförmig"},
        {"Q", 4, "Quer, Radial"},
        {"u", 7, "Übergangsbereich nicht fachgerecht ausgeführt"},
        {"v", 7, "Verbindung nicht fachgerecht ausgeführt"},
        {"b", 7, "Anbindung an Schächte/Bauwerke nicht fachgerecht ausgeführt"},
        {"e", 7, "Einbeulung"},
        {"a", 7, "Ausbeulung"},
        {"f", 7, "Falte"},
        {"r", 7, "Ablösung vom Altrohr"},
        {"m", 7, "Materialauflösung"},
        {"s", 7, "Anschluss, Seitenzulauf nicht fachgerecht ausgeführt"},
    };
    for (const auto& row : info)
        trapped([&] {
            ensureInfo(conn, QString::fromLatin1(row.zeichen), row.stelle, QString::fromUtf8(row.text));
        });
    ensureMedium0(conn);
    upgradeLists(conn);
}
