/*
 * Passes the program's graphic calls on to the component and turns the component's signals into
 * program actions. Calls run downwards through mGrafik; clicks, print progress and the unloading
 * of the window come back through the slots connected in the constructor. Two pieces of state live
 * here and not in the component: mVisible, which decides whether Show opens the window or
 * refreshes it, and mProgress, which exists from the start signal of a print job to its end
 * signal. Init must have supplied an open section recordset before Show has any effect.
 */
#include "core/app/GrafikManager.h"

#include "core/app/DialogService.h"
#include "core/app/MainProgram.h"
#include "core/project/modDBUtil.h"
#include "core/windows/BasicMainWindow.h"

#include "sectiongraphic/fqHltgGrafik.h"

#include "ado/Recordset.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

namespace {

// The printer error of a graphic that cannot lay out its pages.
constexpr int32_t kPrinterError = 482;

QWidget* mainWidget()
{
    BasicMainWindow* main = mainprogram::mainWindow();
    return main ? main->mainWidget() : nullptr;
}

} // namespace

GrafikManager::GrafikManager() : GrafikManager(std::make_unique<hltg::fqHltgGrafik>()) {}

// The object given must not be null: the connections and the forwarding methods use it unchecked.
GrafikManager::GrafikManager(std::unique_ptr<hltg::fqHltgGrafik> grafik) : mGrafik(std::move(grafik))
{
    connectGrafik();
}

// Defined here because the header only forward-declares the graphic and progress classes, and
// their unique_ptr members need the complete types to delete them.
GrafikManager::~GrafikManager() = default;

GrafikManager* GrafikManager::installed()
{
    return dynamic_cast<GrafikManager*>(&services::Grafik());
}

void GrafikManager::connectGrafik()
{
    using G = hltg::fqHltgGrafik;
    connect(mGrafik.get(), &G::InspektionstextClicked, this, &GrafikManager::onInspektionstextClicked);
    connect(mGrafik.get(), &G::StartPrinting, this, &GrafikManager::onStartPrinting);
    connect(mGrafik.get(), &G::Printing, this, &GrafikManager::onPrinting);
    connect(mGrafik.get(), &G::EndPrinting, this, &GrafikManager::onEndPrinting);
    connect(mGrafik.get(), &G::Unloaded, this, &GrafikManager::onUnloaded);
}

void GrafikManager::Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung,
                         const ado::RecordsetPtr& rsInspektion, const std::shared_ptr<ZephRegistry>& registry,
                         const QString& registryKey, const QString& helpFile, int32_t helpContext,
                         int32_t zoomHelpContext)
{
    // The component receives only a raw registry pointer, so this shared reference keeps the
    // registry object alive for as long as the component may use it.
    mRegistry = registry;
    mRs = rsUHaltung;
    mGrafik->Init(owner, rsUHaltung, rsInspektion, registry.get(), registryKey, helpFile, helpContext,
                  zoomHelpContext);
}

void GrafikManager::DeleteForm()
{
    mGrafik->DeleteForm();
}

bool GrafikManager::DoMoveEvents() const
{
    return mGrafik->DoMoveEvents();
}

void GrafikManager::setDoMoveEvents(bool on)
{
    mGrafik->setDoMoveEvents(on);
}

bool GrafikManager::DoInspEvents() const
{
    return mGrafik->DoInspEvents();
}

void GrafikManager::setDoInspEvents(bool on)
{
    mGrafik->setDoInspEvents(on);
}

// Moves the recordset first and then takes one of two paths. A window not yet shown is opened, and
// mVisible is set only once that call has returned, so after a failure the next Show tries to open
// it again. A window already shown is redrawn, or has its move events switched back on. Exceptions
// from the move or the component end in a message box and do not reach the caller.
void GrafikManager::Show(int32_t lId, bool bIsHaltungId)
{
    if (!mRs || !mRs->isOpen())
        return;
    try {
        if (lId != 0) {
            modDBUtil::MoveToHaltung(lId, bIsHaltungId, false);
            mGrafik->BringToFront();
        }
        if (!mVisible) {
            mGrafik->Show();
            mVisible = true;
            return;
        }
        // A shown window that ignored the moves meanwhile follows them again.
        if (mGrafik->DoMoveEvents())
            mGrafik->Redraw();
        else
            mGrafik->setDoMoveEvents(true);
    } catch (const com::ComError& e) {
        // The component's printer error gets a readable explanation; other COM errors show their
        // number, a blank and their description.
        if (e.number() == kPrinterError)
            forms::MsgBox(
                QStringLiteral("Sie können die Haltunggrafik nur benutzen wenn ein Drucker installiert "
                               "und vorhanden ist!"),
                forms::vbCritical);
        else
            forms::MsgBox(QString::number(e.number()) + QLatin1Char(' ') + e.description());
    } catch (const std::exception& e) {
        forms::MsgBox(QString::fromUtf8(e.what()));
    }
}

void GrafikManager::BringToFront()
{
    mGrafik->BringToFront();
}

void GrafikManager::Redraw()
{
    mGrafik->Redraw();
}

void GrafikManager::PrintAll()
{
    mGrafik->PrintAll();
}

void GrafikManager::PrintFilter()
{
    mGrafik->PrintFilter();
}

void GrafikManager::PrintAuswahl(int32_t lId)
{
    mGrafik->PrintAuswahl(lId);
}

// The sign of the id selects the dialog: 12 opens observation 12, while -12 opens the section
// dialog on section 12. The table name passed in the second case marks the id as a section's own.
void GrafikManager::onInspektionstextClicked(int lId)
{
    DialogService& dialogs = services::DialogManager();
    if (lId > 0)
        dialogs.Show(DialogKind::Inspektion, lId, true, QString(), QString(), 0);
    else
        dialogs.Show(DialogKind::UHaltung, -lId, true, QString(), QStringLiteral("UHaltung"), 0);
}

// The page count serves as both text and range: 5 pages give the message "5 Seiten drucken..." and
// an upper limit of 5.
void GrafikManager::onStartPrinting(int lAnzahlSeiten)
{
    mProgress = forms::createProgressWindow(mainWidget());
    mProgress->Init(QString::number(lAnzahlSeiten) + QStringLiteral(" Seiten drucken..."), QString(),
                    lAnzahlSeiten, 0, QStringLiteral("Haltungsgrafiken drucken"));
    mProgress->Show();
}

// The answer goes back to the component through the bCancel reference, so this slot has to run
// directly inside the signal; a queued call would come too late. After a cancel the progress
// window stays until the end signal removes it.
void GrafikManager::onPrinting(int lAktSeite, bool& bCancel)
{
    if (!mProgress)
        return;
    // A cancel click served by the event pump below is seen by the next page's event: the page
    // announced here is printed in any case.
    bCancel = mProgress->Abbruch();
    if (bCancel)
        return;
    mProgress->Wert(lAktSeite);
    mProgress->SetMeldung2(QStringLiteral("drucke Seite ") + QString::number(lAktSeite));
}

void GrafikManager::onEndPrinting()
{
    if (!mProgress)
        return;
    mProgress->Hide();
    mProgress.reset();
}

// Without this reset the next Show would take the refresh path and not open the window again.
void GrafikManager::onUnloaded()
{
    mVisible = false;
}
