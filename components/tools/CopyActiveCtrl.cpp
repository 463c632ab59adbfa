/*
 * Finds the widget that has the focus in a window, clears the clipboard and puts there what suits
 * that widget's kind: selected text, current text, picture or grid rows. CopyActiveCtrl does the
 * choosing through a chain of casts and leaves the longer extractions to helpers. SelectedRowsText
 * builds the grid's text and uses ValueText for each cell that shows something. A guard object
 * holds the wait cursor for the length of the copy.
 */
#include "CopyActiveCtrl.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/PictureBox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <exception>

namespace tools {

namespace {

// The wait cursor on a window while the copy runs; the default cursor afterwards, on every path.
class WaitCursor {
public:
    // The widget must outlive this object, as the destructor uses the pointer again.
    explicit WaitCursor(QWidget* w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~WaitCursor() { m_w->unsetCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    QWidget* m_w;
};

// Going through the fragment gives line feeds between paragraphs; QTextCursor::selectedText()
// would give the Unicode paragraph separator U+2029 instead.
QString selectedText(QTextEdit* edit)
{
    return edit->textCursor().selection().toPlainText();
}

QString selectedText(QPlainTextEdit* edit)
{
    return edit->textCursor().selection().toPlainText();
}

// The text of the node that is selected in a tree, or a null text when none is.
QString selectedNodeText(QTreeView* tree)
{
    QItemSelectionModel* selection = tree->selectionModel();
    if (!selection)
        return QString();
    QModelIndex node;
    // In Qt the current index need not be selected. It is preferred when it is, otherwise the
    // first selected index stands in for it.
    if (selection->isSelected(selection->currentIndex()))
        node = selection->currentIndex();
    else if (!selection->selectedIndexes().isEmpty())
        node = selection->selectedIndexes().constFirst();
    if (!node.isValid())
        return QString();
    const QString text = node.siblingAtColumn(0).data(Qt::DisplayRole).toString();
    // Null is kept for "no node selected", so a selected node without text must return an empty
    // text that is not null; the caller tells the two apart with isNull().
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QString ValueText(const QVariant& value)
{
    if (basic::IsNull(value))
        return QString();
    // A value that CStr rejects with a ComError falls back to Qt's own conversion; other
    // exceptions go on to the caller.
    try {
        return basic::CStr(value);
    } catch (const com::ComError&) {
        return value.toString();
    }
}

// With visible columns "Nr" and one without caption, and a selected row holding 5 and an empty
// cell, the result is Nr, TAB, two blanks, TAB, CR LF, then 5, TAB, one blank, TAB, CR LF.
QString SelectedRowsText(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    QItemSelectionModel* selection = grid->selectionModel();
    if (!model || !selection)
        return QString();
    const int columns = model->columnCount();
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    bool first = true;
    // selectedRows() returns a list of its own, so moving the current index inside the loop does
    // not disturb the iteration. It holds only rows selected across all their columns.
    for (const QModelIndex& rowIndex : selection->selectedRows()) {
        const int row = rowIndex.row();
        // Without a current index the column is -1, which becomes 0 so that the new index is
        // valid.
        const int currentColumn = std::max(selection->currentIndex().column(), 0);
        // NoUpdate moves the current row and leaves the selection as it is.
        selection->setCurrentIndex(model->index(row, currentColumn), QItemSelectionModel::NoUpdate);
        // The header is written inside the loop, so that a grid without selected rows gives an
        // empty text and not a lone header.
        if (first) {
            for (int c = 0; c < columns; ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                text += caption.isEmpty() ? QStringLiteral("  ") : caption;
                text += tab;
            }
            text += crlf;
        }
        for (int c = 0; c < columns; ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QModelIndex cell = model->index(row, c);
            if (cell.data(Qt::DisplayRole).toString().isEmpty()) {
                text += QLatin1Char(' ');
            } else {
                // The shown text only decides whether the cell counts as empty; what is copied is
                // the stored value, or the shown text when the model gives no stored one.
                QVariant v = cell.data(Qt::EditRole);
                if (!v.isValid())
                    v = cell.data(Qt::DisplayRole);
                text += ValueText(v);
            }
            text += tab;
        }
        first = false;
        text += crlf;
    }
    return text;
}

void CopyActiveCtrl(QWidget* frm)
{
    if (!frm)
        return;
    try {
        // Declared inside the try block, so unwinding restores the cursor before the handler runs.
        WaitCursor wait(frm);
        QWidget* control = frm->focusWidget();
        if (!control)
            return;
        // The edit field of a combo box belongs to the combo box.
        if (auto* parentCombo = qobject_cast<QComboBox*>(control->parentWidget());
            parentCombo && parentCombo->lineEdit() == control)
            control = parentCombo;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        // The returns above leave the clipboard untouched. From here on its old content is gone,
        // even when no branch below matches the control.
        clipboard->clear();

        if (auto* line = qobject_cast<QLineEdit*>(control)) {
            clipboard->setText(line->selectedText());
        } else if (auto* textEdit = qobject_cast<QTextEdit*>(control)) {
            clipboard->setText(selectedText(textEdit));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            clipboard->setText(selectedText(plain));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            clipboard->setText(combo->currentText());
        } else if (auto* pictureBox = qobject_cast<forms::PictureBox*>(control)) {
            if (!pictureBox->picture().isNull())
                clipboard->setPixmap(pictureBox->picture());
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            const QPixmap pixmap = label->pixmap();
            if (!pixmap.isNull())
                clipboard->setPixmap(pixmap);
        } else if (auto* list = qobject_cast<QListView*>(control)) {
            // Without a current entry the index is invalid and its data converts to an empty text,
            // so no check is needed.
            clipboard->setText(list->currentIndex().data(Qt::DisplayRole).toString());
        } else if (auto* grid = qobject_cast<QTableView*>(control)) {
            clipboard->setText(SelectedRowsText(grid));
        } else if (auto* tree = qobject_cast<QTreeView*>(control)) {
            const QString node = selectedNodeText(tree);
            if (!node.isNull())
                clipboard->setText(node);
        }
    } catch (const std::exception&) {
        // A failing control or clipboard ends the copy; the cursor is already restored.
    }
}

} // namespace tools
