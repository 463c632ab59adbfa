#pragma once
// Builds a project database for measurements (large) and for tests (small): a copy of the template
// project (schema, code and reference tables as every project has them) filled with made-up survey
// data shaped like real surveys: properties, surveys with their survey days, sections with their
// runs and observations in station order, manholes with one inspection and its observations, names.
// The dirty variant fills every column of the survey tables or leaves it Null as its declared type
// allows (texts within their length), so reading a row costs what it costs in a real project; the
// realistic variant fills what a survey fills.

#include <QList>
#include <QString>

#include <cstdint>

namespace projectgen {

// What the data is like.
enum class Variant {
    // Mostly invalid: every column filled at random as its type allows, codes of any version in any
    // order, so that nearly every observation has a finding (the worst case for the checker).
    Dirty,
    // Runs as a survey makes them (Realistic in ProjectGenerator.cpp): control codes in order, the
    // survey's own catalogue, supplements where the code asks for them, and faultPerMille of the
    // observations with one fault.
    Realistic,
};

struct Size {
    int properties = 4;
    int surveys = 20;
    int sections = 10000;            // UHaltung
    int runsPerSection = 2;          // Zustand: 20,000
    int observationsPerRun = 10;     // Inspektion: 200,000
    int manholes = 3000;             // USchacht, one Zustand_Schacht each
    int observationsPerManhole = 10; // Inspektion_Schacht: 30,000
    Variant variant = Variant::Dirty;
    int faultPerMille = 50; // of the observations of a realistic project
    // The ISYBAU version of the surveys of a realistic project: 0 a third each of ISYBAU 96 (1),
    // 2001 (2) and 2006 (3); 1, 2 or 3 that version for every survey.
    int onlyVersion = 0;
    // Continuous damages of the sections (0: none): every continuousEvery-th observation of a run
    // starts one ("A"), which the observation five later ends ("B" in ISYBAU 2006, "E" before) with
    // the same code and number (1 to 99, then 1 again); every tenth start is left without its end.
    // Needs continuousEvery > 5.
    int continuousEvery = 0;
};

// A size of the same shape as Size() with about sectionObservations section observations (Size()
// has 200,000): sections, runs, manholes and surveys grow in proportion, 500 sections a survey.
Size sizeOf(int sectionObservations, Variant variant);

struct Counts {
    int sections = 0;
    int runs = 0;
    int observations = 0;
    int manholes = 0;
    int manholeRuns = 0;
    int manholeObservations = 0;
    int firstFreeObservationId = 0; // IDs from here on are unused in Inspektion
};

// The template project of the build (ZephFq2000.fq7 in the program folder).
QString templatePath();

// Copies the template to path (replacing a file there) and fills it.
Counts generate(const QString& path, const Size& size = Size(), uint32_t seed = 1,
                const QString& templateFile = templatePath());

// Fills a copy of the template at path (as generate does after copying it).
Counts fill(const QString& path, const Size& size = Size(), uint32_t seed = 1);

// The counts of a project made by generate().
Counts countsOf(const QString& path);

} // namespace projectgen
