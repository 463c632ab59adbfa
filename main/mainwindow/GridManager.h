#pragma once
// The table view right of the explorer tree: the records one level below the node chosen in the
// tree, one row per record, with a caption that names their count, their kind, the parent record
// and the sort order.
//
// Levels (the explorer's): 0 properties, 1 surveys of a property, 2 the counts of one survey (a
// table made on the spot: sections, pipes and manholes), 3 the section runs of a survey, 4 its
// manholes, 5 the observations of a section run, 6 those of a manhole, 7 the pipe runs of a survey.
// Each level but 2 shows a recordset of the command catalogue, whose one parameter is the parent's
// id. The first two columns (the row's id and its parent's id) are hidden.
//
// Column settings: per level and column, the width (twips, written as plain digits, the same in
// every locale) and the visibility ("1"/"0") under the per-user key
// "Dialoge\frmMain\GridManager\<caption text of the level>\<column>", the caption text with its
// leading and trailing blank. They are saved when the view leaves a level for another table
// (not for the count table) and read when a level is shown.
//
// A click on a column header sorts by it: "[Name] ASC", again "[Name] DESC", then ascending again.
//
// The commands on rows (check, classification, edit, delete, selection, graphic) act on the
// selected rows, else on the current row.

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QStandardItemModel;
class QTableView;
class QTreeWidgetItem;

namespace controls {
class RecordsetTableModel;
}

// Where a tree node stands: its level, its record's id and the level of its children (-1: none).
struct NodeLevel {
    int level = -1;
    int32_t id = 0;
    int nextLevel = 0;
};

class GridManager : public QObject {
    Q_OBJECT

public:
    GridManager(QTableView* grid, QLabel* caption, QObject* parent = nullptr);
    ~GridManager() override;

    // The caption text of a level (with its blanks), and the name of its recordset member.
    static QString levelCaption(int level);
    static QString levelRecordset(int level);
    // The registry key of a column's settings at a level.
    static QString columnKey(int level, const QString& column);

    int Level() const { return m_level; }
    int32_t ParentId() const { return m_parentId; }
    QString Caption() const;
    // The recordset of a level (nullptr without a project or for the count table).
    ado::RecordsetPtr recordsetOf(int level) const;

    // How a tree node is placed; the explorer installs its own answer. The default knows the
    // project root (children: the properties) and the property nodes below it.
    std::function<NodeLevel(QTreeWidgetItem*)> levelOfNode;
    // The selection chosen in the main window (0: none).
    std::function<int32_t()> currentSelection;
    NodeLevel GetLevelFromNode(QTreeWidgetItem* node) const;

    // Shows the table that belongs to a tree node; bSet binds anew even when it is shown already.
    void SetTabelleByNode(QTreeWidgetItem* nod, bool bSet);
    // Shows the rows of level L below parent P, with the parent's name for the caption.
    void SetTabelle(int L, int32_t P, const QString& parentName, bool bSet);
    // Reads the table shown again.
    void Refresh();
    // Reads the table shown again once the events at hand are handled (a record dialog stored a
    // row): the calls made before then read it once.
    void RefreshLater();
    // Empties the caption (the project closes) and forgets the table shown.
    void ClearCaption();
    // Sorts by the column at position c.
    void HeadClick(int c);

    // ---- Commands on the rows ---------------------------------------------------------------------
    // The ids of the selected rows, else of the current row.
    QList<int32_t> rowIds() const;
    // The id of the current row (Null when none).
    QVariant currentId() const;
    // The data check of the rows: the number of problems; with problems the error list shows the
    // rows logged since the start.
    int32_t Pruefen();
    // The classification of the rows (one parameter dialog for all).
    int32_t Bewerten();
    // The classification of records of a level: the classifiers that fit the level run on each id.
    static int32_t BewerteIds(int level, const QList<int32_t>& ids, int32_t version);
    // The data check of records of a level.
    static int32_t PruefeIds(int level, const QList<int32_t>& ids);
    // The ISYBAU version of a record: 1 (96), 2 (2001), 3 (2006), 0 unknown.
    static int GetVersionFromLevel(int lLevel, int32_t lId);
    // Shows the record of the current row in its record dialog (bCreateDlg: make the dialog when
    // it is not open).
    void Edit(bool bCreateDlg);
    // Deletes the records of the selected rows (each after the question the settings ask for).
    void Loeschen();
    // Searches and sorts through the dialogs of the controls library.
    void Suchen();
    void Sortieren();
    // Adds the rows to the current selection.
    void InAuswahl();
    // The context menu at a point of the table (viewport coordinates).
    void Menu(const QPoint& pos);
    QMenu* mnuPopGrid() const { return m_menu; }

    // A length in twips as stored: plain digits, or a value an older store wrote in the German number
    // format; nothing when the text is no number.
    static std::optional<double> twipsOfText(const QString& text);

    // The count of sections of one kind (Anlagentyp) in a survey; 0 on any error.
    static int CountHaltungen(int typ, int32_t P);

private:
    void BindTable(const ado::RecordsetPtr& rs, int L, int32_t P);
    void bindCountTable(int32_t P);
    void SaveColumnSettings(int L);
    void ReadColumnSettings(int L);
    void AlignNumericColumns(const ado::RecordsetPtr& rs);
    void ShowCaption();
    void buildMenu();

    QPointer<QTableView> m_grid;
    QPointer<QLabel> m_caption;
    controls::RecordsetTableModel* m_model = nullptr;
    QStandardItemModel* m_countModel = nullptr;
    QMenu* m_menu = nullptr;
    int m_level = -1;
    int32_t m_parentId = 0;
    QString m_parentName;
    bool m_refreshDue = false;
    // The columns (their registry keys) whose width the user set by hand in this run; the other
    // columns are made as wide as their texts need when their table is shown.
    QSet<QString> m_widthsByHand;
    bool m_sizing = false; // the table sets its widths itself
};
