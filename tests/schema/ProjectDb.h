#pragma once
// Raw SQLite access to project files for the schema tests: a connection with the collation and
// functions of the dialect registered and foreign keys on, and small query helpers.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;

class ProjectDb {
public:
    // Opens the file (read-write unless readOnly); fails the test when it cannot.
    explicit ProjectDb(const QString& path, bool readOnly = false);
    ~ProjectDb();
    ProjectDb(const ProjectDb&) = delete;
    ProjectDb& operator=(const ProjectDb&) = delete;

    sqlite3* handle() const { return m_db; }

    // Runs statements; returns the error text, empty on success.
    QString exec(const QString& sql);
    // The rows of a query, each a list of values (Null as a null QVariant). Sets *error on failure.
    QList<QVariantList> rows(const QString& sql, QString* error = nullptr);
    // The first value of the first row, or a null QVariant.
    QVariant value(const QString& sql);
    // Column names of a query's result.
    QStringList resultColumns(const QString& sql, QString* error = nullptr);

    QStringList tables(); // user tables
    QStringList views();
    QStringList columns(const QString& table); // in declared order
    // Declared type and collation of a column, as the schema gives them.
    QString declaredType(const QString& table, const QString& column);
    QString collation(const QString& table, const QString& column);

private:
    sqlite3* m_db = nullptr;
};

namespace projectfiles {
QString templatePath();                                       // the built template in the program folder
QString samplePath();                                         // the built sample project
QString templateSource();                                     // data/template of the source tree
QString samplesSource();                                      // data/samples of the source tree
QString copyToTemp(const QString& path, const QString& name); // a private copy for a test
QString quoted(const QString& identifier);
} // namespace projectfiles
