#pragma once
// Helpers of the fixed-column component tests: files with given bytes, and the line reader and
// writer created by class identifier and called by dispatch identifier, as the exchange readers
// and writers call them.
#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "fixedcolumn/FqUtilCtrl.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cctype>
#include <ostream>
#include <string>

namespace fctest {

inline const QString kInputClsid = QStringLiteral("{EDAD4DA3-CDA4-11D3-883A-0080AD746E1A}");
inline const QString kInputIid = QStringLiteral("{EDAD4DA2-CDA4-11D3-883A-0080AD746E1A}");
inline const QString kOutputClsid = QStringLiteral("{BA9830E8-CE3D-11D3-883B-0080AD746E1A}");
inline const QString kOutputIid = QStringLiteral("{BA9830E7-CE3D-11D3-883B-0080AD746E1A}");
inline const QString kToolClsid = QStringLiteral("{4BE9AE2D-149A-11D5-8722-0080ADB72E38}");
inline const QString kToolIid = QStringLiteral("{4BE9AE2B-149A-11D5-8722-0080ADB72E38}");

// A new file in the test's temporary folder holding exactly these bytes.
QString writeFile(const QByteArray& bytes);
// The bytes of a file.
QByteArray readFile(const QString& path);
// A path in the temporary folder where no file is.
QString newPath();

// The test name of a table case: its `name` with every character but letters and digits as '_'.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const
    {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};

// FortranInput by dispatch identifier.
class Input {
public:
    Input();
    bool Open(const QString& path, bool oem = false, bool check = false);
    bool Close();
    int LastError();
    void setLastError(int value);
    int LinesCount();
    void setLinesCount(int value);
    int AktLine();
    int AktColumn();
    int CheckStatus();
    QString CheckFeld();
    void X(int w);
    QVariant A(int w);
    QVariant F(int w, int d);
    QVariant I(int w);
    void NextLine();
    void Rewind();
    void ReReadLine();
    QString CurrentLine();
    int LineNumber();
    void NL();
    QVariant ATrim(int w);
    bool IsEof();

    com::Dispatch& dispatch() { return m_dispatch; }

private:
    com::ObjectPtr m_object;
    com::Dispatch m_dispatch;
};

// FortranOutput by dispatch identifier.
class Output {
public:
    Output();
    bool Open(const QString& path, bool oem = false, bool fixedPoint = true);
    bool Close();
    int LinesCount();
    int ErrorCount();
    void A(int w, const QString& text);
    void F(int w, int d, double value);
    void I(int w, int value);
    void X(int w);
    void NL();
    void V(int w, int d, const QVariant& value);

    com::Dispatch& dispatch() { return m_dispatch; }

private:
    com::ObjectPtr m_object;
    com::Dispatch m_dispatch;
};

} // namespace fctest

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(" << (v.isValid() ? v.typeName() : "Null") << ", \"" << v.toString().toStdString()
        << "\")";
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}
