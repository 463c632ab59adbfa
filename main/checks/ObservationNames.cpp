#include "checks/ObservationNames.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorMessage.h"
#include "errors/ErrorType.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace checks {

bool showsAllRows(const ado::Recordset& rs)
{
    const QVariant filter = rs.filter();
    if (filter.typeId() == QMetaType::QString)
        return filter.toString().isEmpty();
    if (filter.typeId() == QMetaType::QVariantList)
        return false;
    return filter.toInt() == 0;
}

namespace {

// The innermost held row alive.
const ObservationNames::HeldRow* g_held = nullptr;

// The full-name recordsets of the tables, by the number the error log gives a table (as the
// project's names read them).
constexpr const char* kFullNames[] = {nullptr,
                                      "rsFullLiegenschaftName",
                                      "rsFullUntersuchungName",
                                      "rsFullHaltungName",
                                      "rsFullZustandName",
                                      "rsFullInspektionstextName",
                                      "rsFullUntersuchungstagName",
                                      nullptr,
                                      "rsFullSchachtName",
                                      "rsFullZustand_SchachtName",
                                      "rsFullInspektionsText_SchachtName"};

// The statement of a full-name recordset (source) on one row of its observation table: the one
// reference to the table as a table (a word of its own, not the qualifier of a column) replaced by
// a row of parameters, one for each column of the table that the source names as table.column or
// [table].[column], in the order of their first place. Nothing when the source names the table as
// a table other than once, or none of its columns.
struct OneRow {
    QString statement;
    QStringList columns;
};

std::optional<OneRow> onOneRow(const QString& source, const QString& table)
{
    const QString name = QRegularExpression::escape(table);
    const QRegularExpression asTable(QStringLiteral("(?<![\\w.\\[])\\[?") + name +
                                         QStringLiteral("\\]?(?![\\w.\\]])"),
                                     QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator tables = asTable.globalMatch(source);
    if (!tables.hasNext())
        return std::nullopt;
    const QRegularExpressionMatch reference = tables.next();
    if (tables.hasNext())
        return std::nullopt;
    const QRegularExpression asQualifier(QStringLiteral("(?<![\\w.\\]])\\[?") + name +
                                             QStringLiteral("\\]?\\.\\[?(\\w+)\\]?"),
                                         QRegularExpression::CaseInsensitiveOption);
    OneRow one;
    for (QRegularExpressionMatchIterator it = asQualifier.globalMatch(source); it.hasNext();) {
        const QString column = it.next().captured(1);
        if (!one.columns.contains(column, Qt::CaseInsensitive))
            one.columns.append(column);
    }
    if (one.columns.isEmpty())
        return std::nullopt;
    QStringList parameters;
    for (const QString& column : one.columns)
        parameters.append(QStringLiteral("? AS [") + column + QLatin1Char(']'));
    one.statement = source;
    one.statement.replace(reference.capturedStart(), reference.capturedLength(),
                          QStringLiteral("(SELECT ") + parameters.join(QStringLiteral(", ")) +
                              QStringLiteral(") AS ") + table);
    return one;
}

// The name the statement gives for the values: its text, "<NULL>" for Null; nothing when it gives
// no row.
std::optional<QString> nameFor(const QString& statement, ado::Statement& prepared, const QVariantList& values)
{
    // A text, or Null, as the name's expression gives it, is read without a recordset, by a
    // statement prepared once: the names of a check are many lookups of the same query.
    const std::optional<QVariant> text = prepared.firstValue(values);
    if (!text)
        return std::nullopt;
    if (basic::IsNull(*text))
        return QStringLiteral("<NULL>");
    if (text->typeId() == QMetaType::QString)
        return text->toString();
    const ado::RecordsetPtr row = catalogue().connFQ()->execute(statement, values);
    std::optional<QString> name;
    if (!(row->bof() && row->eof())) {
        const QVariant value = row->value(0);
        name = basic::IsNull(value) ? QStringLiteral("<NULL>") : basic::CStr(value);
    }
    row->close();
    return name;
}

// A whole number that fits an id (32-bit), as a key column holds it.
std::optional<int32_t> idOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return v.value<int>();
    case QMetaType::LongLong: {
        const qlonglong x = v.value<qlonglong>();
        if (x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max())
            return int32_t(x);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A station as the statement writes it (CStr, as its SQL function writes a bound number: whole
// numbers short of 15 digits from their digits); nothing for a value of another kind.
std::optional<QString> stationText(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("<NULL>");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.value<double>();
        if (std::isnan(d))
            return std::nullopt; // (bound, it would be Null)
        if (std::abs(d) < 1e15 && std::trunc(d) == d)
            return QString::number(static_cast<qlonglong>(d));
        char text[basic::kNumberChars];
        const int n = basic::CStrUtf8(d, text);
        return QString::fromUtf8(text, n);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

ObservationNames::HeldRow::HeldRow(int16_t tabNr, int32_t id, const ado::RowGroups& groups, ado::RowView row)
    : m_tabNr(tabNr), m_id(id), m_groups(groups), m_row(row), m_outer(g_held)
{
    g_held = this;
}

ObservationNames::HeldRow::~HeldRow()
{
    g_held = m_outer;
}

ObservationNames::ObservationNames(bool budgeted, bool runNames)
    : m_budgeted(budgeted), m_runNames(runNames), m_composed(runNames || !budgeted)
{
    if (!ErrorMessage::CurrentEntityNames())
        return;
    m_previous = ErrorMessage::SetEntityNames(this);
    m_installed = true;
}

ObservationNames::~ObservationNames()
{
    if (m_installed)
        ErrorMessage::SetEntityNames(m_previous);
}

QString ObservationNames::FullName(int16_t tabNr, int32_t id)
{
    Kind* kind = nullptr;
    if (tabNr == int16_t(TabNr::Inspektion))
        kind = &m_kinds[0];
    else if (tabNr == int16_t(TabNr::Inspektion_Schacht))
        kind = &m_kinds[1];
    if (kind) {
        const HeldRow* held = g_held && g_held->m_tabNr == tabNr && g_held->m_id == id ? g_held : nullptr;
        if (const std::optional<QString> name = lookup(*kind, id, held))
            return *name;
    }
    if (!m_budgeted && !m_runNames)
        if (const std::optional<QString> name = oneByOne(tabNr, id))
            return *name;
    return m_previous->FullName(tabNr, id);
}

std::optional<QString> ObservationNames::oneByOne(int16_t tabNr, int32_t id)
{
    if (tabNr < 1 || tabNr >= int16_t(m_oneByOne.size()) || !kFullNames[tabNr])
        return std::nullopt;
    OneByOne& one = m_oneByOne[size_t(tabNr)];
    if (one.unusable)
        return std::nullopt;
    if (one.last && one.last->first == id)
        return one.last->second;
    try {
        const ado::RecordsetPtr names = catalogue().recordset(QString::fromLatin1(kFullNames[tabNr]));
        // (a recordset that holds its rows answers from them, as before)
        if (!names || !names->isOpen() || !names->rowsPending() || !showsAllRows(*names))
            return std::nullopt;
        if (!one.prepared) {
            QString source = names->source().trimmed();
            while (source.endsWith(QLatin1Char(';')))
                source.chop(1);
            one.statement =
                QStringLiteral("SELECT FullName FROM (") + source + QStringLiteral(") AS n WHERE n.ID = ?");
            one.prepared = ado::prepare(catalogue().connFQ(), one.statement);
        }
        std::optional<QString> name = nameFor(one.statement, *one.prepared, QVariantList{id});
        if (name)
            one.last.emplace(id, *name);
        return name;
    } catch (const com::ComError&) {
        one.unusable = true; // the project's names answer from now on
        return std::nullopt;
    }
}

QString ObservationNames::AuswahlName(int32_t id)
{
    return m_previous->AuswahlName(id);
}

bool ObservationNames::heldValues(Kind& kind, const HeldRow& held, QVariantList& values)
{
    if (!kind.heldColumns) {
        kind.heldColumns = QStringList(); // (also when the statement is refused below)
        if (const std::optional<OneRow> one = onOneRow(kind.source, QLatin1String(kind.table))) {
            kind.heldStatement =
                QStringLiteral("SELECT FullName FROM (") + one->statement + QStringLiteral(") AS n");
            kind.heldPrepared = ado::prepare(catalogue().connFQ(), kind.heldStatement);
            kind.heldColumns = one->columns;
        }
    }
    if (kind.heldColumns->isEmpty())
        return false;
    values.clear();
    for (const QString& column : *kind.heldColumns)
        values.append(held.m_row.value(held.m_groups.column(column)));
    return true;
}

std::optional<QString> ObservationNames::composed(Kind& kind, const HeldRow& held)
{
    const std::optional<int32_t> run =
        idOf(held.m_row.value(held.m_groups.column(QLatin1String(kind.runColumn))));
    if (!run)
        return std::nullopt;
    const QVariant code = held.m_row.value(held.m_groups.column(QLatin1String(kind.codeColumn)));
    const std::optional<int32_t> codeId = idOf(code);
    if (!codeId && !basic::IsNull(code))
        return std::nullopt;
    const std::optional<QString> station =
        stationText(held.m_row.value(held.m_groups.column(QStringLiteral("Stationierung"))));
    if (!station)
        return std::nullopt;
    // (from the name maps of a whole-project check, else read by the run's own statement)
    const QString runName = FullName(kind.runTabNr, *run);
    if (runName == QLatin1String("<NULL>"))
        return runName; // a part of the run's name is Null: so is the observation's
    if (!runName.contains(QLatin1Char('/')))
        return std::nullopt; // the run has no name (not found, or the lookup failed)
    if (!kind.codes) {
        kind.codes.emplace();
        const ado::RecordsetPtr codes = catalogue().connFQ()->execute(
            QStringLiteral("SELECT ID, Kuerzel FROM ") + QLatin1String(kind.codeTable));
        for (; !codes->eof(); codes->moveNext())
            kind.codes->insert(basic::CLng(codes->value(0)), codes->value(1));
        codes->close();
    }
    QString codeText = QStringLiteral("<NULL>");
    if (codeId)
        if (const auto it = kind.codes->constFind(*codeId); it != kind.codes->cend() && !basic::IsNull(*it))
            codeText = basic::CStr(*it);
    return runName + QLatin1Char('/') + codeText + QStringLiteral(" (") + *station + QLatin1Char(')');
}

std::optional<QString> ObservationNames::lookup(Kind& kind, int32_t id, const HeldRow* held)
{
    if (kind.budget == 0)
        return std::nullopt;
    try {
        const ado::RecordsetPtr names = catalogue().recordset(QString::fromLatin1(kind.recordset));
        if (!names || !names->isOpen() || !showsAllRows(*names))
            return std::nullopt;
        if (kind.budget < 0) {
            QString source = names->source().trimmed();
            while (source.endsWith(QLatin1Char(';')))
                source.chop(1);
            kind.source = source;
            kind.statement =
                QStringLiteral("SELECT FullName FROM (") + source + QStringLiteral(") AS n WHERE n.ID = ?");
            if (!m_budgeted) {
                kind.budget = std::numeric_limits<int>::max();
            } else {
                // Rows not read yet are counted in their table: the count alone is not worth reading
                // every name for.
                const int rows =
                    names->rowsPending()
                        ? catalogue()
                              .connFQ()
                              ->firstValue(
                                  QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(kind.table), {})
                              .value_or(QVariant(0))
                              .toInt()
                        : names->recordCount();
                kind.budget = std::max(64, rows / 10);
            }
        }
        if (kind.lookups >= kind.budget) {
            kind.budget = 0; // from now on the recordset is read again and answers
            return std::nullopt;
        }
        ++kind.lookups;
        if (held && m_composed) {
            try {
                if (std::optional<QString> name = composed(kind, *held))
                    return name;
            } catch (const com::ComError&) {
                m_composed = false; // the names are read by the statement from now on
            }
        }
        if (held) {
            try {
                QVariantList values;
                if (heldValues(kind, *held, values))
                    return nameFor(kind.heldStatement, *kind.heldPrepared, values);
            } catch (const com::ComError&) {
                kind.heldColumns = QStringList(); // the names are read from the file from now on
            }
        }
        if (!kind.prepared)
            kind.prepared = ado::prepare(catalogue().connFQ(), kind.statement);
        return nameFor(kind.statement, *kind.prepared, QVariantList{id});
    } catch (const com::ComError&) {
        return std::nullopt; // the project's names report what went wrong
    }
}

} // namespace checks
