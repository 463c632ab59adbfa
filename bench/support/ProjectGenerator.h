#pragma once
// Builds a large project database for measurements: properties, surveys, survey days, sections with
// their runs and observations, manholes with their inspections and observations, and the code and
// list tables, with the storage conventions of the project files (texts VARCHAR/TEXT COLLATE
// UNOCASE, Booleans -1/0, date-times as text). The data are made up but shaped like real surveys:
// names, stations in order along a run, a share of Null values, remarks on some rows.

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

// Creates the database file at path (replacing a file there) and fills it.
Counts generate(const QString& path, const Size& size = Size(), uint32_t seed = 1);

// The counts of a project made by generate().
Counts countsOf(const QString& path);

// One shared recordset of the project: its command name and its statement (as SQLite reads it).
struct SharedRecordset {
    QString name;
    QString statement;
};
// The shared recordsets opened with a project: the record tables, code catalogues, lists and full
// names of the command catalogue (parameterised commands open with their defaults).
QList<SharedRecordset> sharedRecordsets();

} // namespace projectgen
