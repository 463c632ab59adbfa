#pragma once
// The observation grid of one manhole inspection run (grdSchacht of the manhole dialog): the
// coded observations (table Inspektion_Schacht) of one run in a disconnected copy of the command
// InspektionByZustandSchacht that the grid edits, written back as the section grid does (only the
// rows changed, added or deleted in the grid). Its editing aids: a pick list under the current cell
// for the code, the numeric addition and the text addition (cell buttons of those columns), and
// the checks of the two additions against the code's flags.

#include "observationgrids/GridCore.h"

#include "objectdialogs/InspSchachtGrid.h"

#include <memory>

class KuerzelSchachtTab;
class KuerzelSchacht01Tab;
class QListWidget;

namespace obsgrid {

class InspSchachtGridHandler : public InspSchachtGrid {
public:
    explicit InspSchachtGridHandler(QWidget* parent);
    ~InspSchachtGridHandler() override;

    QWidget* widget() override;
    void setZustandID(int32_t id) override;
    int32_t ZustandID() const override { return m_core->zustandID(); }
    void setIsyBauVersion(int32_t version) override { m_version = version; }
    int32_t IsyBauVersion() const { return m_version; }
    void Refresh() override;
    void Cancel() override;
    void UpdateInspektionTabelle() override;
    void SelectInspektionstext(int32_t lId) override;
    int32_t currentObservationId() const override { return m_core->currentId(); }
    void Copy2Clipboard() override;
    void MarkAllRows() override;
    QString caption() const override { return m_core->caption(); }
    int rowCount() const override { return m_core->rowCount(); }
    void Dialog() override;

    // Starts a new row (fresh id, the run id, code id 1); True.
    bool Neu();
    ado::RecordsetPtr Recordset() const { return m_core->copy(); }
    GridCore& core() { return *m_core; }
    QListWidget* lstSelect() const { return m_list; }

    // The pick list of column col (3 code, 6 numeric addition, 8 text addition) under the current
    // row's cell; and the choice of one of its entries.
    void ShowList(int col);
    void ListChosen(int index);
    // The checks of the current row's additions (True: the value may stay).
    bool NumZusatzCheck();
    bool TextZusatzCheck();

    enum Column {
        colID = 0,
        colKuerzelID = 1,
        colZustandID = 2,
        colKuerzel = 3,
        colZusatz1 = 6,
        colDim1 = 7,
        colZusatz2 = 8,
        colSK = 12,
        colSZ = 13
    };

private:
    struct Flags {
        bool numZusatz = false;
        bool textZusatz = false;
    };
    // The code information of the current row (fromList: the code id is the pick list's entry);
    // the code id, 0 when there is none.
    int32_t SetKuerzelInfo(bool fromList);
    Flags rowFlags() const;
    void beforeColUpdate(int col, const QVariant& old, bool& cancel);
    void message(const QString& text, const QString& title);

    std::unique_ptr<GridCore> m_core;
    std::unique_ptr<KuerzelSchachtTab> m_tab96;
    std::unique_ptr<KuerzelSchacht01Tab> m_tab01;
    QListWidget* m_list = nullptr;
    int m_listColumn = 0;
    int m_listRow = -1;
    bool m_listReady = true;
    int32_t m_version = 0;
};

} // namespace obsgrid
