#pragma once
// The automation view of the section damage codes of one ISYBAU version (CodeView): ID, Kuerzel,
// Langtext and Steuer (the control-code flag as text, "Wahr" or "Falsch").

#include "automation/AutomationView.h"

class IKuerzel : public CodeView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{FE2C2C93-A38B-40F5-BE9F-22987E55D171}")
    Q_CLASSINFO("InterfaceId", "{675A3667-B13E-49CA-BABD-8146256FDB64}")
    Q_CLASSINFO("ProgId", "FQ03.IKuerzel")

public:
    IKuerzel();
};
