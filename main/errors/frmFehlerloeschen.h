#pragma once
// The question before the error log is purged: whether to delete, and which rows ("Alle Fehler"
// or "Isybaufehler", the rows that belong to no imported file). Shown modal by PurgeErrorLog when
// the setting LoeschDialog is on; read after it has closed.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

class frmFehlerloeschen : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kHelpContext = 2508;

    // recordCount: the rows of the error log, shown in the question; bLoescheDFehlerNie: the rows
    // of import files are never deleted, so only "Isybaufehler" is offered.
    frmFehlerloeschen(int32_t recordCount, bool bLoescheDFehlerNie, QWidget* owner = nullptr);
    ~frmFehlerloeschen() override;

    // The index of the entry chosen (0 "Alle Fehler", 1 "Isybaufehler").
    int16_t Auswahl() const { return m_auswahl; }
    void setAuswahl(int16_t value) { m_auswahl = value; }
    // Whether the user chose "Nicht löschen".
    bool Canceled() const { return m_canceled; }
    void setCanceled(bool value) { m_canceled = value; }

    // The caption of Label1, as the system writes it.
    QString Label1Caption() const { return m_caption; }

    void OKButton_Click();
    void CancelButton_Click();
    void cmdHilfe_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbFehlerloeschen = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* cmdHilfe = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    int16_t m_auswahl = 0;
    bool m_canceled = false;
    QString m_caption;
};
