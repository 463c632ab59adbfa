#pragma once
// The automation view of the section observations: ID, ParentID (the section, Zustand.UHaltungID),
// KuerzelID, Name (the code, Kuerzel.Kuerzel), Stationierung, Schadensklasse, InspRichtung,
// Steuerkuerzel (Kuerzel.Steuer), GruppeID, TmcStd, TmcMin, TmcSec, TmcVollHalb, PositionVon and
// PositionBis. OpenRecordset(lParentID) opens the observations of all inspection runs of a section,
// ordered by direction, station, time code, PositionBis, PositionVon and code id (0: those of the
// last open, all observations of the project on a new view, unordered).

#include "automation/AutomationView.h"

class IInspektion : public NamedView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{98A03994-93AD-4DCB-AF23-22E042DB95A8}")
    Q_CLASSINFO("InterfaceId", "{36364507-26CB-445F-BF59-5A8DCA324D1B}")
    Q_CLASSINFO("ProgId", "FQ03.IInspektion")
    Q_PROPERTY(int KuerzelID READ KuerzelID)
    Q_PROPERTY(int PositionVon READ PositionVon)
    Q_PROPERTY(int PositionBis READ PositionBis)
    Q_PROPERTY(QString Kuerzel READ Kuerzel)
    Q_PROPERTY(QVariant Stationierung READ Stationierung)
    Q_PROPERTY(QVariant Schadensklasse READ Schadensklasse)
    Q_PROPERTY(QVariant InspRichtung READ InspRichtung)
    Q_PROPERTY(bool Steuerkuerzel READ Steuerkuerzel)
    Q_PROPERTY(QVariant GruppeID READ GruppeID)

public:
    IInspektion();

    int KuerzelID() const { return wholeColumn(QStringLiteral("KuerzelID")); }
    // -1 when the observation has no position.
    int PositionVon() const { return positionOf(QStringLiteral("PositionVon")); }
    int PositionBis() const { return positionOf(QStringLiteral("PositionBis")); }
    // The code (the engine's Name).
    QString Kuerzel() const { return Tabelle().NameText(); }
    QVariant Stationierung() const { return variantColumn(QStringLiteral("Stationierung")); }
    QVariant Schadensklasse() const { return variantColumn(QStringLiteral("Schadensklasse")); }
    QVariant InspRichtung() const { return variantColumn(QStringLiteral("InspRichtung")); }
    bool Steuerkuerzel() const { return booleanColumn(QStringLiteral("Steuerkuerzel")); }
    QVariant GruppeID() const { return variantColumn(QStringLiteral("GruppeID")); }
    Q_INVOKABLE bool OpenRecordset(int lParentID = 0) { return openWithParent(lParentID); }

private:
    int positionOf(const QString& column) const;
};
