#pragma once
// The automation view of the manhole observations: ID, ParentID (the manhole,
// Zustand_Schacht.USchachtID), KuerzelID (Kuerzel_SchachtID), Name (the code), Textzusatz
// (TextzusatzID), Schadensklasse, NumZusatz and Bewertbar. OpenRecordset(lParentID) opens the
// observations of all inspection runs of a manhole (0: those of the last open). MoveFirst traps
// its failures: it reports them as a database error and returns False.

#include "automation/AutomationView.h"

class IInspektionSchacht : public NamedView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{AED61180-DAA5-4CE9-B49F-8FD5A81FA923}")
    Q_CLASSINFO("InterfaceId", "{E1FEF6BA-60F2-4077-85C8-55C6458AC8E0}")
    Q_CLASSINFO("ProgId", "FQ03.IInspektionSchacht")
    Q_PROPERTY(int KuerzelID READ KuerzelID)
    Q_PROPERTY(QString Kuerzel READ Kuerzel)
    Q_PROPERTY(QVariant Textzusatz READ Textzusatz)
    Q_PROPERTY(QVariant Schadensklasse READ Schadensklasse)
    Q_PROPERTY(QVariant NumZusatz READ NumZusatz)
    Q_PROPERTY(bool Bewertbar READ Bewertbar)

public:
    IInspektionSchacht();

    int KuerzelID() const { return wholeColumn(QStringLiteral("KuerzelID")); }
    QString Kuerzel() const { return Tabelle().NameText(); }
    QVariant Textzusatz() const { return variantColumn(QStringLiteral("Textzusatz")); }
    QVariant Schadensklasse() const { return variantColumn(QStringLiteral("Schadensklasse")); }
    QVariant NumZusatz() const { return variantColumn(QStringLiteral("NumZusatz")); }
    bool Bewertbar() const { return booleanColumn(QStringLiteral("Bewertbar")); }
    Q_INVOKABLE bool OpenRecordset(int lParentID = 0) { return openWithParent(lParentID); }

protected:
    bool firstRow() override { return trappedMoveFirst(); }
};
