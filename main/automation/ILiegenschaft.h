#pragma once
// The automation view of the properties: ID and, as Name, the property's name (Liegenschaft).
// OpenRecordset takes no argument and always opens all properties.

#include "automation/AutomationView.h"

class ILiegenschaft : public NamedView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{18625106-4118-4298-BE43-D793D01ABF52}")
    Q_CLASSINFO("InterfaceId", "{DA85105D-3A6A-4CE2-96DF-9FA742A1E187}")
    Q_CLASSINFO("ProgId", "FQ03.ILiegenschaft")

public:
    ILiegenschaft();

    Q_INVOKABLE bool OpenRecordset() { return Tabelle().OpenRecordset(); }
};
