#include "checks/ObservationNames.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorMessage.h"
#include "errors/ErrorType.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <algorithm>
#include <limits>

namespace checks {

namespace {

// A recordset shows all its rows (no filter), as the name maps of a check require.
bool unfiltered(const ado::Recordset& rs)
{
    const QVariant filter = rs.filter();
    if (filter.typeId() == QMetaType::QString)
        return filter.toString().isEmpty();
    if (filter.typeId() == QMetaType::QVariantList)
        return false;
    return filter.toInt() == 0;
}

} // namespace

ObservationNames::ObservationNames(bool budgeted) : m_budgeted(budgeted)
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
        if (const std::optional<QString> name = lookup(*kind, id))
            return *name;
    }
    return m_previous->FullName(tabNr, id);
}

QString ObservationNames::AuswahlName(int32_t id)
{
    return m_previous->AuswahlName(id);
}

std::optional<QString> ObservationNames::lookup(Kind& kind, int32_t id)
{
    if (kind.budget == 0)
        return std::nullopt;
    try {
        const ado::RecordsetPtr names = catalogue().recordset(QString::fromLatin1(kind.recordset));
        if (!names || !names->isOpen() || !unfiltered(*names))
            return std::nullopt;
        if (kind.budget < 0) {
            QString source = names->source().trimmed();
            while (source.endsWith(QLatin1Char(';')))
                source.chop(1);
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
        // A text, or Null, as the name's expression gives it, is read without a recordset, by a
        // statement prepared once: the names of a check are many lookups of the same query.
        if (!kind.prepared)
            kind.prepared = ado::prepare(catalogue().connFQ(), kind.statement);
        const std::optional<QVariant> text = kind.prepared->firstValue(QVariantList{id});
        if (!text)
            return std::nullopt;
        if (basic::IsNull(*text))
            return QStringLiteral("<NULL>");
        if (text->typeId() == QMetaType::QString)
            return text->toString();
        const ado::RecordsetPtr row = catalogue().connFQ()->execute(kind.statement, QVariantList{id});
        std::optional<QString> name;
        if (!(row->bof() && row->eof())) {
            const QVariant value = row->value(0);
            name = basic::IsNull(value) ? QStringLiteral("<NULL>") : basic::CStr(value);
        }
        row->close();
        return name;
    } catch (const com::ComError&) {
        return std::nullopt; // the project's names report what went wrong
    }
}

} // namespace checks
