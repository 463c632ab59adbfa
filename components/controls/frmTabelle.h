#pragma once
// The table window "Tabelle": shows the recordset of a record dialog as a plain grid beside the
// dialog, so that the user can look over all rows, select them and copy them to the clipboard. The
// grid follows the recordset's current record, and a row the user picks in the grid becomes the
// recordset's current record, as a data-bound grid does. The recordset belongs to the caller and is
// never closed here.
//
// Menu "&Bearbeiten": "Auswahl &kopieren" copies the selected rows (through tools::CopyActiveCtrl,
// the one copy routine of the system), "&Alles auswählen" selects every row shown.

#include "ado/Recordset.h"

#include <QList>
#include <QMainWindow>
#include <QVariant>

class QAction;
class QMenu;
class QTableView;

namespace controls {

class RecordsetTableModel;

class frmTabelle : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTabelle(QWidget* parent = nullptr);
    ~frmTabelle() override;

    // Shows rs in the grid (a fresh binding, no selection), captioned "Tabelle: " and the owner's
    // caption, modeless and owned by owner.
    void ShowTabelle(QWidget* owner, const ado::RecordsetPtr& rs);
    // Copies the content of frm's active control to the clipboard.
    void CopyActiveCtrl(QWidget* frm);

    // The menu commands.
    void mnuKopieren_Click();
    void mnuAllesWaehlen_Click();

    // The recordset bookmarks of the selected rows, in the order of the selection.
    QList<QVariant> SelBookmarks() const;

    QTableView* dbgrdGrid = nullptr;
    QMenu* mnuBearbeiten = nullptr;
    QAction* mnuKopieren = nullptr;
    QAction* mnuTrenner1 = nullptr;
    QAction* mnuAllesWaehlen = nullptr;
    RecordsetTableModel* model() const { return m_model; }

private:
    void followRecordset(int row);
    void moveRecordsetTo(int row);

    RecordsetTableModel* m_model = nullptr;
    bool m_copying = false;
    bool m_following = false;
};

} // namespace controls
