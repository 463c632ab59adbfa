#pragma once
// Reader of the comma-separated row files of the project template: UTF-8 (a leading byte-order
// mark is skipped), the first record holds the column names, fields are separated by commas and
// quoted as RFC 4180 says (a quoted field may hold commas, line breaks and doubled quotes), lines
// end in LF or CR LF. An empty field, quoted or not, stands for Null.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace projectbuilder {

// A failure that names the file, the line (1-based, 0 when none) and the column (1-based field
// position, 0 when none) where it was found.
class BuildError : public std::runtime_error {
public:
    BuildError(const QString& file, int line, int column, const QString& message);
    const QString& file() const { return m_file; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    const QString& message() const { return m_message; }

private:
    QString m_file;
    int m_line;
    int m_column;
    QString m_message;
};

struct CsvRecord {
    int line = 0;                         // line on which the record begins
    QList<std::optional<QString>> fields; // nullopt for an empty field
};

struct CsvTable {
    QString file;
    QStringList header;
    QList<CsvRecord> records;
};

// Parses the text of a file; `file` names it in errors. Every record must have as many fields as
// the header; the header must not be empty nor name a column twice (without regard to case).
CsvTable parseCsv(const QString& file, const QByteArray& content);

// Reads and parses a file.
CsvTable readCsv(const QString& path);

} // namespace projectbuilder
