#pragma once
// The condition-data reader of ISYBAU 2006 and 2013 XML files (formats "2006-10" and "2013-02"):
// one order of one condition-data collective into the open project: the property, the survey,
// its survey days, the sections and manholes with their runs, observations, classification
// results and films.
//
// The file is read as a stream: the small parts the import needs at hand (administrative
// data, the register of collectives, the orders), which come before the inspected objects, are
// kept in a document of their own; then one inspected object or one film list at a time is
// expanded, an object into a copy that holds at most the first 1,000 observations of each of its
// runs: the rest of a longer run is read one observation at a time from a second stream of the
// file, when the object's own data (which the schema puts partly after the observations) are
// written. Memory thus stays that of one object of ordinary size, however many observations one
// run holds. A file that proves not to be well formed on the way ends the read as if nothing had
// been read: the rows written are rolled back, and the error log keeps only the reason. The element paths, columns, lengths and value lists of every record are the tables below
// (zustand::), which the tests read too.
//
// An import is all or nothing: Read runs in one transaction, and a read that ends with -1 is rolled
// back whole (the Import row included); the problems it logged stay in the error log. A problem
// with one value is logged and counted, and reading goes on; an observation that fails is left out
// (its row is never written) and the next observation follows. Numbers are read as XML decimals
// (a point, never the user's locale); a text that is none is reported (1301), never stored as 0.
// Every value is read as its published XML Schema type defines it (xml/XsdLexical.h), not as one
// writer happens to write it: blanks around it, a sign and leading zeros of an integer (the keys of
// the orders are compared by value), a time zone of a date or a time (a time keeps its clock time
// as written, to the second), a token's inner white space; only what a column cannot hold is
// refused (1302).
#include "readers/XmlReaderPosition.h"

#include "isybau2006/Datenkollektiv.h"
#include "records/RecordFrame.h"
#include "xml/XmlDocument.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TabUHaltung;
class TabUSchacht;
class TabZustand;
class TabZustandSchacht;
class TabUntersuchungstag;
class tabFilm;
class TabFilmObjekt;
class TabFilmOffset;
namespace ado {
class Statement;
}
namespace forms {
class ProgressWindow;
}
namespace xml {
class DocumentBuilder;
class StreamReader;
}

namespace zustand {

// How one element's text reaches its column.
enum class Take {
    Text,        // at most length characters, cut when longer (1302); an empty element 1303
    Number,      // an XML decimal (1301 when it is none); empty or missing writes nothing
    SmallNumber, // a class: an XML decimal into a 16-bit whole-number column, as Number (1301 also
                 // when it lies outside the range of the column); a number that is none of the
                 // classes 0 to 5 is 1305 and writes nothing
    List,        // one of the values of list (1305 when not); empty or missing writes nothing
    AsIs,        // the text unchanged, only when not empty
    WhenPresent, // the text unchanged whenever the element exists (also empty)
    Date,        // an XML date, the date as written (a time zone does not move it), only when not
                 // empty (1301 when it is none)
    Time,        // an XML time: its clock time as written, to the second (a time zone and a fraction
                 // of a second are dropped), only when not empty (1301 when it is none)
    WholeNumber, // a 32-bit whole number, only when not empty (1301 when it is none)
    NodeText,    // the text, an empty text when the element is missing
    NumberText,  // an XML decimal into a text column: a whole number in its canonical form ("+007"
                 // gives "7"), any other number its text, trimmed (1301 when it is none); empty or
                 // missing writes nothing
    Boolean,     // an XML Boolean ("true", "false", "1", "0"; any number, 0 being False), only when
                 // not empty (1301 when it is none)
    Method,      // the inspection method: a code of the project's table Untersuchungsart; the codes
                 // of a 2013-02 file are translated (InspektionsverfahrenFromFormat), 1305 when none
};

// The published type of an element whose text a rule takes as a text (Text, AsIs, WhenPresent,
// NodeText): what of the text is its value.
enum class Lexical {
    String,  // xsd:string: the text as it stands
    Token,   // xsd:token: its collapsed form (tabs and line feeds blanks, runs of blanks one, none at
             // its ends)
    Integer, // xsd:integer (an order's key, say): its canonical form when it is one (" +01 " gives
             // "1"), else the text as it stands (a text of an earlier file)
};

// One row of a reading table: the element path (local names below the table's base element,
// separated by "/"), the column, how the value is taken, its length or list, the name the
// reports give the value (their %1), and the published type of a text.
struct FieldRule {
    QString path;
    QString column;
    Take take;
    int length = 0;
    QVariantList list;
    QString label;
    Lexical lexical = Lexical::String;
};

// Property (below Admindaten/Liegenschaft, Admindaten/Verwaltung and Datenkollektive).
const QList<FieldRule>& PropertyRules();       // below the property element
const QList<FieldRule>& AdministrationRules(); // below the administration element
// Section: the object, its basic data (RGrunddaten) and its rating (below OptischeInspektion).
const QList<FieldRule>& SectionRules();
const QList<FieldRule>& SectionBasicRules();
const QList<FieldRule>& SectionRatingRules();
const QList<FieldRule>& SectionRunRules();
// Manhole: the object, its basic data (KGrunddaten), its rating and its run.
const QList<FieldRule>& ManholeRules();
const QList<FieldRule>& ManholeBasicRules();
const QList<FieldRule>& ManholeRatingRules();
const QList<FieldRule>& ManholeRunRules();
// Observations (below RZustand or KZustand) and their classification (below Klassifizierung).
const QList<FieldRule>& SectionObservationRules();
const QList<FieldRule>& ManholeObservationRules();
const QList<FieldRule>& ClassificationRules();

// A reading table made ready for reading: the names of the first steps of its paths (and of
// further elements the reader looks up beside them), so that one pass over the children of the
// base element finds them all, and for each rule the rest of its path and the position of its
// column in a row of values.
struct CompiledRule {
    const FieldRule* rule = nullptr;
    int first = -1;      // position of the path's first step among the names
    xml::ChildPath rest; // the steps after the first
    int slot = -1;       // position of the column in a row (columns), -1 when it has none
};
struct CompiledRules {
    xml::ChildNames names;
    std::vector<CompiledRule> rules;
};
// The extra names come first, at their positions in extraNames; rules must outlive the result.
CompiledRules Compile(const QList<FieldRule>& rules, const QStringList& extraNames = {},
                      const QStringList& columns = {});

// The four parts of a time code: an integer, as the format types it, of the form "hhmmssff" (its
// value's digits filled with leading zeros to eight: "+02241310", "2241310" and "0002241310" are
// 02:24:13:10; the parts of a negative value are negative; a digit string beyond eight digits gives
// its first six and its last two digits as written), or "hh:mm:ss" or "hh:mm:ss:ff" (frames 0).
// Nothing for any other text.
struct Timecode {
    int32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
};
std::optional<Timecode> ParseTimecode(const QString& text);
// The same for a text given as UTF-8 (an element's text as the file holds it).
std::optional<Timecode> ParseTimecodeUtf8(QByteArrayView text);
// An XML decimal ("12", "-1.5", ".5"; blanks around it allowed); nothing for any other text.
std::optional<double> ParseDecimal(const QString& text);
// The same for a text given as UTF-8 (an element's text as the file holds it).
std::optional<double> ParseDecimalUtf8(QByteArrayView text);

} // namespace zustand

class IsyBau2006ZustReader : public XmlReaderPosition {
    Q_OBJECT
public:
    IsyBau2006ZustReader();
    ~IsyBau2006ZustReader() override;

    // The reason of the last failed PreRead or Read (a Read that returned -1 logs it too).
    QString ParseError() const { return m_parseError; }
    // Why the check after the last Read failed (the imported data stay stored, and the text says
    // so); empty when it did not fail, did not run, or the Read failed.
    QString CheckFailure() const { return m_checkFailure; }
    const QList<std::shared_ptr<Datenkollektiv>>& ZustandKollektion() const { return m_kollektion; }

    // 1 for "2006-10", 2 for "2013-02", 0 for any other or a missing version (with a message), -1
    // for a file the parser refuses (with its reason).
    int32_t GetFormat(const QString& strDatei);
    // Lists the condition-data collectives (Kollektivart 2) and their orders in ZustandKollektion;
    // 0, or -1 with ParseError. With bValidate the file is checked against the schema strSchema of
    // the program folder's "Schema".
    int32_t PreRead(const QString& strDatei, const QString& strSchema, bool bValidate);
    // Imports the order strAuftrag (designation, "<leer>" for none) of the collective strZustKoll
    // into the survey strUntersuchung of the property strLiegenschaft; the number of problems (the
    // reader's and those of the check afterwards), or -1 when nothing was imported.
    int32_t Read(const QString& strDatei, const QString& strZustKoll, const QString& strAuftrag,
                 const QString& strLiegenschaft, const QString& strUntersuchung, bool bLeereFelder,
                 bool bDatenFehler, int32_t iTyp);

    // The reader's problem count so far.
    int32_t Fehler() const { return m_errors; }

    // The kinds of content of a file that the import does not store: counted as the read passes
    // them (of the chosen collective and order only), and named at the end of the read, one
    // warning row (1309) a kind with its count.
    struct UnreadKind {
        enum : size_t {
            Geometry,           // Admindaten/Geometrie
            CollectivesComment, // Datenkollektive/Kommentar
            TightnessTest,      // Dichtheitspruefungen/Pruefung
            Structure,          // OptischeInspektion/Bauwerk
            Document,           // OptischeInspektion/Dokumente/Dokument
            Connection,         // RGrunddaten/Anschlussdaten
            SectionGroup,       // RZustand/Gruppe
            ManholeGroup,       // KZustand/Gruppe
            SectionParameter,   // RZustand/Parameter
            ManholeParameter,   // KZustand/Parameter
            FilmDataFile,       // Film/Datendateien/Datendatei
            Count
        };
    };
    // How many observations of a run are read with their object (ReadObjects), and how many bytes
    // of the file they may take: no more observations are read with it once that many are or their
    // elements have taken that many bytes (an observation of a comment of megabytes is read alone);
    // the rest of them are read one by one from a second stream of the file, after the object. Not
    // below 0.
    void setObservationsKept(int32_t kept) { m_observationsKept = std::max<int32_t>(kept, 0); }
    void setObservationBytesKept(qint64 bytes) { m_observationBytesKept = std::max<qint64>(bytes, 0); }

private:
    struct Target;
    struct KeptRecord;

    // A failure that ends the whole read (rolled back): its reason, which ParseError gives, and
    // whether a row of the error log names it already.
    struct ReadFailed {
        QString reason;
        bool logged = false;
        bool unreadable = false; // the file is no well-formed XML: the read leaves no trace but the reason
    };
    // Writes the row of a failure of the whole read that no other row names.
    void LogReason(const QString& reason);
    // Ends the read (ReadFailed, with the failure that ended it) when its transaction has ended by
    // itself (a write the disk refused, say), the edits begun dropped: what the read wrote or logged
    // from then on would be stored on its own. Every problem the read logs asks first, so that a
    // failure that a step logs and passes over ends the read there.
    void EndIfTransactionEnded();
    bool m_inTransaction = false; // the read's transaction is begun and not yet ended by the read

    bool LoadHeader(const QString& path);
    // Reads the stream up to the first inspected object or film list of the chosen collective
    // into m_header (as LoadHeader keeps it); true when the stream stands on that element.
    bool StreamHeader(xml::StreamReader& in);
    int32_t ReadLiegenschaft(const QString& name);
    int32_t ReadUntersuchung(const QString& name, int32_t propertyId);
    QVariant ReadUntersuchungstag(const xml::Node& inspektion, const QString& defaultPlace);
    // Reads the objects and films of the chosen collective; positioned: the stream stands on the
    // first of them (StreamHeader).
    void ReadObjects(xml::StreamReader& in, bool positioned);
    // The inspected object the stream stands on, copied with everything below it but the
    // observations of its runs: the first m_observationsKept elements of their containers are read
    // into m_readAhead as the stream passes them (once the copy holds the object's name; before, they
    // are copied), the positions of containers of more are kept in m_restOf; the stream stands on
    // the end of the object afterwards. level: 0 the object, 1 its inspection, 2 a run, 3 its
    // observations.
    xml::Document CopyObject(xml::StreamReader& in);
    void CopyBelow(xml::StreamReader& in, xml::DocumentBuilder& builder, const xml::Node& parent, int level,
                   bool manhole);
    void ReadObject(const xml::Node& anlage);
    void ReadHaltung(const xml::Node& anlage, int32_t anlagenTyp);
    void ReadHaltungZustand(int32_t haltungId, const xml::Node& inspektion, const QString& name);
    void ReadSchacht(const xml::Node& anlage);
    void ReadSchachtZustand(int32_t schachtId, const xml::Node& inspektion, const QString& name);
    void ReadObservations(int32_t runId, const QString& name, const xml::Node& inspektion, bool manhole);
    // A problem found in an observation, logged when the observation joins the rows of its run.
    struct HeldProblem {
        int32_t number = 0;
        QString nodeName;
        QString typ;
        QString name;
        QVariant parameters;
        std::optional<QString> value;
    };
    // An observation read but not yet among the rows of its run: its row in the order of the
    // table's columns, without the run (kept Null when the observation is left out, and when it has
    // joined), and the problems found in it.
    struct ReadObservationRow {
        QVariantList row;
        bool read = false; // the row holds the observation
        std::vector<HeldProblem> problems;
        uint8_t unread = 0; // what it holds that is not stored (kUnreadGroup, kUnreadParameter)
    };
    static constexpr uint8_t kUnreadGroup = 1;
    static constexpr uint8_t kUnreadParameter = 2;
    // Reads an observation into `into`; nothing is logged or written yet (TakeObservation).
    void ReadObservation(const QString& name, const xml::Node& obs, bool manhole, ReadObservationRow& into);
    // Logs the problems of an observation read and adds its row to the rows of the run to write.
    void TakeObservation(int32_t runId, ReadObservationRow& read);
    // The observations of the object being copied, read as the stream passes them (its section
    // run's, 0, and its manhole run's, 1): the first count of each list; the rest of each list is
    // kept Null for the next object.
    std::vector<ReadObservationRow> m_readAhead[2];
    size_t m_readAheadCount[2] = {0, 0};
    // Puts the observations read ahead back to Null: an object whose run is not read leaves them.
    void forgetReadAhead();
    // The element of the observations being written, as the log names it.
    QString observationElement() const;
    // The observations of the run left out of the object's copy, read from the second stream.
    void ReadRestOfObservations(int32_t runId, const QString& name, bool manhole);
    // Counts what an object's inspection holds that is not stored.
    void CountUnread(const xml::Node& inspektion);
    // Counts what the header holds that is not stored, and logs every kind counted.
    void LogUnreadContent();
    std::array<int32_t, UnreadKind::Count> m_unread{};
    void ReadFilme(const xml::Node& filme);
    void ReadFilm(const xml::Node& film);
    QVariant GetProfilartId(const QString& text, const QString& name, const xml::Node& grunddaten);

    // A value of the file for a column of a property or survey entered by hand (kept): written
    // only into an empty column; one that differs from the value entered is named (151, with the
    // element and the field label) and not written.
    void WriteKept(KeptRecord& record, const QString& column, const QVariant& value, const QString& label,
                   const xml::Node& element);
    // What a user added to the runs of a section or manhole that the import deleted (the record
    // class's TakeDroppedRuns): each hand-added observation is named at once (152, with the
    // object's element); a remark is held until the file's run of the object (of its direction)
    // is written, and named when the file does not bring it again (HeldRemarks).
    void NameDroppedRuns(std::vector<records::DroppedRun> dropped, int32_t objectId, bool manhole,
                         const QString& name, const xml::Node& anlage);
    // The remarks held for the object whose run was just written with that remark: named (153)
    // unless it is the remark held; a section's only of the run's direction.
    void HeldRemarksMet(int32_t objectId, bool manhole, const QString& direction, const QVariant& remark,
                        const xml::Node& inspektion);
    // The remarks held still when the objects are read: their runs the file did not bring again.
    void NameHeldRemarks();

    // Applies a table to the elements below base.
    void Apply(const QList<zustand::FieldRule>& rules, const xml::Node& base, Target& t);
    // Applies a table whose names are looked up already (the children of its base element).
    void Apply(const zustand::CompiledRules& rules, const xml::ChildElements& children, Target& t);
    // Applies one rule; slot is the position of its column in the target's row (-1: none).
    void Apply(const zustand::FieldRule& rule, const xml::Node& element, Target& t, int slot = -1);
    // A list rule of texts only, whose value is in its list, applied: true; false leaves the rule to
    // the text of the element.
    bool ListOfTexts(const zustand::FieldRule& rule, const xml::Node& element, Target& t, int slot);
    // A text for a column of size characters (0: any): as it is when it fits, else cut to the column
    // and reported (1302 with the label, the element's name when it is empty, and the lengths).
    QString Fitted(const QString& text, int size, const xml::Node& element, const QString& typ,
                   const QString& name, const QString& label);
    // value: the value the file held, for the problems of a value the reader refuses (1305).
    void LogXmlError(int32_t number, const xml::Node& node, const QString& typ, const QString& name,
                     const QVariant& parameters = QVariant(),
                     const std::optional<QString>& value = std::nullopt);
    void LogXmlError(int32_t number, const QString& nodeName, const QString& typ, const QString& name,
                     const QVariant& parameters = QVariant(),
                     const std::optional<QString>& value = std::nullopt);
    // The id of a code and its characterisations, given as the file holds them (UTF-8).
    int32_t CodeId(QByteArrayView code, QByteArrayView c1, QByteArrayView c2, bool manhole);
    // The id the code catalogue of the file's coding system gives a code and its characterisations.
    int32_t LookUpCodeId(const QString& code, const QString& c1, const QString& c2, bool manhole);

    QString m_parseError;
    QString m_checkFailure;
    QList<std::shared_ptr<Datenkollektiv>> m_kollektion;

    int32_t m_errors = 0;
    bool m_leereFelder = false;
    int32_t m_typ = 0;
    int32_t m_untersuchungId = 0;
    int32_t m_kodiersystem = 0;
    int32_t m_format = 1;     // 1 "2006-10", 2 "2013-02": the version of the file read
    QList<int32_t> m_methods; // the codes of the project's table Untersuchungsart
    QString m_auftragskennung; // the chosen order's key, as orderKey compares it
    QSet<QString> m_orderKeys;  // the keys of the collective's orders, likewise
    // Whether a key of the file (an object's or a film's Auftragskennung) names the chosen order, or
    // an order of the collective (by value: " 1 ", "01" and "+1" are one key).
    bool OfChosenOrder(const QString& key) const;
    bool OfOrderOfFile(const QString& key) const;
    // The names of the collective's inspected objects read so far (of every order), which its film
    // objects name.
    QSet<QString> m_fileObjects;
    QString m_kennung;
    xml::Document m_header; // administrative data, register and orders of the file
    xml::Node m_order;      // the chosen order in m_header
    int32_t m_objects = 0;  // objects of the chosen collective (PreRead)

    int32_t m_observationsKept = 1000;
    qint64 m_observationBytesKept = 1024 * 1024;
    // The positions of the containers of the observations of the object's section run (0) and
    // manhole run (1) whose observations the copy of the object does not hold all of (empty: it
    // holds them all), and the second stream they are read from.
    std::vector<int> m_restOf[2];
    int32_t m_restFrom[2] = {0, 0}; // the elements of such a container that the copy holds
    std::unique_ptr<xml::StreamReader> m_rest;

    std::unique_ptr<TabUHaltung> m_haltung;
    std::unique_ptr<TabUSchacht> m_schacht;
    std::unique_ptr<TabZustand> m_zustand;
    std::unique_ptr<TabZustandSchacht> m_zustandSchacht;
    std::unique_ptr<TabUntersuchungstag> m_tag;
    std::unique_ptr<tabFilm> m_film;
    std::unique_ptr<TabFilmObjekt> m_filmObjekt;
    std::unique_ptr<TabFilmOffset> m_filmOffset;
    std::unique_ptr<forms::ProgressWindow> m_progress;
    std::shared_ptr<ado::Statement> m_observationInsert[2]; // sections, manholes: prepared once per read
    QHash<QString, int32_t> m_codes;                        // code lookups of this read
    std::unordered_map<uint64_t, int32_t> m_packedCodes;    // those of short codes, by a packed key
    QString m_codeKey;                                      // the key of the code looked up last
    // The observations of a run are read first and written together after (WriteObservations), at
    // most 1,000 at a time:
    // the engine's inserts, one after another, keep its code and pages at hand in the processor's
    // caches, as the reading of the rows keeps its own. A problem logged meanwhile writes the rows
    // read before it first, so that the log keeps the order of the file.
    QVariantList m_observationRow;                  // the row of the observation being read
    std::vector<QVariantList> m_observationRows;    // rows read, in the order of the table's columns
    qsizetype m_observationsRead = 0;               // of m_observationRows, not written yet
    qsizetype m_observationBytes = 0;               // the bytes of their texts
    // Whether the rows read are to be written now: a thousand of them, or texts of megabytes.
    bool observationsToWrite() const;
    bool m_observationsOfManhole = false;
    QString m_observationsOf; // the name of their object
    bool m_writingObservations = false;
    // While an observation is read, the problems found in it go here instead of to the log.
    std::vector<HeldProblem>* m_heldProblems = nullptr;
    // The name of the object being copied (its first Objektbezeichnung), once the copy holds it:
    // its observations are read as the stream passes them from then on.
    std::optional<QString> m_copiedName;
    void WriteObservations();
    // The survey days this read has written: their rows' ids and the place last written.
    struct WrittenDay {
        QVariant id;
        QString place;
    };
    QHash<QDate, WrittenDay> m_days;
    QSet<int32_t> m_cutFirms; // the days whose firm this read has reported cut
    int m_firmSize = 0;       // of the survey day's firm
    // The sizes of the columns of an observation row of sections (0) and manholes (1).
    std::vector<int> m_observationSizes[2];
    // The remarks of runs this read deleted, held until the file's run of their object is written.
    struct HeldRemark {
        int32_t objectId = 0;
        bool manhole = false;
        QString name;
        records::DroppedRun run;
    };
    std::vector<HeldRemark> m_heldRemarks;
};
