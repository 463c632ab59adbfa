#pragma once
// The browser dialog of the value browser control: the values in a list for multiple selection,
// a substring filter ("Filter", "Aus") with its status line, OK and "Abbrechen". Places and sizes
// follow the dialog's layout in dialog units (a quarter of the font's average character width
// across, an eighth of its height down), so the dialog grows with its font.

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

class LumbrixBrowserDlg : public QDialog {
    Q_OBJECT

public:
    explicit LumbrixBrowserDlg(const QStringList& values, QWidget* parent = nullptr);

    // The entries selected when the user pressed OK, from top to bottom; empty otherwise.
    const QStringList& selection() const { return m_selection; }

    QListWidget* list() const { return m_list; }
    QLineEdit* filterText() const { return m_filterText; }
    QLabel* status() const { return m_status; }

    // "Filter": the values that contain the filter text (case counts; an empty text matches all).
    void applyFilter();
    // "Aus": all values again; the filter text stays.
    void removeFilter();

private:
    void showValues(const QString& filter);
    void takeSelection();

    QStringList m_values;
    QStringList m_selection;
    QListWidget* m_list = nullptr;
    QLineEdit* m_filterText = nullptr;
    QLabel* m_status = nullptr;
};
