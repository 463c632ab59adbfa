#pragma once
// The automation view of the section inspection runs of a survey with their survey day: ZustandId
// (the run), UntersuchungstagID, UHaltungID, InspRichtung, BezugspunktLage and UntersuchungID,
// each run once. OpenRecordset(Id) always opens the runs whose survey day belongs to the survey Id
// (default 1). Id is the run's key, as ZustandID. MoveFirst traps its failures: it reports them as
// a database error and returns False.

#include "automation/AutomationView.h"

class IZustandUTag : public AutomationView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{5F4DCF12-5651-4CA9-A26D-AD8A04DEF8E3}")
    Q_CLASSINFO("InterfaceId", "{1DC3E7B2-08AC-4BDF-BF91-2B03811A2CAA}")
    Q_CLASSINFO("ProgId", "FQ03.IZustandUTag")
    Q_PROPERTY(int Id READ Id)
    Q_PROPERTY(int ZustandID READ ZustandID)
    Q_PROPERTY(int UntersuchungstagID READ UntersuchungstagID)
    Q_PROPERTY(int UHaltungID READ UHaltungID)
    Q_PROPERTY(QString InspRichtung READ InspRichtung)
    Q_PROPERTY(int BezugspunktLage READ BezugspunktLage)
    Q_PROPERTY(com::ObjectPtr Recordset READ Recordset)

public:
    IZustandUTag();

    Q_INVOKABLE bool OpenRecordset(int Id = 1) { return openParent(Id); }
    int Id() const { return ZustandID(); }
    int ZustandID() const { return wholeColumn(QStringLiteral("ZustandId")); }
    int UntersuchungstagID() const { return wholeColumn(QStringLiteral("UntersuchungstagID")); }
    int UHaltungID() const { return wholeColumn(QStringLiteral("UHaltungID")); }
    QString InspRichtung() const { return textColumn(QStringLiteral("InspRichtung")); }
    int BezugspunktLage() const { return wholeColumn(QStringLiteral("BezugspunktLage")); }
    com::ObjectPtr Recordset() const { return Tabelle().Recordset(); }
    Q_INVOKABLE bool MoveFirst() { return trappedMoveFirst(); }
    Q_INVOKABLE bool MoveNext() { return Tabelle().MoveNext(); }
    Q_INVOKABLE int Recordcount() { return Tabelle().Recordcount(); }
};
