#pragma once
// The automation view of the manholes: ID, ParentID (the survey), Name, SchachtklasseA and
// SchachtklasseM (SKlasseA, SKlasseM), Schachtzahl (endgultigeSzahl) and MaxSchaden
// (maxSchadenID). As IHaltung, with the manhole observations (IInspektionSchacht) of the current
// manhole; OpenRecordset also traps every failure of its own (setting the query, the observation
// fetch): it reports it as a database error and returns False.

#include "automation/AutomationView.h"

class ISchacht : public ObservationParentView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{A9112A76-586C-4322-ABE0-11E667346F24}")
    Q_CLASSINFO("InterfaceId", "{A3DB5E73-FD40-48DF-B10B-E246893BE10F}")
    Q_CLASSINFO("ProgId", "FQ03.ISchacht")
    Q_PROPERTY(QVariant SchachtklasseA READ SchachtklasseA)
    Q_PROPERTY(QVariant SchachtklasseM READ SchachtklasseM)
    Q_PROPERTY(QVariant Schachtzahl READ Schachtzahl)
    Q_PROPERTY(QVariant MaxSchaden READ MaxSchaden)

public:
    ISchacht();

    QVariant SchachtklasseA() const { return variantColumn(QStringLiteral("SchachtklasseA")); }
    QVariant SchachtklasseM() const { return variantColumn(QStringLiteral("SchachtklasseM")); }
    QVariant Schachtzahl() const { return variantColumn(QStringLiteral("Schachtzahl")); }
    QVariant MaxSchaden() const { return variantColumn(QStringLiteral("MaxSchaden")); }
    Q_INVOKABLE bool OpenRecordset(int lParentID = 0, bool bGetInspektion = false);

protected:
    std::shared_ptr<AutomationView> makeObservations() const override;
};
