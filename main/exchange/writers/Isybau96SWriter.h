#pragma once
// The export of one ISYBAU 96 or ISYBAU 2001 manhole file (S file) for one property: its two header
// lines, then for each survey day the manholes surveyed on it with their observations, from the
// project database. A manhole name is written once; later rows of the name are logged and left out.
//
// Result as the section writer's (FixedColumnExport): the problems logged, -1 when nothing is to be
// exported; a failed, cancelled or unwritable export counts as a problem and leaves no file.
//
// A code that takes a numeric addition is written with it in columns 16-19; an addition that does
// not fit there beside the code ("SWM" with 10) is written so that the import reads it back: SWM1
// in columns 16-19 and the digit 0 in column 20.

#include "FixedColumnExport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class Isybau96SWriter : public FixedColumnExport {
public:
    Isybau96SWriter();
    ~Isybau96SWriter();

    int32_t WriteS(const QVariant& lUntersuchungstagID, const QString& strDateiName,
                   const QString& strLiegenschaft, const QStringList& colUntersuchung, int iTyp,
                   bool bAuswahl, int32_t lAuswahlID, bool bLeereFelder, bool bDatenFehler);

    // Columns 16-20 of an observation: the code with its numeric addition (4 columns) and the text
    // addition (1 column), as the import reads them back.
    struct CodeColumns {
        QString code;       // columns 16-19 (longer than 4 when it does not fit)
        QVariant textDigit; // column 20
    };
    static CodeColumns EncodeCode(const QString& code, bool takesAddition, const QVariant& numZusatz,
                                  const QVariant& textzusatz);

private:
    void WriteManhole(const ado::RecordsetPtr& row);
    void WriteObservations(const QVariant& zustandId, const QVariant& name);
    // Of a selection: 906 for each manhole name of its sections that no manhole with a run on a
    // survey day bears, with the section's Id (such a manhole cannot be exported).
    void LogManholesNotFound(int32_t lAuswahlID);
};
