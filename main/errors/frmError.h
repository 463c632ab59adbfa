#pragma once
// The error box: a modal window that shows one run-time error with its number, description and
// source; "OK" closes it. Made, filled and shown by ErrorLogger::ShowError, a new one each time.

#include <QDialog>

class QLabel;
class QPushButton;

class frmError : public QDialog {
    Q_OBJECT

public:
    explicit frmError(QWidget* owner = nullptr);
    ~frmError() override;

    QLabel* lblNumber = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblSource = nullptr;
    QLabel* Number = nullptr;
    QLabel* Description = nullptr;
    QLabel* Source = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
