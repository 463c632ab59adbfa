/*
 * Compares chosen tables of two SQLite files and lists what differs. For each table one SELECT is
 * built and run on both files, its rows are grouped by a key text, and the two sorted groupings
 * are walked side by side. Problems such as an unreadable file, a failing query or a stale skip
 * entry become entries of the same list, so they cannot pass for equality. Internally they travel
 * as a Failure exception, which compare() catches.
 */
#include "ProjectCompare.h"

#include "jetsql/JetSql.h"

#include <QByteArray>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace projcompare {

namespace {

// A value of one cell as SQLite stores it.
struct Value {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // text (UTF-8) or blob

    QString text() const
    {
        switch (type) {
        case SQLITE_INTEGER:
            return QString::number(integer);
        case SQLITE_FLOAT:
            // The shortest digits that read back as the same double, so distinct reals do not look
            // alike in a report.
            return QString::number(real, 'g', QLocale::FloatingPointShortest);
        case SQLITE_TEXT:
            return u'"' + QString::fromUtf8(bytes) + u'"';
        case SQLITE_BLOB:
            return QStringLiteral("<%1 bytes>").arg(bytes.size());
        default:
            return QStringLiteral("Null");
        }
    }

    bool isNumber() const { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }
    double number() const { return type == SQLITE_INTEGER ? static_cast<double>(integer) : real; }
};

// Numbers compare by value across storage types, so integer 3 equals real 3.0. Two integers with
// no tolerance are compared as integers, because a double cannot tell 9007199254740992 from
// 9007199254740993. Anything else needs the same type and the same bytes: two Nulls are equal, but
// a text and a blob with equal bytes are not.
bool sameValue(const Value& a, const Value& b, double tolerance)
{
    if (a.isNumber() && b.isNumber()) {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return tolerance > 0 ? std::fabs(a.number() - b.number()) <= tolerance : a.integer == b.integer;
        return std::fabs(a.number() - b.number()) <= tolerance;
    }
    return a.type == b.type && a.bytes == b.bytes;
}

struct Row {
    QString key;
    std::vector<Value> values;
    QString order; // the compared values as one text, to match rows of the same key
};

// Closes the connection on every way out. A failed open usually leaves a handle too, which has to
// be closed and from which open() reads the message.
struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close(handle); }
};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Read-only, so a missing file is a failure and is not created as an empty database.
void open(Db& db, const QString& file)
{
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw Failure("cannot open " + path.toStdString() + ": " + sqlite3_errmsg(db.handle));
    // The collation of the text columns, which every comparison of them needs.
    jetsql::registerFunctions(db.handle);
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QStringList columnsOf(Db& db, const QString& table)
{
    const QByteArray sql = ("PRAGMA table_info(" + quoted(table) + ")").toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw Failure(sqlite3_errmsg(db.handle));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    QStringList names;
    while (sqlite3_step(raw) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
    return names;
}

// Takes the first result column as the key and the rest as values, so values[c] belongs to the
// c-th compared column.
std::vector<Row> rowsOf(Db& db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle, text.constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw Failure(std::string(sqlite3_errmsg(db.handle)) + " in " + text.toStdString());
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    std::vector<Row> rows;
    const int count = sqlite3_column_count(raw);
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < count; ++i) {
            Value value;
            value.type = sqlite3_column_type(raw, i);
            if (value.type == SQLITE_INTEGER)
                value.integer = sqlite3_column_int64(raw, i);
            else if (value.type == SQLITE_FLOAT)
                value.real = sqlite3_column_double(raw, i);
            else if (value.type != SQLITE_NULL)
                value.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(raw, i)),
                                         sqlite3_column_bytes(raw, i));
            // A text key is used without the quotes that text() adds, so a key stored as text 5 in
            // one file matches integer 5 in the other.
            if (i == 0)
                row.key = value.type == SQLITE_TEXT ? QString::fromUtf8(value.bytes) : value.text();
            else {
                // The separator keeps neighbouring values from running together.
                row.order += value.text() + u'\x1f';
                row.values.push_back(std::move(value));
            }
        }
        rows.push_back(std::move(row));
    }
    // An error in the middle of stepping must not leave a partial result that is compared as if it
    // were whole.
    if (step != SQLITE_DONE)
        throw Failure(std::string(sqlite3_errmsg(db.handle)) + " in " + text.toStdString());
    return rows;
}

// Groups the rows by key, as a key need not be unique. Within a group the rows are put in order of
// their value texts, so the order in which each file returns them does not matter.
std::map<QString, std::vector<Row>> byKey(std::vector<Row> rows)
{
    std::map<QString, std::vector<Row>> groups;
    for (Row& row : rows)
        groups[row.key].push_back(std::move(row));
    // Blobs appear in the text only by their size, so rows may tie; a stable sort leaves those in
    // query order.
    for (auto& [key, group] : groups)
        std::stable_sort(group.begin(), group.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
    return groups;
}

// Tells a plain column name from an SQL expression. Anything with another character, such as a
// space or a parenthesis, goes into the SELECT as written.
bool isName(const QString& column)
{
    return std::all_of(column.begin(), column.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

void compareTable(Db& left, Db& right, const Table& table, std::vector<Difference>& out)
{
    const QStringList leftColumns = columnsOf(left, table.name);
    const QStringList rightColumns = columnsOf(right, table.name);
    if (leftColumns.isEmpty() || rightColumns.isEmpty()) {
        out.push_back({table.name, QString(), QStringLiteral("(table)"),
                       leftColumns.isEmpty() ? QStringLiteral("missing") : QStringLiteral("present"),
                       rightColumns.isEmpty() ? QStringLiteral("missing") : QStringLiteral("present")});
        return;
    }
    // Lower-cased, because SQLite matches column names without regard to case and the two files
    // may spell them differently.
    QSet<QString> known;
    for (const QString& column : leftColumns)
        known.insert(column.toLower());

    QStringList columns = table.columns;
    QSet<QString> skipped;
    // Checks the skip list itself, so that an entry for a renamed or dropped column shows up as a
    // difference. Here the reason for skipping stands in the place of the right value.
    for (const Skipped& skip : table.skipped) {
        if (!known.contains(skip.column.toLower()))
            out.push_back({table.name, QString(), skip.column, QStringLiteral("skipped but no column of the table"),
                           skip.reason});
        if (columns.contains(skip.column, Qt::CaseInsensitive))
            out.push_back({table.name, QString(), skip.column, QStringLiteral("both compared and skipped"),
                           skip.reason});
        skipped.insert(skip.column.toLower());
    }
    // Without an explicit list, every column found on both sides and not skipped is compared, in
    // the left table's order. A column on one side only is reported and left out, because the
    // shared SELECT would fail on the other file.
    if (columns.isEmpty()) {
        QSet<QString> inRight;
        for (const QString& column : rightColumns)
            inRight.insert(column.toLower());
        for (const QString& column : leftColumns) {
            if (skipped.contains(column.toLower()))
                continue;
            if (!inRight.contains(column.toLower())) {
                out.push_back({table.name, QString(), column, QStringLiteral("column present"),
                               QStringLiteral("column missing")});
                continue;
            }
            columns << column;
        }
        for (const QString& column : rightColumns)
            if (!known.contains(column.toLower()) && !skipped.contains(column.toLower()))
                out.push_back({table.name, QString(), column, QStringLiteral("column missing"),
                               QStringLiteral("column present")});
    }

    // The replacement expressions join the compared columns, so a skipped column can still be
    // checked in another form.
    for (const Skipped& skip : table.skipped)
        if (!skip.instead.isEmpty())
            columns << skip.instead;

    // The key comes first because rowsOf expects it there. With key T.Id and columns Name and
    // lower(T.Code), a table Item gives SELECT T.Id, T."Name", lower(T.Code) FROM "Item" AS T.
    QString sql = QStringLiteral("SELECT ") + table.key;
    // The T. prefix matters: SQLite may take an unknown name in double quotes for a string
    // literal, while a qualified one is an error.
    for (const QString& column : columns)
        sql += QStringLiteral(", ") + (isName(column) ? QStringLiteral("T.") + quoted(column) : column);
    sql += QStringLiteral(" FROM ") + quoted(table.name) + QStringLiteral(" AS T");
    if (!table.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + table.where;

    const auto leftRows = byKey(rowsOf(left, sql));
    const auto rightRows = byKey(rowsOf(right, sql));

    auto missingRow = [&](const Row& row, bool inLeft) {
        out.push_back({table.name, row.key, QStringLiteral("(row)"),
                       inLeft ? QStringLiteral("present") : QStringLiteral("missing"),
                       inLeft ? QStringLiteral("missing") : QStringLiteral("present")});
    };
    auto l = leftRows.begin();
    auto r = rightRows.begin();
    // Merges two maps sorted by the same key order; the smaller key has no partner on the other
    // side. With left keys 1 and 3 and right keys 2 and 3, row 1 is reported missing on the right,
    // row 2 missing on the left, and the rows of 3 are compared. Keys sort as text, 10 before 9,
    // which is harmless as both sides do so.
    while (l != leftRows.end() || r != rightRows.end()) {
        if (r == rightRows.end() || (l != leftRows.end() && l->first < r->first)) {
            for (const Row& row : l->second)
                missingRow(row, true);
            ++l;
            continue;
        }
        if (l == leftRows.end() || r->first < l->first) {
            for (const Row& row : r->second)
                missingRow(row, false);
            ++r;
            continue;
        }
        const std::vector<Row>& a = l->second;
        const std::vector<Row>& b = r->second;
        // Rows sharing a key are paired by their sorted position. With three on the left and two
        // on the right, two pairs are compared and the third left row is reported as missing on
        // the right.
        const size_t both = std::min(a.size(), b.size());
        for (size_t i = 0; i < both; ++i)
            for (qsizetype c = 0; c < columns.size(); ++c)
                if (!sameValue(a[i].values[c], b[i].values[c], table.tolerance))
                    out.push_back({table.name, a[i].key, columns[c], a[i].values[c].text(), b[i].values[c].text()});
        for (size_t i = both; i < a.size(); ++i)
            missingRow(a[i], true);
        for (size_t i = both; i < b.size(); ++i)
            missingRow(b[i], false);
        ++l;
        ++r;
    }
}

} // namespace

QList<Skipped> skip(const QStringList& columns, const QString& reason)
{
    QList<Skipped> list;
    for (const QString& column : columns)
        list.append({column, reason});
    return list;
}

// Gives lines such as: Item [7] Name: "a" | "b". The key part is left out for differences that
// concern a whole table or column.
QString Difference::text() const
{
    QString line = table;
    if (!key.isEmpty())
        line += QStringLiteral(" [") + key + u']';
    return line + u' ' + column + QStringLiteral(": ") + left + QStringLiteral(" | ") + right;
}

std::vector<Difference> compare(const QString& leftFile, const QString& rightFile, const std::vector<Table>& tables)
{
    std::vector<Difference> out;
    Db left;
    Db right;
    try {
        open(left, leftFile);
        open(right, rightFile);
    } catch (const Failure& failure) {
        // Without both files there is nothing to compare, so this failure is the only entry
        // returned.
        out.push_back({QString(), QString(), QStringLiteral("(table)"), QString::fromStdString(failure.what()),
                       QString()});
        return out;
    }
    for (const Table& table : tables) {
        try {
            compareTable(left, right, table, out);
        } catch (const Failure& failure) {
            // A failure ends only its own table: differences already found stay in the list and
            // the next tables are still compared.
            out.push_back({table.name, QString(), QStringLiteral("(table)"), QString::fromStdString(failure.what()),
                           QString()});
        }
    }
    return out;
}

QString describe(const std::vector<Difference>& differences, int limit)
{
    QString text;
    int shown = 0;
    for (const Difference& difference : differences) {
        // With a limit of 2 and five differences, two lines are written and the third pass adds
        // "... and 3 more". A negative limit never matches, so everything is listed.
        if (shown++ == limit) {
            text += QStringLiteral("... and %1 more\n").arg(differences.size() - static_cast<size_t>(limit));
            break;
        }
        text += difference.text() + u'\n';
    }
    return text;
}

QStringList skippedColumns(const std::vector<Table>& tables)
{
    QStringList lines;
    for (const Table& table : tables)
        for (const Skipped& skip : table.skipped)
            lines << table.name + u'.' + skip.column + QStringLiteral(": ") + skip.reason;
    return lines;
}

::testing::AssertionResult sameTables(const QString& leftFile, const QString& rightFile,
                                      const std::vector<Table>& tables)
{
    const std::vector<Difference> differences = compare(leftFile, rightFile, tables);
    if (differences.empty())
        return ::testing::AssertionSuccess();
    // The count covers all differences, while the list below it may be cut short by describe().
    return ::testing::AssertionFailure() << differences.size() << " differences (table [key] column: "
                                         << leftFile.toStdString() << " | " << rightFile.toStdString() << ")\n"
                                         << describe(differences).toStdString();
}

} // namespace projcompare
