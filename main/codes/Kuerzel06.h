#pragma once
// The stored form of an ISYBAU 2006 code: the main code, then "-" and characterisation 1 when there
// is one, then "-" and characterisation 2 when there is one ("BAK-Z", "BAB-A-B", "BDC-Z").

#include <QString>
#include <QVariant>

#include <optional>

namespace codes {

// Joins main code and characterisations; an empty part is left out together with its dash
// ("BDC", "", "Z" gives "BDC-Z").
QString JoinKuerzel06(const QString& strKode, const QString& strChar1, const QString& strChar2);

// Splits a stored code at every "-": the first piece, the second or Null, the third or Null;
// further pieces are dropped. An empty code gives Null three times.
void SplitKuerzel06(const QString& code, QVariant& varKode, QVariant& varChar1, QVariant& varChar2);

// The split of the detail members: the main code is the first three characters; characterisation 1
// is the text between the first and the second dash (or all after the first dash), characterisation
// 2 the text after the second dash. A part that the code does not have is nothing: no dash, or a
// dash as first character, gives neither; a second dash with nothing after it gives no
// characterisation 2.
struct Kuerzel06Parts {
    QString kode;
    std::optional<QString> char1;
    std::optional<QString> char2;
};
Kuerzel06Parts SplitKuerzel06Details(const QString& code);

} // namespace codes
