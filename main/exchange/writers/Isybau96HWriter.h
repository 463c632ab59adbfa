#pragma once
// The export of one ISYBAU 96 or ISYBAU 2001 section file (H file) for one property: its two header
// lines, then for each survey day the sections surveyed on it with their condition records and
// observations, from the project database.
//
// Result: the number of problems logged, -1 when nothing is to be exported. An export that ends
// in an error or a cancel, or whose file cannot be written, logs that as a problem (so the result
// is above 0 and the export is never reported as faultless) and removes its partial file.
//
// A new survey-day record starts whenever the date, the firm or the place of the next condition
// record differs from the last one written.

#include "FixedColumnExport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class Isybau96HWriter : public FixedColumnExport {
public:
    Isybau96HWriter();
    ~Isybau96HWriter();

    // lUntersuchungstagID, iTyp, bLeereFelder and bDatenFehler are taken and not used.
    int32_t Writex(const QVariant& lUntersuchungstagID, const QString& strDateiName,
                   const QString& strLiegenschaft, const QStringList& colUntersuchung, int iTyp,
                   bool bAuswahl, int32_t lAuswahlID, bool bLeereFelder, bool bDatenFehler);

private:
    struct Run;
    void WriteRecord2(const Run& run);
    void WriteRecord3(const Run& run);
    void WriteRecord4(const Run& run);
    QString Kuerzel(const QVariant& id);

    QHash<int32_t, QString> m_codes;
};
