#pragma once
// The program's shared routines for texts, paths, captions, files and folders, and the code
// conversions of the ISYBAU exchange that need no project database.
//
// Paths: the system writes "\" between folders; paths of this platform use "/". Every routine that
// looks for a separator takes both.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

class QLabel;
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
// missing), so that the samples end up in its sub-folder "Beispiel"; files there are overwritten
// without asking. Errors are not reported; the result says whether everything was copied.
bool CopySampleProject(QWidget* owner);
// The folder of the open project (GlobalVars.strMDB), else the settings' ProjektDir, without
// leading and trailing blanks.
QString GetProjectDir();

// ---- Notes ---------------------------------------------------------------------------------
// Shows the text in a new note window (frmTempMsgBox, caption "Hinweis") that closes itself after
// 5000 ms, modeless and in front; returns at once. Under an installed message-box handler (tests)
// or FQ_MSGBOX_LOG the note goes there as a timed note instead.
void ShowTempMessage(const QString& text);

} // namespace modUtil
