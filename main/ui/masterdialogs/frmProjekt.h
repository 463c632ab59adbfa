#pragma once
// The project header dialog "Projekt": the firm's name and address, telephone, fax, e-mail and a
// remark of the open project, and, read-only, when and with which program version it was made.
// The values are named rows of the project table Variablen, read and written through TabVariablen.
//
// Made anew for each opening and shown modal over its owner. "&OK" writes the ten boxes back one by
// one (a missing row is added, also for an empty value); "&Abbrechen" and the close box write
// nothing. The postal code box takes the digits 0 to 9 and Backspace only.

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TabVariablen;

class frmProjekt : public QDialog {
    Q_OBJECT

public:
    static constexpr int kHelpContext = 2336;

    explicit frmProjekt(QWidget* owner = nullptr);
    ~frmProjekt() override;

    QLineEdit* txtName = nullptr;
    QLineEdit* txtStrasse = nullptr;
    QLineEdit* txtPLZ = nullptr;
    QLineEdit* txtOrt = nullptr;
    QLineEdit* txtTelefon = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtEmil = nullptr;
    QPlainTextEdit* txtBemerkung = nullptr;
    QLineEdit* txtAngelegt = nullptr;
    QLineEdit* txtVersion = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHilfe = nullptr;

    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The ten boxes in the order they are read and written, with their project variables.
    QList<std::pair<QString, QWidget*>> boxes() const;
    void Load();

    std::unique_ptr<TabVariablen> m_variablen;
};
