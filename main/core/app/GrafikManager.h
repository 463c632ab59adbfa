#pragma once
// GrafikManager, the program's one owner of the section graphic: it holds the component's
// fqHltgGrafik for the program's whole life, receives its five events, shows the graphic window on
// request and starts the three kinds of print job. A print job shows a progress window from its
// first page to its end; the user's cancel there ends the job after the page being printed.
//
// Installed as the program's GrafikService, so the core, the checks and the imports reach it
// without knowing the component.

#include "core/app/CoreServices.h"

#include <QObject>

#include <memory>

namespace forms {
class ProgressWindow;
}
namespace hltg {
class fqHltgGrafik;
}

class GrafikManager : public QObject, public GrafikService {
    Q_OBJECT
public:
    // Makes the component's graphic object.
    GrafikManager();
    // Uses the graphic object given (a stand-in in tests).
    explicit GrafikManager(std::unique_ptr<hltg::fqHltgGrafik> grafik);
    ~GrafikManager() override;

    // The installed manager, or nullptr when the program's graphic service is another one.
    static GrafikManager* installed();

    hltg::fqHltgGrafik& Grafik() { return *mGrafik; }

    void Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung, const ado::RecordsetPtr& rsInspektion,
              const std::shared_ptr<ZephRegistry>& registry, const QString& registryKey,
              const QString& helpFile, int32_t helpContext, int32_t zoomHelpContext) override;
    void DeleteForm() override;
    bool DoMoveEvents() const override;
    void setDoMoveEvents(bool on) override;
    bool DoInspEvents() const override;
    void setDoInspEvents(bool on) override;
    // Moves the section recordset to the section of run lId (section lId when bIsHaltungId; 0: the
    // current section) and shows its graphic; a failure is reported in a message box.
    void Show(int32_t lId, bool bIsHaltungId) override;
    // True from the Show that showed the window until the window reports that it unloaded.
    bool Visible() const override { return mVisible; }
    void BringToFront() override;
    void Redraw() override;
    void PrintAll() override;
    void PrintFilter() override;
    void PrintAuswahl(int32_t lId) override;

    // The progress window of the print job that runs (nullptr between jobs).
    forms::ProgressWindow* progress() const { return mProgress.get(); }

private:
    void connectGrafik();
    void onInspektionstextClicked(int lId);
    void onStartPrinting(int lAnzahlSeiten);
    void onPrinting(int lAktSeite, bool& bCancel);
    void onEndPrinting();
    void onUnloaded();

    std::unique_ptr<hltg::fqHltgGrafik> mGrafik;
    std::unique_ptr<forms::ProgressWindow> mProgress;
    std::shared_ptr<ZephRegistry> mRegistry;
    ado::RecordsetPtr mRs;
    bool mVisible = false;
};
