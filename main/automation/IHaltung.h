#pragma once
// The automation view of the sections: ID, ParentID (the survey), Name, SchachtOben, SchachtUnten,
// HaltungsklasseA and HaltungsklasseM (HKlasseA, HKlasseM), Haltungszahl (endgultigeHZahl) and
// MaxSchaden (maxSchadenID). OpenRecordset(lParentID, bGetInspektion) opens the sections of a
// survey (0: those of the last open, all sections on a new view); with bGetInspektion, or after
// FetchInspektion = True, the view keeps the observation view (IInspektion) of its current section
// open and follows it with every successful move or search (ObservationParentView).

#include "automation/AutomationView.h"

class IHaltung : public ObservationParentView {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{D44346AF-136A-4349-BA68-AA366105C750}")
    Q_CLASSINFO("InterfaceId", "{A37F8371-737B-4D37-828E-873B45F1392C}")
    Q_CLASSINFO("ProgId", "FQ03.IHaltung")
    Q_PROPERTY(QString SchachtOben READ SchachtOben)
    Q_PROPERTY(QString SchachtUnten READ SchachtUnten)
    Q_PROPERTY(QVariant HaltungsklasseA READ HaltungsklasseA)
    Q_PROPERTY(QVariant HaltungsklasseM READ HaltungsklasseM)
    Q_PROPERTY(QVariant Haltungszahl READ Haltungszahl)
    Q_PROPERTY(QVariant MaxSchaden READ MaxSchaden)

public:
    IHaltung();

    QString SchachtOben() const { return textColumn(QStringLiteral("SchachtOben")); }
    QString SchachtUnten() const { return textColumn(QStringLiteral("SchachtUnten")); }
    QVariant HaltungsklasseA() const { return variantColumn(QStringLiteral("HaltungsklasseA")); }
    QVariant HaltungsklasseM() const { return variantColumn(QStringLiteral("HaltungsklasseM")); }
    QVariant Haltungszahl() const { return variantColumn(QStringLiteral("Haltungszahl")); }
    QVariant MaxSchaden() const { return variantColumn(QStringLiteral("MaxSchaden")); }
    Q_INVOKABLE bool OpenRecordset(int lParentID = 0, bool bGetInspektion = false)
    {
        return openWithObservations(lParentID, bGetInspektion);
    }

protected:
    std::shared_ptr<AutomationView> makeObservations() const override;
};
