// The classes of the component FqUtilCtrl in the class table: created by class identifier and
// ProgID, the interfaces each answers, their dispatch identifiers, registration, and the
// line-offset tool CStringTool.
#include "FixedColumnTestSupport.h"

#include "com/ComError.h"
#include "fixedcolumn/CFortranInput.h"
#include "fixedcolumn/CFortranOutput.h"
#include "fixedcolumn/CStringTool.h"

#include <gtest/gtest.h>

using namespace fctest;

namespace {

// One class as the class table should know it. The looping tests take their expectations from
// these rows, so a class added to the list is covered by them without further code.
struct ClassCase {
    QString clsid;
    QString iid;
    QString progId;
    QStringList members; // in the order of their dispatch identifiers, from 1
};

const QList<ClassCase>& classes()
{
    // Built on the first call and then shared by reference. The order of the members is the
    // contract: Open is the seventh name of the reader and is called as 7 in
    // FixedColumnTestSupport.cpp, so a name moved here must move there too.
    static const QList<ClassCase> list = {
        {kInputClsid,
         kInputIid,
         QStringLiteral("FqUtilCtrl.FortranInput"),
         {"LastError",  "LinesCount",  "AktLine",    "AktColumn", "CheckStatus", "CheckFeld", "Open",
          "Close",      "X",           "A",          "F",         "I",           "NextLine",  "Rewind",
          "ReReadLine", "CurrentLine", "LineNumber", "NL",        "ATrim",       "IsEof"}},
        {kOutputClsid,
         kOutputIid,
         QStringLiteral("FqUtilCtrl.FortranOutput"),
         {"LinesCount", "ErrorCount", "A", "F", "I", "X", "NL", "Open", "Close", "V"}},
        {kToolClsid, kToolIid, QStringLiteral("FqUtilCtrl.CStringTool"), {"GetFirstCharFromLine"}},
    };
    return list;
}

} // namespace

TEST(FqUtilCtrl, EachClassAnswersItsOwnInterfaceOnly)
{
    registerFqUtilCtrl();
    registerFqUtilCtrl(); // again: no harm
    for (const ClassCase& c : classes()) {
        // The third form is the class identifier in lower case with its braces cut off: mid(1, 36)
        // takes the 36 characters between them. The lookup must therefore ignore case and do
        // without braces.
        for (const QString& name : {c.clsid, c.progId, c.clsid.toLower().mid(1, 36)}) {
            com::ObjectPtr object = com::CreateObject(name, c.iid);
            // A fatal check, because the next line dereferences the object.
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(com::ClassTable::classInfo(*object->metaObject(), "ProgId"), c.progId);
        }
        EXPECT_NE(com::CreateObject(c.clsid, QString::fromLatin1(com::IID_IUnknown)), nullptr);
        EXPECT_NE(com::CreateObject(c.clsid, QString::fromLatin1(com::IID_IDispatch)), nullptr);
        for (const ClassCase& other : classes()) {
            if (other.clsid == c.clsid)
                continue;
            // Asking for another class's interface must throw, so ADD_FAILURE is reached only when
            // an object came back or the call returned null.
            try {
                com::CreateObject(c.clsid, other.iid);
                ADD_FAILURE() << c.progId.toStdString() << " answers " << other.iid.toStdString();
            } catch (const com::ComError& e) {
                EXPECT_EQ(e.number(), com::hresult::NoInterface);
            }
        }
    }
}

TEST(FqUtilCtrl, EveryCreationMakesANewObject)
{
    registerFqUtilCtrl();
    // Both objects are held until the comparison; if the first were released earlier, the second
    // could get the same address.
    const com::ObjectPtr a = com::CreateObject(kInputClsid, kInputIid);
    const com::ObjectPtr b = com::CreateObject(kInputClsid, kInputIid);
    EXPECT_NE(a.get(), b.get());
}

TEST(FqUtilCtrl, DispatchIdentifiersArePositionsInTheMemberList)
{
    registerFqUtilCtrl();
    for (const ClassCase& c : classes()) {
        const com::ObjectPtr object = com::CreateObject(c.clsid, c.iid);
        com::Dispatch d(object);
        for (int i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(d.idOfName(c.members[i]), i + 1) << c.members[i].toStdString();
            EXPECT_EQ(d.nameOfId(i + 1), c.members[i]);
        }
        // One past the end, such as 21 for the twenty members of the reader, must have no name.
        // This catches a member that the class has and the list lacks.
        EXPECT_EQ(d.nameOfId(int(c.members.size()) + 1), std::nullopt);
    }
}

TEST(FqUtilCtrl, UnregisteringLeavesNoClass)
{
    registerFqUtilCtrl();
    unregisterFqUtilCtrl();
    for (const ClassCase& c : classes()) {
        EXPECT_FALSE(com::ClassTable::instance().contains(c.clsid));
        EXPECT_FALSE(com::ClassTable::instance().contains(c.progId));
        try {
            com::CreateObject(c.clsid);
            ADD_FAILURE() << c.progId.toStdString() << " still created";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.number(), com::vberr::CannotCreateObject);
        }
    }
    // Registration must also work after a removal, and it puts the classes back into the table
    // that the process shares.
    registerFqUtilCtrl();
    for (const ClassCase& c : classes())
        EXPECT_TRUE(com::ClassTable::instance().contains(c.progId));
}

TEST(CStringTool, GetFirstCharFromLine)
{
    registerFqUtilCtrl();
    const com::ObjectPtr object = com::CreateObject(kToolClsid, kToolIid);
    com::Dispatch tool(object);
    struct {
        QString text;
        int line;
        int offset;
    } cases[] = {
        {QStringLiteral("a\r\nb"), 2, 3},
        {QStringLiteral("a\r\nb"), 3, -1},
        {QStringLiteral("a\r\nb"), 1, 0},
        {QStringLiteral("a\r\nb"), 0, 0},
        {QStringLiteral("a\r\nb"), -5, 0},
        {QString(), 2, -1},
        {QStringLiteral("eins\nzwei\n"), 3, 10},
        {QStringLiteral("eins\nzwei\n"), 4, -1},
        {QStringLiteral("\n\n\n"), 3, 2},
        {QStringLiteral("a\rb\nc"), 2, 4},
        {QStringLiteral("Straße\nÄ"), 2, 7},
        // a character outside the basic plane is one character of the text
        {QStringLiteral("\U0001F600\nx"), 2, 2},
    };
    // The check is not fatal, so the other rows still run, and the streamed text and line number
    // tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(tool.call(1, {c.text, c.line}).toInt(), c.offset)
            << c.text.toStdString() << " line " << c.line;
}
