// The import dialogs of ISYBAU XML files as a user meets them in the main window with a file the
// program refuses to read: one that declares an entity is told with the refusal's own reason, in
// one message, not as a file without version information of an unknown format.
#include "ModalDialogs.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "dialogs/Isybau2006ImportDialog.h"
#include "mainwindow/frmMain.h"

#include "core/app/MainProgram.h"
#include "core/project/modDBUtil.h"
#include "graphicdialogs/GraphicDialogs.h"

#include "forms/FileDialogs.h"
#include "forms/MsgBoxRecorder.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The condition-data fixture with a document type that declares an entity, as a new file.
QString declaringAnEntity()
{
    QFile in(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    text.replace("%KODIERSYSTEM%", "2");
    const qsizetype afterDeclaration = text.indexOf("?>\n") + 3;
    text.insert(afterDeclaration, "<!DOCTYPE Identifikation [<!ENTITY e \"Kaserne\">]>\n");
    const QString path = testenv::makeTempSubdir(QStringLiteral("entitaet")) + QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

} // namespace

TEST(XmlImportMenus, AFileThatDeclaresAnEntityIsToldWithTheReasonOfItsRefusal)
{
    const auto factory =
        mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new mainwindow::frmMain(); });
    graphicdialogs::registerGraphicDialogs();
    const QString file = declaringAnEntity();
    for (const char* item : {"import2006Zu", "import2006St"}) {
        SCOPED_TRACE(item);
        coretest::ProgramScope program(true);
        QString project = coretest::copyTo(coretest::templateFile(), QStringLiteral("Entitaet.fq7"));
        ASSERT_TRUE(modDBUtil::OpenProjectDb(project, false, false, false));
        QApplication::processEvents();
        auto* w = dynamic_cast<mainwindow::frmMain*>(program.main());
        ASSERT_NE(w, nullptr);
        forms::FileDialogScript files;
        files.script(file);
        QString shown;
        coretest::ModalDialogs dialogs([&](QDialog& d) {
            auto* import = dynamic_cast<Isybau2006ImportDialog*>(&d);
            ASSERT_NE(import, nullptr) << d.windowTitle().toStdString();
            import->FileSelect->click(); // "...": the file chosen in the file dialog is read
            shown = import->Datei->text();
        });
        w->importItems.value(QString::fromLatin1(item))->trigger();
        ASSERT_EQ(dialogs.captions.size(), 1);
        const QStringList prompts = program.boxes().prompts();
        ASSERT_EQ(prompts.size(), 1) << prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompts.at(0).contains(QStringLiteral("Die Datei deklariert die Entität 'e'.")))
            << prompts.at(0).toStdString();
        EXPECT_TRUE(prompts.at(0).contains(file)) << prompts.at(0).toStdString();
        EXPECT_FALSE(prompts.at(0).contains(QStringLiteral("Versioninformationen")));
        EXPECT_FALSE(prompts.at(0).contains(QStringLiteral("Das Format der Datei ist unbekannt")));
        EXPECT_TRUE(shown.isEmpty() || shown == file) << shown.toStdString();
        ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    }
    mainprogram::setMainWindowFactory(factory);
}
