#pragma once
// The automation view of the meanings of the code characters: Zeichen and Beschreibung of the
// first character position (Stelle 1). The argument of OpenRecordset does not change the rows.
// MoveFirst traps its failures: it reports them as a database error and returns False.

#include "automation/AutomationView.h"

class IKuerzelInfo : public AutomationView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{F950F620-36D7-4210-8559-5FA7DF4EE049}")
    Q_CLASSINFO("InterfaceId", "{E62B7D57-4EEF-42A2-B18B-2B572E2B9066}")
    Q_CLASSINFO("ProgId", "FQ03.IKuerzelInfo")
    Q_PROPERTY(com::ObjectPtr Recordset READ Recordset)
    Q_PROPERTY(QVariant Zeichen READ Zeichen)
    Q_PROPERTY(QVariant Beschreibung READ Beschreibung)

public:
    IKuerzelInfo();

    com::ObjectPtr Recordset() const { return Tabelle().Recordset(); }
    QVariant Zeichen() const { return variantColumn(QStringLiteral("Zeichen")); }
    QVariant Beschreibung() const { return variantColumn(QStringLiteral("Beschreibung")); }
    Q_INVOKABLE bool OpenRecordset(int lParentID = 0);
    Q_INVOKABLE bool MoveFirst() { return trappedMoveFirst(); }
    Q_INVOKABLE bool MoveNext() { return Tabelle().MoveNext(); }
    Q_INVOKABLE int Recordcount() { return Tabelle().Recordcount(); }
};
