#pragma once
// The frame that the readers of the ISYBAU 96/2001 fixed-column exchange files (section files,
// manhole files) share: the line reader FortranInput of the file, the position properties that the
// error logger reads, the field reads with their field checks, the record keys, the problem count,
// the row of the table Import, the date rule and the one transaction of a run.
//
// A run is all or nothing: BeginRun opens the transaction before the Import row is written, and a
// run that is cancelled or fails is rolled back whole (the Import row included), so that the
// project is as it was. The rows the run logged to FehlerLog are kept: they are read before the
// rollback and written again after it. The shared recordsets are read again after a rollback.
// Failure() tells the caller why a run failed (not for a cancel), or why the check after a run
// whose data are stored failed.
//
// The clock that dates in a file are checked against is settable (tests fix it).

#include "readers/IdCache.h"

#include "records/RecordFrame.h"

#include "errors/ReaderPosition.h"
#include "errors/RuntimeError.h"

#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "forms/Progress.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fixedcolumn {
class FixedColumnReader;
}
class TabLiegenschaft;
class TabUntersuchung;
class TabUntersuchungstag;
class Checker;

class FixedColumnImport : public QObject, public ReaderPosition {
    Q_OBJECT
    Q_INTERFACES(ReaderPosition)
    Q_PROPERTY(int ImportVersion READ ImportVersion WRITE setImportVersion)
    Q_PROPERTY(int AktZeile READ AktZeile)
    Q_PROPERTY(short AktSpalte READ AktSpalte)
    Q_PROPERTY(int AktDatensatzID READ AktDatensatzID)
    Q_PROPERTY(QString AktFeld READ AktFeld)
    Q_PROPERTY(QString AktTabelle READ AktTabelle)
    Q_PROPERTY(int FehlerAnzahl READ FehlerAnzahl)
    Q_PROPERTY(QString Datei READ Datei)
    Q_PROPERTY(QString strDatei READ strDatei)
    Q_PROPERTY(int ImportID READ ImportID)

public:
    using Clock = std::function<QDateTime()>;

    ~FixedColumnImport() override;

    // 1 ISYBAU 96 ("0196"), 2 ISYBAU 2001 ("0601"); storing any value but 2 stores 1.
    int ImportVersion() const { return m_version; }
    void setImportVersion(int version) { m_version = version == 2 ? 2 : 1; }

    int32_t AktZeile() const override;
    int16_t AktSpalte() const override;
    QString AktFeld() const override;
    QString AktTabelle() const override { return QStringLiteral("<aktuelle Tabelle>"); }
    int32_t AktDatensatzID() const override { return m_datensatzId; }
    int32_t ImportID() const override { return m_importId; }
    QString Datei() const override { return m_datei; }
    int FehlerAnzahl() const { return m_fehler; }
    QString strDatei() const { return m_strDatei; }
    // Why the last run failed as a whole (its first failure), or why the check after it failed
    // (then with the note that the imported data are stored); empty when neither failed or the
    // run was cancelled.
    const QString& Failure() const { return m_failure; }

    // The clock of the date checks (basic::Now unless set; an empty one restores it).
    void setClock(Clock clock);
    QDateTime now() const;

protected:
    // source: the error source of the open failure ("FQ61.ISybau96HReader"); keys: the record
    // keys in their order.
    FixedColumnImport(QString source, QStringList keys);

    // The ids of what a section or manhole import wrote its records below (0: nothing).
    struct RunIds {
        int32_t liegenschaft = 0;
        int32_t untersuchung = 0;
    };
    // What is read again after the check of a committed run: every recordset of the command
    // catalogue, or only the error log's.
    enum class AfterCheck { RequeryAll, RequeryErrorLog };
    // A table whose new rows the run writes through prepared statements of its own (a BulkRow)
    // instead of through its shared recordset: after the commit the recordset takes the rows in
    // (exchange::WrittenRows) and is not read again with the others.
    struct BulkTable {
        QString recordset;
        QString table;
        QString parent; // the parent column the recordset is ordered by
    };
    // A new row of a table, written through a prepared INSERT on the project's connection. The
    // values are set as the record classes set them on a new row of their shared recordset: a Null
    // is written only while the null flag is on, and a column that is not set is left out of the
    // INSERT (the table's default applies). One statement is prepared per set of columns written.
    class BulkRow {
    public:
        BulkRow(QString table, QStringList columns);
        void setNullFlag(bool on) { m_nullFlag = on; }
        // Starts a new row: no column set.
        void start();
        // column: the position in the list given to the constructor; the value is taken over.
        void set(int column, QVariant value);
        // The same for a whole number, a real number or a text read from a field (no value: Null),
        // held without a QVariant.
        void setInt(int column, std::optional<int32_t> value);
        void setReal(int column, std::optional<double> value);
        void setText(int column, std::optional<QString> value);
        // Inserts the row; a database error raises as the data layer raises it.
        void write();

    private:
        // The value of a column set since start.
        using Slot = ado::Statement::Value;
        // Marks column set with a Null (false when a Null leaves the column out).
        bool setNull(int column);
        // Sets column to a value of the kind held in field (none: Null).
        template <class T, class Field>
        void put(int column, std::optional<T>&& value, typename Slot::Kind kind, Field Slot::*field)
        {
            if (!value) {
                setNull(column);
                return;
            }
            Slot& slot = m_slots[size_t(column)];
            slot.kind = kind;
            slot.*field = std::move(*value);
            m_set |= uint64_t(1) << column;
        }
        QString m_table;
        QStringList m_columns;
        std::vector<Slot> m_slots;
        uint64_t m_set = 0; // bit k: column k is set
        bool m_nullFlag = false;
        QHash<uint64_t, ado::StatementPtr> m_inserts;
        uint64_t m_lastSet = 0; // the set of columns of the last row written, with its INSERT
        ado::Statement* m_lastInsert = nullptr;
    };
    // A section or manhole import from the opening of its file to its result: OpenDatei (which
    // raises when the file cannot be opened), read, the end of the transaction (committed when the
    // run neither failed nor was cancelled); then, for a committed run, every recordset of the
    // command catalogue read again (so that the check names the new records), the data checker
    // through check when a property and a survey were written, and the requery of afterCheck (of
    // every recordset only when the check looked at the data: one that did not run left the
    // recordsets as the first requery read them). The problem count plus the checker's count; an
    // unexpected error is shown, the run rolled back and the problem count returned.
    // bulk: the tables whose rows read writes through BulkRows; their shared recordsets take the
    // rows in after the commit and are left out of both requeries.
    // A file whose first line (blank lines in front of it passed over, with one row 120) does not
    // begin with the first record key (the header of the kind: "H ", "S ") is refused before the
    // run's transaction: one row of the error log with the reason ("Die Datei ist keine
    // ISYBAU-<fileKind>: ..."), the run failed with that reason, nothing written; the result is 1.
    // So is a file that begins with the byte-order mark of UTF-8 and holds a byte that is no UTF-8
    // (RefuseInvalidUtf8). A file that begins with that mark is read as UTF-8, its columns counting
    // characters; any other in its code page (oem), a byte a column.
    int CheckedRun(const QString& path, bool oem, const QString& caption, const QString& fileKind,
                   const std::function<RunIds()>& read,
                   const std::function<int32_t(Checker&, const RunIds&)>& check, AfterCheck afterCheck,
                   const QList<BulkTable>& bulk = {});
    // Opens the file and shows the progress window (first line, caption); raises 0x800403E9 when
    // it cannot be opened, with the system's sentence "Kann Datei '<path>' nicht öffnen." and the
    // reason (no file there, a folder ...). Then the run's transaction and its Import row
    // (BeginRun), and the row 120 of blank lines in front of the first record.
    void OpenDatei(const QString& path, bool oem, const QString& firstLine, const QString& caption);
    void OpenFile(const QString& path, bool oem, const QString& firstLine, const QString& caption);
    void BeginRun();
    // Ends the run's transaction: committed when ok, else rolled back (FehlerLog rows kept). A
    // transaction that the engine has ended itself (a full disk) fails the run, with the first
    // database error it logged as the reason. Closes the file. Safe to call when nothing was opened.
    void EndRun(bool ok);
    bool runOpen() const { return m_transaction; }

    // ---- Field reads (each followed by the field check) -----------------------------------------
    QString FeldA(int width);
    QVariant FeldATrim(int width); // text or Null
    QVariant FeldI(int width);     // int or Null
    QVariant FeldF(int width, int decimals);
    // The same reads as FeldATrim, FeldI and FeldF, their value held without a QVariant (none: Null).
    std::optional<QString> fieldText(int width);
    std::optional<int32_t> fieldInt(int width);
    std::optional<double> fieldReal(int width, int decimals);
    void Skip(int width) { fieldText(width); }
    void CheckFeldStatus();

    // ---- Problems --------------------------------------------------------------------------------
    void LogDateiFehler(int number, const std::optional<QVariant>& parameter = std::nullopt);
    void LogReihenfolge(const QString& expected, const QString& found);
    // Inside a catch block: a database error of the run (LogDBError), counted. One that ended the
    // run's transaction (a full disk) is raised again: the run cannot go on.
    void LogDbProblem();
    // The same for the error of a record the run writes, logged with the reader's position
    // (LogImportDBError).
    void LogRecordDbProblem();
    // The survey day of the records that follow, as ReadUntersuchungstag found it: a day that
    // updating existing records (fqUpdate) does not find is refused with its reason, and so are
    // the runs of its records, which keep the runs they have (SkipRunOfRefusedDay).
    void NoteSurveyDay(const com::ComError* refused);
    // Whether the run of the named record (entity: "der Haltung", "des Schachts") falls under a
    // refused day: then it is logged with the day's reason and the record is not to be written.
    bool SkipRunOfRefusedDay(const QString& entity, const QString& name);
    void Count() { ++m_fehler; }
    // Polls the cancel button of the progress window; a cancel is logged and counted, and the run
    // then ends rolled back.
    bool CancelRequested();
    // Inside a catch block: the unexpected error of a record loop, logged and counted; the run then
    // ends rolled back. reader: the class name the entry begins with.
    void LogLoopFailure(const QString& reader);
    // Inside a catch block: a database error of a step that the run cannot go on without (the
    // property, the survey), logged and counted; the run then ends rolled back.
    void LogDbFailure();
    // The run fails as a whole (it ends rolled back); its Failure is the first reason, or the error
    // that refused the run's Import row (a file opened for reading only refuses every row alike).
    void Failed(const QString& reason);
    // Neither cancelled nor failed.
    bool RunOk() const { return !m_cancelled && !m_failed; }

    // ---- Records ---------------------------------------------------------------------------------
    bool IsRecordKey(const QString& text) const;
    void NextRecord();
    // The record key of the current line, trimmed (Null at the end of the file).
    QVariant Key() { return FeldATrim(4); }
    bool AtEnd() const;

    // The property name of a file's first header line (key: "H ", "S " or "K "), trimmed; "" when
    // the file has no first header line of the version, the name is blank, or after an error (each
    // shown in a message box). version: the version text the line must carry (else that of the
    // import version), versionMessage the catalogue entry shown when it does not. Reads no field
    // checks and writes nothing.
    QString PropertyNameOfFile(const QString& path, bool oem, const QString& key,
                               const std::optional<QString>& version = std::nullopt,
                               int versionMessage = 107);

    // ---- Fields shared by the section and the manhole file ----------------------------------------
    // The first header line from the property number on (column 18), into the property: the
    // number, the file reference, the responsibility and the date (134 when it is no date of the
    // allowed range; today is stored then).
    void ReadHeaderLine1(TabLiegenschaft& liegenschaft);
    // The second header line from column 3 on, into the property.
    void ReadHeaderLine2(TabLiegenschaft& liegenschaft);
    // The property of the run, the current row of liegenschaft after its AddNew by that name: one
    // entered by hand (no import wrote it) keeps what was entered, and the header lines, the
    // version and the time of the change go through WriteProperty and StampProperty; any other
    // takes the name ("<<Id>>" and 106 for none) and the run's ImportID.
    void TakeProperty(TabLiegenschaft& liegenschaft, const QString& name);
    // A value of the file for a column of the run's property: written, or for a property entered
    // by hand only into an empty column (one that differs from the value entered is named, 151).
    void WriteProperty(TabLiegenschaft& liegenschaft, const QString& column, const QVariant& value);
    // The time of the change of the run's property: now, unless it was entered by hand and the file
    // filled none of its columns.
    void StampProperty(TabLiegenschaft& liegenschaft);
    // The survey of the run, the current row of untersuchung after its AddNew by that name: one
    // entered by hand keeps what was entered (the version of the import goes only where it has
    // none); any other takes the property, the name, the version and the run's ImportID.
    void WriteSurvey(TabUntersuchung& untersuchung, int32_t lLiegenschaftId, const QString& name);
    // Names what a user added to the runs that a record class deleted to put the file's run in
    // their place (TakeDroppedRuns): 152 for each observation, 153 for a remark (the runs of a
    // section or manhole file carry none, so the file never brings it again).
    void NameDroppedRuns(const std::vector<records::DroppedRun>& dropped, const QString& kind,
                         const QString& name);
    // Names the manual class a user typed that the record class reset with the results of the runs
    // the file's run replaces (TakeDroppedManualClass; Null for none), 156, unless the record holds
    // the same class again from the file (stored, the column after the record was written).
    void NameDroppedClass(const QVariant& dropped, const QVariant& stored, const QString& kind,
                          const QString& name);
    // The survey-day record from column 5 on: the date (131 and today when it is no date of the
    // allowed range), the place and the firm (a single blank when blank).
    struct SurveyDay {
        QDateTime date;
        QVariant ort;
        QVariant firma;
        bool placeGiven = false; // the place field is not blank
    };
    SurveyDay ReadSurveyDay();
    // Writes the place of the record into the survey day the record found or added (the current
    // row of its recordset). A blank place field leaves the place of a day that holds one, unless
    // blank fields are to overwrite stored values (leereFelder), which makes the place Null: a
    // re-import never blanks a place the user entered that the file does not carry.
    static void WritePlace(TabUntersuchungstag& tag, const SurveyDay& day, bool leereFelder);
    // The Art_Profil ID of an ISYBAU profile code of a section's line: a blank code logs 133 and
    // takes 99 ("no data"), a code the table does not hold logs 132 and gives the ID of 99 (0 when
    // that is missing too). The table is read once per reader.
    QVariant ProfileId(const QVariant& code, const QString& section);

    // ---- Dates ------------------------------------------------------------------------------------
    // The date of a text when it is one lying neither before 01.01.1900 nor after now.
    std::optional<QDate> FileDate(const QVariant& text) const;
    QDate Today() const { return now().date(); }

    fixedcolumn::FixedColumnReader& in() const { return *m_in; }
    forms::ProgressWindow& progress() { return *m_progress; }
    // The cache of code lookups: looks the text up once through find, then answers from memory.
    int32_t CachedId(IdCache& cache, const QString& key, const std::function<int32_t(const QString&)>& find);

    QString m_source;
    QStringList m_keys;
    int m_version = 1;
    int32_t m_fehler = 0;
    int32_t m_datensatzId = 0;
    int32_t m_importId = 0;
    QString m_datei;
    QString m_strDatei;
    bool m_reRead = false;
    bool m_oem = false;
    bool m_cancelled = false;
    bool m_failed = false;
    QString m_failure;
    QString m_importRowFailure; // why the run's Import row could not be written
    QString m_firstDbError;     // the first database error the run logged
    QString m_dayRefusal;       // why the survey day of the records being read is refused

    // Whether the file's first line (the first that is not blank, after a byte-order mark)
    // begins with the header key of the kind (m_keys' first).
    bool FirstLineIsHeader();
    // The refusal of a file of another kind (see CheckedRun).
    int RefuseFileOfAnotherKind(const QString& fileKind);
    // A file that begins with the byte-order mark of UTF-8 but holds a byte that begins no UTF-8
    // character is refused as a file of another kind is (see CheckedRun), its row at the place of
    // the byte: read as UTF-8 its text would not be what the file says, and read in a code page
    // every column behind a character of more than one byte would be off. The result of the
    // refusal; none for a file without such a byte.
    std::optional<int> RefuseInvalidUtf8();
    // The refusal of a file with its reason: one row of the error log at the reader's position,
    // the run failed with the reason, nothing written; the problem count.
    int RefuseFile(const QString& reason);

private:
    // A value of the file for a column of the current row of a property or survey entered by
    // hand: written only into an empty column (True); one that differs from the value entered is
    // named (151, with the record's kind and name) and not written.
    bool WriteKept(const ado::RecordsetPtr& rs, const QString& column, const QVariant& value,
                   const QString& kind, const QString& name);
    // Whether the run's property was entered by hand, its name, and whether the file filled an
    // empty column of it (TakeProperty).
    bool m_keepProperty = false;
    QString m_propertyName;
    bool m_propertyFilled = false;

    void KeepLogRowsAndRollback();
    // Notes the first database error of the run; raises it again when it ended the transaction.
    void EndIfTransactionEnded(const RuntimeError& error);

    com::ObjectPtr m_input;
    fixedcolumn::FixedColumnReader* m_in = nullptr;
    std::unique_ptr<forms::ProgressWindow> m_progress;
    bool m_transaction = false;
    QVariant m_lastLogId; // the highest FehlerLog ID before the run
    Clock m_clock;
    QHash<int32_t, int32_t> m_profiles; // ISYBAU profile code -> Art_Profil ID
    bool m_profilesLoaded = false;
};
