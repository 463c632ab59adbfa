#pragma once
// The dialog "Allgemein": the eleven switches of the navigation bar (ButtonCaption and the ten
// Show... properties) as check boxes, for a host that lets its user choose the bar's buttons at run
// time. It loads the first of the selected bars, marks itself changed on any click and writes the
// boxes back to that bar alone when applied ("OK" or "Übernehmen"). The properties are read and
// written by name.

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace controls {

class FqDBNavigation;

class NavPropertyPage : public QDialog {
    Q_OBJECT
public:
    explicit NavPropertyPage(QWidget* parent = nullptr);

    // Loads the check boxes from the first of the bars (the page is then unchanged).
    void SelectionChanged(const QList<FqDBNavigation*>& selected);
    // Writes the check boxes back to the first bar; the page is then unchanged.
    void ApplyChanges();
    bool Changed() const { return mChanged; }

    QCheckBox* chkButtonCaption = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkShowNew = nullptr;
    QCheckBox* chkShowDelete = nullptr;
    QCheckBox* chkShowSearch = nullptr;
    QCheckBox* chkShowFilter = nullptr;
    QCheckBox* chkShowSort = nullptr;
    QCheckBox* chkShowCancel = nullptr;
    QCheckBox* chkShowCheck = nullptr;
    QCheckBox* chkShowClose = nullptr;
    QCheckBox* chkShowHelp = nullptr;
    QCheckBox* chkShowTabelle = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdAbbrechen = nullptr;
    QPushButton* cmdUebernehmen = nullptr;

private:
    struct Box {
        QCheckBox* box;
        const char* property;
    };
    QList<Box> boxes() const;
    void setChanged(bool changed);

    QList<QPointer<FqDBNavigation>> mSelected;
    bool mChanged = false;
};

} // namespace controls
