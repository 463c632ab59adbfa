#include "core/app/ComponentGrafik.h"

#include "sectiongraphic/fqHltgGrafik.h"
#include "sectiongraphic/frmHltgGrafik.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"

ComponentGrafik::ComponentGrafik() : m_grafik(std::make_unique<hltg::fqHltgGrafik>()) {}

ComponentGrafik::~ComponentGrafik() = default;

void ComponentGrafik::Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung,
                           const ado::RecordsetPtr& rsInspektion,
                           const std::shared_ptr<ZephRegistry>& registry, const QString& registryKey,
                           const QString& helpFile, int32_t helpContext, int32_t zoomHelpContext)
{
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
    if (lID > 0) {
        QVariant haltungId = lID;
        if (!bIsHaltungId) {
            auto rs = m_rs->activeConnection()->execute(
                QStringLiteral("SELECT UHaltungID FROM Zustand WHERE ID = ?"), QVariantList{lID});
            haltungId = rs->eof() ? QVariant() : rs->value(QStringLiteral("UHaltungID"));
            rs->close();
        }
        if (!basic::IsNull(haltungId)) {
            const bool onIt = !m_rs->bof() && !m_rs->eof() &&
                              basic::CLng(m_rs->value(QStringLiteral("ID"))) == basic::CLng(haltungId);
            if (!onIt) {
                const QVariant mark = (!m_rs->bof() && !m_rs->eof()) ? m_rs->bookmark() : QVariant();
                m_rs->moveFirst();
                m_rs->find(QStringLiteral("ID = %1").arg(basic::CLng(haltungId)));
                if (m_rs->eof() && mark.isValid())
                    m_rs->setBookmark(mark);
            }
        }
    }
    m_grafik->Show();
}

bool ComponentGrafik::Visible() const
{
    return m_grafik->window() && m_grafik->window()->isVisible();
}

void ComponentGrafik::BringToFront()
{
    m_grafik->BringToFront();
}
