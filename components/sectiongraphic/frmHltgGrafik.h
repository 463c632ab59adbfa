#pragma once
// The section graphic window ("Haltungs-/Leitungsgrafik"): the page of the current section of the
// section recordset, drawn by the engine on the canvas, beside the section's inspection film. It
// follows the recordset as it moves, redraws when observations of the drawn runs change, zooms,
// prints the current page, saves it as SVG or PDF, copies it (PNG and SVG) and reports clicks on
// the observations' texts.

#include "sectiongraphic/DeviceInfo.h"
#include "sectiongraphic/Zeichner.h"

#include "ado/Recordset.h"
#include "canvas/Canvas.h"
#include "canvas/CanvasView.h"
#include "canvas/PrintJob.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace controls {
class FqDBNavigation;
}
class GrafikEinstellungen;
class QToolBar;
class ZephRegistry;

namespace hltg {

class UserControl1;

class frmHltgGrafik : public QWidget {
    Q_OBJECT
    // F1 opens the window's help page from its help file (platform help's help key).
    Q_PROPERTY(QString HelpFile MEMBER m_helpFile)
public:
    explicit frmHltgGrafik(QWidget* parent = nullptr);
    ~frmHltgGrafik() override;

    // withVideo false: the video control does not follow the sections (a hidden window of a print
    // run, which shows no film).
    void Init(const ado::RecordsetPtr& rs, const ado::RecordsetPtr& rsInsp, GrafikEinstellungen* settings,
              int helpContextId, int zoomHelpContextId, const QString& helpFile = QString(),
              bool withVideo = true);

    // Where the next print job goes: the printer of the print set-up (else the system's default
    // printer), or, without a printer or when the set-up chose the output into a PDF file, the PDF
    // file the user chooses in a save dialog over owner (proposed: the file named in the print
    // set-up, else "Haltungsgrafik.pdf" in the documents folder). False when the user cancels:
    // nothing is to be printed then.
    bool ChoosePrintTarget(QWidget* owner);
    // A print job: start, print the drawn page, end; with events, StartPrinting, Printing and
    // EndPrinting are raised. PrintPage does not print when a Printing handler cancels.
    bool InitPrinting(bool events);
    bool PrintPage(bool events);
    void EndPrinting(bool events);

    bool DoMoveEvents() const { return m_doMoveEvents; }
    void setDoMoveEvents(bool on) { m_doMoveEvents = on; }
    void setDoInspEvents(bool on) { m_zeichner.setDoInspEvents(on); }
    void Redraw();
    void ReZoom();

    // The toolbar's commands.
    void printCurrent();
    void save();
    void copy();
    void zoomIn();
    void zoomOut();
    void zoomProzent();
    void zoomFit();
    void setZoom(double factor);
    double zoomFactor() const { return m_factor; }
    bool printing() const { return m_printing; }
    // A click on the canvas object index (what a click on the drawing reports).
    void objectClicked(int index);

    canvas::Canvas& canvas() { return m_canvas; }
    canvas::CanvasView* view() const { return m_view; }
    Zeichner& zeichner() { return m_zeichner; }
    UserControl1* video() const { return m_video; }
    const DeviceInfo& deviceInfo() const { return m_dev; }
    int printedPages() const { return m_job ? m_job->pages() : m_lastPages; }

signals:
    void InspektionstextClicked(int lId);
    void FormUnloaded();
    void StartPrinting(int lAnzahlSeiten);
    void Printing(int lAktSeite, bool& bCancel);
    void EndPrintingRaised();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void savePlacement();
    void restorePlacement();
    ZephRegistry* registry() const;
    void onMove();
    void applyZoom();
    // Runs a command of a toolbar button or an event: a failure is shown, never passed on.
    template <class Fn> void guarded(Fn&& fn);

    DeviceInfo m_dev;
    canvas::Canvas m_canvas;
    Zeichner m_zeichner;
    canvas::CanvasView* m_view = nullptr;
    QToolBar* m_toolbar = nullptr;
    UserControl1* m_video = nullptr;
    controls::FqDBNavigation* m_navigator = nullptr;
    ado::RecordsetPtr m_rs;
    ado::RecordsetPtr m_rsInsp;
    ado::EventConnection m_moves;
    QPointer<GrafikEinstellungen> m_settings;
    QString m_helpFile;
    int m_zoomHelpContext = 0;
    double m_factor = 1.0;
    bool m_loaded = false;
    bool m_redrawOnActivate = true;
    bool m_doMoveEvents = true;
    bool m_printing = false;
    std::unique_ptr<canvas::PrintJob> m_job;
    QString m_printerName; // the target ChoosePrintTarget chose
    QString m_pdfFile;
    int m_lastPages = 0;
};

} // namespace hltg
