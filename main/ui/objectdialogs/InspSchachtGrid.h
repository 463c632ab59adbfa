#pragma once
// The observation list of the manhole dialog's run tab, behind the interface the dialog needs of
// it. The observation entry brings the editable grid later; until then the dialog shows the run's
// observations read-only (makeReadOnlyInspSchachtGrid).

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

class InspSchachtGrid {
public:
    virtual ~InspSchachtGrid() = default;
    // The widget on the tab.
    virtual QWidget* widget() = 0;
    // Loads the observations of run id (0: none, the list is emptied).
    virtual void setZustandID(int32_t id) = 0;
    virtual int32_t ZustandID() const = 0;
    // The ISYBAU version of the run (chooses the code list of an editing grid).
    virtual void setIsyBauVersion(int32_t version) = 0;
    // Loads the list again for the run shown.
    virtual void Refresh() = 0;
    // Drops a pending edit and the rows shown.
    virtual void Cancel() = 0;
    // Writes edited rows back (nothing to do for a list that cannot be edited).
    virtual void UpdateInspektionTabelle() = 0;
    // Selects the observation; when it is not listed, says "Maßgebenden Schaden nicht gefunden."
    // (after beforeMessage) and selects the first row.
    virtual void SelectInspektionstext(int32_t lId) = 0;
    // The id of the observation of the current row, 0 for none.
    virtual int32_t currentObservationId() const = 0;
    // The selected rows as tab-separated lines after a header line of the visible captions, to the
    // clipboard.
    virtual void Copy2Clipboard() = 0;
    virtual void MarkAllRows() = 0;
    // "Inspektionstexte (" the row count ")".
    virtual QString caption() const = 0;
    virtual int rowCount() const = 0;
    // Opens the manhole observation dialog on the observation of the current row.
    virtual void Dialog();

    // Called before the list shows a message box over the dialog.
    std::function<void()> beforeMessage;
};

std::unique_ptr<InspSchachtGrid> makeReadOnlyInspSchachtGrid(QWidget* parent);

// The grid the manhole dialog makes: the factory installed (the observation entry's editable
// grid), else the read-only list.
using InspSchachtGridFactory = std::function<std::unique_ptr<InspSchachtGrid>(QWidget* parent)>;
void setInspSchachtGridFactory(InspSchachtGridFactory factory);
std::unique_ptr<InspSchachtGrid> makeInspSchachtGrid(QWidget* parent);
