#pragma once
// The file and folder dialog service. System code never opens a QFileDialog itself: it calls
// ShowOpen, ShowSave or ShowFolder, so that tests can script the answers (FileDialogScript).
//
// Filters are written as the system writes them: pairs of description and patterns separated by
// '|', patterns separated by ';', an optional trailing '|':
//     "Isybau Typ H (*.h)|*.h|Alle Dateien (*.*)|*.*|"
// "*.*" means every file (also names without a dot).
//
// All on the user-interface thread.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace forms {

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogOptions {
    QString title;
    QString filter;              // see above; ignored by the folder dialog
    int filterIndex = 1;         // 1-based index of the filter shown first
    QString initialDir;          // start folder
    QString fileName;            // proposed file name (a full path overrides initialDir)
    QString defaultExt;          // appended to a typed name without extension ("h" or ".h")
    bool overwritePrompt = true; // save: ask before an existing file is overwritten
    bool fileMustExist = true;   // open: only existing files can be chosen
    QWidget* owner = nullptr;    // the owner window (the active window when none)
};

struct FileDialogResult {
    bool accepted = false; // false: the user cancelled
    QString path;          // the chosen file or folder
    int filterIndex = 0;   // 1-based index of the filter in effect, 0 when not known
    explicit operator bool() const { return accepted; }
};

FileDialogResult ShowOpen(const FileDialogOptions& options);
FileDialogResult ShowSave(const FileDialogOptions& options);
FileDialogResult ShowFolder(const FileDialogOptions& options);

// The filter of the system's form as Qt name filters, one per pair: "Text (*.x)" stays as it is
// when its parenthesised part names its patterns, otherwise the patterns are appended in
// parentheses; "*.*" becomes "*".
QStringList toQtNameFilters(const QString& filter);

// ---- The handler hook ------------------------------------------------------------------------
class FileDialogHandler {
public:
    virtual ~FileDialogHandler() = default;
    virtual FileDialogResult answer(FileDialogKind kind, const FileDialogOptions& options) = 0;
};

// Installs a handler (nullptr: the real dialogs) and returns the one installed before.
FileDialogHandler* setFileDialogHandler(FileDialogHandler* handler);

// A handler for tests, installed while it lives: each dialog takes the next scripted answer (an
// empty path is a cancel), and a dialog with no answer left is cancelled. Every request is kept.
class FileDialogScript : public FileDialogHandler {
public:
    struct Request {
        FileDialogKind kind;
        FileDialogOptions options;
    };

    FileDialogScript();
    ~FileDialogScript() override;
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    // Appends an answer: the chosen path ("" = cancel) and the filter index to report.
    void script(const QString& path, int filterIndex = 1);
    int pendingAnswers() const { return int(m_answers.size()); }
    const QList<Request>& requests() const { return m_requests; }

    FileDialogResult answer(FileDialogKind kind, const FileDialogOptions& options) override;

private:
    FileDialogHandler* m_previous = nullptr;
    QList<FileDialogResult> m_answers;
    QList<Request> m_requests;
};

} // namespace forms
