#pragma once
// The data root of the automation clients (FqApp.Daten): the factory of the read-only views of
// the open project. Clients cannot create it themselves. Each of its ten methods returns a new,
// unopened view at every call. The views live in the library of the automation views, which
// gives the data root their factories when the program starts (registerAutomationViews); a view
// without a factory cannot be made (ComError 429).

#include "com/ClassTable.h"

#include <QObject>

#include <functional>

class IDaten : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{8FCB6EAB-3BFA-4FC0-8A39-3C302990FE75}")
    Q_CLASSINFO("InterfaceId", "{56BDCF3B-950B-4E46-8118-4288778BC364}")
    Q_CLASSINFO("ProgId", "FQ03.IDaten")
    // Dispatch identifiers as VB numbers the methods of a class: 0x6003xxxx, the low word counting
    // the members in their order.
    Q_CLASSINFO("DispId:Liegenschaft", "0x60030000")
    Q_CLASSINFO("DispId:Untersuchung", "0x60030001")
    Q_CLASSINFO("DispId:Haltung", "0x60030002")
    Q_CLASSINFO("DispId:Schacht", "0x60030003")
    Q_CLASSINFO("DispId:Inspektion", "0x60030004")
    Q_CLASSINFO("DispId:InspektionSchacht", "0x60030005")
    Q_CLASSINFO("DispId:Kuerzel", "0x60030006")
    Q_CLASSINFO("DispId:KuerzelInfo", "0x60030007")
    Q_CLASSINFO("DispId:KuerzelSchacht", "0x60030008")
    Q_CLASSINFO("DispId:ZustandUTag", "0x60030009")

public:
    explicit IDaten(QObject* parent = nullptr);
    ~IDaten() override;

    // The views, in the order of the interface.
    enum class View {
        Liegenschaft,
        Untersuchung,
        Haltung,
        Schacht,
        Inspektion,
        InspektionSchacht,
        Kuerzel,
        KuerzelInfo,
        KuerzelSchacht,
        ZustandUTag,
    };
    using ViewFactory = std::function<com::ObjectPtr()>;
    // Installs the factory of a view (an empty one removes it).
    static void setViewFactory(View view, ViewFactory factory);

    Q_INVOKABLE com::ObjectPtr Liegenschaft() const { return make(View::Liegenschaft); }
    Q_INVOKABLE com::ObjectPtr Untersuchung() const { return make(View::Untersuchung); }
    Q_INVOKABLE com::ObjectPtr Haltung() const { return make(View::Haltung); }
    Q_INVOKABLE com::ObjectPtr Schacht() const { return make(View::Schacht); }
    Q_INVOKABLE com::ObjectPtr Inspektion() const { return make(View::Inspektion); }
    Q_INVOKABLE com::ObjectPtr InspektionSchacht() const { return make(View::InspektionSchacht); }
    Q_INVOKABLE com::ObjectPtr Kuerzel() const { return make(View::Kuerzel); }
    Q_INVOKABLE com::ObjectPtr KuerzelInfo() const { return make(View::KuerzelInfo); }
    Q_INVOKABLE com::ObjectPtr KuerzelSchacht() const { return make(View::KuerzelSchacht); }
    Q_INVOKABLE com::ObjectPtr ZustandUTag() const { return make(View::ZustandUTag); }

private:
    static com::ObjectPtr make(View view);
};
