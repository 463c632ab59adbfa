#pragma once
// The class Konverter of the tools component: a database conversion entry point that converts
// nothing.

#include <QObject>

namespace tools {

class Konverter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{A1C3D129-1F8D-42E1-AA2A-CBA232EB4372}")
    Q_CLASSINFO("InterfaceId", "{930395E4-BB56-4E2E-8261-2B030EC833F6}")
    Q_CLASSINFO("ProgId", "fqTools.Konverter")
    Q_CLASSINFO("DispId:KonvertDB", "0x60030000")

public:
    explicit Konverter(QObject* parent = nullptr);

    // Does nothing and returns False (dispatch id 0x60030000).
    Q_INVOKABLE bool KonvertDB(QObject* dbOrg, QObject* dbNew);
};

} // namespace tools
