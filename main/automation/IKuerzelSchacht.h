#pragma once
// The automation view of the manhole damage codes of one ISYBAU version (CodeView): ID, Kuerzel and
// Langtext. The manhole codes carry no control-code flag: Steuer fails with the data layer's error
// for a missing field (ado::err::ItemNotFound).

#include "automation/AutomationView.h"

class IKuerzelSchacht : public CodeView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{2525EBC5-B969-4A7C-B425-6E106EAB2EAE}")
    Q_CLASSINFO("InterfaceId", "{08880D25-2CB9-43D2-B40C-C8FFB3D70B8B}")
    Q_CLASSINFO("ProgId", "FQ03.IKuerzelSchacht")

public:
    IKuerzelSchacht();
};
