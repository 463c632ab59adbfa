#pragma once
// The selection window: named selections of sections and pipes (table Auswahl, its sections in
// AuswahlHaltung), their section lists, inserting the table view's filtered sections, removing
// marked ones, classifying a whole selection, and "navigieren" (a click on a listed section makes it
// the program's current section). Modeless over the main window, at most once: AuswahlManager makes,
// shows, refreshes and unloads it.

#include "ado/Recordset.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class FqDBNavigation;
}

class frmAuswahl : public QDialog {
    Q_OBJECT
public:
    // The window's help page (F1 and the navigation bar's "?").
    static constexpr int32_t kHelpContext = 2502;

    explicit frmAuswahl(QWidget* owner = nullptr);
    ~frmAuswahl() override;

    // Moves to selection lId (0: the main window's current selection), then EnableButtons.
    void SetAuswahl(int32_t lId);
    // Refills the section list of the current selection.
    void SetHaltungList();
    // Binds the window's controls to the current row again.
    void RebindControls();

    bool mbDoMoveEvents = true;
    bool mbDoActivateEvent = true;

    // The main window's current selection (0: none); set by AuswahlManager.
    std::function<int32_t()> aktAuswahl;
    // The main window's selection box follows (frmMain.SetAuswahl).
    std::function<void(int32_t)> setMainAuswahl;

    // The controls, for tests and the selection manager.
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtBemerkung = nullptr;
    QTabWidget* fk = nullptr;
    QPushButton* chkMoveRS = nullptr;
    QPushButton* cmdBewerten = nullptr;
    QListWidget* lstHaltungen = nullptr;
    QPushButton* cmdLoeschen = nullptr;
    QPushButton* cmdHaltungsauswahl = nullptr;
    QLabel* lblAnzahl = nullptr;
    controls::FqDBNavigation* Navigator = nullptr;

    // The handlers of the buttons (the buttons call them).
    void cmdLoeschen_Click();
    void cmdHaltungsauswahl_Click();
    void cmdBewerten_Click();
    void lstHaltungen_Click();
    // The name rule when the focus leaves txtName; False keeps the focus there.
    bool txtName_Validate();

    // The ISYBAU version of a selection (1 96, 2 2001, 3 2006, 0 other or no sections).
    static int32_t GetVersionFromAuswahl(int32_t lId);

signals:
    void CloseForm();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    bool FindAuswahlById(int32_t lId);
    void EnableButtons();
    void DeleteHaltungen(const QList<int32_t>& ids);
    void mRs_MoveComplete();
    void showRow();
    void storeField(const QString& field, const QVariant& value);
    int32_t currentId() const;

    ado::RecordsetPtr mRs;
    ado::RecordsetPtr mRsList;
    ado::CommandPtr mListCommand;
    bool mFilling = false;
};

// The selection manager: the one selection window.
class AuswahlManager {
public:
    static AuswahlManager& instance();

    // Makes the window when needed, moves it to selection lId (0: the main window's), and shows it
    // (or brings it to the front).
    void Show(int32_t lId);
    // A click in the main window's selection box.
    void SetAktAuswahl();
    void RefreshHaltungList();
    void RebindControls();
    void DoMoveEvents(bool on);
    void DeleteForm();
    frmAuswahl* form() const { return m_form; }

    std::function<int32_t()> aktAuswahl;
    std::function<void(int32_t)> setMainAuswahl;

private:
    QPointer<frmAuswahl> m_form;
};
