/*
 * Serves the program's section graphic interface through one component object that lives as long
 * as the service. Most calls pass straight on to it; Show also moves to the section asked for and
 * decides between showing and refreshing the window. Init has to come first, since Show does
 * nothing without an open section recordset.
 */
#include "core/app/ComponentGrafik.h"

#include "core/project/modDBUtil.h"

#include "sectiongraphic/fqHltgGrafik.h"
#include "sectiongraphic/frmHltgGrafik.h"

#include "ado/Recordset.h"

ComponentGrafik::ComponentGrafik() : m_grafik(std::make_unique<hltg::fqHltgGrafik>()) {}

// Defined here because the header only forward-declares fqHltgGrafik, and unique_ptr needs the
// complete type to delete it.
ComponentGrafik::~ComponentGrafik() = default;

void ComponentGrafik::Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung,
                           const ado::RecordsetPtr& rsInspektion,
                           const std::shared_ptr<ZephRegistry>& registry, const QString& registryKey,
                           const QString& helpFile, int32_t helpContext, int32_t zoomHelpContext)
{
    // The component receives only a raw pointer to the registry, so this shared pointer keeps the
    // registry alive for it.
    m_registry = registry;
    m_rs = rsUHaltung;
    m_grafik->Init(owner, rsUHaltung, rsInspektion, registry.get(), registryKey, helpFile, helpContext,
                   zoomHelpContext);
}

void ComponentGrafik::DeleteForm()
{
    m_grafik->DeleteForm();
}

bool ComponentGrafik::DoMoveEvents() const
{
    return m_grafik->DoMoveEvents();
}

void ComponentGrafik::setDoMoveEvents(bool on)
{
    m_grafik->setDoMoveEvents(on);
}

bool ComponentGrafik::DoInspEvents() const
{
    return m_grafik->DoInspEvents();
}

void ComponentGrafik::setDoInspEvents(bool on)
{
    m_grafik->setDoInspEvents(on);
}

void ComponentGrafik::Show(int32_t lID, bool bIsHaltungId)
{
    if (!m_rs || !m_rs->isOpen())
        return;
    // With an id of 0 the recordset stays on its current row and the window is not brought
    // forward.
    if (lID != 0) {
        modDBUtil::MoveToHaltung(lID, bIsHaltungId, false);
        m_grafik->BringToFront();
    }
    if (Visible()) {
        // A shown window that ignored the moves meanwhile follows them again.
        if (m_grafik->DoMoveEvents())
            m_grafik->Redraw();
        else
            m_grafik->setDoMoveEvents(true);
        return;
    }
    m_grafik->Show();
}

bool ComponentGrafik::Visible() const
{
    // window() can be null, so it is tested before its visibility is asked.
    return m_grafik->window() && m_grafik->window()->isVisible();
}

void ComponentGrafik::BringToFront()
{
    m_grafik->BringToFront();
}

void ComponentGrafik::Redraw()
{
    m_grafik->Redraw();
}
