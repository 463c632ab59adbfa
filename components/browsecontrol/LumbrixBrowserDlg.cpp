/*
 * Builds the value dialog in code and turns the marked rows into a list of texts. The constructor
 * converts layout units to pixels, places the widgets, connects the buttons and fills the list.
 * Each filter change rebuilds the list from the unchanged m_values, so filters never add up. OK
 * copies the marked rows before the dialog closes, and the caller reads them through selection()
 * after exec().
 */
#include "LumbrixBrowserDlg.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

// Dialog units of a font, in pixels.
struct DialogUnits {
    double x;
    double y;
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The 52 letters give the average width. With an alphabet 364 pixels wide and a height of
        // 16, x is 364 / 52 / 4 = 1.75 and y is 2, so rect(7, 7, 135, 159) becomes 12, 14, 236,
        // 318.
        x = fm.horizontalAdvance(alphabet) / 52.0 / 4.0;
        y = fm.height() / 8.0;
    }
    QRect rect(int left, int top, int width, int height) const
    {
        return QRect(qRound(left * x), qRound(top * y), qRound(width * x), qRound(height * y));
    }
};

} // namespace

LumbrixBrowserDlg::LumbrixBrowserDlg(const QStringList& values, QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setWindowTitle(QStringLiteral("Werteauswahl"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.rect(0, 0, 236, 173).size());

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Werte"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setGeometry(du.rect(7, 7, 135, 159));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setGeometry(du.rect(179, 133, 50, 14));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Abbrechen"));
    cancel->setGeometry(du.rect(179, 152, 50, 14));

    auto* group = new QGroupBox(QStringLiteral("Filter / Suche"), this);
    group->setGeometry(du.rect(146, 7, 83, 107));
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("FilterText"));
    m_filterText->setMaxLength(30);
    m_filterText->setGeometry(du.rect(156, 19, 61, 14));
    auto* filter = new QPushButton(QStringLiteral("Filter"), this);
    filter->setObjectName(QStringLiteral("Filter"));
    // Without this the button would become the default while it has the focus, and Enter would
    // filter instead of pressing OK.
    filter->setAutoDefault(false);
    filter->setGeometry(du.rect(156, 38, 27, 13));
    auto* off = new QPushButton(QStringLiteral("Aus"), this);
    off->setObjectName(QStringLiteral("Aus"));
    off->setAutoDefault(false);
    off->setGeometry(du.rect(189, 38, 27, 13));
    // The status starts empty, not with the text "Filter aus" that "Aus" writes.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setGeometry(du.rect(149, 57, 69, 10));
    auto* hint = new QLabel(
        QStringLiteral(
            "Als Filter funktioniert jeder beliebige Teilstring. Verwenden Sie keine Wildcardzeichen!"),
        this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A font wider than the layout's own may need another line: the hint and its frame grow
    // down into the free space above the buttons.
    QRect hintRect = du.rect(149, 74, 77, 36);
    // heightForWidth needs the word wrap set above. With x = 1.75 and y = 2 the hint has 72
    // pixels; if its text needs 80, its bottom moves to 227, and the frame's bottom goes from 227
    // to 227 + 8 = 235, still above the OK button at 266.
    hintRect.setHeight(std::max(hintRect.height(), hint->heightForWidth(hintRect.width())));
    hint->setGeometry(hintRect);
    QRect groupRect = group->geometry();
    groupRect.setBottom(std::max(groupRect.bottom(), hintRect.bottom() + du.rect(0, 0, 0, 4).height()));
    group->setGeometry(groupRect);
    // The frame is a sibling of these widgets, not their parent, so the stacking order decides
    // what lies in front.
    for (QWidget* w :
         {static_cast<QWidget*>(m_filterText), static_cast<QWidget*>(filter), static_cast<QWidget*>(off),
          static_cast<QWidget*>(m_status), static_cast<QWidget*>(hint)})
        w->raise();

    connect(ok, &QPushButton::clicked, this, [this] {
        // Must come before accept(), which ends exec() and lets the caller read the picks.
        takeSelection();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(filter, &QPushButton::clicked, this, &LumbrixBrowserDlg::applyFilter);
    connect(off, &QPushButton::clicked, this, &LumbrixBrowserDlg::removeFilter);
    showValues(QString());
}

void LumbrixBrowserDlg::showValues(const QString& filter)
{
    // Clearing deletes the items together with their marks, so a selection does not survive a
    // filter change.
    m_list->clear();
    for (const QString& value : m_values)
        if (filter.isEmpty() || value.contains(filter, Qt::CaseSensitive))
            m_list->addItem(value);
}

void LumbrixBrowserDlg::applyFilter()
{
    // The list is refilled first because the status line counts the rows now shown.
    showValues(m_filterText->text());
    m_status->setText(QStringLiteral("Filter: %1 Elemente").arg(m_list->count()));
}

void LumbrixBrowserDlg::removeFilter()
{
    m_status->setText(QStringLiteral("Filter aus"));
    showValues(QString());
}

void LumbrixBrowserDlg::takeSelection()
{
    m_selection.clear();
    // Going by row keeps the picks in list order, whatever the order of the clicks; rows filtered
    // out cannot be among them.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            m_selection.append(m_list->item(row)->text());
}
