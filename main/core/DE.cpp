// Lookups of the data environment's command catalogue.
#include "DE.h"

#include <QHash>

namespace {

// The maps point into the list behind DE::commands(), so that list must keep its elements in place
// for as long as the index is used.
struct Index {
    QHash<QString, const DECommand*> byName;
    QHash<int, const DECommand*> byId;
    QHash<QString, const DECommand*> byRecordsetName;
    QHash<int, const DECommand*> byRecordsetId;
};

// Built once, on the first lookup. QHash::insert replaces the value of an equal key, so of two
// commands whose names differ only in case the later one is found.
const Index& index()
{
    static const Index idx = [] {
        Index i;
        for (const DECommand& c : DE::commands()) {
            i.byName.insert(c.name.toCaseFolded(), &c);
            i.byId.insert(c.id, &c);
            // Without this test the commands lacking a recordset would all land under the empty
            // name and id 0, and a lookup of 0 would return one of them.
            if (c.hasRecordset()) {
                i.byRecordsetName.insert(c.recordset.toCaseFolded(), &c);
                i.byRecordsetId.insert(c.recordsetId, &c);
            }
        }
        return i;
    }();
    return idx;
}

} // namespace

QString DECommand::statement() const
{
    if (source == Source::Statement)
        return text;
    // The brackets let a table name contain blanks or match a reserved word.
    return QStringLiteral("SELECT * FROM [%1]").arg(text);
}

const DECommand* DE::commandByName(const QString& name)
{
    return index().byName.value(name.toCaseFolded(), nullptr);
}

const DECommand* DE::commandById(int id)
{
    return index().byId.value(id, nullptr);
}

const DECommand* DE::commandByRecordsetName(const QString& name)
{
    return index().byRecordsetName.value(name.toCaseFolded(), nullptr);
}

const DECommand* DE::commandByRecordsetId(int id)
{
    return index().byRecordsetId.value(id, nullptr);
}
