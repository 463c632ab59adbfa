// The classes of fqTools and ZephPicCtl in the class table: created by ProgID and class
// identifier, called late-bound by name and by dispatch identifier; Konverter converts nothing.
#include "picture/Picture.h"
#include "picture/ZephPicCtl.h"
#include "tools/ClpBoard.h"
#include "tools/FqTools.h"
#include "tools/Konverter.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "forms/PictureBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(FqTools, ClassesAreCreatedByProgIdAndClassId)
{
    // Every test registers its classes itself before creating objects, so it doesn't depend on
    // another test having run first. This works only because a repeated registration does no harm.
    registerFqTools();
    registerFqTools(); // again: no harm
    EXPECT_NE(com::CreateObjectAs<tools::ClpBoard>(QStringLiteral("fqTools.ClpBoard")), nullptr);
    EXPECT_NE(com::CreateObjectAs<tools::ClpBoard>(QStringLiteral("{283EA307-A723-4202-819C-D7A9B5943F6B}")),
              nullptr);
    // The ProgID is in capitals here and in mixed case in the other tests, and the class
    // identifiers come in both upper and lower case: lookup must ignore case.
    EXPECT_NE(com::CreateObjectAs<tools::Konverter>(QStringLiteral("FQTOOLS.KONVERTER")), nullptr);
    EXPECT_NE(com::CreateObjectAs<tools::Konverter>(QStringLiteral("{a1c3d129-1f8d-42e1-aa2a-cba232eb4372}")),
              nullptr);
}

TEST(FqTools, DispatchIdentifiers)
{
    registerFqTools();
    const com::ObjectPtr object = com::CreateObject(QStringLiteral("fqTools.ClpBoard"));
    com::Dispatch board(object);
    // Callers may hold these numbers instead of names, so they must stay fixed. They count up
    // within a class, 0x60030000 then 0x60030001, and start again at 0x60030000 for Konverter.
    EXPECT_EQ(board.idOfName(QStringLiteral("clipboardgetlink")), 0x60030000);
    EXPECT_EQ(board.idOfName(QStringLiteral("CopyActiveCtrl")), 0x60030001);
    const com::ObjectPtr converter = com::CreateObject(QStringLiteral("fqTools.Konverter"));
    com::Dispatch konverter(converter);
    EXPECT_EQ(konverter.idOfName(QStringLiteral("KonvertDB")), 0x60030000);
}

TEST(FqTools, ClipboardGetLinkByDispatchIdWritesItsArgumentsBack)
{
    registerFqTools();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("https://example.com/x"));
    // The format holds the address, a line break, then the title. The expected title "Titel" shows
    // that the ending ".url" is dropped.
    data->setData(QStringLiteral("text/x-moz-url"),
                  QStringLiteral("https://example.com/x\nTitel.url").toUtf8());
    // The clipboard takes ownership of data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);

    const com::ObjectPtr object = com::CreateObject(QStringLiteral("fqTools.ClpBoard"));
    com::Dispatch board(object);
    // A named list is needed because call() writes the results into its elements; both start as
    // empty strings.
    QVariantList args{QString(), QString()};
    board.call(0x60030000, args);
    EXPECT_EQ(args.at(0).toString(), "Titel");
    EXPECT_EQ(args.at(1).toString(), "https://example.com/x");
}

TEST(FqTools, CopyActiveCtrlByNameWithTheWindow)
{
    registerFqTools();
    QWidget frm;
    auto* edit = new QLineEdit(QStringLiteral("Schacht S12"), &frm);
    (new QVBoxLayout(&frm))->addWidget(edit);
    frm.show();
    frm.activateWindow();
    // A widget gets keyboard focus only in the active window, so setFocus() has to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    edit->setFocus();
    // "Schacht " fills positions 0 to 7, so start 8 and length 3 select "S12".
    edit->setSelection(8, 3);
    const com::ObjectPtr object = com::CreateObject(QStringLiteral("fqTools.ClpBoard"));
    com::Dispatch board(object);
    board.call(QStringLiteral("copyactivectrl"), {QVariant::fromValue(static_cast<QObject*>(&frm))});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "S12");
}

TEST(FqTools, KonvertDBReturnsFalse)
{
    registerFqTools();
    tools::Konverter k;
    QObject a, b;
    EXPECT_FALSE(k.KonvertDB(&a, &b));
    const com::ObjectPtr converter = com::CreateObject(QStringLiteral("fqTools.Konverter"));
    com::Dispatch konverter(converter);
    const QVariant result = konverter.call(0x60030000, {QVariant::fromValue(static_cast<QObject*>(&a)),
                                                        QVariant::fromValue(static_cast<QObject*>(&b))});
    // The type is checked too, because toBool() also gives false for an empty QVariant.
    EXPECT_EQ(result.metaType(), QMetaType::fromType<bool>());
    EXPECT_FALSE(result.toBool());
}

TEST(ZephPicCtl, PictureIsCreatedAndCalledByItsDispatchId)
{
    registerZephPicCtl();
    auto control =
        com::CreateObjectAs<picture::Picture>(QStringLiteral("{23B9AA25-FFCF-49F8-A0C2-968B3DF7E3ED}"));
    ASSERT_NE(control, nullptr);
    EXPECT_NE(com::CreateObjectAs<picture::Picture>(QStringLiteral("ZephPicCtl.Picture")), nullptr);
    com::Dispatch dispatch(control);
    EXPECT_EQ(dispatch.idOfName(QStringLiteral("SetPicture")), 0x60030000);
    EXPECT_NO_THROW(dispatch.call(0x60030000, {QString()}));
    try {
        dispatch.call(QStringLiteral("SetPicture"), {QStringLiteral("/no/such/file.png")});
        // Without this, a call that raises no error would pass unnoticed.
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}
