#pragma once
// CtlEvents: the event relay of the error row control. The row control creates one relay per
// instance and hands it out through its property Events; the host holds it and handles its signals.
// The Fire... members raise the signal of the same meaning with the same arguments (all by
// reference). Within the system only ProductChange, Edit and HilfeClicked are raised, by the row
// control's buttons.

#include <QObject>
#include <QString>

namespace controls {

class CtlEvents : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{B5403A71-7D53-455D-BECD-4ADE4D8C1C33}")
    Q_CLASSINFO("InterfaceId", "{6E5DE4E8-593E-4C2B-825B-55E391E94E14}")
    Q_CLASSINFO("ProgId", "FqControls.CtlEvents")
    Q_PROPERTY(bool bEditClicked MEMBER bEditClicked)

public:
    explicit CtlEvents(QObject* parent = nullptr) : QObject(parent) {}

    // Kept for the interface; nothing in the system reads or writes it.
    bool bEditClicked = false;

    Q_INVOKABLE void FireBearbClicked(int& lNum, QString& strQuelle, int& lDatID, QString& strFeld,
                                      QString& strTab, int& lID, int& lImZeile, int& lImSpalte)
    {
        emit BearbClicked(lNum, strQuelle, lDatID, strFeld, strTab, lID, lImZeile, lImSpalte);
    }
    Q_INVOKABLE void FireHilfeClicked(int& lHlpCont, QString& strHlpFile)
    {
        emit HilfeClicked(lHlpCont, strHlpFile);
    }
    Q_INVOKABLE void FireControlChange() { emit ProductChange(); }
    Q_INVOKABLE void FireFilterClicked(QString& strFeld, QString& strWert)
    {
        emit FilterClicked(strFeld, strWert);
    }
    Q_INVOKABLE void FireEdit() { emit Edit(); }

signals:
    void ProductChange();
    void Edit();
    void BearbClicked(int& lNum, QString& strQuelle, int& lDatID, QString& strFeld, QString& strTab, int& lID,
                      int& lImZeile, int& lImSpalte);
    void HilfeClicked(int& lHlpCont, QString& strHlpFile);
    void FilterClicked(QString& strFeld, QString& strWert);
};

} // namespace controls
