#pragma once
// Generated exchange files for the import benchmarks: an ISYBAU 96 section file (fixed columns) and
// an ISYBAU 2006 condition-data file (XML), of any number of sections with any number of
// observations each.

#include <QString>

#include <cstddef>

namespace benchfiles {

struct SectionFileShape {
    int sections = 10000;
    int perSection = 20; // observations of the one run of each section
    // Every faultyEvery-th section (0: none) has no downstream manhole, which the check after an
    // import reports whatever the switches say (207).
    int faultyEvery = 0;
};

// The section file: one survey day per 500 sections (valid dates for any number of days), each
// section "H" followed by 100000 plus its number, with one run of the observations HA, ANE, AND,
// PL, ANF ... EH.
void writeSectionFile(const QString& path, const SectionFileShape& shape);

struct ConditionFileShape {
    int sections = 10000;
    int perSection = 20; // observations of the one run of each section
    // A comment (Kommentar) of that many characters with each observation (0: none).
    std::size_t commentCharacters = 0;
};

// The condition-data file of the collective "ZK" with the order "A" of the property "Kaserne":
// sections "H" followed by 100000 plus their number, each with one optical inspection of the
// observations BAA-A, BAA-B, BAC-A, BAC-B, BAD-A, BAD-C in turn.
void writeConditionFile(const QString& path, const ConditionFileShape& shape);

} // namespace benchfiles
