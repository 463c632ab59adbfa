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
//
// The file is read as a stream, as the condition-data reader reads it: a first pass checks that it
// is well formed and keeps all but the objects of the collectives at hand (in a document of their
// own, with the number of objects of each master-data collective); the second pass expands one
// object at a time. An import is all or nothing: Read runs in one transaction, and a read that ends
// with -1 is rolled back whole (the Import row included); the problems it logged stay in the log.
#include "readers/XmlReaderPosition.h"

#include "isybau2006/Datenkollektiv.h"
#include "xml/XmlDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TabUHaltung;
class TabUSchacht;
namespace ado {
class Recordset;
}
namespace xml {
class StreamReader;
}

namespace stamm {

// How the value of one element reaches its column.
enum class Take {
    Profile,  // a profile code, looked up by Art_Profil.IsybauID (132 when none has it); an empty
              // element stores nothing
    Material, // a code of Art_Material (a code the table lacks stores nothing)
    Drainage, // a code of Art_Kanal (142 when the table lacks it)
    Number,   // an XML decimal (1301 when it is none); empty or missing stores nothing
    List,     // a whole number of the list (1301 when it is no number, 1305 when not in the list)
};

// One value of an object, in the order the reader takes them: the element that holds it (a path
// below the object; empty: the object itself; when missing, none of its values is taken), the
// value's element below that (a second path taken where the first is missing), the column, how it
// is taken, the name the reports give it (their %1) and the list of a list value.
struct ValueRule {
    QString container;
    QString path;
    QString column;
    Take take;
    QString label;
    QList<int> list = {};
    QString fallback = {};
    bool afterProfile = false; // taken only when the object's profile code was stored
};

// Sections ("Haltung/Leitung") and manholes ("Schacht").
const QList<ValueRule>& SectionRules();
const QList<ValueRule>& ManholeRules();

struct CompiledRule; // a rule with its paths split once

} // namespace stamm

class IsyBau2006StReader : public XmlReaderPosition {
    Q_OBJECT
public:
    IsyBau2006StReader();
    ~IsyBau2006StReader() override;

    // The reason of the last failed PreRead or Read (a Read that returned -1 logs it too).
    QString ParseError() const { return m_parseError; }
    const QList<std::shared_ptr<Datenkollektiv>>& StammKollektion() const { return m_stammKollektion; }

    // 2 for "2013-02", 1 for "2006-10", 0 otherwise (with a message when the file has no version),
    // -1 for a file the parser refuses (with its reason).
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
    class Run;     // the run over the objects of one collective

    // A failure that ends the whole read (rolled back): its reason, which ParseError gives, and
    // whether a row of the error log names it already.
    struct ReadFailed {
        QString reason;
        bool logged = false;
    };

    // The first pass over the file: the document of everything but the objects of the collectives
    // and, for each master-data collective in document order, its identifier and its objects.
    struct Collective {
        QVariant kennung; // Null when the collective has no Kennung
        int32_t objects = 0;
    };
    bool LoadHeader(const QString& path, QList<Collective>* collectives = nullptr);
    // The second pass: the objects of the collectives with that identifier into the survey.
    void ReadObjects(xml::StreamReader& in, const QList<Collective>& collectives, const QString& kennung,
                     int32_t surveyId);
    void ReadObject(const xml::Node& anlage);
    static bool FindRow(ado::Recordset& rs, const QHash<QString, QVariant>& rows, const QString& name);
    void ReadHaltung(const xml::Node& anlage, const QString& name);
    void ReadSchacht(const xml::Node& anlage, const QString& name);
    // The values of a table below the object into the target's row.
    void Apply(const std::vector<stamm::CompiledRule>& rules, const xml::Node& anlage, Target& t);
    // A read that failed as a whole: the reason as ParseError and in a row of the error log; -1.
    int32_t Failed(const QString& reason);
    // Runs the update of one object; a failure is logged, counted and the row's changes dropped.
    void updateObject(const std::function<void()>& update);

    bool SetRefValue(Target& t, const QString& column, const QVariant& id, const xml::Node& element,
                     const QString& label);
    void SetNumValue(Target& t, const QString& column, const xml::Node& element, const QString& label);
    void SetListValue(Target& t, const QString& column, const xml::Node& element, const QString& label,
                      const QList<int>& list);
    int32_t GetProfilartId(const QString& code, const xml::Node& element, const QString& name);
    // wert: the value the file held, for the problems of a value the reader refuses (1305).
    void LogXmlError(int32_t number, const xml::Node& node, const QString& typ, const QString& value,
                     const QVariant& parameters, const std::optional<QString>& wert = std::nullopt);

    QString m_parseError;
    QList<std::shared_ptr<Datenkollektiv>> m_stammKollektion;
    int32_t m_errors = 0;
    bool m_overwrite = false;
    xml::Document m_header; // the file without the objects of its collectives (first pass)
    std::unique_ptr<TabUHaltung> m_haltung;
    std::unique_ptr<TabUSchacht> m_schacht;
    // The rows of the run's sections and manholes by name (case-folded, as the recordset compares
    // names): the bookmark of the first row of each name, the row that FindByName finds.
    QHash<QString, QVariant> m_sectionRows;
    QHash<QString, QVariant> m_manholeRows;
};
