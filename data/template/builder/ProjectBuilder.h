#pragma once
// Builds a project database file from the schema scripts and the row files of data/template (and,
// for the sample project, data/samples). The result depends only on its inputs: the same inputs
// give the same bytes.

#include "CsvReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

struct sqlite3;

namespace projectbuilder {

struct RowSource {
    QString folder;       // every *.csv of the folder, in name order; a missing folder holds none
    bool replace = false; // rows replace rows of the same key instead of failing on them
};

struct BuildOptions {
    QString output;              // the database file to write (replaced when it exists)
    QStringList schemaFolders;   // every *.sql of each folder, in name order
    QList<RowSource> rowSources; // loaded in this order
};

// Writes the database of `options.output` through a temporary file next to it. Throws BuildError.
void build(const BuildOptions& options);

// Writes a C++ source that defines TemplateSchemaObjects() (core/project/ProjectSchema.h): the views
// and triggers of the project file, each with its type, name and SQL as the file's schema holds
// them. Throws BuildError.
void writeSchemaListing(const QString& project, const QString& output);

// The steps of a build on an open connection (with UNOCASE registered and foreign keys off while
// rows load): schema scripts, row files, then the check that every row's parent exists.
class ProjectBuilder {
public:
    explicit ProjectBuilder(sqlite3* db) : m_db(db) {}

    // Runs the statements of a script; a failing statement is reported with its line.
    void applySchemaFile(const QString& path);
    // Loads a row file into the table of the file's base name (without regard to case). Unknown
    // tables and columns, values that do not suit the column's declared type and rows that the
    // database refuses are reported with file, line and column.
    void loadRowFile(const QString& path, bool replace);
    // Reports the first row whose parent row does not exist, with the file and line it came from.
    void checkForeignKeys();

private:
    sqlite3* m_db;
    QHash<QString, QHash<qint64, std::pair<QString, int>>> m_origins; // table -> rowid -> file, line
};

} // namespace projectbuilder
