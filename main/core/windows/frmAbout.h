#pragma once
// The About box: product name, a sentence on what the program is for, the version, the program's
// icon and picture, the credits and the maker's notice; "&OK" closes it, "&System Info..." starts
// the system information program. Shown modally over the main window; a new one for every showing.

#include "registry/RegistryStore.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* owner = nullptr);
    ~frmAbout() override;

    // Starts the system information program named in the machine-wide settings
    // ("SOFTWARE\Microsoft\Shared Tools\MSINFO", value "PATH"; else the folder of
    // "SOFTWARE\Microsoft\Shared Tools Location", value "MSINFO", with "MSINFO32.EXE" in it).
    // Without one it shows what this system tells of itself, and when that is nothing too, the
    // message "System Information Is Unavailable At This Time".
    void StartSysInfo();
    // Reads the text value SubKeyRef of key KeyName below the root KeyRoot into KeyVal; True when
    // it could be read (only text values are read).
    static bool GetKeyValue(registry::Hive KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);

    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* picIcon = nullptr;
    QLabel* imgLogo = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* lblMetaDraw = nullptr;
    QLabel* lblNotice = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
