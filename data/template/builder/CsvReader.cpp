// Parser of the row files (RFC 4180 with LF or CR LF line ends).
#include "CsvReader.h"

#include <QFile>
#include <QSet>

namespace projectbuilder {

namespace {
QString formatError(const QString& file, int line, int column, const QString& message)
{
    QString where = file;
    if (line > 0)
        where += QStringLiteral(":%1").arg(line);
    if (column > 0)
        where += QStringLiteral(":%1").arg(column);
    return where + QStringLiteral(": ") + message;
}
} // namespace

// The base class gets the combined text for what(), in UTF-8; the parts are kept separately for
// callers that need the position.
BuildError::BuildError(const QString& file, int line, int column, const QString& message)
    : std::runtime_error(formatError(file, line, column, message).toStdString()), m_file(file), m_line(line),
      m_column(column), m_message(message)
{
}

// Works in two passes: the first splits the whole text into records, the second checks them
// against the header. A quoting error anywhere is therefore reported before a wrong column name or
// field count.
CsvTable parseCsv(const QString& file, const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    // A mark left in place would become part of the first column name, or hide that field's
    // opening quote.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    CsvTable table;
    table.file = file;

    QList<QList<std::optional<QString>>> rows;
    // Runs parallel to rows. Blank lines and line breaks inside quotes make a record's index
    // differ from its line, so the line is stored for error messages.
    QList<int> rowLines;

    int line = 1;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // One record.
        const int recordLine = line;
        QList<std::optional<QString>> fields;
        bool endOfRecord = false;
        // Each pass reads one field and then looks at the character that ended it. After a comma
        // at the end of the text the loop runs once more, so "a,b," has three fields, the last one
        // empty.
        while (!endOfRecord) {
            const int fieldColumn = int(fields.size()) + 1;
            QString value;
            if (i < n && text.at(i) == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char('"')) {
                        // Tested before the quote is taken as closing: two quotes in a row add one
                        // to the value, and the field goes on.
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                            value += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // Line breaks inside quotes belong to the value but must still be counted, or
                    // later errors would name too small a line.
                    if (c == QLatin1Char('\n'))
                        ++line;
                    value += c;
                    ++i;
                }
                // Names the line where the record began, because the search for the quote has by
                // now run to the end of the text.
                if (!closed)
                    throw BuildError(file, recordLine, fieldColumn,
                                     QStringLiteral("quoted field is not closed"));
                // Only a comma, a line end or the end of the text may follow; the code below
                // relies on this to tell the next field from the next record.
                if (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n') &&
                    text.at(i) != QLatin1Char('\r'))
                    throw BuildError(file, line, fieldColumn,
                                     QStringLiteral("text after the closing quote of a field"));
            } else {
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                        break;
                    if (c == QLatin1Char('"'))
                        throw BuildError(file, line, fieldColumn,
                                         QStringLiteral("quote inside an unquoted field"));
                    value += c;
                    ++i;
                }
            }
            fields.append(value.isEmpty() ? std::nullopt : std::optional<QString>(value));

            if (i >= n) {
                endOfRecord = true;
            } else if (text.at(i) == QLatin1Char(',')) {
                ++i;
            } else {
                // CR LF counts as one line end. A CR alone also ends the record.
                if (text.at(i) == QLatin1Char('\r'))
                    ++i;
                if (i < n && text.at(i) == QLatin1Char('\n'))
                    ++i;
                ++line;
                endOfRecord = true;
            }
        }
        // A blank line (a single empty field) is no record.
        if (fields.size() == 1 && !fields.first().has_value())
            continue;
        rows.append(fields);
        rowLines.append(recordLine);
    }

    if (rows.isEmpty())
        throw BuildError(file, 1, 0, QStringLiteral("the file has no header"));

    QSet<QString> seen;
    const auto& header = rows.first();
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (!header[c].has_value())
            throw BuildError(file, rowLines.first(), int(c) + 1, QStringLiteral("empty column name"));
        // Names are trimmed before they are compared and stored, so "Id" and " ID" collide; the
        // table keeps the spelling of the file.
        const QString name = header[c]->trimmed();
        if (seen.contains(name.toCaseFolded()))
            throw BuildError(file, rowLines.first(), int(c) + 1,
                             QStringLiteral("column \"%1\" named twice").arg(name));
        seen.insert(name.toCaseFolded());
        table.header.append(name);
    }

    for (qsizetype r = 1; r < rows.size(); ++r) {
        // Equal lengths let loadRowFile index a record's fields by header position without a check
        // of its own. Column 0 is given because the error concerns the whole record.
        if (rows[r].size() != header.size())
            throw BuildError(
                file, rowLines[r], 0,
                QStringLiteral("%1 fields where the header has %2").arg(rows[r].size()).arg(header.size()));
        table.records.append(CsvRecord{rowLines[r], rows[r]});
    }
    return table;
}

CsvTable readCsv(const QString& path)
{
    // Opened without text mode, so line ends reach the parser as they are stored.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BuildError(path, 0, 0, QStringLiteral("cannot be read: ") + f.errorString());
    return parseCsv(path, f.readAll());
}

} // namespace projectbuilder
