#pragma once
// A small note window (caption "Hinweis") that closes itself after a time: a read-only text box
// without border ("txtMsg", in the colour of the menu bar), a button "&OK" and a timer ("Timer1",
// 5000 ms unless SetTime sets another). Loading the window switches the timer on; its first tick
// closes the window. ShowTempMessage (modUtil) shows one.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class frmTempMsgBox : public QDialog {
    Q_OBJECT

public:
    explicit frmTempMsgBox(QWidget* parent = nullptr);
    ~frmTempMsgBox() override;

    void SetMessage(const QString& text);
    // The timer's interval in milliseconds.
    void SetTime(int32_t milliseconds);

    QPlainTextEdit* txtMsg = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
