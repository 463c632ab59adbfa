/*
 * Finds how many characters a text column holds and cuts a text to that number. A size of 0 stands
 * for no limit throughout, so what TextSize or TextSizes gives can go straight into FitText, and
 * the lengths that FitText returns into TooLongLabel.
 */
#include "readers/TextFit.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"

namespace exchange {

int TextSize(const ado::Field& field)
{
    return field.type() == ado::adVarWChar && field.definedSize() > 0 ? field.definedSize() : 0;
}

int TextSize(ado::Recordset& rs, const QString& column)
{
    const ado::Fields& fields = rs.fields();
    return fields.contains(column) ? TextSize(fields[column]) : 0;
}

std::vector<int> TextSizes(const QString& table, const QStringList& columns)
{
    // the columns as the schema declares them (no row is read)
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT %1 FROM %2 WHERE False").arg(columns.join(QStringLiteral(", ")), table));
    std::vector<int> sizes;
    sizes.reserve(size_t(columns.size()));
    for (const QString& column : columns)
        sizes.push_back(TextSize(*rs, column));
    rs->close();
    return sizes;
}

FittedText FitText(QString text, int size)
{
    FittedText fitted;
    fitted.length = Length(text);
    fitted.kept = fitted.length;
    if (!Fits(fitted.length, size)) {
        // LeftChars counts characters but truncate counts QString units: with size 3, a text of
        // two letters, an emoji and two more letters has length 5 and is cut to 4 units, with kept
        // 3.
        text.truncate(basic::LeftChars(text, size).size());
        fitted.kept = size;
    }
    fitted.text = std::move(text);
    return fitted;
}

QString TooLongLabel(const QString& label, qsizetype length, qsizetype kept)
{
    return QStringLiteral("%1 (%2 Zeichen, gekürzt auf %3)").arg(label).arg(length).arg(kept);
}

QString NotTakenLabel(const QString& label, qsizetype length, int size)
{
    return QStringLiteral("%1 (%2 Zeichen, höchstens %3, nicht übernommen)").arg(label).arg(length).arg(size);
}

} // namespace exchange
