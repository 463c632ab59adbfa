// The identities of the classes of fqTools and ZephPicCtl, and Konverter's conversion.
#include "picture/Picture.h"
#include "picture/PictureClasses.h"
#include "tools/ClpBoard.h"
#include "tools/Konverter.h"
#include "tools/ToolsClasses.h"

#include <QMetaClassInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString classInfo(const QMetaObject* mo, const char* name)
{
    const int i = mo->indexOfClassInfo(name);
    return i < 0 ? QString() : QString::fromLatin1(mo->classInfo(i).value());
}

bool hasInvokable(const QMetaObject* mo, const char* name)
{
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).name() == name && mo->method(i).methodType() == QMetaMethod::Method)
            return true;
    return false;
}

} // namespace

TEST(FqToolsClasses, IdentitiesAndDispatchIds)
{
    tools::registerFqToolsClasses();
    const auto& classes = tools::fqToolsClasses();
    ASSERT_EQ(classes.size(), 2);
    EXPECT_STREQ(classes.at(0).classId, "{283EA307-A723-4202-819C-D7A9B5943F6B}");
    EXPECT_STREQ(classes.at(0).interfaceId, "{981A5DA7-9EE2-47E2-9DED-D4D2EFCEC0FF}");
    EXPECT_STREQ(classes.at(0).progId, "fqTools.ClpBoard");
    EXPECT_EQ(classes.at(0).dispIds, (QList<QPair<QByteArray, int>>{{"ClipboardGetLink", 0x60030000},
                                                                    {"CopyActiveCtrl", 0x60030001}}));
    EXPECT_STREQ(classes.at(1).classId, "{A1C3D129-1F8D-42E1-AA2A-CBA232EB4372}");
    EXPECT_STREQ(classes.at(1).interfaceId, "{930395E4-BB56-4E2E-8261-2B030EC833F6}");
    for (const auto& entry : classes) {
        EXPECT_EQ(classInfo(entry.metaObject, "ClassID"), entry.classId);
        EXPECT_EQ(classInfo(entry.metaObject, "ProgID"), entry.progId);
        for (const auto& [member, id] : entry.dispIds)
            EXPECT_TRUE(hasInvokable(entry.metaObject, member)) << member.constData();
        std::unique_ptr<QObject> object(entry.create());
        EXPECT_EQ(object->metaObject(), entry.metaObject);
    }
}

TEST(ZephPicCtlClasses, IdentitiesAndDispatchIds)
{
    picture::registerZephPicCtlClasses();
    const auto& classes = picture::zephPicCtlClasses();
    ASSERT_EQ(classes.size(), 1);
    const auto& entry = classes.at(0);
    EXPECT_STREQ(entry.classId, "{23B9AA25-FFCF-49F8-A0C2-968B3DF7E3ED}");
    EXPECT_STREQ(entry.interfaceId, "{193528AA-32CA-4F0D-B029-3A5C5F295A61}");
    EXPECT_STREQ(entry.eventsId, "{42B73743-C7A5-4B41-A0E7-650FBA0B3466}");
    EXPECT_EQ(classInfo(entry.metaObject, "ClassID"), entry.classId);
    EXPECT_EQ(entry.dispIds, (QList<QPair<QByteArray, int>>{{"SetPicture", 0x60030000}}));
    EXPECT_TRUE(hasInvokable(entry.metaObject, "SetPicture"));
    std::unique_ptr<QWidget> control(entry.create(nullptr));
    EXPECT_NE(qobject_cast<picture::Picture*>(control.get()), nullptr);
}

TEST(Konverter, KonvertDBReturnsFalse)
{
    tools::Konverter k;
    QObject a, b;
    EXPECT_FALSE(k.KonvertDB(&a, &b));
    bool result = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(&k, "KonvertDB", Q_RETURN_ARG(bool, result),
                                          Q_ARG(QObject*, nullptr), Q_ARG(QObject*, nullptr)));
    EXPECT_FALSE(result);
}
