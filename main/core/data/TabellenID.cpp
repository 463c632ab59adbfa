/*
 * Hands out record IDs from counters in memory and keeps them in step with the project file. Init
 * must run after a project is opened and before IDs are taken: Repair compares each stored counter
 * with the data, and Load then fills m_entries and notes the file in m_loadedFrom. NextId changes
 * memory only; SaveIds and StoreForNextOpen carry the counters back, and both compare m_loadedFrom
 * with the open file first.
 */
#include "core/data/TabellenID.h"

#include "core/project/modDBUtil.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t kSubscriptOutOfRange = 9;
const QString kTabellenIDSource = QStringLiteral("TabellenID");
// The sort order ties rows to slots: the loops below walk both in step and do not check a row's Id
// or Name against the slot.
const QString kQuery = QStringLiteral("SELECT * from TabellenID ORDER BY ID");

[[noreturn]] void outOfRange()
{
    throw com::ComError(kSubscriptOutOfRange, kTabellenIDSource,
                        QStringLiteral("Index außerhalb des gültigen Bereichs"));
}

ado::RecordsetPtr openCounters()
{
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(kQuery, catalogue().connFQ(), ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
    return rs;
}

// Closes the recordset on every path.
struct Closer {
    ado::RecordsetPtr rs;
    ~Closer()
    {
        try {
            if (rs && rs->isOpen())
                rs->close();
        } catch (...) {
            // a destructor lets nothing out; the recordset goes with the guard in any case
        }
    }
};

} // namespace

TabellenID& TabellenID::instance()
{
    static TabellenID ids;
    return ids;
}

QString TabellenID::SlotTable(int slot)
{
    static const char* const tables[kSlots] = {
        "Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung",           "Zustand",   "Inspektion",
        "Import",       "USchacht",     "Zustand_Schacht",  "Inspektion_Schacht", "FehlerLog", "Auswahl",
        "Film",         "FilmObjekt",   "FilmOffsets"};
    if (slot < 0 || slot >= kSlots)
        return QString();
    return QString::fromLatin1(tables[slot]);
}

void TabellenID::Init()
{
    // Repair comes first because it fills m_repaired, which Load merges into the counters it
    // reads.
    Repair();
    Load();
}

void TabellenID::Repair()
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    // The template and a write-protected file keep their counters: their repair lives in memory only
    // (see Load).
    const bool write = !modDBUtil::IsTemplateDatabase(conn->dataSource()) && !conn->isReadOnly();
    // Values raised for an earlier project must not reach Load, which takes the larger of the
    // stored and the repaired number.
    m_repaired = {};
    Closer table{openCounters()};
    ado::Recordset& rs = *table.rs;
    if (!rs.bof() || !rs.eof())
        rs.moveFirst();
    // Too few rows just end this loop; Load raises the error for them.
    for (int slot = 0; slot < kSlots && !rs.eof(); ++slot, rs.moveNext()) {
        // The identifier is one of the program's own table names, quoted: the file's row cannot
        // change what is asked.
        Closer max{conn->execute(QStringLiteral("SELECT MAX([ID]) AS MaxID FROM [%1]").arg(SlotTable(slot)))};
        const QVariant maxId = max.rs->value(QStringLiteral("MaxID"));
        // An empty table has Null as its maximum and keeps its counter; continue still runs
        // moveNext, so row and slot stay together.
        if (basic::IsNull(maxId))
            continue;
        // Compared as a Double before the conversion, because adding 1 to 2147483647 would
        // overflow int32_t. The highest ID that passes is 2147483646, which gives the counter
        // 2147483647.
        if (basic::CDbl(maxId) >= std::numeric_limits<int32_t>::max())
            throw com::ComError(com::vberr::Overflow, kTabellenIDSource,
                                com::vbErrorText(com::vberr::Overflow) + QStringLiteral(": Die Tabelle '") +
                                    SlotTable(slot) + QStringLiteral("' hat die ID ") + basic::CStr(maxId) +
                                    QStringLiteral(", der Zähler ihrer IDs reicht nur bis ") +
                                    QString::number(std::numeric_limits<int32_t>::max()) + QLatin1Char('.'));
        const int32_t wanted = basic::CLng(maxId) + 1;
        const QVariant stored = rs.value(QStringLiteral("NextId"));
        // With a highest ID of 41, wanted is 42: a stored 41 or Null is raised to 42, while 42 or
        // 50 stays.
        if (basic::IsNull(stored) || basic::CLng(stored) < wanted) {
            m_repaired[slot] = wanted;
            if (write) {
                rs.setValue(QStringLiteral("NextId"), wanted);
                rs.update();
            }
        }
    }
}

void TabellenID::Load()
{
    Closer table{openCounters()};
    ado::Recordset& rs = *table.rs;
    // Filled aside and copied to m_entries after the last row, so an error half way leaves the
    // previous counters and m_loadedFrom as they were.
    std::array<Entry, kSlots> loaded{};
    if (!rs.bof() || !rs.eof())
        rs.moveFirst();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (rs.eof())
            ado::raise(ado::err::NoCurrentRecord, kTabellenIDSource); // fewer than 15 rows
        loaded[slot].Id = basic::CLng(rs.value(QStringLiteral("Id")));
        loaded[slot].Name = basic::CStr(rs.value(QStringLiteral("Name")));
        const QVariant next = rs.value(QStringLiteral("NextId"));
        loaded[slot].NextId = basic::IsNull(next) ? 0 : basic::CLng(next);
        // Matters when Repair did not write: a stored 41 with a repaired 42 is loaded as 42. After
        // a written repair both numbers are equal.
        if (m_repaired[slot] > loaded[slot].NextId)
            loaded[slot].NextId = m_repaired[slot];
        rs.moveNext();
    }
    m_entries = loaded;
    m_loadedFrom = catalogue().connFQ()->dataSource();
}

int32_t TabellenID::NextId(int32_t TabId)
{
    if (TabId < 0 || TabId >= kSlots)
        outOfRange();
    Entry& e = m_entries[TabId];
    // The counter stops here because the increment below would overflow; the last ID given out is
    // 2147483646.
    if (e.NextId == std::numeric_limits<int32_t>::max())
        throw com::ComError(com::vberr::Overflow, kTabellenIDSource,
                            com::vbErrorText(com::vberr::Overflow) +
                                QStringLiteral(": Der Zähler der IDs der Tabelle '") + SlotTable(TabId) +
                                QStringLiteral("' steht bei ") + QString::number(e.NextId) +
                                QStringLiteral(" und gibt keine weitere ID."));
    // The counter holds the next free ID: at 42 it returns 42 and moves to 43.
    return e.NextId++;
}

int32_t TabellenID::NextIDName(const QString& TabName)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (m_entries[slot].Name == TabName)
            return NextId(slot);
    outOfRange();
}

void TabellenID::SaveIds()
{
    ProjectCatalogue& cat = catalogue();
    if (!cat.isOpen())
        return;
    const QString file = cat.connFQ()->dataSource();
    // An empty m_loadedFrom means that nothing is loaded; the zeros in m_entries must not
    // overwrite the file's counters.
    if (m_loadedFrom.isEmpty() || file != m_loadedFrom || modDBUtil::IsTemplateDatabase(file))
        return;
    Closer table{openCounters()};
    ado::Recordset& rs = *table.rs;
    if (!rs.bof() || !rs.eof())
        rs.moveFirst();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (rs.eof())
            ado::raise(ado::err::NoCurrentRecord, kTabellenIDSource);
        // Only counters that changed are written, so the file changes only where it must.
        const QVariant stored = rs.value(QStringLiteral("NextId"));
        // A stored Null counts as changed, even when Load turned it into 0.
        if (basic::IsNull(stored) || basic::CLng(stored) != m_entries[slot].NextId) {
            rs.setValue(QStringLiteral("NextId"), m_entries[slot].NextId);
            rs.update();
        }
        rs.moveNext();
    }
}

void TabellenID::StoreForNextOpen()
{
    ProjectCatalogue& cat = catalogue();
    if (!cat.isOpen() || cat.connFQ()->dataSource() != m_loadedFrom)
        return;
    // Saving must come before Repair. The other way round, Repair could raise a row to 42 and
    // SaveIds would then put the lower counter from memory back over it.
    SaveIds();
    Repair();
    // m_repaired is 0 for a slot that was not raised, so its counter stays. A raised one is taken
    // into memory, or the next SaveIds would write the lower number again.
    for (int slot = 0; slot < kSlots; ++slot)
        m_entries[slot].NextId = std::max(m_entries[slot].NextId, m_repaired[slot]);
}

const TabellenID::Entry& TabellenID::entry(int slot) const
{
    if (slot < 0 || slot >= kSlots)
        outOfRange();
    return m_entries[slot];
}

void TabellenID::reset()
{
    m_entries = {};
    // The empty name keeps SaveIds from writing the zeroed counters.
    m_loadedFrom.clear();
}
