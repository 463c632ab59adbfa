#pragma once
// Video, the component's second public class: it keeps the section and observation recordsets and
// a player given to it, and offers no video data (AktVideoData is always False). The program does
// not create it; automation clients may.

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>

namespace hltg {

class Video : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{3D1611DB-6C1E-4FF9-B50A-F8D68F35A6B0}")
    Q_CLASSINFO("ProgId", "fqHaltungsgrafik2.Video")
    Q_PROPERTY(QObject* Player READ player WRITE setPlayer)

public:
    explicit Video(QObject* parent = nullptr);

    // rsH, rsInsp: ado::Recordset objects (the sections and their observations).
    Q_INVOKABLE void Init(QObject* rsH, QObject* rsInsp);
    // Set only, as the class offers it; the getter serves the property system.
    void setPlayer(QObject* objPlayer) { m_player = objPlayer; }
    QObject* player() const { return m_player; }
    Q_INVOKABLE bool AktVideoData() { return false; }

    ado::RecordsetPtr sections() const { return m_rsH; }
    ado::RecordsetPtr observations() const { return m_rsInsp; }

private:
    ado::RecordsetPtr m_rsH;
    ado::RecordsetPtr m_rsInsp;
    QPointer<QObject> m_player;
};

} // namespace hltg
