#pragma once
// The observation grid of one section inspection run (grdOben or grdUnten of the section dialog):
// the coded observations (table Inspektion) of one run in a disconnected copy of the command
// InspektionByZustand that the grid edits. A code typed into the code column is checked against
// the catalogue of the survey's version (ISYBAU 96 or 2001) and brings its units; the column's
// cell button opens the damage-code picker; new rows get a fresh id, the run id and station 0;
// the write-back (UpdateInspektionTabelle) stores the rows changed, added and deleted in the grid.

#include "observationgrids/GridCore.h"

#include "objectdialogs/ObservationGrid.h"

#include <memory>

class KuerzelTab;
class KuerzelTab01;

namespace obsgrid {

class InspektionGridHandler : public objdlg::ObservationGrid {
public:
    explicit InspektionGridHandler(QWidget* parent);
    ~InspektionGridHandler() override;

    QWidget* widget() const override;
    void setZustandID(int32_t id) override;
    int32_t zustandID() const override { return m_core->zustandID(); }
    void setIsyBauVersion(int32_t version) override { m_version = version; }
    int32_t IsyBauVersion() const { return m_version; }
    void Refresh() override;
    bool Check(bool bAll) override;
    void Cancel() override;
    void UpdateInspektionTabelle() override;
    int rowCount() const override { return m_core->rowCount(); }
    void Dialog() override;
    void Copy2Clipboard() override;

    ado::RecordsetPtr Recordset() const { return m_core->copy(); }
    GridCore& core() { return *m_core; }
    // The code information of the current row: units into columns 6 and 8; the code's id, 0 when
    // the catalogue lacks it.
    int32_t SetKuerzelInfo();
    // The code picker from the code column's cell button.
    void PickCode();

    // Columns of the copy.
    enum Column {
        colID = 0,
        colKuerzelID = 1,
        colZustandID = 2,
        colKuerzel = 3,
        colStation = 4,
        colDim1 = 6,
        colDim2 = 8,
        colSZ = 11,
        colSK = 12
    };

private:
    void beforeColUpdate(int col, const QVariant& old, bool& cancel);

    std::unique_ptr<GridCore> m_core;
    std::unique_ptr<KuerzelTab> m_tab96;
    std::unique_ptr<KuerzelTab01> m_tab01;
    int32_t m_version = 0;
    QPoint m_released;
};

} // namespace obsgrid
