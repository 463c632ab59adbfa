#pragma once
// The master-data reader of ISYBAU 2006 and 2013 XML files: it lists the master-data collectives
// of a file (PreRead) and writes selected values of their objects into the sections and manholes
// that already exist in one survey (Read): profile, material, length, drainage type and
// environment values of sections; drainage type, depth and environment values of manholes. It never
// adds, deletes or renames an object; an object without a counterpart is logged (139, 140).
//
// Update modes: overwrite (bLeereFelder True) replaces the stored value and logs 136 when it
// differed; fill-empty stores only into Null columns. Numbers are read with "." as the decimal
// separator whatever the user's locale; a value that is no such number is logged (1301), a list
// value outside its list too (1305). Every problem, also a value the database refuses, writes one
// error-log row and counts; Read returns the count.
#include "readers/XmlReaderPosition.h"

#include "isybau2006/Datenkollektiv.h"
#include "xml/XmlDocument.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class TabUHaltung;
class TabUSchacht;

class IsyBau2006StReader : public XmlReaderPosition {
    Q_OBJECT
public:
    IsyBau2006StReader();
    ~IsyBau2006StReader() override;

    // The reason of the last failed PreRead or Read (a Read that returned -1 logs it too).
    QString ParseError() const { return m_parseError; }
    const QList<std::shared_ptr<Datenkollektiv>>& StammKollektion() const { return m_stammKollektion; }

    // 2 for "2013-02", 1 for "2006-10", 0 otherwise (with a message when the file has no version).
    int32_t GetFormat(const QString& strDatei);
    // Lists the master-data collectives (Kollektivart 1) in StammKollektion; 0, or -1 with
    // ParseError. With bValidate the file is validated against the schema strSchema of the
    // program's folder "Schema".
    int32_t PreRead(const QString& strDatei, const QString& strSchema, bool bValidate);
    // The run over the collective strStamKoll into the survey of the property; the number of
    // error-log rows written, or -1 when the file does not load, has no master-data collective or
    // the run fails.
    int32_t Read(const QString& strDatei, const QString& strStamKoll, const QString& strLiegenschaft,
                 const QString& strUntersuchung, bool bLeereFelder, bool bDatenFehler);

    // The Id of the survey of that name in the property of that name (the first found); 0 when none.
    static int32_t FindUntersuchungByNames(const QString& strUntersuchung, const QString& strLiegenschaft);

private:
    struct Target; // the row being updated, its table object and labels

    void ReadAbwTechnAnlagen(const xml::Node& kollektiv, int32_t surveyId);
    void ReadHaltung(const xml::Node& anlage, const QString& name);
    void ReadSchacht(const xml::Node& anlage, const QString& name);
    // A read that failed as a whole: the reason as ParseError and in a row of the error log; -1.
    int32_t Failed(const QString& reason);
    // Runs the update of one object; a failure is logged, counted and the row's changes dropped.
    void updateObject(const std::function<void()>& update);

    // The drainage type (142 with the type text when Art_Kanal lacks the code) and the environment
    // values (the manhole's list of water-protection zones is longer than the section's).
    void ReadEntwaesserungsart(Target& t, const xml::Node& anlage, const QString& typ);
    void ReadUmweltparameter(Target& t, const xml::Node& anlage, const QList<int>& schutzzonen);
    bool SetRefValue(Target& t, const QString& column, const QVariant& id, const xml::Node& element,
                     const QString& label);
    void SetNumValue(Target& t, const QString& column, const xml::Node& element, const QString& label);
    void SetListValue(Target& t, const QString& column, const xml::Node& element, const QString& label,
                      const QList<int>& list);
    int32_t GetProfilartId(const QString& code, const xml::Node& element, const QString& name);
    void LogXmlError(int32_t number, const xml::Node& node, const QString& typ, const QString& value,
                     const QVariant& parameters);

    QString m_parseError;
    QList<std::shared_ptr<Datenkollektiv>> m_stammKollektion;
    int32_t m_errors = 0;
    bool m_overwrite = false;
    std::unique_ptr<TabUHaltung> m_haltung;
    std::unique_ptr<TabUSchacht> m_schacht;
};
