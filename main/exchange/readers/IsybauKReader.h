#pragma once
// The import of one ISYBAU 96 network master file (K file): master data of sections that exist
// already in one survey of one property of the open project. Each "KH" section line finds its
// section by name among the sections of that survey and fills (mode 0) or overwrites (any other
// mode) its profile, length, sewer kind, medium, material, street, protection zone, subsoil and
// groundwater columns; on request the section's manhole names are compared with the file. The
// other record kinds ("K ", "KS", "KT") are only checked for their order. Nothing is created but
// the run's Import row, and the data checker does not run afterwards.
//
// Every problem goes to the error log with its line and column and is counted; the result of a
// run is that count, 1 when the run failed. The run is one transaction (FixedColumnImport): a
// failure leaves the project as it was, the logged problems excepted; so does a survey that is
// not found, which is logged as nothing imported.
//
// Fill-empty mode (0) never writes Null over a stored value, the length included: a blank field
// of the file leaves the stored value alone there even when blank fields may write Null.

#include "FixedColumnImport.h"

#include <memory>

class TabUHaltung;

class IsybauKReader : public FixedColumnImport {
    Q_OBJECT

public:
    IsybauKReader();
    ~IsybauKReader() override;

    // The property name of the file's first line, trimmed; "" when the file is no K file of version
    // "0196" (after a message box), the name is blank, or after an error (shown).
    Q_INVOKABLE QString GetLiegenschaft(const QString& strDatei);
    // iTyp 0: fill only empty columns, else overwrite all columns. bLeereFelder: a blank field may
    // write Null (in the overwrite mode only). bVerglSchaechte: compare the manhole names.
    // bAuswahl, lAuswahlID and bDatenFehler have no effect. Raises nothing; a file that cannot be
    // opened gives 1 with the error logged.
    Q_INVOKABLE int Read(const QString& strDateiName, const QString& strLiegenschaft,
                         const QString& strUntersuchung, int iTyp, bool bAuswahl, int lAuswahlID,
                         bool bLeereFelder, bool bDatenFehler, bool bVerglSchaechte, bool bChkAscii);

private:
    int32_t FindUntersuchung(const QString& liegenschaft, const QString& untersuchung) const;
    void ReadRecords(int32_t lUntersuchungId);
    void ReadSectionLine1();
    void ReadSectionLine2();
    bool FindSection(const QString& name);
    // With the compare option, 141 when the stored manhole name is present and differs; the stored
    // name is never changed.
    void CompareManhole(const char* column, const QVariant& name, const QString& which);
    // The change notice 135 of a compared column: its stored value is Null, or (overwrite mode) it
    // differs from the file's value.
    void Notice(const char* column, const QString& label, const QVariant& value);
    // The update rule of a column: the file's value goes in when the mode is overwrite or the column
    // is empty (a Null only with the empty-fields flag).
    void Choose(const char* column, const QVariant& value);
    // A coded value whose code is the Id of a reference row: 138 when blank, the column chosen when
    // the row exists, else the notFound entry.
    void ChooseCodeId(const char* column, const QString& label, const QVariant& code, int notFound,
                      const std::function<QVariant(const QVariant&)>& kuerzel);

    bool m_allColumns = false;
    bool m_compare = false;
    QString m_state;   // "", "A", "B", "1" or "2": the record kind read last
    QString m_section; // the name of the last section line 1
    std::unique_ptr<TabUHaltung> m_haltung;
};
