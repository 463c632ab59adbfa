#pragma once
// Filter and find criteria: parsed by the layer and evaluated on the rows held, never passed to the
// database. The grammar is the filter grammar of the data access platform:
//
//   expr   := term { OR term }
//   term   := factor { AND factor }
//   factor := '(' expr ')' | field op value | field IS [NOT] NULL
//   field  := name | [name with blanks] | `name`
//   op     := = | <> | < | > | <= | >= | LIKE
//   value  := 'text' (quote doubled inside) | "text" | number ('.' decimal) | #date# | Null | True | False
//
// Dates between '#' are read day first (dd/mm/yyyy or dd.mm.yyyy, an optional time hh:mm[:ss]), or as
// yyyy-mm-dd. LIKE takes '*' and '%' as wildcards. Texts are equal when equal after case folding and
// ordered as the collation UNOCASE orders them (jetsql::compareText), as in SQL. Null never
// equals anything; "field = Null" and "field <> Null" test for Null.

#include "ado/detail/RowStore.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ado::detail {

class Criteria {
public:
    // Parses the text against the columns of store; raises err::InvalidArgument (malformed, a value
    // that does not fit its column) or err::ItemNotFound (no such field).
    static std::unique_ptr<Criteria> parse(const QString& text, const RowStore& store);
    // The same, kept with the store for the next parse of the same text (the least recently used of
    // a few hundred texts go first): lookups that search one column for one value after another
    // parse each text once.
    static std::shared_ptr<const Criteria> parseCached(const QString& text, const RowStore& store);
    // The criterion "field = value" as parse reads it, built without a text to parse: for lookups
    // of one value after another. A text on a text column, a whole number on a number column and
    // Null are taken as they are; any other value is read as a quoted text would be.
    static std::unique_ptr<Criteria> equal(const QString& field, const QVariant& value,
                                           const RowStore& store);
    // The criterion "name=digits" on a number column (the filter of a parent's rows) as parse reads
    // it, built without the parser; null for every other text, which parse reads.
    static std::unique_ptr<Criteria> plainEquality(const QString& text, const RowStore& store);
    ~Criteria();

    bool matches(const RowStore& store, int row) const;
    // The rows that can match, from the equality indexes (ascending physical order, possibly with
    // rows that do not match), or nothing when the criteria need a scan.
    std::optional<std::vector<int32_t>> candidates(RowStore& store) const;
    // The same for a single comparison, without a copy: the rows of the index for its value (valid
    // until the store changes), or nothing when the comparison needs a scan.
    std::optional<std::span<const int32_t>> indexedRows(RowStore& store) const;
    // A criterion of one comparison (as Find requires).
    bool isSingleComparison() const;
    const QString& text() const;

    struct Node;

private:
    Criteria() = default;
    mutable QString m_text;
    // the field and value of a criterion of equal() whose text is not put together yet
    mutable QString m_textField;
    mutable QVariant m_textValue;
    std::unique_ptr<Node> m_root;
};

} // namespace ado::detail
