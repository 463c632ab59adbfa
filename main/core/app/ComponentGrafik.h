#pragma once
// The section graphic hook served by the section graphic component: its class fqHltgGrafik, made
// once, initialised after every open, showing its window for the section asked for.

#include "core/app/CoreServices.h"

#include <memory>

namespace hltg {
class fqHltgGrafik;
}

class ComponentGrafik : public GrafikService {
public:
    ComponentGrafik();
    ~ComponentGrafik() override;

    void Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung, const ado::RecordsetPtr& rsInspektion,
              const std::shared_ptr<ZephRegistry>& registry, const QString& registryKey,
              const QString& helpFile, int32_t helpContext, int32_t zoomHelpContext) override;
    void DeleteForm() override;
    bool DoMoveEvents() const override;
    void setDoMoveEvents(bool on) override;
    bool DoInspEvents() const override;
    void setDoInspEvents(bool on) override;
    // Moves the section recordset to the section (lID a section's id when bIsHaltungId, else an
    // inspection run's; 0: the current section) and shows its graphic.
    void Show(int32_t lID, bool bIsHaltungId) override;
    bool Visible() const override;
    void BringToFront() override;
    void Redraw() override;

    hltg::fqHltgGrafik& grafik() { return *m_grafik; }

private:
    std::unique_ptr<hltg::fqHltgGrafik> m_grafik;
    std::shared_ptr<ZephRegistry> m_registry;
    ado::RecordsetPtr m_rs;
};
