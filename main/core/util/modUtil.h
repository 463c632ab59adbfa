#pragma once
// The program's shared routines for texts, paths, captions, files and folders, and the code
// conversions of the ISYBAU exchange that need no project database.
//
// Paths: the system writes "\" between folders; paths of this platform use "/". Every routine that
// looks for a separator takes both.

#include "ado/Recordset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>

class QAbstractItemView;
class QLabel;
class QObject;
class QWidget;

namespace modUtil {

// ---- Texts and paths ----------------------------------------------------------------------------
// The text between two double quotes (inner quotes are not doubled).
QString QuoteText(const QString& text);
// The text unchanged when it has at most max characters; otherwise, with n = max / 2 rounded half
// to even, its first n - 2 characters, "..." and its last n - 2 characters (255 gives
// 126 + 3 + 126). Throws com::ComError 5 when max is too small for that (below 3).
QString ShortenText(const QString& text, int32_t max);
// The path unchanged when it has at most max characters; otherwise its head up to and including
// the first separator at position 3 or later (none: no head), "..." and its tail, max characters in
// all. Throws com::ComError 5 when max is too small for the head and "...".
QString ShortenPath(const QString& path, int32_t max);
// The characters up to and including the last separator; empty for an empty path or a bare name.
QString ExtractPath(const QString& path);

// ---- Captions ------------------------------------------------------------------------------
// The main window's caption: the base caption, two blanks, "- " and the path shortened to 100
// characters; without a path the base caption and one blank. Nothing while the main window does
// not exist.
void SetMainCaption(const QString& path);
// "Version " and the program's major, minor and revision numbers joined by "." ("Version 7.3.0").
QString VersionCaption();
// Sets the label's text to VersionCaption().
void SetVersionCaption(QLabel* label);

// ---- Codes of the ISYBAU exchange --------------------------------------------------------------
// Null: ""; "2006" "ISYBAU 2006"; "0601" "ISYBAU 2001"; "0196" "ISYBAU 1996"; else "unbekannt".
QString VersionText(const QVariant& versionsNr);
// "1", "2", "3" give 1, 2, 3; any other text -1.
int32_t AnlagenTypFromText(const QString& text);
// Coding systems 4 (ISYBAU 2001) and 5 (ISYBAU 1996) give rule set 1; every other number 2.
int32_t RegelwerkFromKodierung(int32_t kodiersystem);
// The largest element that is not Null and not negative (the last of equal ones); Null when there
// is none. Throws com::ComError 13 for an element that is no number.
QVariant MaxValue(const QVariantList& values);

// ---- Files and folders ---------------------------------------------------------------------
// Whether a file (not a folder) exists at the path. False when it does not, and also when that
// cannot be told (an empty path, a folder that cannot be searched, a name that is too long).
bool FileExists(const QString& path);
// Whether a folder exists at the path; False also when that cannot be told.
bool FolderExists(const QString& path);
// The video-folder test of a survey's folder: 1 when the folder exists, -2 when it does not or when
// that cannot be told.
int16_t VideoVerzeichnisStatus(const QString& folder);
// The path of a special folder by its number (CSIDL); empty when there is none.
QString GetSpecialFolderPath(int32_t csidl);
// The folder the sample projects are copied into: the documents folder, "/FQ " and the major and
// minor version ("…/Documents/FQ 7.3"); empty when there is no documents folder.
QString SampleProjectFolder();
// Copies the folder "Beispiel" of the program folder into SampleProjectFolder() (made when
// missing), so that the samples end up in its sub-folder "Beispiel". A file or folder of that name
// that is there already is left as it is (the user may have worked in the samples): nothing is
// copied then. Errors are not reported; the result says whether everything was copied (False
// when nothing was).
bool CopySampleProject(QWidget* owner);
// The folder of the open project (GlobalVars.strMDB), else the settings' ProjektDir, without
// leading and trailing blanks.
QString GetProjectDir();

// ---- Notes ---------------------------------------------------------------------------------
// Shows the text in a new note window (frmTempMsgBox, caption "Hinweis") that closes itself after
// 5000 ms, modeless and in front; returns at once. Under an installed message-box handler (tests)
// or FQ_MSGBOX_LOG the note goes there as a timed note instead.
void ShowTempMessage(const QString& text);

// ---- Lookups in the open project ------------------------------------------------------------
// Each runs its own short read-only query on the project connection, with the values as bound
// parameters, and closes it before it returns.

// The Langtext of a code (table Kuerzel_Schacht when typ is 3, else Kuerzel); "" for a Null, empty
// or non-numeric id, a code without row or Langtext, and on errors.
QString GetKuerzelText(const QVariant& id, int32_t typ);
// The ISYBAU version of a section's survey: "0601" 2, "0196" 1, else (also none) 0. Database
// errors go to the caller.
int16_t GetHaltungVersion(int32_t haltungId);
// GetHaltungVersion of the first section of the selection; 0 for an empty one.
int16_t GetAuswahlVersion(int32_t auswahlId);
// The video folder of a survey: folder = Videoverzeichnis and "/"; 1 when the folder exists, -2
// when it does not or that cannot be told, -1 when the survey has none or is not there
// ("Untersuchung nicht gefunden!") and on database errors.
int16_t GetVideoVerzeichnis(int32_t untersuchungId, QString& folder);
// The FilmName of the first film that holds the run (section, direction "O" or "U") and its Id in
// filmId; "" (filmId unchanged) when there is none, and on errors.
QString GetFilmName(int32_t haltungId, const QString& richtung, int32_t& filmId);
// The Id of the first such film, -1 when none or on errors; with more than one film the note
// "Das Objekt verfügt über bei mehrere Filme!" (title "Warnung") comes first.
QVariant GetFilmId(int32_t haltungId, const QString& richtung);
// Whether the survey `name` of the property `liegenschaft` is of the other ISYBAU version than an
// import of version importVersion (1 ISYBAU 96, 2 ISYBAU 2001; any other: False). Database errors
// go to the caller.
bool UntersuchungHasOtherVersion(const QString& name, const QString& liegenschaft, int32_t importVersion);

// ---- Routines of the record dialogs ------------------------------------------------------------
// Controls are reached by their properties, as the dialogs bind them: "DataField" (the column a
// control shows), "BackColor" and "ForeColor" (colours 0x00BBGGRR; a control without them gets
// its palette set), "Locked" (else the read-only state of an input), "ToolTipText" (else the
// tooltip). Text boxes are QLineEdit, QPlainTextEdit and QTextEdit, date pickers QDateTimeEdit.
using Controls = QList<QWidget*>;

// Validate handlers of text boxes: an empty text passes; a failing text shows its message and sets
// Cancel (a passing one leaves it). A length is counted in characters, as the columns count them.
void CheckTimeInput(QWidget* textBox, bool& Cancel);
void CheckDateInput(QWidget* textBox, bool& Cancel);
void CheckNumberInput(QWidget* textBox, bool& Cancel);
void CheckLengthInput(QWidget* textBox, int16_t maxLength, bool& Cancel);

// The column a control is bound to ("" when none).
QString DataFieldOf(const QObject* control);
// Whether a column is a key or a link to a parent record, which Delete in a list must not clear:
// ID, the parent links of the survey hierarchy, of films and of selections, Anlagentyp and
// VersionsNr (without regard to case).
bool IsProtectedField(const QString& name);
// Delete in a data combo box: sets its column to Null unless it is protected (or the recordset's
// key); an error is shown and the field stays as it was.
void SetFieldNull(const ado::RecordsetPtr& rs, QWidget* comboBox);

void SetLabelColor(QWidget* control, bool normal);
void ResetErrorColors(const Controls& controls);
// Resets the colours of the controls bound to the changed fields (controls without DataField are
// passed over).
void ResetFieldErrorColors(const Controls& controls, const ado::FieldList& changedFields);
void MarkErrorFields(const QList<int16_t>& errorNumbers, const Controls& controls);
QWidget* FindControlByDataField(const QString& fieldName, const Controls& controls);
// Binds the window's check boxes, text boxes, combo boxes, date pickers and status controls that
// have a DataField to the command catalogue: their property "DataSource" becomes "DE".
void BindControlsToDE(QWidget* window);
// The length limit of every text box bound to a text column := the column's defined size, counted
// in characters as the column counts them (forms::setCharLimit). A DataField that the recordset
// lacks raises to the caller.
void SetMaxLengths(const Controls& controls, const ado::RecordsetPtr& rs);
bool FieldsNeedCheck(int changeCount, const ado::FieldList& changedFields);
// Selects every row of a grid.
void MarkAllRows(QAbstractItemView* grid);
// True at once when LoeschNachfrage is off; otherwise the question (title "Löschen"), True for Yes.
bool ConfirmDelete();
bool ConfirmDeleteSchacht();
bool ConfirmDeleteInspektionstext();
// Before the program ends while a record dialog holds an edit that is not stored (pending: typed
// text not yet written, or a row in its edit): the question "Frage" whether to store it, Yes the
// default. Yes runs saveAndClose, the dialog's own close with its checks (a refusal there keeps
// the program running); No runs discard. True when the program may end. Nothing is asked for a
// dialog without a pending edit.
bool QueryUnloadRecordDialog(QWidget* dialog, bool pending, const std::function<bool()>& saveAndClose,
                             const std::function<void()>& discard);
// Whether a recordset stands on a row that is being edited or added.
bool EditPending(const ado::RecordsetPtr& rs);
// The time of the user's edit of the current row of rs, in whole seconds as the last-change boxes
// show it, written into the row's AenderungDatum at once: whichever save then stores the edit (the
// dialog's own, a move of the shared recordset, the re-read of a check or of an activation) stores
// its time with it. A row that cannot take it keeps the time in the box only (errors are ignored).
QDateTime StampChange(const ado::RecordsetPtr& rs);
// Gives the window a task-bar button of its own (show) or takes it away; with lockDrawing the
// window is not redrawn while it changes.
void ShowInTaskbar(QWidget* window, bool show, bool lockDrawing);

} // namespace modUtil
