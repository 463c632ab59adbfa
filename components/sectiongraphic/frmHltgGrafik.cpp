/*
 * Shows the drawing of the recordset's current section on a canvas view and prints, saves, zooms
 * and copies it. Init ties the window to the shared recordset. From then on a move runs through
 * onMove to the drawing engine, which fills the canvas, and then to ReZoom, which fits the view to
 * the new page. Toolbar commands and events run inside guarded, so an exception ends in a message
 * box. A print run goes through ChoosePrintTarget, InitPrinting, PrintPage and EndPrinting in that
 * order, with m_printing set in between. Closing clears m_loaded, which stops further drawing
 * until Init loads the window again.
 */
#include "sectiongraphic/frmHltgGrafik.h"

#include "sectiongraphic/frmZoomProzent.h"
#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/UserControl1.h"

#include "basic/Basic.h"
#include "controls/FqDBNavigation.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "report/Printers.h"
#include "zephregistry/ZephRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace hltg {

namespace {
// Shared by savePlacement and restorePlacement; after a change here, placements stored under the
// old key are no longer found.
const QString kPlacementKey = QStringLiteral("Dialoge\\frmHltgGrafik");
}

// The wait cursor is taken back here because printCurrent sets it and an exception would skip its
// own restore. Without an override cursor the call does nothing, so it suits the other commands
// too.
template <class Fn> void frmHltgGrafik::guarded(Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        QGuiApplication::restoreOverrideCursor();
        forms::MsgBox(QString::fromUtf8(e.what()), forms::vbCritical, QStringLiteral("Fehler"));
    }
}

// Builds the widgets only. Nothing is drawn and no recordset is attached until Init runs.
frmHltgGrafik::frmHltgGrafik(QWidget* parent) : QWidget(parent, forms::kOwnedWindowFlags)
{
    setWindowTitle(QStringLiteral("Haltungs-/Leitungsgrafik"));
    // Closing only hides the window, so the object stays valid for whoever owns it and can be
    // loaded again by Init.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(825, 717);
    setMinimumSize(347, 67);

    m_toolbar = new QToolBar(this);
    m_toolbar->setOrientation(Qt::Vertical);
    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
        void (frmHltgGrafik::*slot)();
    };
    // The key becomes the object name of the action. The drop-down below finds its button by the
    // name "zoomProzent", so the two must stay the same.
    const Button buttons[] = {
        {"print", "Aktuelle Grafik drucken", QStyle::SP_FileDialogDetailedView, &frmHltgGrafik::printCurrent},
        {"save", "Als Datei speichern", QStyle::SP_DialogSaveButton, &frmHltgGrafik::save},
        {"copy", "Grafik in die Zwischenablage kopieren", QStyle::SP_FileDialogContentsView,
         &frmHltgGrafik::copy},
        {"zoomIn", "Ausschnitt vergrößern", QStyle::SP_ArrowUp, &frmHltgGrafik::zoomIn},
        {"zoomOut", "Ausschnitt verkleinern", QStyle::SP_ArrowDown, &frmHltgGrafik::zoomOut},
        {"zoomProzent", "Vergrößerung in %", QStyle::SP_FileDialogListView, &frmHltgGrafik::zoomProzent},
        {"zoomFit", "An Fenstergröße anpassen", QStyle::SP_TitleBarMaxButton, &frmHltgGrafik::zoomFit},
    };
    for (const Button& b : buttons) {
        QAction* a = m_toolbar->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.tip));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromUtf8(b.tip));
        // Copied out of the table because the lambda outlives it: the array is gone once the
        // constructor returns.
        const auto slot = b.slot;
        connect(a, &QAction::triggered, this, [this, slot] { guarded([&] { (this->*slot)(); }); });
    }

    // The zoom button's drop-down holds the zoom dialog as its own entry "Prozent...".
    if (QAction* zoom = m_toolbar->findChild<QAction*>(QStringLiteral("zoomProzent"))) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("mnuZoom"));
        QAction* percent = menu->addAction(QStringLiteral("Prozent..."));
        percent->setObjectName(QStringLiteral("zoomProzentMenu"));
        connect(percent, &QAction::triggered, this, [this] { guarded([&] { zoomProzent(); }); });
        zoom->setMenu(menu);
        // In this mode a click on the button still runs its own action; only the arrow beside it
        // opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(zoom)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    m_view = new canvas::CanvasView(this);
    m_view->setCanvas(&m_canvas);
    connect(m_view, &canvas::CanvasView::objectClicked, this,
            [this](int index) { guarded([&] { objectClicked(index); }); });
    m_video = new UserControl1(this);
    m_navigator = new controls::FqDBNavigation(this);
    m_navigator->setButtonCaption(false);
    m_navigator->setShowNew(false);
    m_navigator->setShowDelete(false);
    m_navigator->setShowCancel(false);
    m_navigator->setShowCheck(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_toolbar);
    // The stretch factor gives spare width to the drawing, while the video control stays at the
    // top right.
    row->addWidget(m_view, 1);
    row->addWidget(m_video, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(m_navigator);

    // Gives the engine a callback that applies the current zoom again to what it has drawn.
    m_zeichner.setRedrawn([this] { ReZoom(); });
}

// The recordset is shared and can outlive the window, so its move events are cut off first.
// Otherwise a later move could call onMove on a destroyed object.
frmHltgGrafik::~frmHltgGrafik()
{
    m_moves.disconnect();
    m_zeichner.setDoInspEvents(false);
    if (m_video)
        m_video->setHaltungTabelle(nullptr);
}

// Null when the settings object has been deleted, since m_settings is a guarded pointer, or when
// its registry object is of another class. Callers must check for it.
ZephRegistry* frmHltgGrafik::registry() const
{
    return m_settings ? qobject_cast<ZephRegistry*>(m_settings->RegistryObject()) : nullptr;
}

// Can be called again on the same window. The old move connection is dropped before the recordset
// is replaced, so onMove is not left attached to the previous one. The zoom factor starts again at
// 1.0.
void frmHltgGrafik::Init(const ado::RecordsetPtr& rs, const ado::RecordsetPtr& rsInsp,
                         GrafikEinstellungen* settings, int helpContextId, int zoomHelpContextId,
                         const QString& helpFile, bool withVideo)
{
    m_moves.disconnect();
    m_rs = rs;
    m_rsInsp = rsInsp;
    m_settings = settings;
    m_helpFile = helpFile;
    if (m_rs)
        m_moves = m_rs->onMoveComplete(this, [this](ado::EventReasonEnum, const ado::Error*,
                                                    ado::EventStatusEnum&, ado::Recordset*) { onMove(); });
    m_zeichner.Init(m_dev, settings, rs, rsInsp);
    m_factor = 1.0;
    // Runs on the first Init and on the first one after a close, since closeEvent clears m_loaded.
    if (!m_loaded)
        load();
    setProperty("HelpContextID", helpContextId);
    m_zoomHelpContext = zoomHelpContextId;
    if (m_rs && withVideo) {
        m_video->setConnection(m_rs->activeConnection());
        m_video->setHaltungTabelle(m_rs);
    }
    m_video->setParentForm(this);
}

// Prepares the window for drawing: the canvas takes the device's page size in pixels and the view
// gets the matching resolution, from which applyZoom works out lengths.
void frmHltgGrafik::load()
{
    m_navigator->setRecordset(m_rs);
    m_navigator->setHelpFile(m_helpFile);
    m_zeichner.setMetaDraw(&m_canvas);
    m_canvas.setPageSize(QSize(m_dev.PhysicalPageWidth(), m_dev.PhysicalPageHeight()));
    m_view->setPageDpi(int(m_dev.HorizontalPixelPerInch()), int(m_dev.VerticalPixelPerInch()));
    // From here on onMove and the redraw on activation pass their m_loaded checks.
    m_loaded = true;
    restorePlacement();
    // Switches the engine's observation events back on, which closeEvent had switched off.
    m_zeichner.setDoInspEvents(true);
}

void frmHltgGrafik::onMove()
{
    // An event of the shared recordset: a failure is shown here and goes no further.
    guarded([&] {
        // Before the first or after the last record there is no section to draw, so the previous
        // drawing stays on the canvas.
        if (!m_loaded || !m_doMoveEvents || !m_rs || m_rs->bof() || m_rs->eof())
            return;
        // In a print run only the page is drawn anew; the zoom concerns the view alone and is left
        // out.
        m_zeichner.DrawAll(m_printing);
        if (!m_printing)
            ReZoom();
    });
}

void frmHltgGrafik::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event on losing the focus as well as on gaining it, so isActiveWindow picks
    // out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_redrawOnActivate && m_loaded)
            guarded([&] { m_zeichner.DrawAll(false); });
        // A cleared flag skips just one redraw. zoomProzent clears it so that the return from its
        // dialog does not draw the page again, and the next activation draws as usual.
        m_redrawOnActivate = true;
    }
}

void frmHltgGrafik::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

// Reads the settings afresh and passes them to the engine before drawing, so changed settings take
// effect. ReZoom then keeps the zoom mode the user had.
void frmHltgGrafik::Redraw()
{
    if (!m_settings)
        return;
    m_settings->LoadFromRegistry();
    m_zeichner.Init(m_dev, m_settings, m_rs, m_rsInsp);
    m_zeichner.DrawAll(false);
    ReZoom();
}

void frmHltgGrafik::applyZoom()
{
    m_canvas.setAutoRefresh(false);
    m_view->setZoomMode(canvas::CanvasView::ZoomExplicit);
    // Converts the page from device pixels to twips, 1440 to the inch, and scales it. At 600
    // pixels per inch a width of 6000 pixels with factor 1.5 gives 6000 * 1.5 * 1440 / 600 = 21600
    // twips.
    m_view->setViewSize(m_dev.PhysicalPageWidth() * m_factor * 1440.0 / m_dev.HorizontalPixelPerInch(),
                        m_dev.PhysicalPageHeight() * m_factor * 1440.0 / m_dev.VerticalPixelPerInch());
    m_canvas.setAutoRefresh(true);
}

void frmHltgGrafik::ReZoom()
{
    if (m_view->zoomMode() == canvas::CanvasView::ZoomFit)
        zoomFit();
    else
        applyZoom();
}

void frmHltgGrafik::zoomFit()
{
    m_canvas.setAutoRefresh(false);
    m_view->setZoomMode(canvas::CanvasView::ZoomFit);
    // While the page is fitted, m_factor does not hold the scale on screen. The zoom commands
    // fetch that from effectiveFactor when they leave this mode.
    m_factor = 1.0;
    m_canvas.setAutoRefresh(true);
}

// Each factor set here is kept between 0.1 and 10, and the view leaves the fit mode through
// applyZoom.
void frmHltgGrafik::setZoom(double factor)
{
    m_factor = frmZoomProzent::clampFactor(factor);
    applyZoom();
}

void frmHltgGrafik::zoomIn()
{
    // Leaving the fit mode, the step starts from the scale the user sees: a page fitted at 0.6
    // goes to 0.66, not to 1.1.
    if (m_view->zoomMode() != canvas::CanvasView::ZoomExplicit)
        m_factor = m_view->effectiveFactor();
    setZoom(m_factor * 1.1);
}

void frmHltgGrafik::zoomOut()
{
    if (m_view->zoomMode() != canvas::CanvasView::ZoomExplicit)
        m_factor = m_view->effectiveFactor();
    // Divides by the step of zoomIn, so one step in and one out lead back to the same scale, apart
    // from rounding and the limits: 1.0 to 1.1 to 1.0.
    setZoom(m_factor / 1.1);
}

void frmHltgGrafik::zoomProzent()
{
    m_redrawOnActivate = false;
    frmZoomProzent dlg(this);
    dlg.setHelpContextID(m_zoomHelpContext);
    dlg.setHelpFile(m_helpFile);
    if (m_view->zoomMode() == canvas::CanvasView::ZoomFit)
        m_factor = m_view->effectiveFactor();
    const double chosen = dlg.GetZoomFaktor(m_factor);
    // An exact comparison is enough, because a cancelled dialog hands back the very value it was
    // given. The view then stays in its mode, so a fitted page remains fitted.
    if (chosen != m_factor)
        setZoom(chosen);
}

bool frmHltgGrafik::ChoosePrintTarget(QWidget* owner)
{
    // Both targets are emptied first, so that the choice of an earlier run cannot reach the next
    // job through InitPrinting.
    m_printerName.clear();
    m_pdfFile.clear();
    if (!canvas::PrintJob::outputFile().isEmpty())
        return true; // every job goes into that file
    // The printer of the set-up, unless it chose the output into a PDF file.
    if (canvas::PageMetrics::printerInstalled()) {
        m_printerName = report::defaultPrinterName();
        // An installed printer without a default name does not end the search; the PDF file is
        // tried next.
        if (!m_printerName.isEmpty())
            return true;
    }
    // The PDF file the set-up chose serves every print of the run.
    if (!report::chosenPdfFile().isEmpty()) {
        m_pdfFile = report::chosenPdfFile();
        return true;
    }
    forms::FileDialogOptions o;
    o.title = QStringLiteral("Haltungsgrafik drucken");
    o.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|");
    o.defaultExt = QStringLiteral("pdf");
    o.fileName = report::chosenPdfFile();
    if (o.fileName.isEmpty()) {
        o.initialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        o.fileName = QStringLiteral("Haltungsgrafik.pdf");
    }
    o.owner = owner;
    const forms::FileDialogResult r = forms::ShowSave(o);
    if (!r)
        return false;
    m_pdfFile = r.path;
    return true;
}

// Expects ChoosePrintTarget to have set the target. m_printing is set before the first event, so
// that moves of the recordset during the run already draw for printing. The result is that of the
// job's begin.
bool frmHltgGrafik::InitPrinting(bool events)
{
    m_printing = true;
    if (events)
        emit StartPrinting(m_rs ? m_rs->recordCount() : 0);
    m_job = std::make_unique<canvas::PrintJob>();
    m_job->setPrinterName(m_printerName);
    m_job->setPdfFile(m_pdfFile);
    return m_job->begin(m_canvas.pageSize());
}

bool frmHltgGrafik::PrintPage(bool events)
{
    if (events) {
        bool cancel = false;
        // The answer is read straight after the signal, so a handler must be connected directly; a
        // queued one would come too late to cancel. After a cancel, EndPrinting is still needed to
        // end the job and clear m_printing.
        emit Printing(m_rs ? m_rs->absolutePosition() : 0, cancel);
        if (cancel)
            return false;
    }
    if (m_job)
        m_job->printPage(m_canvas);
    return true;
}

void frmHltgGrafik::EndPrinting(bool events)
{
    if (m_job) {
        // Kept before the job is destroyed, because printedPages falls back on this number
        // afterwards.
        m_lastPages = m_job->pages();
        m_job->end();
        m_job.reset();
        // A print into a PDF file says where the file went.
        if (!m_pdfFile.isEmpty() && m_lastPages > 0)
            report::TellPdfWritten(m_pdfFile, isVisible() ? this : nullptr);
    }
    if (events)
        emit EndPrintingRaised();
    // Cleared last, so handlers of the end event still find the window printing.
    m_printing = false;
}

// Prints the canvas as it stands, without drawing it again and without raising the print events.
// The wait cursor comes after the target is chosen, so a save dialog is not covered by it.
void frmHltgGrafik::printCurrent()
{
    if (!ChoosePrintTarget(this))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    InitPrinting(false);
    PrintPage(false);
    EndPrinting(false);
    QGuiApplication::restoreOverrideCursor();
}

void frmHltgGrafik::save()
{
    // Any failure, the user's cancel included, ends the command without a message.
    try {
        forms::FileDialogOptions o;
        o.title = QStringLiteral("Grafik speichern");
        o.filter = QStringLiteral("SVG-Grafik (*.svg)|*.svg|PDF-Dokument (*.pdf)|*.pdf");
        o.owner = this;
        const forms::FileDialogResult r = forms::ShowSave(o);
        if (!r)
            return;
        // The ending counts as well as the filter: "Plan.PDF" is written as PDF even with the SVG
        // filter selected.
        const bool pdf = r.filterIndex == 2 || r.path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        if (pdf)
            m_canvas.savePdf(r.path);
        else
            m_canvas.saveSvg(r.path);
    } catch (const std::exception&) {
    }
}

void frmHltgGrafik::copy()
{
    m_canvas.copyToClipboard();
}

void frmHltgGrafik::objectClicked(int index)
{
    if (index < 0 || index >= m_canvas.count())
        return;
    // An object belongs to an observation when its tag is a whole number: "4711" gives the id
    // 4711. An empty tag or other text fails the conversion, and the click is ignored.
    const QString tag = m_canvas.object(index).tag;
    bool ok = false;
    const int id = tag.toInt(&ok);
    if (!ok)
        return;
    m_video->JumpTo(id);
    emit InspektionstextClicked(id);
}

void frmHltgGrafik::savePlacement()
{
    ZephRegistry* reg = registry();
    if (!reg)
        return;
    const int state = forms::windowStateOf(this);
    reg->UserUpdateKey(kPlacementKey, QStringLiteral("On"), QStringLiteral("1"));
    reg->UserUpdateKey(kPlacementKey, QStringLiteral("WindowState"), QString::number(state));
    // Position and size are written only in window state 0. In another state the values stored
    // earlier stay, so they are not replaced by those of a maximized or minimized window.
    if (state == 0) {
        reg->UserUpdateKey(kPlacementKey, QStringLiteral("Top"), QString::number(forms::topTwips(this)));
        reg->UserUpdateKey(kPlacementKey, QStringLiteral("Left"), QString::number(forms::leftTwips(this)));
        reg->UserUpdateKey(kPlacementKey, QStringLiteral("Height"),
                           QString::number(forms::heightTwips(this)));
        reg->UserUpdateKey(kPlacementKey, QStringLiteral("Width"), QString::number(forms::widthTwips(this)));
    }
}

void frmHltgGrafik::restorePlacement()
{
    ZephRegistry* reg = registry();
    if (!reg)
        return;
    // Each value stands alone: one that is missing, not a number or outside the accepted range is
    // skipped, and the window keeps what it has for it.
    auto read = [&](const char* name, auto apply) {
        QString text;
        reg->UserGetKeyValue(kPlacementKey, QString::fromLatin1(name), text);
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (ok && forms::isWindowTwips(v))
            apply(v);
    };
    read("WindowState", [&](int v) { forms::setWindowStateOf(this, v); });
    read("Top", [&](int v) { forms::setTopTwips(this, v); });
    read("Left", [&](int v) { forms::setLeftTwips(this, v); });
    read("Height", [&](int v) { forms::setHeightTwips(this, v); });
    read("Width", [&](int v) { forms::setWidthTwips(this, v); });
}

// The move connection stays in place after a close, but with m_loaded cleared onMove returns at
// once. FormUnloaded comes last, when the placement is saved and the engine's observation events
// are off.
void frmHltgGrafik::closeEvent(QCloseEvent* event)
{
    savePlacement();
    m_loaded = false;
    m_zeichner.setDoInspEvents(false);
    QWidget::closeEvent(event);
    emit FormUnloaded();
}

} // namespace hltg
