#pragma once
// The small generated projects of the checker's whole-project tests, and the tables whose rows
// hold verdicts.
#include "support/ProjectGenerator.h"

namespace goldentest {

// Three surveys (ISYBAU 96, 2001, 2006) over two properties, six sections, three manholes.
inline projectgen::Size smallProject(projectgen::Variant variant, int faultPerMille, int runsPerSection = 2)
{
    projectgen::Size size;
    size.variant = variant;
    size.faultPerMille = faultPerMille;
    size.properties = 2;
    size.surveys = 3;
    size.sections = 6;
    size.runsPerSection = runsPerSection;
    size.observationsPerRun = 8;
    size.manholes = 3;
    size.observationsPerManhole = 5;
    return size;
}

inline const char* const kVerdictTables[] = {"Liegenschaft", "Untersuchung",    "Untersuchungstag",
                                             "UHaltung",     "Zustand",         "Inspektion",
                                             "USchacht",     "Zustand_Schacht", "Inspektion_Schacht"};

} // namespace goldentest
