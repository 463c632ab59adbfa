#pragma once
// The data root of the automation clients (FqApp.Daten): the factory of the read-only views of
// the open project. Clients cannot create it themselves. Its views come with the automation
// views; until then it has no members.

#include <QObject>

class IDaten : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{8FCB6EAB-3BFA-4FC0-8A39-3C302990FE75}")
    Q_CLASSINFO("InterfaceId", "{56BDCF3B-950B-4E46-8118-4288778BC364}")
    Q_CLASSINFO("ProgId", "FQ03.IDaten")

public:
    explicit IDaten(QObject* parent = nullptr);
    ~IDaten() override;
};
