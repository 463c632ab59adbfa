/*
 * Shows one report page at a time on a white sheet in a scroll area and lets the user page, zoom
 * and export. Paging, zooming and resizing all end in ReportViewer::updatePage, which works out
 * the scale, sizes the PageWidget and has it repainted; the PageWidget then asks the report to
 * draw the page. The report is a borrowed pointer held by both the viewer and the sheet, set
 * together in setReportSource, after which ViewReport must be called to bring the display up to
 * date. Export goes from ExportPdf, which asks for a file, to WritePdf, which writes it, while
 * printing is only signalled to the owner.
 */
#include "ReportViewer.h"

#include "Report.h"

#include "com/ComError.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {

// One page at the zoom chosen, drawn on a white sheet.
class PageWidget : public QWidget {
public:
    explicit PageWidget(QWidget* parent) : QWidget(parent) {}
    // Not owned; set together with the viewer's own pointer, because painting can happen at any
    // time and uses it directly.
    Report* report = nullptr;
    int page = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Without a report or without pages the sheet stays blank white.
        if (report && report->pageCount() > 0)
            report->renderPage(painter, page);
    }
};

namespace {

// The parent owns the button, so no caller has to delete it.
QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    QToolButton* first = toolButton(bar, QStyle::SP_MediaSkipBackward, QStringLiteral("Erste Seite"));
    QToolButton* prev = toolButton(bar, QStyle::SP_MediaSeekBackward, QStringLiteral("Vorige Seite"));
    QToolButton* next = toolButton(bar, QStyle::SP_MediaSeekForward, QStringLiteral("Nächste Seite"));
    QToolButton* last = toolButton(bar, QStyle::SP_MediaSkipForward, QStringLiteral("Letzte Seite"));
    m_pageLabel = new QLabel(bar);
    m_print = toolButton(bar, QStyle::SP_FileDialogContentsView, QStringLiteral("Drucken"));
    m_export = toolButton(bar, QStyle::SP_DialogSaveButton, QStringLiteral("Exportieren (PDF)"));
    m_zoom = new QComboBox(bar);
    // The item data is the level that Zoom takes: 1 and 2 are the fitting modes, the other entries
    // are percentages. The shown text can change freely, the data cannot.
    m_zoom->addItem(QStringLiteral("Seitenbreite"), 1);
    m_zoom->addItem(QStringLiteral("Ganze Seite"), 2);
    for (int p : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1 %").arg(p), p);
    for (QWidget* w :
         std::initializer_list<QWidget*>{first, prev, m_pageLabel, next, last, m_print, m_export})
        barLayout->addWidget(w);
    barLayout->addWidget(m_zoom);
    barLayout->addStretch();
    layout->addWidget(bar);

    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_pageWidget = new PageWidget(m_area);
    m_area->setWidget(m_pageWidget);
    // The page height always needs the bar; a bar that came and went would change the page width.
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport gets its new size from the scroll area's own layout, which can happen without
    // or after a resize of the viewer, so its resize events are watched directly.
    m_area->viewport()->installEventFilter(this);
    layout->addWidget(m_area, 1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(prev, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(m_report ? m_report->pageCount() : 1); });
    connect(m_print, &QToolButton::clicked, this, &ReportViewer::PrintRequested);
    connect(m_export, &QToolButton::clicked, this, [this] { ExportPdf(); });
    // The activated signal comes only from a choice by the user, so the setCurrentIndex call in
    // Zoom does not lead back here.
    connect(m_zoom, &QComboBox::activated, this,
            [this](int index) { Zoom(m_zoom->itemData(index).toInt()); });
}

ReportViewer::~ReportViewer() = default;

// Only swaps the pointers; page number, label and sheet size stay as they were until ViewReport
// runs. The report must outlive its use here, or be replaced by another or nullptr before it is
// destroyed.
void ReportViewer::setReportSource(Report* report)
{
    m_report = report;
    m_pageWidget->report = report;
}

void ReportViewer::ViewReport()
{
    m_page = 1;
    updatePage();
}

// Callers may pass a page out of range and leave the limits to this method: on page 3 of 3 the
// next button asks for 4 and gets 3, and page up on page 1 asks for 0 and gets 1.
void ReportViewer::showPage(int page)
{
    const int count = m_report ? m_report->pageCount() : 1;
    // The upper bound is at least 1 because std::clamp needs bounds in order; a report with 0
    // pages would otherwise give 1 and 0.
    m_page = std::clamp(page, 1, std::max(count, 1));
    updatePage();
}

void ReportViewer::Zoom(int level)
{
    m_zoomLevel = level;
    const int index = m_zoom->findData(level);
    // A level without an entry, such as 120, is still applied, but the box keeps its selection.
    if (index >= 0)
        m_zoom->setCurrentIndex(index);
    updatePage();
}

void ReportViewer::setEnableExportButton(bool on)
{
    m_export->setEnabled(on);
}

bool ReportViewer::EnableExportButton() const
{
    // Qt also answers false here while the viewer or one of its parents is disabled.
    return m_export->isEnabled();
}

// Hides the button, whereas the export button is merely greyed out.
void ReportViewer::setEnablePrintButton(bool on)
{
    m_print->setVisible(on);
}

void ReportViewer::updatePage()
{
    const int count = m_report ? m_report->pageCount() : 0;
    // Without pages the label reads 0 of 0, although m_page stays at 1 or more.
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2").arg(count ? m_page : 0).arg(count));
    m_pageWidget->page = m_page;
    const double pageW = m_report ? m_report->definition().pageWidth : 210;
    const double pageH = m_report ? m_report->definition().pageHeight : 297;
    const double pxPerMm = logicalDpiX() / 25.4;
    const QSize room = m_area->viewport()->size() - QSize(16, 16);
    double scale;
    // The floor of 100 pixels keeps the scale positive while the viewport is tiny or not laid out
    // yet and the room could be negative.
    if (m_zoomLevel == 1)
        scale = std::max(room.width(), 100) / (pageW * pxPerMm);
    else if (m_zoomLevel == 2)
        scale = std::min(std::max(room.width(), 100) / (pageW * pxPerMm),
                         std::max(room.height(), 100) / (pageH * pxPerMm));
    else
        scale = m_zoomLevel / 100.0;
    // Rounded for zoomPercent only; the sheet is sized with the exact scale.
    m_percent = int(std::lround(scale * 100));
    m_pageWidget->setFixedSize(int(pageW * pxPerMm * scale), int(pageH * pxPerMm * scale));
    // Needed for a page change at the same zoom, where the size stays equal and would cause no
    // repaint.
    m_pageWidget->update();
}

bool ReportViewer::ExportPdf(int from, int to, const QString& proposal)
{
    if (!m_report)
        return false;
    forms::FileDialogOptions options;
    options.title = QStringLiteral("Bericht exportieren");
    options.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|");
    options.defaultExt = QStringLiteral("pdf");
    // The proposed name comes from the report's title object, else from the definition's name.
    // With a title "Umsatz 1/2" the dialog offers "Umsatz 1_2.pdf"; a proposal from the caller
    // replaces this and is passed on unchanged.
    QString name = m_report->text(QStringLiteral("txtReportTitel")).trimmed();
    if (name.isEmpty())
        name = m_report->definition().name;
    // A title may hold characters a file name cannot.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    if (!proposal.isEmpty())
        options.fileName = proposal;
    else if (!name.isEmpty())
        options.fileName = name + QStringLiteral(".pdf");
    options.owner = this;
    const forms::FileDialogResult chosen = forms::ShowSave(options);
    if (!chosen)
        return false;
    return WritePdf(from, to, chosen.path);
}

bool ReportViewer::WritePdf(int from, int to, const QString& path)
{
    if (!m_report)
        return false;
    try {
        m_report->exportPdf(path, from, to);
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbExclamation, QStringLiteral("Fehler"), this);
        return false;
    }
    TellPdfWritten(path, window());
    return true;
}

void ReportViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        emit ShowHelp();
        return;
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    // Other keys go to the base class, which leaves them unaccepted so that the parent widget can
    // handle them.
    default:
        QWidget::keyPressEvent(event);
    }
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the fitting modes depend on the window size; a fixed percentage keeps its sheet.
    if (m_zoomLevel == 1 || m_zoomLevel == 2)
        updatePage();
}

bool ReportViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize &&
        (m_zoomLevel == 1 || m_zoomLevel == 2))
        updatePage();
    // The event is only observed; the base class's answer lets it go on to the viewport.
    return QWidget::eventFilter(watched, event);
}

} // namespace report
