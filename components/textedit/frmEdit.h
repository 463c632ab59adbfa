#pragma once
// The editor window (frmZephEdit in the fuller build, frmFqEdit in the older one): one text file
// in a text box, with open, save, save under a new name, font of the selection, print, find, go to
// a row and column (or a page), help and close, and the caret's row and column and an error text
// in the status bar.
//
// Offsets that the window's members take and give are those of the text as the file holds it
// (a carriage return and a line feed count one character each), whatever the text box counts.

#include "EditBuild.h"

#include <QMainWindow>
#include <QString>
#include <QTextDocumentFragment>

#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QTextEdit;
class QToolBar;

namespace textedit {

class frmEdit : public QMainWindow {
    Q_OBJECT
public:
    static const QString DefaultProgName; // "RI-Vare - "
    static const QString DefaultFilter;   // the exchange files' filter list
    static const QString SaveQuestion;    // "Soll die geladene Datei gespeichert werden?"

    explicit frmEdit(Build build, QWidget* parent = nullptr);
    ~frmEdit() override;

    Build build() const { return m_build; }

    // Public state the component class sets.
    bool mbSaved = true;
    QString mstrWorkingDir;
    QString mstrFileName;

    QString ProgName() const { return m_progName; }
    void setProgName(const QString& value) { m_progName = value; }
    void setDialogFilter(const QString& value) { m_dialogFilter = value; }
    QString dialogFilter() const { return m_dialogFilter; }

    // The file the text box last loaded or saved (empty when none).
    QString textFileName() const { return m_textFileName; }

    // Loads a file by name as plain text, after the save question; throws on a failing load.
    void OpenFileName(const QString& strFilename);
    // Loads a file given through the component's file-name property; reports a failure itself.
    void NewFile(const QString& fileName);
    // The commands of the toolbar.
    void OpenFile();
    bool Save();
    bool SaveAs();
    void FormatSelection();
    void PrintText();
    void FindText();
    void GeheZu();
    // Asks whether to save unsaved changes before another file is loaded: true to go on.
    bool AskSave();

    // Puts the caret on a row and column: 0 reached, 1 the row lies past the text, 2 the column
    // past the row.
    int16_t FindRow(int32_t& Zeile, int32_t& Spalte);
    // Shows the caret's row and column in the status bar.
    void ShowRow();
    void ResetFehlermeldung();

    // The text as the file holds it, and replacing it.
    QString text() const;
    void setText(const QString& text);
    // The caret (selection start) as an offset of text().
    int caretOffset() const;
    void setCaretOffset(int offset);
    // The 0-based line of the caret.
    int caretLine() const;
    int selectionLength() const;
    // Selects `length` characters from offset `start`.
    void selectRange(int start, int length);
    // The formatted text between two offsets.
    QTextDocumentFragment fragmentOf(int start, int end) const;

    QString fehlermeldung() const;
    void setFehlermeldung(const QString& text);

    // Makes the window ready for use (its load): caption, buttons and saved flag.
    void ensureLoaded();
    bool isLoaded() const { return m_loaded; }
    // Unloads the window: asks about unsaved changes (Yes, No, Cancel when `mayCancel`), empties
    // it and raises Unload. False when the user kept it open.
    bool unloadWindow(bool mayCancel = true);

    QTextEdit* textBox() const { return rtfTextfeld; }
    QToolBar* toolBar() const { return Toolbar1; }
    QAction* button(int index) const; // 1-based, as the toolbar numbers its buttons
    QLabel* panel(int index) const;   // 1-based

signals:
    void ShowHelp();
    void Unload();
    void WillExit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toolbarClicked(QAction* action);
    void textChanged();
    void writeText(const QString& path);
    QString readText(const QString& path);
    int positionOf(int offset) const;
    int offsetOf(int position) const;
    void setCaption(const QString& path);

    Build m_build;
    QTextEdit* rtfTextfeld = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QList<QAction*> m_buttons;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    QMenu* mnuPopupRTF = nullptr;

    QString m_progName;
    QString m_dialogFilter;
    QString m_textFileName;
    QString m_lastSearch;
    bool mbLoading = true;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_crlf = true;  // the text's line ends are CR LF (else LF alone)
    bool m_utf8 = false; // the file was UTF-8 (else the ANSI code page)
};

} // namespace textedit
