#pragma once
// The dialog automation class (FqApp.Dialoge, ProgID "FQ03.IDialoge"): opens record dialogs and the
// section graphic for automation clients. Its members come with the dialog manager; until then it
// has none.

#include <QObject>

class IDialoge : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{EB9DF94A-9687-4D0C-932D-05DA0E92465D}")
    Q_CLASSINFO("InterfaceId", "{4A16AD66-0B61-40D2-A223-7855BF5BAF70}")
    Q_CLASSINFO("ProgId", "FQ03.IDialoge")

public:
    explicit IDialoge(QObject* parent = nullptr);
    ~IDialoge() override;
};
