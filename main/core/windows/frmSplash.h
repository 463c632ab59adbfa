#pragma once
// The splash window of a stand-alone start: the product name "FQ", the version and the maker's
// notice over the program's picture. It closes itself after 5000 ms ("Timer1"), on a character key
// (Enter and Esc included) and on a click on the frame or the picture; while it is shown it brings
// itself to the front again whenever another window becomes active. No task-bar button, centred on
// the screen.

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

class frmSplash : public QDialog {
    Q_OBJECT

public:
    explicit frmSplash(QWidget* owner = nullptr);
    ~frmSplash() override;

    QFrame* Frame1 = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* picmZephLogo = nullptr;
    QLabel* lblProductNameX = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblNotice = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
