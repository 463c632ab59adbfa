#pragma once
// The two summary writers of the chosen surveys of one property: MorvaskHWriter writes one line
// per section inspection run (profile height, classes, the HL value and the density of assessable
// observations of the section), MorvaskSWriter one line per manhole inspection run (classes and
// its number of observations); a line with place and date stands before the runs of each survey
// date. Both return 0; a file that cannot be opened gets nothing.

#include "FixedColumnExport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class MorvaskHWriter : public FixedColumnExport {
public:
    MorvaskHWriter();
    int32_t WriteH(const QVariant& lUntersuchungstagID, const QString& strDateiName,
                   const QString& strLiegenschaft, const QStringList& colUntersuchung, int iTyp,
                   bool bAuswahl, int32_t lAuswahlID, bool bLeereFelder, bool bDatenFehler);
};

class MorvaskSWriter : public FixedColumnExport {
public:
    MorvaskSWriter();
    int32_t WriteS(const QVariant& lUntersuchungstagID, const QString& strDateiName,
                   const QString& strLiegenschaft, const QStringList& colUntersuchung, int iTyp,
                   bool bAuswahl, int32_t lAuswahlID, bool bLeereFelder, bool bDatenFehler);
};
