#pragma once
// Which rows an exchange-file import created, so that the check after the import deletes only
// those when it deletes faulty records.
//
// A row belongs to import lImportID when
//  - sections (UHaltung) and manholes (USchacht): its ImportID is the import's id and, when the
//    counters at the start of the import are known, its Id was handed out during the import (a
//    section or manhole that existed before and that the import updated carries the import's id
//    too, but is not the import's);
//  - properties, surveys and survey days (no ImportID column): the counters at the start of the
//    import are known and its Id was handed out during the import. Without them such a row is never
//    taken for the import's.
// A row is deleted only when, in addition, everything the database would remove with it (its runs
// and observations; for a survey or property every row below it) belongs to the import as well.
//
// The counters: the reader takes ImportStart::capture() right before it writes its first row (the
// row of the table Import included) and hands it to Checker::setImportStart.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace checks {

// The ID counters (TabellenID slots 0 to 14) at the start of an import: every id from these on was
// handed out during the import.
struct ImportStart {
    std::array<int32_t, 15> firstIds{};

    // The counters as they are now.
    static ImportStart capture();
};

// The tables the checker can delete from.
enum class CheckTable {
    Liegenschaft,
    Untersuchung,
    Untersuchungstag,
    UHaltung,
    USchacht,
    Zustand,
    Zustand_Schacht,
    Inspektion,
    Inspektion_Schacht
};

// The project table name of a check table.
QString tableName(CheckTable table);

// The import whose rows the check may delete.
class ImportOwnership {
public:
    ImportOwnership(int32_t lImportID, std::optional<ImportStart> start);

    // Whether row lId of the table and everything a delete of it takes with it belong to the import.
    bool MayDelete(CheckTable table, int32_t lId) const;

    int32_t ImportID() const { return m_importId; }

private:
    bool created(int slot, int32_t lId) const;
    bool sectionOwned(int32_t lId) const;
    bool manholeOwned(int32_t lId) const;
    // No row below the surveys that the condition selects belongs to someone else.
    bool surveysClean(const QString& surveyCondition, int32_t lId) const;

    int32_t m_importId;
    std::optional<ImportStart> m_start;
};

} // namespace checks
