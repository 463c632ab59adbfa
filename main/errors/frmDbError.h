#pragma once
// The database-error box: a modal window that shows the errors of the project connection one at a
// time, with buttons to page to the previous and the next error; "Hilfe" asks the help for the
// window's help context (it has none). Made and shown by ErrorLogger::ShowDBError, a new one each
// time; it reads the errors itself when it is made. While the connection reports no error it shows
// the run-time error given instead.

#include "errors/RuntimeError.h"

#include "ado/Connection.h"

#include <QDialog>
#include <QList>

#include <cstdint>

class QLabel;
class QPushButton;
class QToolButton;

class frmDbError : public QDialog {
    Q_OBJECT

public:
    // The hint shown before the description of a duplicate-key error.
    static inline const QString kDuplicateHint =
        QStringLiteral("Der Elementname ist schon vorhanden. Wählen Sie eine andere Bezeichnung.");

    // Reads the errors of the connection (none when it is null) and shows the first.
    frmDbError(const ado::ConnectionPtr& connection, const RuntimeError& runtimeError,
               QWidget* owner = nullptr);
    ~frmDbError() override;

    // The index of the error shown (0 for the first).
    int16_t Index() const { return m_index; }
    // Shows the error at the index (see the class comment).
    void ShowError();
    // The paging buttons.
    void Next_Click();
    void Prev_Click();
    void HelpButton_Click();

    QLabel* lblNumber = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblSource = nullptr;
    QLabel* Number = nullptr;
    QLabel* Description = nullptr;
    QLabel* Source = nullptr;
    QToolButton* Prev = nullptr;
    QToolButton* Next = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* HelpButton = nullptr;

private:
    QList<ado::Error> m_errors;
    RuntimeError m_runtimeError;
    int16_t m_index = 0;
};
