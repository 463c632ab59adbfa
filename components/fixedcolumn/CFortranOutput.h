#pragma once
// The fixed-column line writer FortranOutput of the component FqUtilCtrl (ProgID
// "FqUtilCtrl.FortranOutput"): the writers of the exchange files create it by class identifier and
// call it by dispatch identifier. It owns one writing engine (FixedColumnWriter) for the open file;
// values that do not fit are written as asterisks and counted in ErrorCount, never raised.
//
// Dispatch identifiers: 1 LinesCount, 2 ErrorCount, 3 A, 4 F, 5 I, 6 X, 7 NL, 8 Open, 9 Close,
// 10 V. Assigning ErrorCount is accepted and changes nothing.

#include "FixedColumnWriter.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace fixedcolumn {

class CFortranOutput : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{BA9830E8-CE3D-11D3-883B-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{BA9830E7-CE3D-11D3-883B-0080AD746E1A}")
    Q_CLASSINFO("DispId:LinesCount", "1")
    Q_CLASSINFO("DispId:ErrorCount", "2")
    Q_CLASSINFO("DispId:A", "3")
    Q_CLASSINFO("DispId:F", "4")
    Q_CLASSINFO("DispId:I", "5")
    Q_CLASSINFO("DispId:X", "6")
    Q_CLASSINFO("DispId:NL", "7")
    Q_CLASSINFO("DispId:Open", "8")
    Q_CLASSINFO("DispId:Close", "9")
    Q_CLASSINFO("DispId:V", "10")
    // Last: a call's error source is looked up by it, and the look-up runs from the end.
    Q_CLASSINFO("ProgId", "FqUtilCtrl.FortranOutput")
    Q_PROPERTY(int LinesCount READ LinesCount WRITE setLinesCount)
    Q_PROPERTY(int ErrorCount READ ErrorCount WRITE ignoreLong)

public:
    explicit CFortranOutput(QObject* parent = nullptr);
    ~CFortranOutput() override;

    int LinesCount() const;
    void setLinesCount(int count);
    int ErrorCount() const;

    Q_INVOKABLE void A(short width, const QString& text);
    Q_INVOKABLE void F(short width, short decimals, double value);
    Q_INVOKABLE void I(short width, int value);
    Q_INVOKABLE void X(short width);
    Q_INVOKABLE void NL();
    // Creates or empties the file; False when it cannot be opened for writing. oem: text in the
    // OEM code page CP850, else in CP1252. fixedPoint: reals with a fixed number of decimals.
    Q_INVOKABLE bool Open(const QString& path, bool oem, bool fixedPoint);
    // Writes the rest and closes the file. True, also when none is open; False when the file
    // could not be written completely (a full disk, for example).
    Q_INVOKABLE bool Close();
    Q_INVOKABLE void V(short width, short decimals, const QVariant& value);

    FixedColumnWriter& writer() { return *m_writer; }

private:
    void ignoreLong(int) {}

    std::unique_ptr<FixedColumnWriter> m_writer;
};

} // namespace fixedcolumn
