#pragma once
// The fixed-column line reader FortranInput of the component FqUtilCtrl (ProgID
// "FqUtilCtrl.FortranInput"): the readers of the exchange files create it by class identifier and
// call it by dispatch identifier. It owns one reading engine (FixedColumnReader) for the open file;
// unusable fields read as Null, never raise.
//
// Dispatch identifiers: 1 LastError, 2 LinesCount, 3 AktLine, 4 AktColumn, 5 CheckStatus,
// 6 CheckFeld, 7 Open, 8 Close, 9 X, 10 A, 11 F, 12 I, 13 NextLine, 14 Rewind, 15 ReReadLine,
// 16 CurrentLine, 17 LineNumber, 18 NL, 19 ATrim, 20 IsEof. Assigning AktLine, AktColumn,
// CheckStatus or CheckFeld is accepted and changes nothing.

#include "FixedColumnReader.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace fixedcolumn {

class CFortranInput : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{EDAD4DA3-CDA4-11D3-883A-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{EDAD4DA2-CDA4-11D3-883A-0080AD746E1A}")
    Q_CLASSINFO("DispId:LastError", "1")
    Q_CLASSINFO("DispId:LinesCount", "2")
    Q_CLASSINFO("DispId:AktLine", "3")
    Q_CLASSINFO("DispId:AktColumn", "4")
    Q_CLASSINFO("DispId:CheckStatus", "5")
    Q_CLASSINFO("DispId:CheckFeld", "6")
    Q_CLASSINFO("DispId:Open", "7")
    Q_CLASSINFO("DispId:Close", "8")
    Q_CLASSINFO("DispId:X", "9")
    Q_CLASSINFO("DispId:A", "10")
    Q_CLASSINFO("DispId:F", "11")
    Q_CLASSINFO("DispId:I", "12")
    Q_CLASSINFO("DispId:NextLine", "13")
    Q_CLASSINFO("DispId:Rewind", "14")
    Q_CLASSINFO("DispId:ReReadLine", "15")
    Q_CLASSINFO("DispId:CurrentLine", "16")
    Q_CLASSINFO("DispId:LineNumber", "17")
    Q_CLASSINFO("DispId:NL", "18")
    Q_CLASSINFO("DispId:ATrim", "19")
    Q_CLASSINFO("DispId:IsEof", "20")
    // Last: a call's error source is looked up by it, and the look-up runs from the end.
    Q_CLASSINFO("ProgId", "FqUtilCtrl.FortranInput")
    Q_PROPERTY(int LastError READ LastError WRITE setLastError)
    Q_PROPERTY(int LinesCount READ LinesCount WRITE setLinesCount)
    Q_PROPERTY(int AktLine READ AktLine WRITE ignoreLong)
    Q_PROPERTY(short AktColumn READ AktColumn WRITE ignoreInteger)
    Q_PROPERTY(int CheckStatus READ CheckStatus WRITE ignoreLong)
    Q_PROPERTY(QString CheckFeld READ CheckFeld WRITE ignoreText)

public:
    explicit CFortranInput(QObject* parent = nullptr);
    ~CFortranInput() override;

    int LastError() const;
    void setLastError(int value);
    // The number of lines (line feeds plus one); counted when not yet known.
    int LinesCount();
    // A negative count makes the next read count again.
    void setLinesCount(int count);
    int AktLine() const;
    short AktColumn() const;
    int CheckStatus() const;
    QString CheckFeld() const;

    // Opens the file; False when it cannot be opened. oem: text in the OEM code page CP850, else
    // in CP1252 (a file that begins with the byte-order mark of UTF-8 is UTF-8 either way, its
    // columns counting characters). check: field checks, blank lines passed over, lines counted at
    // once.
    Q_INVOKABLE bool Open(const QString& path, bool oem, bool check);
    // Closes the file; True, also when none is open.
    Q_INVOKABLE bool Close();
    Q_INVOKABLE void X(short width);
    Q_INVOKABLE QVariant A(short width);
    Q_INVOKABLE QVariant F(short width, short decimals);
    Q_INVOKABLE QVariant I(short width);
    Q_INVOKABLE void NextLine();
    Q_INVOKABLE void Rewind();
    Q_INVOKABLE void ReReadLine();
    Q_INVOKABLE QString CurrentLine();
    Q_INVOKABLE int LineNumber();
    Q_INVOKABLE void NL();
    Q_INVOKABLE QVariant ATrim(short width);
    Q_INVOKABLE bool IsEof();

    // The engine, for callers in this process that read without late binding.
    FixedColumnReader& reader() { return *m_reader; }

private:
    void ignoreLong(int) {}
    void ignoreInteger(short) {}
    void ignoreText(const QString&) {}

    std::unique_ptr<FixedColumnReader> m_reader;
};

} // namespace fixedcolumn
