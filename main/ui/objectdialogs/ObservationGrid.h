#pragma once
// The observation grid of one inspection run inside the section dialog, behind the interface the
// dialog uses (the members of the observation grid handler): the observation entry subsystem's
// editable grid replaces the read-only table below without a change to the dialog.

#include "ado/Recordset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTableView;
class QWidget;

namespace controls {
class RecordsetTableModel;
}

namespace objdlg {

class ObservationGrid {
public:
    virtual ~ObservationGrid() = default;
    // The grid's widget (captioned "Inspektionstexte").
    virtual QWidget* widget() const = 0;
    // Loads the observations of run id (0: none).
    virtual void setZustandID(int32_t id) = 0;
    virtual int32_t zustandID() const = 0;
    // The ISYBAU version of the observations shown (0 to 3).
    virtual void setIsyBauVersion(int32_t version) = 0;
    // Writes pending grid edits back and reloads the grid for its run.
    virtual void Refresh() = 0;
    // The check of the grid's rows (True: every row passes, or there is nothing to check).
    virtual bool Check(bool bAll) = 0;
    // Drops a pending grid edit.
    virtual void Cancel() = 0;
    // Writes edited rows back to the observation table.
    virtual void UpdateInspektionTabelle() = 0;
    // The number of observations shown.
    virtual int rowCount() const = 0;
    // Opens the observation dialog on the observation of the current row.
    virtual void Dialog() {}
    // Copies the selected rows to the clipboard.
    virtual void Copy2Clipboard() {}

    // The dialog's activation handling: switched off before the grid shows a message (or the code
    // picker), and its run reload on activation before the delete question (or the code picker).
    std::function<void()> beforeMessage;
    std::function<void()> beforeDeleteQuestion;
};

// The grid the section dialog makes for each run tab: the factory installed (the observation
// entry's editable grid), else the read-only grid.
using ObservationGridFactory = std::function<std::unique_ptr<ObservationGrid>(QWidget* parent)>;
void setObservationGridFactory(ObservationGridFactory factory);
std::unique_ptr<ObservationGrid> makeObservationGrid(QWidget* parent);

// The observations of a run shown read-only: a disconnected copy of the command InspektionByZustand
// for the run, in a table whose first three columns (ID, KuerzelID, ZustandID) are hidden.
class ReadOnlyObservationGrid : public ObservationGrid {
public:
    explicit ReadOnlyObservationGrid(QWidget* parent);
    ~ReadOnlyObservationGrid() override;
    QWidget* widget() const override;
    void setZustandID(int32_t id) override;
    int32_t zustandID() const override { return m_id; }
    void setIsyBauVersion(int32_t version) override { m_version = version; }
    void Refresh() override;
    bool Check(bool) override { return true; }
    void Cancel() override {}
    void UpdateInspektionTabelle() override {}
    int rowCount() const override;
    QTableView* view() const { return m_view; }

private:
    QTableView* m_view = nullptr;
    controls::RecordsetTableModel* m_model = nullptr;
    ado::RecordsetPtr m_rows;
    int32_t m_id = 0;
    int32_t m_version = 0;
};

} // namespace objdlg
