#pragma once
// The import of one ISYBAU 96 or ISYBAU 2001 section file (H file) into the open project: the two
// header lines become a property, the survey named by the caller a survey of it, the "HI 1" lines
// survey days, each "HI 2"/"HI 3" block a section with one inspection run, and the "HI 4" lines the
// run's observations. Every problem goes to the error log with its line and column and is counted;
// the data checker then checks what was imported.
//
// The run is one transaction (FixedColumnImport): a cancel or an unexpected failure leaves the
// project as it was, the logged problems excepted. Sections, runs and observations are written
// through the record classes over the shared recordsets, whose saves the data layer keeps
// prepared; the code and reference look-ups are answered from memory after their first use.

#include "FixedColumnImport.h"

#include <QHash>

#include <memory>

class TabUHaltung;
class TabZustand;
class TabUntersuchungstag;
class TabAuswahl;

class Isybau96HReader : public FixedColumnImport {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "FQ61.ISybau96HReader")

public:
    Isybau96HReader();
    ~Isybau96HReader() override;

    // The import run; the problem count plus the data checker's count. Raises 0x800403E9 when the
    // file cannot be opened (nothing is written then).
    Q_INVOKABLE int Read(const QString& strDateiName, const QString& strLiegenschaft,
                         const QString& strUntersuchung, int iTyp, bool bAuswahl, int lAuswahlID,
                         bool bLeereFelder, bool bDatenFehler, bool bASCII);
    // The property name of a file's first header line, trimmed; "" when the file has no valid
    // first line, the field is blank, or after an error (shown in a message box).
    Q_INVOKABLE QString GetLiegenschaft(const QString& strPath, bool bASCII);

private:
    int32_t ReadLiegenschaft();
    int32_t ReadUntersuchung(int32_t lLiegenschaftId);
    void ReadHaltungen(int32_t lUntersuchungId);
    int32_t ReadUntersuchungstag(int32_t lUntersuchungId);
    int32_t ReadHaltung(int32_t lUntersuchungId, int32_t lUntersuchungstagId, QString& strName);
    void ReadInspektion(int32_t lZustandId, const QString& strName);
    bool IsInAuswahl(const QString& strName);
    int32_t KuerzelId(const QString& code);
    QVariant MaterialId(const QString& code);
    QVariant InnenschutzId(const QString& code);

    QString m_liegenschaft;
    QString m_untersuchung;
    int m_typ = 0;
    bool m_auswahl = false;
    int32_t m_auswahlId = 0;
    bool m_leereFelder = false;
    bool m_datenFehler = false;

    std::unique_ptr<TabUHaltung> m_haltung;
    std::unique_ptr<TabZustand> m_zustand;
    std::unique_ptr<BulkRow> m_observations;
    std::unique_ptr<TabUntersuchungstag> m_tag;
    std::unique_ptr<TabAuswahl> m_auswahlTab;

    IdCache m_codes;
    IdCache m_materials;
    IdCache m_linings;
};
