#pragma once
// Three system colours, read once when the object is made: the window background (the background
// of input fields), the window text and the grey text of disabled fields, as colours 0x00BBGGRR.
// Later changes of the desktop's colours are not seen by the running program. The program uses one
// instance (instance()); SysColor is also a class of the automation interface.

#include <QObject>

#include <cstdint>

class SysColor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{54BBDAFE-A3CB-405C-96B0-90410F589882}")
    Q_CLASSINFO("InterfaceId", "{142BF1BB-FE36-45C7-A27E-1A550480A2F5}")
    Q_CLASSINFO("ProgId", "FQ03.SysColor")
    Q_CLASSINFO("DispId:BgColor", "0x68030002")
    Q_CLASSINFO("DispId:TxtColor", "0x68030001")
    Q_CLASSINFO("DispId:GrayTextColor", "0x68030000")
    Q_PROPERTY(int BgColor READ BgColor)
    Q_PROPERTY(int TxtColor READ TxtColor)
    Q_PROPERTY(int GrayTextColor READ GrayTextColor)

public:
    explicit SysColor(QObject* parent = nullptr);
    ~SysColor() override;

    static SysColor& instance();

    int32_t BgColor() const { return m_bg; }
    int32_t TxtColor() const { return m_txt; }
    int32_t GrayTextColor() const { return m_gray; }

private:
    int32_t m_bg = 0;
    int32_t m_txt = 0;
    int32_t m_gray = 0;
};
