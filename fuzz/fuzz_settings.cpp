// Fuzz target: the settings files. Any bytes are the per-user settings file (the JSON registry file
// HKEY_CURRENT_USER.json under the XDG config folder), which the program's readers of settings
// then read as at the program's start: the settings store itself, the program's settings object
// with the check switches and the settings of the section graphic and the reports, the placement
// of a dialog, the recent-files list and the page margins of the text editor.
#include "support/FuzzSupport.h"

#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/MRUManager.h"
#include "errors/EinstellungenPruefung.h"
#include "explorer/DialogManager.h"
#include "textedit/CEinstellungen.h"

#include "registry/RegistryStore.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// The file of the input, put in place by a rename, so that the store sees a new file.
void writeSettingsFile(const uint8_t* data, size_t size)
{
    const QString file = registry::storeFilePath(registry::Hive::CurrentUser);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString temp = file + QStringLiteral(".input");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "fuzz: %s cannot be written\n", qPrintable(temp));
        std::abort();
    }
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    QFile::remove(file);
    if (!QFile::rename(temp, file))
        std::abort();
}

// A damaged file is moved aside by the store: the copies are removed after each input.
void removeDamagedCopies()
{
    const QFileInfo file(registry::storeFilePath(registry::Hive::CurrentUser));
    QDir folder = file.absoluteDir();
    for (const QString& name :
         folder.entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files))
        folder.remove(name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initEnvironment();
    // The settings object of the program, made once (it writes its values back when it ends, at the
    // end of the process, before the application ends); each input is read by its Load.
    GlobalVars::instance().Init();
    DialogManager::instance(); // made before the handler below, so that it ends after it
    std::atexit([] { GlobalVars::Terminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeSettingsFile(data, size);
    GlobalVars& globals = GlobalVars::instance();
    try {
        globals.mEinstellungen->Load();
        if (EinstellungenPruefung* switches = globals.mEinstellungen->Prufeinstellungen())
            switches->ReReadFromRegistry();
        QDialog dialog;
        DialogManager::instance().ReadFormSettings(&dialog);
        MRUManager recent;
        recent.Init(nullptr, globals.mRegistry);
        // (its destructor writes the margins back)
        const textedit::CEinstellungen margins;
    } catch (const std::exception&) {
        // a reader that lets a failure of the store through: the program's start catches it
    }
    removeDamagedCopies();
    return 0;
}
