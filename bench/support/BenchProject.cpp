#include "support/BenchProject.h"

#include "support/ProjectGenerator.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/project/modDBUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"

#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace benchproject {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

OpenProject::OpenProject(const QString& path)
{
    m_settings = std::make_unique<registry::DirectoryOverride>(scratch().filePath(QStringLiteral("user")),
                                                               scratch().filePath(QStringLiteral("machine")));
    m_boxes = std::make_unique<forms::MsgBoxRecorder>();
    m_progress = std::make_unique<forms::ScopedFakeProgress>();
    setCatalogue(nullptr);
    app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
    installCoreErrorLogHost();
    GlobalVars::instance().Init();
    QString file = path;
    if (!modDBUtil::OpenProjectDb(file, false, false, false)) {
        std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
        std::exit(1);
    }
}

OpenProject::~OpenProject()
{
    if (catalogue().isOpen())
        modDBUtil::CloseProjectDb(false, false);
    TabellenID::instance().reset();
    setCatalogue(nullptr);
    GlobalVars::Terminate();
}

} // namespace benchproject
