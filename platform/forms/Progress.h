#pragma once
// The progress window of long operations: two message lines, a bar and a cancel button. Long
// loops set its value, change its texts and poll Abbruch(); the caller closes the window itself.
//
// ProgressWindow is the interface; the application core provides its own window later and
// installs it with setProgressFactory. SimpleProgressWindow is the default; FakeProgressWindow is
// the scriptable stand-in for tests (ScopedFakeProgress installs it).
//
// All on the user-interface thread.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace forms {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // Sets the range, the two message lines and the caption; the current value becomes 0.
    virtual void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
                      const QString& caption) = 0;
    // Sets the bar to value; a value outside the range leaves the bar where it is.
    virtual void Wert(int32_t value) = 0;
    // Wert(current value + increment).
    virtual void Weiter(int32_t increment) = 0;
    // A non-empty text becomes the first line; the window is repainted in any case.
    virtual void SetMeldung(const QString& text) = 0;
    // A text (a string variant) becomes the second line; then the window is repainted and pending
    // window events run, so that the cancel button is seen.
    virtual void SetMeldung2(const QVariant& text = QVariant()) = 0;
    // True once the user asked to cancel.
    virtual bool Abbruch() const = 0;
    // True disables the cancel button; False does nothing.
    virtual void DisableCancelButton(bool disable) = 0;
    // Shows the window modeless, centred on its owner.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// A plain progress window: caption "Fortschritt" until Init, labels, a bar and a button
// "Abbrechen" that sets Abbruch() and leaves the window open.
class SimpleProgressWindow : public ProgressWindow {
public:
    explicit SimpleProgressWindow(QWidget* owner = nullptr);
    ~SimpleProgressWindow() override;

    void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
              const QString& caption) override;
    void Wert(int32_t value) override;
    void Weiter(int32_t increment) override;
    void SetMeldung(const QString& text) override;
    void SetMeldung2(const QVariant& text = QVariant()) override;
    bool Abbruch() const override { return m_cancelled; }
    void DisableCancelButton(bool disable) override;
    void Show() override;
    void Hide() override;

    // The window itself (for tests and for placing it).
    QDialog* dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_dialog;
    QLabel* m_line1 = nullptr;
    QLabel* m_line2 = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    int32_t m_value = 0;
    bool m_cancelled = false;
};

// ---- The factory through which system code gets its progress window ------------------------
using ProgressFactory = std::function<std::unique_ptr<ProgressWindow>(QWidget* owner)>;

// A new progress window from the installed factory (a SimpleProgressWindow when none is installed).
std::unique_ptr<ProgressWindow> createProgressWindow(QWidget* owner = nullptr);
// Installs a factory (an empty one restores the default) and returns the previous one.
ProgressFactory setProgressFactory(ProgressFactory factory);

// ---- Fake for tests ------------------------------------------------------------------------
// What a fake progress window was told; kept beyond the window's life.
struct FakeProgressState {
    QString caption;
    QString text1;
    QString text2;
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
    int steps = 0;               // calls of Wert and Weiter
    std::vector<int32_t> values; // every value set by Wert and Weiter, in order
    QStringList calls;           // names of the members called, in order
    bool shown = false;
    bool cancelDisabled = false;
    int cancelAfterSteps = -1; // -1: never cancels
};

// A progress window that shows nothing. Abbruch() turns true once cancelAfterSteps calls of
// Wert/Weiter have been made (0: cancelled from the start; -1: never).
class FakeProgressWindow : public ProgressWindow {
public:
    explicit FakeProgressWindow(int cancelAfterSteps = -1,
                                std::shared_ptr<FakeProgressState> state = nullptr);

    void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
              const QString& caption) override;
    void Wert(int32_t value) override;
    void Weiter(int32_t increment) override;
    void SetMeldung(const QString& text) override;
    void SetMeldung2(const QVariant& text = QVariant()) override;
    bool Abbruch() const override;
    void DisableCancelButton(bool disable) override;
    void Show() override;
    void Hide() override;

    const FakeProgressState& state() const { return *m_state; }

private:
    std::shared_ptr<FakeProgressState> m_state;
};

// Installs, while it lives, a factory that makes FakeProgressWindows cancelling after
// cancelAfterSteps steps, and keeps the state of every window it made.
class ScopedFakeProgress {
public:
    explicit ScopedFakeProgress(int cancelAfterSteps = -1);
    ~ScopedFakeProgress();
    ScopedFakeProgress(const ScopedFakeProgress&) = delete;
    ScopedFakeProgress& operator=(const ScopedFakeProgress&) = delete;

    const std::vector<std::shared_ptr<FakeProgressState>>& created() const { return *m_created; }

private:
    ProgressFactory m_previous;
    std::shared_ptr<std::vector<std::shared_ptr<FakeProgressState>>> m_created;
};

} // namespace forms
