#pragma once
// The automation view of the surveys: ID, ParentID (the property, LiegenID), Name and VersionsNr;
// OpenRecordset(lParentID) opens the surveys of a property (0: those of the last open, all surveys
// on a new view). Version maps the ISYBAU version of the current survey to a number.

#include "automation/AutomationView.h"

class IUntersuchung : public NamedView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{C18B7C38-18A5-4D1F-8B60-C099AAC09194}")
    Q_CLASSINFO("InterfaceId", "{45AEAC61-4692-4259-A1DF-7664B02CD3EB}")
    Q_CLASSINFO("ProgId", "FQ03.IUntersuchung")

public:
    IUntersuchung();

    // VersionsNr "0196" gives 1, "0601" 2, "2006" 3, any other value (Null included) 0.
    Q_INVOKABLE int Version() const;
    Q_INVOKABLE bool OpenRecordset(int lParentID = 0) { return openWithParent(lParentID); }
};
