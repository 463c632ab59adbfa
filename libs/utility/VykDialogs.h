#pragma once
// Three small window helpers:
// - CVykDirDialog lets the user pick a folder (through the file-dialog service);
// - CPleaseWait is a modeless waiting window ("Meldung") with the line "Bitte warten ...", a
//   message line and a progress bar of at most 16000 steps;
// - CVykClipboard puts text, a memory block of a numbered clipboard format, or a picture on the
//   clipboard.
// All run on the user-interface thread.

#include "VykDefs.h"

#include <QDialog>

class QImage;
class QLabel;
class QMimeData;
class QProgressBar;
class QWidget;

class CVykDirDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    CVykDirDialog(const char* initialDirectory, const char* filter, QWidget* parent);
    virtual ~CVykDirDialog();

    // Shows the dialog; IDOK when the user chose a folder, else IDCANCEL.
    int DoModal();
    // Any name in the name field is accepted: the folder is what counts.
    virtual int OnFileNameOK() { return 0; }
    // The chosen folder without a closing separator ("/" for the root).
    CString GetDir() const;

private:
    CString m_initialDirectory;
    CString m_filter;
    QWidget* m_parent;
    CString m_chosen;
};

class CPleaseWait : public QDialog {
    Q_OBJECT
public:
    // Built and shown at once, modeless, owned by parent (null: the active window).
    explicit CPleaseWait(QWidget* parent = nullptr);
    ~CPleaseWait() override;

    // Advances the bar by its step increment (10 until the first Reset, then 1).
    void Step();
    void Reset();
    // The range in caller units: at most 16000 bar steps, with the scale maximum / 16000 + 1; a
    // negative maximum is taken as 0.
    void MaxStep(long maximum, int autoReset);
    void Set(long position);
    // Shows the text in the message line at once.
    void Meldung(const char* text);

    long Maximum() const { return m_maximum; }
    long CurrentStep() const { return m_currentStep; }
    long Scale() const { return m_scale; }
    int BarValue() const;
    int BarMaximum() const;
    QString MessageText() const;

private:
    long m_maximum = 100;
    long m_currentStep = 0;
    int m_autoReset = 0;
    long m_scale = 1;
    int m_increment = 10;
    QLabel* m_message = nullptr;
    QProgressBar* m_bar = nullptr;
};

class CVykClipboard {
public:
    static constexpr unsigned short CF_TEXT = 1;

    CVykClipboard() = default;
    virtual ~CVykClipboard() = default;

    // The text (UTF-8) as text, and with its terminating zero as format 1.
    QMimeData* Copy(const CString& text);
    // size bytes of data in the given format ("application/x-clipboard-format-<n>"; format 1
    // is offered as text too). The clipboard owns what is returned.
    QMimeData* Copy(const void* data, int size, unsigned short format);
    // A picture; the caller keeps its own. Returns null.
    QMimeData* Copy(const QImage& picture);

    // The MIME type of a numbered format.
    static QString FormatName(unsigned short format);
};
