#pragma once
// Builds a large project database for measurements: a copy of the template project (schema, code
// and reference tables as every project has them) filled with made-up survey data shaped like real
// surveys: properties, surveys with their survey days, sections with two runs and their
// observations in station order, manholes with one inspection and its observations, names, a share
// of Null values, remarks on some rows. Every column of the survey tables is filled or left Null as
// its declared type allows (texts within their length), so reading a row costs what it costs in a
// real project.

#include <QList>
#include <QString>

#include <cstdint>

namespace projectgen {

struct Size {
    int properties = 4;
    int surveys = 20;
    int sections = 10000;            // UHaltung
    int runsPerSection = 2;          // Zustand: 20,000
    int observationsPerRun = 10;     // Inspektion: 200,000
    int manholes = 3000;             // USchacht, one Zustand_Schacht each
    int observationsPerManhole = 10; // Inspektion_Schacht: 30,000
};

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

// The counts of a project made by generate().
Counts countsOf(const QString& path);

} // namespace projectgen
