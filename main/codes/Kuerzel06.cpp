/*
 * Joins code parts with dashes and splits them again in two ways. Joining does not record which
 * characterisation was empty: "BDC", "", "Z" gives "BDC-Z", and both splits then return Z as
 * characterisation 1.
 */
#include "codes/Kuerzel06.h"

namespace codes {

QString JoinKuerzel06(const QString& strKode, const QString& strChar1, const QString& strChar2)
{
    QString code = strKode;
    if (!strChar1.isEmpty())
        code += QLatin1Char('-') + strChar1;
    if (!strChar2.isEmpty())
        code += QLatin1Char('-') + strChar2;
    return code;
}

void SplitKuerzel06(const QString& code, QVariant& varKode, QVariant& varChar1, QVariant& varChar2)
{
    if (code.isEmpty()) {
        varKode = QVariant();
        varChar1 = QVariant();
        varChar2 = QVariant();
        return;
    }
    const QStringList pieces = code.split(QLatin1Char('-'));
    varKode = pieces.at(0);
    varChar1 = pieces.size() > 1 ? QVariant(pieces.at(1)) : QVariant();
    varChar2 = pieces.size() > 2 ? QVariant(pieces.at(2)) : QVariant();
}

// Unlike SplitKuerzel06, this keeps further dashes in characterisation 2: "BAB-A-B-C" gives "B-C"
// here and "B" there.
Kuerzel06Parts SplitKuerzel06Details(const QString& code)
{
    Kuerzel06Parts parts;
    parts.kode = code.left(3);
    const qsizetype first = code.indexOf(QLatin1Char('-'));
    if (first <= 0)
        return parts;
    const qsizetype second = code.indexOf(QLatin1Char('-'), first + 1);
    if (second < 0) {
        parts.char1 = code.mid(first + 1);
        return parts;
    }
    // In "BAB-A-B" the dashes are at 3 and 5, so the length is 5 - 3 - 1 = 1.
    parts.char1 = code.mid(first + 1, second - first - 1);
    if (second + 1 < code.size())
        parts.char2 = code.mid(second + 1);
    return parts;
}

} // namespace codes
