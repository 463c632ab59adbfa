/*
 * Manages the window that shows the section graphic and runs its print jobs. Init stores the
 * recordsets, settings and help data; Show hands them to a window created on demand, and printRun
 * hands them to a hidden window that lives for one run. Both kinds of window are wired through
 * connectWindow, so their signals leave through this object. The settings object and the cancel
 * flag are shared between them, and Init has to come before Show or a print call.
 */
#include "sectiongraphic/fqHltgGrafik.h"

#include "sectiongraphic/frmHltgGrafik.h"
#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/Video.h"

#include "ado/Connection.h"
#include "com/ClassTable.h"
#include "forms/MsgBox.h"
#include "zephregistry/ZephRegistry.h"

#include <QScopeGuard>
#include <QWidget>

namespace hltg {

// Yields null for a null object or one of another type. A recordset must already be held by a
// shared pointer, because shared_from_this joins that ownership.
ado::RecordsetPtr recordsetOf(QObject* o)
{
    auto* rs = qobject_cast<ado::Recordset*>(o);
    return rs ? rs->shared_from_this() : nullptr;
}

fqHltgGrafik::fqHltgGrafik(QObject* parent) : QObject(parent) {}

frmHltgGrafik* fqHltgGrafik::window() const
{
    return m_form.data();
}

fqHltgGrafik::~fqHltgGrafik()
{
    // The pointer is guarded: if the window's parent has already destroyed it, this deletes null,
    // which does nothing.
    delete m_form.data();
}

void fqHltgGrafik::Init(QObject* owner, QObject* rs, QObject* rsInsp, QObject* regObj,
                        const QString& strRegKey, const QString& strHelpFile, int lHelpcontextId,
                        int lHelpcontextZoomId)
{
    Init(qobject_cast<QWidget*>(owner), recordsetOf(rs), recordsetOf(rsInsp),
         qobject_cast<ZephRegistry*>(regObj), strRegKey, strHelpFile, lHelpcontextId, lHelpcontextZoomId);
}

void fqHltgGrafik::Init(QWidget* owner, const ado::RecordsetPtr& rs, const ado::RecordsetPtr& rsInsp,
                        ZephRegistry* regObj, const QString& strRegKey, const QString& strHelpFile,
                        int lHelpcontextId, int lHelpcontextZoomId)
{
    // One settings object for the class's life: a window that exists keeps reading it.
    if (!m_settings)
        m_settings = std::make_unique<GrafikEinstellungen>();
    // Object and key must be set before loading, since they tell the settings where to read.
    m_settings->setRegistryObject(regObj);
    m_settings->setRegistryKey(strRegKey);
    m_settings->LoadFromRegistry();
    m_rs = rs;
    m_rsInsp = rsInsp;
    m_helpContext = lHelpcontextId;
    m_zoomHelpContext = lHelpcontextZoomId;
    m_owner = owner;
    m_helpFile = strHelpFile;
}

void fqHltgGrafik::connectWindow(frmHltgGrafik* form)
{
    connect(form, &frmHltgGrafik::InspektionstextClicked, this, [this](int id) {
        // A click raised while a handler is still busy with an earlier one is dropped; the scope
        // guard reopens the gate however the handler ends.
        if (m_inClick)
            return;
        m_inClick = true;
        const auto done = qScopeGuard([&] { m_inClick = false; });
        emit InspektionstextClicked(id);
    });
    connect(form, &frmHltgGrafik::StartPrinting, this, &fqHltgGrafik::StartPrinting);
    connect(form, &frmHltgGrafik::Printing, this, [this](int page, bool& cancel) {
        // The handler gets a copy that starts with the current flag. Its answer goes both to the
        // window and to m_cancel, which the loop in printRun tests.
        bool c = m_cancel;
        emit Printing(page, c);
        m_cancel = c;
        cancel = c;
    });
    connect(form, &frmHltgGrafik::EndPrintingRaised, this, &fqHltgGrafik::EndPrinting);
}

void fqHltgGrafik::onUnloaded(frmHltgGrafik* form)
{
    if (form != m_form)
        return;
    emit Unloaded();
    m_form.clear();
    // Deletion is deferred because the form is still inside the signal that led here.
    form->deleteLater();
}

void fqHltgGrafik::Show()
{
    if (!m_form) {
        auto* form = new frmHltgGrafik(m_owner);
        connectWindow(form);
        // Connected here and not in connectWindow, so a hidden print window never reaches
        // onUnloaded.
        connect(form, &frmHltgGrafik::FormUnloaded, this, [this, form] { onUnloaded(form); });
        m_settings->LoadFromRegistry();
        form->Init(m_rs, m_rsInsp, m_settings.get(), m_helpContext, m_zoomHelpContext, m_helpFile);
        // Passes on the value last set on an open window, so the choice survives closing and
        // reopening.
        form->setDoInspEvents(m_doInspEvents);
        m_form = form;
    }
    m_form->show();
    BringToFront();
}

bool fqHltgGrafik::DoMoveEvents() const
{
    return m_form ? m_form->DoMoveEvents() : true;
}

void fqHltgGrafik::setDoMoveEvents(bool on)
{
    if (m_form)
        m_form->setDoMoveEvents(on);
}

void fqHltgGrafik::setDoInspEvents(bool on)
{
    if (!m_form)
        return;
    m_doInspEvents = on;
    m_form->setDoInspEvents(on);
}

// Only asks the window to close; m_form is cleared in onUnloaded once the window reports
// FormUnloaded.
void fqHltgGrafik::DeleteForm()
{
    if (m_form)
        m_form->close();
}

void fqHltgGrafik::Redraw()
{
    if (m_form)
        m_form->Redraw();
}

void fqHltgGrafik::BringToFront()
{
    if (!m_form)
        return;
    m_form->raise();
    m_form->activateWindow();
}

void fqHltgGrafik::printRun(const ado::RecordsetPtr& rs)
{
    if (!rs || rs->recordCount() < 1) {
        forms::MsgBox(QStringLiteral("Keine Haltungen gefunden."), forms::vbCritical,
                      QStringLiteral("Fehler"));
        return;
    }
    // A hidden window of its own; the shown one's events wait until the run has ended.
    frmHltgGrafik hidden;
    connectWindow(&hidden);
    hidden.Init(rs, m_rsInsp, m_settings.get(), m_helpContext, m_zoomHelpContext, m_helpFile, false);
    hidden.setDoInspEvents(false);
    if (!hidden.ChoosePrintTarget(m_form))
        return;
    rs->moveFirst();
    m_cancel = false;
    hidden.InitPrinting(true);
    // Set up after InitPrinting, so a declined print target never triggers EndPrinting. Declared
    // after the hidden window, it runs before that window is destroyed.
    const auto end = qScopeGuard([&] { hidden.EndPrinting(true); });
    // One row gives one PrintPage call. If a handler cancels during the second of five rows, the
    // third is not printed.
    while (!rs->eof() && !m_cancel) {
        if (!hidden.PrintPage(true))
            break;
        rs->moveNext();
    }
}

void fqHltgGrafik::PrintFilter()
{
    if (!m_rs)
        return;
    QVariant mark;
    // Without a current row there is no bookmark to take; mark then stays invalid and the position
    // is not restored.
    if (!m_rs->bof() && !m_rs->eof())
        mark = m_rs->bookmark();
    printRun(m_rs);
    if (mark.isValid())
        m_rs->setBookmark(mark);
}

void fqHltgGrafik::PrintAll()
{
    if (!m_rs)
        return;
    const QVariant filter = m_rs->filter();
    // Zero is ADO's adFilterNone, which makes all rows visible; the guard puts the caller's filter
    // back after the run.
    m_rs->setFilter(QVariant(0));
    const auto restore = qScopeGuard([&] { m_rs->setFilter(filter); });
    PrintFilter();
}

void fqHltgGrafik::PrintAuswahl(int lId)
{
    if (!m_rs)
        return;
    auto rs = ado::Recordset::create();
    // A separate recordset leaves the position and filter of m_rs alone. The static cursor matters
    // because printRun checks recordCount, which ADO reports as -1 for forward-only cursors.
    rs->open(QStringLiteral("SELECT * FROM UHaltung WHERE ID IN (SELECT HaltungID FROM AuswahlHaltung WHERE "
                            "AuswahlID = %1)")
                 .arg(lId),
             m_rs->activeConnection(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    const auto close = qScopeGuard([&] { rs->close(); });
    printRun(rs);
}

} // namespace hltg

void registerFqHaltungsgrafik2()
{
    com::ClassTable::instance().registerClass<hltg::fqHltgGrafik>();
    com::ClassTable::instance().registerClass<GrafikEinstellungen>();
    com::ClassTable::instance().registerClass<hltg::Video>();
}
