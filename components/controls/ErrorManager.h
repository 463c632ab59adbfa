#pragma once
// The error display of the navigation bar and of its search, filter and sort dialogs: one text
// composed of the errors that the recordset's connection reports (or of the run-time error at hand
// when the connection reports none, or only errors of an earlier failure), shown modal in the
// library's window "Fehlermeldungen" over the form given to Init.
//
// Tests (and headless runs) install an ErrorWindowRecorder: the text is then recorded instead of
// shown.

#include "ado/Connection.h"
#include "ado/Error.h"
#include "com/ComError.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace controls {

// The run-time error an error trap caught: its number, source and description.
struct RunError {
    int32_t number = 0;
    QString source;
    QString description;

    static RunError from(const com::ComError& e) { return {e.number(), e.source(), e.description()}; }
    // Any exception, as com::errorOf reads it (without a source for other than a ComError).
    static RunError from(const std::exception& e);
    static RunError fromCurrentException(); // inside a catch block
};

// The composed text (see ErrorManager). errors: the connection's Errors collection; current: the
// run-time error at hand (nullptr: none known).
QString ComposeErrorText(const ado::Errors& errors, const RunError* current);

class ErrorManager {
public:
    ErrorManager() = default;
    // Keeps the recordset's active connection (none for a disconnected recordset) and the form.
    void Init(const ado::RecordsetPtr& rs, QWidget* frmParent);
    // Composes the text and shows it modal over the form; returns when the window is closed.
    void Show(const RunError& current);
    // The same inside a catch block, with the exception being handled.
    void ShowCurrent();
    // The text Show would show.
    QString ComposeText(const RunError* current) const;

    ado::ConnectionPtr connection() const { return mConnection; }
    QWidget* parentForm() const { return mParentForm.data(); }

private:
    ado::ConnectionPtr mConnection;
    QPointer<QWidget> mParentForm;
};

// The window "Fehlermeldungen".
class frmError : public QDialog {
    Q_OBJECT
public:
    explicit frmError(QWidget* parent = nullptr);
    // Puts the text into the window and shows it modal over frmParent; returns when it is closed.
    void ShowText(const QString& strText, QWidget* frmParent);
    // Puts the text in without showing the window (for a look at it).
    void setText(const QString& strText);

    QPlainTextEdit* txtFehler = nullptr;
    QPushButton* cmdOKButton = nullptr;
    QPushButton* cmdHilfe = nullptr;
};

// ---- The hook of the error window ------------------------------------------------------------
class ErrorWindowHandler {
public:
    virtual ~ErrorWindowHandler() = default;
    virtual void show(const QString& text, QWidget* owner) = 0;
};
// Installs a handler (nullptr: the real window) and returns the one installed before.
ErrorWindowHandler* setErrorWindowHandler(ErrorWindowHandler* handler);

// Installed while it lives: records each text instead of showing the window.
class ErrorWindowRecorder : public ErrorWindowHandler {
public:
    ErrorWindowRecorder();
    ~ErrorWindowRecorder() override;
    ErrorWindowRecorder(const ErrorWindowRecorder&) = delete;
    ErrorWindowRecorder& operator=(const ErrorWindowRecorder&) = delete;

    void show(const QString& text, QWidget* owner) override;
    const QStringList& texts() const { return m_texts; }
    const QList<QPointer<QWidget>>& owners() const { return m_owners; }
    void clear()
    {
        m_texts.clear();
        m_owners.clear();
    }

private:
    ErrorWindowHandler* m_previous = nullptr;
    QStringList m_texts;
    QList<QPointer<QWidget>> m_owners;
};

} // namespace controls
