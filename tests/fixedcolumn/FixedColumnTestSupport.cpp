/*
 * Supplies the tests with files of given bytes and drives the line reader and writer through
 * com::Dispatch by number instead of by name. Input and Output each create their object through
 * create, which registers the classes first, and hold it as long as they live. Their methods pass
 * the arguments on by position and convert the result where a plain type is wanted. The numbers
 * must agree with the member lists in ComponentTest.cpp.
 */
#include "FixedColumnTestSupport.h"

#include "TestEnv.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>

namespace fctest {

namespace {
QAtomicInt counter;
} // namespace

// Makes only the name, not the file, so it also serves tests that need a missing file.
// fetchAndAddRelaxed returns the count before adding, so the names run datei0.txt, datei1.txt and
// so on.
QString newPath()
{
    return QDir(testenv::makeTempSubdir(QStringLiteral("fixedcolumn")))
        .filePath(QStringLiteral("datei%1.txt").arg(counter.fetchAndAddRelaxed(1)));
}

QString writeFile(const QByteArray& bytes)
{
    const QString path = newPath();
    QFile file(path);
    // A short write counts as a failure too; qFatal ends the run rather than let a test read a
    // truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a test cannot
    // tell the two apart by this result.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

namespace {
com::ObjectPtr create(const QString& clsid, const QString& iid)
{
    registerFqUtilCtrl();
    return com::CreateObject(clsid, iid);
}
// Puts the number into the variant as a 16-bit short, not an int. Widths and decimals go through
// here, so they must stay within 32767.
QVariant w16(int w)
{
    return QVariant::fromValue(short(w));
}
} // namespace

// m_dispatch is built from m_object, which works because the class declares m_object first.
Input::Input() : m_object(create(kInputClsid, kInputIid)), m_dispatch(m_object) {}

bool Input::Open(const QString& path, bool oem, bool check)
{
    return m_dispatch.call(7, {path, oem, check}).toBool();
}
bool Input::Close()
{
    return m_dispatch.call(8).toBool();
}
int Input::LastError()
{
    return m_dispatch.get(1).toInt();
}
void Input::setLastError(int value)
{
    m_dispatch.put(1, value);
}
int Input::LinesCount()
{
    return m_dispatch.get(2).toInt();
}
void Input::setLinesCount(int value)
{
    m_dispatch.put(2, value);
}
int Input::AktLine()
{
    return m_dispatch.get(3).toInt();
}
int Input::AktColumn()
{
    return m_dispatch.get(4).toInt();
}
int Input::CheckStatus()
{
    return m_dispatch.get(5).toInt();
}
QString Input::CheckFeld()
{
    return m_dispatch.get(6).toString();
}
void Input::X(int w)
{
    m_dispatch.call(9, {w16(w)});
}
// The variant is returned unconverted, so a test can tell Null from 0 or an empty text and check
// the type.
QVariant Input::A(int w)
{
    return m_dispatch.call(10, {w16(w)});
}
QVariant Input::F(int w, int d)
{
    return m_dispatch.call(11, {w16(w), w16(d)});
}
QVariant Input::I(int w)
{
    return m_dispatch.call(12, {w16(w)});
}
void Input::NextLine()
{
    m_dispatch.call(13);
}
void Input::Rewind()
{
    m_dispatch.call(14);
}
void Input::ReReadLine()
{
    m_dispatch.call(15);
}
QString Input::CurrentLine()
{
    return m_dispatch.call(16).toString();
}
int Input::LineNumber()
{
    return m_dispatch.call(17).toInt();
}
void Input::NL()
{
    m_dispatch.call(18);
}
QVariant Input::ATrim(int w)
{
    return m_dispatch.call(19, {w16(w)});
}
bool Input::IsEof()
{
    return m_dispatch.call(20).toBool();
}

// The writer has its own numbering: A is 3 here but 10 in the reader, and Open is 8 instead of 7.
Output::Output() : m_object(create(kOutputClsid, kOutputIid)), m_dispatch(m_object) {}

int Output::LinesCount()
{
    return m_dispatch.get(1).toInt();
}
int Output::ErrorCount()
{
    return m_dispatch.get(2).toInt();
}
void Output::A(int w, const QString& text)
{
    m_dispatch.call(3, {w16(w), text});
}
void Output::F(int w, int d, double value)
{
    m_dispatch.call(4, {w16(w), w16(d), value});
}
void Output::I(int w, int value)
{
    m_dispatch.call(5, {w16(w), value});
}
void Output::X(int w)
{
    m_dispatch.call(6, {w16(w)});
}
void Output::NL()
{
    m_dispatch.call(7);
}
bool Output::Open(const QString& path, bool oem, bool fixedPoint)
{
    return m_dispatch.call(8, {path, oem, fixedPoint}).toBool();
}
bool Output::Close()
{
    return m_dispatch.call(9).toBool();
}
// Unlike F, which takes a double, the value stays in its variant, so a Null or a text can be
// passed as well.
void Output::V(int w, int d, const QVariant& value)
{
    QVariantList args{w16(w), w16(d), value};
    m_dispatch.call(10, args);
}

} // namespace fctest
