#pragma once
// The progress window of long operations: two message lines ("Meldung", "Meldung2"), a progress
// bar ("prgBar") and a cancel button ("Abbrechen"). The caller creates one per run, calls Init,
// shows it modeless (usually with the main window as owner), drives it with Wert, Weiter,
// SetMeldung and SetMeldung2, polls Abbruch and closes it at the end.
//
// The texts and the bar take every value at once; the window is repainted, and SetMeldung2 lets
// pending events run (the cancel button included), at most every kRefreshInterval milliseconds,
// so a loop over many rows does not spend its time drawing (the bar does not repaint itself for
// each step either). The first call after Init or Show
// repaints and lets events run in any case.
//
// A range of 65534 or more is scaled onto a bar of 0 to 65534; smaller ranges run from the minimum
// to the maximum. installProgressWindow() makes this window the one forms::createProgressWindow
// hands out.

#include "forms/Progress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

// The window of frmProgress: caption "Fortschritt" until Init sets another, fixed border, no
// control box and no task-bar button.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget* owner);

    QLabel* Meldung = nullptr;
    QLabel* Meldung2 = nullptr;
    QProgressBar* prgBar = nullptr;
    QPushButton* Abbrechen = nullptr;

protected:
    // The window has no control box: Escape and Alt+F4 do not close it, only its owner does.
    void reject() override {}
};

class frmProgress : public forms::ProgressWindow {
public:
    explicit frmProgress(QWidget* owner = nullptr);
    ~frmProgress() override;
    frmProgress(const frmProgress&) = delete;
    frmProgress& operator=(const frmProgress&) = delete;

    void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
              const QString& titel) override;
    void Wert(int32_t value) override;
    void Weiter(int32_t increment) override;
    void SetMeldung(const QString& text) override;
    void SetMeldung2(const QVariant& text = QVariant()) override;
    bool Abbruch() const override { return m_cancelled; }
    void DisableCancelButton(bool disable) override;
    void Show() override;
    void Hide() override;

    // The window (nullptr once its owner destroyed it).
    ProgressDialog* dialog() const { return m_dialog; }
    // The last value given to Wert, before any scaling.
    int32_t currentValue() const { return m_value; }
    bool scaled() const { return m_scaled; }
    double factor() const { return m_factor; }

    // The longest time between two repaints, and between two runs of pending events, in ms.
    static constexpr int64_t kRefreshInterval = 50;

protected:
    // Milliseconds on a steady clock (a test gives its own clock).
    virtual int64_t clockMs() const;

private:
    // Whether the last time stamped in last lies kRefreshInterval or more back (or there is
    // none); when so, the time is stamped anew.
    bool due(int64_t& last);

    QElapsedTimer m_clock;
    int64_t m_lastPaint = -1;
    int64_t m_lastEvents = -1;
    QPointer<QWidget> m_owner;
    QPointer<ProgressDialog> m_dialog;
    int32_t m_min = 0;
    int32_t m_max = 0;
    int32_t m_value = 0;
    double m_factor = 1.0;
    bool m_scaled = false;
    bool m_cancelled = false;
};

// Installs frmProgress as the progress window of forms::createProgressWindow.
void installProgressWindow();
