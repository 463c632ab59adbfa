#pragma once
// The import of one ISYBAU 96 or ISYBAU 2001 manhole file (S file) into the open project: the two
// header lines become a property, the survey named by the caller a survey of it, the "SI 1" lines
// survey days, each "SI 2" a manhole with one new inspection run, and the "SI 3" lines the run's
// observations. Every problem goes to the error log with its line and column and is counted; the
// data checker then checks the manholes of the import.
//
// As the section import: one transaction per run (a cancel or a failure leaves the project as it
// was, the logged problems excepted), blank fields overwrite stored values of the property too
// only with the empty-fields flag, the faulty-data flag keeps faulty records when set, and the
// code look-ups are answered from memory after their first use.

#include "FixedColumnImport.h"

#include <QHash>

#include <memory>
#include <optional>

class TabUSchacht;
class TabZustandSchacht;
class TabUntersuchungstag;

class Isybau96SReader : public FixedColumnImport {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "FQ61.ISybau96SReader")

public:
    Isybau96SReader();
    ~Isybau96SReader() override;

    // bAuswahl, lAuswahlId and bVerglSchaechte are accepted and have no effect.
    Q_INVOKABLE int Read(const QString& strDateiName, const QString& strLiegenschaft,
                         const QString& strUntersuchung, int iTyp, bool bAuswahl, int lAuswahlId,
                         bool bLeereFelder, bool bDatenFehler, bool bVerglSchaechte, bool bChkAscii);
    Q_INVOKABLE QString GetLiegenschaft(const QString& strDatei);

    // A code field of columns 16-19 split into the code and its numeric addition: "SBA1" gives
    // SBA and 1, "SA12" SA and 12; "SBA0", "SBAB" and "AB" have no addition.
    struct CodeField {
        QString code;
        std::optional<int> addition;
    };
    static CodeField SplitCode(const QVariant& field);

private:
    int32_t ReadHeader();
    int32_t ReadUntersuchung(int32_t lLiegenschaftId);
    void ReadSchaechte(int32_t lUntersuchungId);
    QString RecordKey();
    int32_t ReadUntersuchungstag(int32_t lUntersuchungId);
    int32_t ReadSchacht(int32_t lUntersuchungId, int32_t lUntersuchungstagId);
    // Positions on the manhole of a record (TabUSchacht.AddNew); False when its run is not read:
    // a manhole the same import delivered (148), one the survey holds while only new records are
    // added, or one entered by hand that holds a run (logged with its reason).
    bool TakeSchacht(const QString& name);
    enum class Observation { Stored, Refused, NextManhole };
    Observation ReadInspektion(int32_t lZustandId);
    void NextLineChecked();
    QVariant SchachtKuerzelId(const QString& code);

    QString m_liegenschaft;
    QString m_untersuchung;
    int m_typ = 0;
    bool m_leereFelder = false;
    bool m_datenFehler = false;

    QString m_previous;    // the previous record kind: "B", "1", "2" or "3"
    QString m_schachtName; // the manhole that receives the observations
    bool m_fromSI3 = false;

    std::unique_ptr<TabUSchacht> m_schacht;
    std::unique_ptr<TabZustandSchacht> m_zustand;
    std::unique_ptr<BulkRow> m_observations;
    std::unique_ptr<TabUntersuchungstag> m_tag;

    QHash<QString, QVariant> m_codes;
    IdCache m_linings;
};
