#pragma once
// What the import and export dialogs share: the hourglass while lists are filled, a watcher of
// mouse presses and focus losses (the dialogs act on "pressing the mouse on a button" and "leaving a
// box"), the filling of the property list, the walk over a property's surveys, the search of a list
// entry by its exact text, and the standard layout of a page row and of the button row.
#include "forms/FileDialogs.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace commands {

// Hourglass on a window while it lives; the default pointer again on every path.
class Hourglass {
public:
    explicit Hourglass(QWidget* window);
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    QWidget* m_window;
};

// Calls onPress when the mouse is pressed on the widget, onFocusOut when it loses the focus.
class WidgetWatcher : public QObject {
public:
    WidgetWatcher(QWidget* widget, std::function<void()> onPress, std::function<void()> onFocusOut);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onPress;
    std::function<void()> m_onFocusOut;
};

// Adds every property of the shared recordset rsLiegenschaft whose name is not Null, in recordset
// order (item data: the Id). Database errors go to the caller.
void FillPropertyList(QComboBox* list);
// The surveys of a property through a read-only recordset of its own ("Select * from
// Untersuchung", filtered to the property): name, Id and VersionsNr of each, in recordset order.
// Whether there was any row.
bool ForEachSurvey(
    int32_t propertyId,
    const std::function<void(const QString& name, const QVariant& id, const QString& version)>& row);
// The VersionsNr of an ISYBAU version (1 "0196", 2 "0601").
QString VersionCode(int version);
// The first entry whose text equals text exactly (case-sensitive); -1 when none.
int FindExact(const QComboBox* list, const QString& text);

// The file chooser of a dialog's "..." button (open, or save when save is True) from the project
// folder; a chosen path goes into the file box. The file box gets the focus in every case. Whether
// a file was chosen.
bool ChooseFile(QLineEdit* box, forms::FileDialogOptions options, bool save);
// Whether the file of the box exists; otherwise "Die angegebene Datei existiert nicht!" with its
// second line, and the box is emptied.
bool FileOfBoxExists(QLineEdit* box);
// The entries a fixed-column import needs: a property and a survey name ("Es muß eine ...
// angegeben werden.", focus to the empty box). Whether both are there.
bool PropertyAndSurveyGiven(QComboBox* property, QComboBox* survey);

// A label and a field in a row of a page's grid (the field spanning the remaining columns unless
// a button follows it).
void AddRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, QPushButton* button = nullptr);
// OK, cancel and help in a row, right-aligned.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help);
// The "..." button of a file box.
QPushButton* EllipsisButton(QWidget* parent);

} // namespace commands
