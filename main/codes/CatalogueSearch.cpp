/*
 * Builds equality criteria, runs them on a shared recordset and reads columns of the row it then
 * stands on. The current row carries the result from a search to the Column functions, so they
 * belong after a search that returned true. FindKuerzelAndNumZusatzWert narrows the rows with a
 * temporary filter instead, keeps the match as a bookmark and goes back to it once the old filter
 * is set again.
 */
#include "codes/CatalogueSearch.h"

#include "ado/Error.h"
#include "basic/Basic.h"

#include <cmath>
#include <limits>
#include <optional>

namespace codes {

QString TextLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    // The text a'b becomes 'a''b', so a quote inside the text cannot end the literal early.
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
    }
    out += QLatin1Char('\'');
    return out;
}

QString NumberLiteral(int64_t value)
{
    return QString::number(qlonglong(value));
}

QString NumberLiteral(double value)
{
    // Below 9.0e15 a double holds whole numbers exactly and the cast to qlonglong stays in range:
    // 5.0 gives "5".
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(qlonglong(value));
    // Fixed notation avoids an exponent, and the padding zeros are then cut: 0.5 is written as
    // "0.500000000000000" and ends as "0.5". The loop stops at the point, which is removed
    // separately when only zeros followed it, so 1.0e16 gives "10000000000000000" with its own
    // zeros intact.
    QString s = QString::number(value, 'f', 15);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

namespace {
QString bracketed(const QString& column)
{
    return QLatin1Char('[') + column + QLatin1Char(']');
}
} // namespace

QString EqualsText(const QString& column, const QString& text)
{
    return bracketed(column) + QStringLiteral(" = ") + TextLiteral(text);
}

QString EqualsNumber(const QString& column, int64_t value)
{
    return bracketed(column) + QStringLiteral(" = ") + NumberLiteral(value);
}

bool SearchFromFirst(ado::Recordset& rs, const QString& criteria)
{
    rs.moveFirst();
    if (rs.eof())
        return false; // no rows: nothing to search (the layer refuses a find without a current row)
    rs.find(criteria, 0, ado::adSearchForward);
    return !rs.eof();
}

void MoveToEnd(ado::Recordset& rs)
{
    // An empty recordset is already at its end and returns here, before moveLast would need a row.
    if (rs.eof())
        return;
    rs.moveLast();
    if (!rs.eof())
        rs.moveNext();
}

std::optional<int64_t> WholeNumber(const QVariant& value)
{
    if (basic::IsNull(value) || !basic::IsNumeric(value))
        return std::nullopt;
    const double d = basic::CDbl(value);
    // The largest int64_t rounds up to 2^63 as a double, which no longer fits the type. Half of
    // it, about 4.6e18, keeps the cast below in range.
    if (!std::isfinite(d) || std::floor(d) != d ||
        std::fabs(d) > double(std::numeric_limits<int64_t>::max() / 2))
        return std::nullopt;
    return int64_t(d);
}

QString RatedCode(const ado::Recordset& rs, const QString& code)
{
    if (code.isEmpty())
        return code;
    // Read from the current row, so the recordset must still stand on the row of this code.
    const QVariant rated = rs.value(QStringLiteral("Bewertbar"));
    if (!basic::IsNull(rated) && !basic::CBool(rated))
        return QString();
    return code;
}

QString ColumnText(const ado::Recordset& rs, const QString& column)
{
    return ValueText(rs.value(column));
}

QString ColumnTextNz(const ado::Recordset& rs, const QString& column)
{
    const QVariant v = rs.value(column);
    return basic::IsNull(v) ? QString() : ValueText(v);
}

bool ColumnBool(const ado::Recordset& rs, const QString& column)
{
    return basic::CBool(rs.value(column));
}

int32_t ColumnLong(const ado::Recordset& rs, const QString& column)
{
    return basic::CLng(rs.value(column));
}

int16_t ColumnIntNz(const ado::Recordset& rs, const QString& column)
{
    const QVariant v = rs.value(column);
    return basic::IsNull(v) ? int16_t(0) : basic::CInt(v);
}

QString ValueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return basic::CStr(value);
}

QString NotDefinedByCode(const QString& code)
{
    return QStringLiteral("Kürzel '") + code + QStringLiteral("' ist nicht definiert.");
}

QString NotDefinedById(int32_t id)
{
    return QStringLiteral("Kürzel mit ID=") + QString::number(id) + QStringLiteral(" ist nicht definiert.");
}

} // namespace codes

namespace codes {

namespace {
// Sets a recordset's filter back to what it was, on every path out of a scope.
class FilterRestorer {
public:
    explicit FilterRestorer(ado::Recordset& rs) : m_rs(rs), m_filter(rs.filter()) {}
    FilterRestorer(const FilterRestorer&) = delete;
    FilterRestorer& operator=(const FilterRestorer&) = delete;
    ~FilterRestorer()
    {
        try {
            restore();
        } catch (...) {
            // the error that ended the scope is the one the caller sees
        }
    }
    void restore()
    {
        if (m_done)
            return;
        // Set before the filter is written, so when setFilter throws, the destructor does not try
        // a second time.
        m_done = true;
        m_rs.setFilter(m_filter);
    }

private:
    ado::Recordset& m_rs;
    QVariant m_filter;
    bool m_done = false;
};
} // namespace

bool FindKuerzelAndNumZusatzWert(ado::Recordset& rs, const QString& strKuerzel, const QString& strNumZusatz)
{
    const int32_t wanted = basic::CLng(strNumZusatz);
    QVariant found;
    {
        FilterRestorer guard(rs);
        rs.setFilter(EqualsText(QStringLiteral("Kuerzel"), strKuerzel));
        for (; !rs.eof(); rs.moveNext()) {
            const QVariant preset = rs.value(QStringLiteral("NumZusatzWert"));
            // Null and non-numeric presets are ruled out before CDbl could raise on them.
            // Comparing as double keeps fractions apart: with 2 wanted, a preset of 2 matches and
            // 2.5 does not.
            if (!basic::IsNull(preset) && basic::IsNumeric(preset) && basic::CDbl(preset) == double(wanted)) {
                // Putting the old filter back can move the current row, so the match is kept as a
                // bookmark.
                found = rs.bookmark();
                break;
            }
        }
        guard.restore(); // an error here reaches the caller
    }
    if (found.isValid()) {
        try {
            rs.setBookmark(found);
            return true;
        } catch (const com::ComError& e) {
            // a row that the caller's own filter hides is not found, as by every other search
            if (e.number() != ado::err::BadBookmark)
                throw;
        }
    }
    MoveToEnd(rs);
    return false;
}

} // namespace codes
