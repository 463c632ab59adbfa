#pragma once
// The constant tables the build generates from catalogue.tsv (private to the catalogue library).

#include <cstdint>

namespace errcat {

struct RowData {
    int32_t number;
    int16_t tabNr;
    const char* feld; // UTF-8, as are all texts below
    int32_t helpContext;
    bool immerAktiv;
    int32_t gruppe;
    const char* description;
    const char* kurz;
    const char* toolTip;
};

struct CodeName {
    const char* name;
    int32_t number;
};

// The catalogue rows; the first is the row 9999.
extern const RowData kRows[];
extern const int kRowCount;

// Every FqFehlercode member with its number, in ascending order of the numbers.
extern const CodeName kCodeNames[];
extern const int kCodeNameCount;

} // namespace errcat
