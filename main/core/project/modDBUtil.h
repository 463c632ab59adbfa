#pragma once
// The life cycle of the project database and the routines that work on the open project: open and
// close, new project from the template, conversion of a project of the previous version, compaction,
// the full names of records, the requery of the shared recordsets, the existence of a record, the
// positioning on a section, and two helpers of the record dialogs' move events.
//
// Only one project is open at a time: opening one closes the one before. Every routine runs on the
// user-interface thread and works on the catalogue's connection connFQ (ProjectCatalogue.h).

#include "ado/Recordset.h"
#include "com/ComError.h"
#include "core/project/Upgrades.h"
#include "errors/EntityNames.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace forms {
class ProgressWindow;
}
class ProjectLock;

namespace modDBUtil {

// ---- Open and close -------------------------------------------------------------------------------

// Opens strDatei as the project; True when it is open afterwards. Surrounding double quotes are
// removed from strDatei, and a conversion replaces it with the path of the new file. A file that
// does not exist is refused with "Die Datei '<path>' existiert nicht." and "Bitte überprüfen Sie Ihre
// Eingabe." (title "FQ-Datenbank öffnen"); so is a file that is no project file of this system
// (IsProjectFile) with "'<path>' ist keine Projektdatei von FQ." (one that another program holds
// locked with ProjectFileRefusal's text), and a project that another FQ program has open (its
// ProjectLock is held there): "Das Projekt '<path>' ist bereits in einem anderen FQ-Programm
// geöffnet."; the project that is open stays open in these cases. Otherwise the open project is
// closed (a close that is refused keeps it open and locked, and the open stops there with False:
// the close's message, which begins with NotClosedMessage, is the only one), the project's lock
// taken (and what interrupted compactions left beside the file removed), the file opened and
// upgraded, converted when bConvert, the catalogue bound and opened, and the reference lookups, the
// explorer tree, the ID counters, the caption, the recent-files list (bAddToMRU), the selection
// list, the main window's commands and the section graphic set up for it. bShowProgress shows the
// progress window "Datenbank öffnen" (its cancel button disabled). A write-protected file
// (IsWriteProtected), and a project whose lock cannot be taken because no lock file can be made
// beside it (a write-protected folder), is opened for reading only, without its upgrade: the
// caption ends with " (schreibgeschützt)" and a notice says why (ReadOnlyNotice); every save is
// refused by the data layer. So is a file whose upgrade or repair of the ID counters cannot be
// written (a full disk: NotWrittenNotice). The rows a user changed that the upgrade kept, and the
// steps of it that failed, are named after the open (UpgradeNotice) and in the error log. Any other
// failure is shown, no project is open afterwards and the result is False.
// While a long operation runs (mainprogram::LongOperation), or an open or close of another caller
// (mainprogram::foreignOperation), it does nothing and returns False.
bool OpenProjectDb(QString& strDatei, bool bAddToMRU, bool bShowProgress, bool bConvert);
bool OpenAndConvertProjectDb(QString& strDatei, bool bAddToMRU, bool bShowProgress);

// Closes the windows that show project data, then the open project: writes the ID counters back
// and purges the error log when the settings say so (neither for the template database nor a
// write-protected file), clears the explorer tree unless bKeepTree, closes the connection, resets
// the main window, compacts the file when bCompact and the setting Compact are on (never a
// write-protected file; CompactClosedProjectDb), and lets go of the project's lock. Without an open
// project it only resets the main window. True when the close has happened, False after an error
// (it is shown). An error before the connection is closed (the disk too full for the counters)
// refuses the close: the project stays open with its explorer tree and its caption, and the error
// shown begins with NotClosedMessage. A transaction left open on the project's connection is rolled
// back first, so that what that transaction held is lost: a close that goes on says so once it has
// ended, with ClosedDiscardingMessage (exclamation icon, title "Fehler"), and returns True; a close
// that is refused adds DiscardedTransactionSentence to its error.
// While a long operation runs, or an open or close of another caller, it does nothing and returns
// False.
bool CloseProjectDb(bool bCompact, bool bKeepTree);
// The first line of the error of a refused close: "Das Projekt '<path>' konnte nicht geschlossen
// werden und bleibt geöffnet."
QString NotClosedMessage(const QString& strDatei);
// The message of a close that rolled back a transaction left open: "Das Projekt '<path>' wurde
// geschlossen, aber eine Transaktion, die beim Schließen noch geöffnet war, wurde verworfen.", a line
// break and "Ihre Änderungen wurden nicht gespeichert; das Projekt enthält den zuletzt gespeicherten
// Stand."
QString ClosedDiscardingMessage(const QString& strDatei);
// The same for a close that is refused, as the last line of its error: "Eine Transaktion, die beim
// Schließen noch geöffnet war, wurde verworfen: Ihre Änderungen wurden nicht gespeichert; das
// Projekt enthält den zuletzt gespeicherten Stand."
QString DiscardedTransactionSentence();

// The notice of a project opened for reading only: "Die Datei '<path>' ist schreibgeschützt.", or
// with bNoLock (its lock could not be taken) "Der Ordner '<folder>' ist schreibgeschützt: FQ kann
// dort keine Sperrdatei für das Projekt '<path>' anlegen." (another reason: "Für das Projekt
// '<path>' kann keine Sperrdatei angelegt werden ('<lock file>')."); then, on a line of its own,
// "Das Projekt wird nur zum Lesen geöffnet; Änderungen können nicht gespeichert werden."
QString ReadOnlyNotice(const QString& strDatei, bool bNoLock);

// The notice of a project opened for reading only because the open could not write to it (its
// upgrade or the repair of its ID counters; reason: the data layer's, a full disk say): "Das Projekt
// '<path>' kann beim Öffnen nicht aktualisiert werden: <reason>", a line break and "Das Projekt wird
// nur zum Lesen geöffnet; Änderungen können nicht gespeichert werden."
QString NotWrittenNotice(const QString& strDatei, const QString& reason);
// Whether an error of the open says that the file or its disk refused a write (UpgradeNotWritten,
// or an error of the connection of a full disk, a disk that fails, or a file or folder that may not
// be written).
bool WriteRefused(const com::ComError& error, const ado::ConnectionPtr& conn);
// Writes into the error log of the open project, as notes, the rows a user changed that the
// upgrade kept and the steps of it that failed (once: the next open's upgrade has neither to say).
// A log that cannot take them is passed over: the box after the open names them.
void LogUpgradeOutcome(const UpgradeOutcome& outcome);

// Whether a file is a project file of this system, also of an earlier version: an SQLite database
// (opened read-only, nothing written) that holds the tables of the survey hierarchy and the ID
// counters. False for an empty file, a text file, another program's database and a file that
// cannot be read. A file that a writer which died in the middle of a transaction left with its
// journal is opened to write, which rolls the journal back (the project as it was before).
bool IsProjectFile(const QString& path);
// Why a file cannot be opened as a project, as IsProjectFile finds it: nothing for a project file;
// for a file that another program holds locked (the sqlite3 shell in an exclusive transaction, say)
// longer than the busy time-out, "Das Projekt '<path>' ist von einem anderen Programm gesperrt.",
// a line break and "Es kann erst geöffnet werden, wenn das andere Programm die Datei freigibt.";
// otherwise NotAProjectFileMessage.
std::optional<QString> ProjectFileRefusal(const QString& path);
// The refusal of a file that is no project file: "'<path>' ist keine Projektdatei von FQ."
QString NotAProjectFileMessage(const QString& path);

// The lock of the open project; nullptr when none is open or its folder allows no lock file.
ProjectLock* CurrentProjectLock();

// Whether a project file is write-protected: no one may write it (no write permission at all), or
// this user may not. Such a file is opened for reading only and never compacted or replaced.
bool IsWriteProtected(const QString& path);

// Removes what compactions of the project file strPath left beside it when they were interrupted:
// their hidden temporary copies (".<name>.compact.XXXXXX") and the journals of those. Called with the
// project's lock held, so no compaction of another program is running.
void RemoveCompactionLeftovers(const QString& strPath);

// Lets the client cursor keep an index on the recordset's field named exactly "ID"; errors are
// ignored.
void OptimizeIdField(const ado::RecordsetPtr& rs);

// ---- Template, new project, conversion, compaction -----------------------------------------------

// The template database: the machine-wide setting "Template" of the key "Datenbank" below the
// program key; when it is not stored, the file ZephFq2000.fq7 of the program folder (as the
// installation puts it there). Empty when the setting is not stored and the program folder has no
// template.
QString TemplateDatabasePath();
// Whether a file is the template database: the file of TemplateDatabasePath(), or any file whose
// name begins with "zephfq2000" (without regard to case). The template is never given counters,
// purged or compacted.
bool IsTemplateDatabase(const QString& path);

// True when no file of that path exists; otherwise asks "Soll das Projekt '<path>' überschrieben
// werden?" (exclamation, Yes and No, title "Projekt existiert schon") and returns whether the
// answer was Yes. The file is not deleted here: CreateProjectDb replaces it only once its copy of
// the template is complete.
bool ConfirmOverwrite(const QString& strPath);

// A new project at strDatei, made from the template: copied into a temporary file beside the
// target, which then replaces the target (an existing file is never lost when the copy fails),
// opened as the project and given the variables ProjektAngelegt, ProgrammVersion and
// ProjektVersion. True when it is created and open.
bool CreateProjectDb(const QString& strDatei);
// Tells the user that the project file is open in another program (its lock is held there).
void ReportProjectInUse(const QString& strDatei, const QString& title);

// The conversion of a project of the previous version (called by OpenProjectDb with the old file
// open and upgraded): the old file is closed, a new project created beside it (".fq6" becomes
// ".fq7", any other name gets ".fq7" appended) and the data tables copied into it. On success
// strDatei names the new file, which is the open project. Refused when the new file exists.
bool ConvertProjectDb(QString& strDatei, forms::ProgressWindow* progress, bool bConvert);

// What the copy of one table did.
struct CopyCount {
    int rows = 0;         // rows of the source
    int copied = 0;       // rows saved in the new project
    int failed = 0;       // rows that could not be saved, or saved without one of their values
    bool readable = true; // false: the source table could not be read
    QString error;        // the first error met
};

// Copies the 13 data tables of the old file into the open project. False, with a message that
// names every table and the number of its rows that could not be copied, when any row failed.
bool CopyProjectTables(const QString& strOldFile, forms::ProgressWindow* progress);
// Copies one table: every field of a source row into the target field of the same name, except
// InnenschutzID (Null stays Null, 1 becomes 4, any other value is left to the column's default);
// in Untersuchung a Null VersionsNr becomes "0196".
CopyCount CopyTable(const QString& strTable, const ado::ConnectionPtr& oldConnection,
                    forms::ProgressWindow* progress);
// The data tables a conversion copies, in order.
const QStringList& ConvertedTables();

// In a connection string, replaces the text from "Data Source" up to the next ";" (or the end) by
// "Data Source = " and the new path. Nothing when the string holds no "Data Source".
void ReplaceDataSource(const QString& strNewPath, QString& strConnection);
// The path of a connection string's "Data Source".
QString DataSourceOf(const QString& strConnection);

// Compacts the database strPath (not the template, not a missing or write-protected file) into a
// temporary file in its own folder, checks the copy's integrity and puts it in the file's place in
// one step. Only the file's sole user compacts it in place: the project's lock (the open project's,
// or one taken for the compaction) and the file's exclusive lock are held from before the copy to
// after the rename, and no journal of the old file is left beside the new one. When either lock
// cannot be had (another program has the project open, another connection is using the file) the
// compaction is skipped with a note ("Die Datei '<path>' wurde nicht komprimiert, ...") and gives
// False. A failure leaves the file as it was, is reported ("Die Datei '<path>' konnte nicht
// komprimiert werden.") and gives False. strSourceConnection and strTargetConnection as the callers
// have them: an empty target means in place (the only use).
bool CompactProjectDb(const QString& strPath, const QString& strSourceConnection = QString(),
                      const QString& strTargetConnection = QString());
// The compaction of the project that CloseProjectDb has just closed, in place as CompactProjectDb
// does it. When it is skipped or fails, the note says first that the project is closed: "Das
// Projekt '<path>' wurde geschlossen, aber nicht komprimiert." (ClosedNotCompactedMessage), then
// why (the file is still in use: "Die Datei wird noch von einem anderen Programm oder einer
// anderen Verbindung verwendet."; or the failure, and "Die Datei ist unverändert."). The note has
// the information icon: the close is done and the file is as it was, so it is no error of the
// close, nor of an automation client's CloseDatabase.
bool CompactClosedProjectDb(const QString& strPath);
// "Das Projekt '<path>' wurde geschlossen, aber nicht komprimiert."
QString ClosedNotCompactedMessage(const QString& strPath);

// ---- Lookups and recordset routines of the open project ----------------------------------------

// Points the reference lookups at the recordsets of the open project.
void InitRefTabs();

// The FullName of record lId in a full-name recordset: "<Fehler: ID=n>" for an empty recordset or
// an error, "<NICHT gefunden: ID=n>" when it is not there, "<NULL>" for a Null name. The recordset
// is left on the row found.
QString GetFullName(const ado::RecordsetPtr& rs, int32_t lId);
QString GetFullLiegenschaftName(int32_t lId);
QString GetFullUntersuchungName(int32_t lId);
QString GetFullHaltungName(int32_t lId);
QString GetFullZustandName(int32_t lId);
QString GetFullInspektionstextName(int32_t lId);
QString GetFullUntersuchungstagName(int32_t lId);
QString GetFullSchachtName(int32_t lId);
QString GetFullZustand_SchachtName(int32_t lId);
QString GetFullInspektionsText_SchachtName(int32_t lId);

// For its lifetime, GetFullName answers through the equality index of the ID column that the data
// layer keeps with the rows of each full-name recordset (read through a grouped row view: the
// shared recordset neither moves nor raises events), so that a lookup reads the rows of its id
// alone, however many rows the recordset holds; a recordset under a filter is searched as before.
// For a walk that names many records while the names do not change (the data checker, the
// classification runs, which name the records of one survey as cheaply in a large project as in a
// small one). One scope at a time.
class FullNameMaps {
public:
    FullNameMaps();
    ~FullNameMaps();
    FullNameMaps(const FullNameMaps&) = delete;
    FullNameMaps& operator=(const FullNameMaps&) = delete;
};
// The rows of full-name recordsets that lookups within FullNameMaps scopes have read since the
// program started (for tests: what a lookup costs).
int64_t FullNameMapRowsRead();

// The names of the open project for the error catalogue (ErrorMessage::SetEntityNames).
class ProjectEntityNames : public EntityNames {
public:
    QString FullName(int16_t tabNr, int32_t id) override;
    QString AuswahlName(int32_t id) override;
};
ProjectEntityNames& projectEntityNames();

// Requeries the full-name recordsets a change at level iLevel can affect (1 property ... 9 manhole
// observation).
void RequeryFullNames(int16_t iLevel);
// The same, but the full names of the observations (rsFullInspektionstextName,
// rsFullInspektionsText_SchachtName), the largest ones, are left to be read again by the first
// GetFullName that needs them, as RequeryAllRecordsets leaves them: for a walk that names the
// observations it reports through a source of its own (the data checker).
void RequeryFullNamesDeferred(int16_t iLevel);
// Saves the pending edit of every catalogue recordset and requeries all of them; an error is shown
// and logged, and the remaining recordsets are not requeried. The full names of the observations
// (rsFullInspektionstextName, rsFullInspektionsText_SchachtName), which only GetFullName reads, are
// requeried by the first GetFullName on them (or RequeryFullNames) instead.
void RequeryAllRecordsets();
// The same for every open recordset but those given, which are up to date already (an import
// has let them take in the rows it wrote).
void RequeryAllRecordsets(const QList<ado::RecordsetPtr>& upToDate);
// Drops the marks of the observations' full names to be read again: they belong to the project
// that was open, and the next project's recordsets read their rows fresh at first use.
void ForgetDeferredNames();
// Saves the pending edit of the recordset, requeries it (also when it holds no rows) and returns to
// the row it stood on, found by its key ("ID"; by bookmark when it has no such field). Errors are
// ignored.
void RequeryRecordset(const ado::RecordsetPtr& rs);

// Whether the table of table number iTabNr holds a row with Id lId; an error (also a number
// without a table) is shown and gives False.
bool ObjectExists(int32_t lId, int16_t iTabNr);
// 3 UHaltung, 4 Zustand, 5 Inspektion, 8 USchacht, 9 Zustand_Schacht, 10 Inspektion_Schacht; else "".
QString ObjectTableName(int16_t iTabNr);

// Puts rsUHaltung on the section lId (bIsHaltungId) or on the section of inspection run lId;
// returns the section's Id, or -1 when it is not shown. A section hidden by a filter is shown after
// the user agrees to clear the filters of rsZustand and rsUHaltung. Unless bKeepGraphicOff the
// section graphic's move events are off during the search and on again afterwards; with it they
// are off afterwards.
int32_t MoveToHaltung(int32_t lId, bool bIsHaltungId, bool bKeepGraphicOff);

// After a move onto a row that is deleted in the database: MoveFirst and MoveNext go on to the next
// row, MovePrevious and MoveLast to the previous one.
void SkipDeletedRecord(const ado::RecordsetPtr& rs, ado::EventReasonEnum adReason);
// Move 0: the bound controls show the current row again. An error with a positive number is shown.
void RefreshCurrentRecord(const ado::RecordsetPtr& rs);

} // namespace modDBUtil
