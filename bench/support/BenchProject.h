#pragma once
// What the benchmarks that work on a whole generated project share: a scratch folder for the run,
// the processor time of the process, and a project opened through the program's open routine with
// stand-ins for the settings, message boxes and progress windows.

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace forms {
class MsgBoxRecorder;
class ScopedFakeProgress;
} // namespace forms
namespace registry {
class DirectoryOverride;
}

namespace benchproject {

// A temporary folder for the whole benchmark program, removed when it ends.
QTemporaryDir& scratch();
// The processor time the process has used, in seconds.
double cpuSeconds();

// The project at path, open through the program's open routine until the object ends; the settings
// live in the scratch folder. A project that cannot be opened ends the program.
class OpenProject {
public:
    explicit OpenProject(const QString& path);
    ~OpenProject();
    OpenProject(const OpenProject&) = delete;
    OpenProject& operator=(const OpenProject&) = delete;

private:
    std::unique_ptr<registry::DirectoryOverride> m_settings;
    std::unique_ptr<forms::MsgBoxRecorder> m_boxes;
    std::unique_ptr<forms::ScopedFakeProgress> m_progress;
};

} // namespace benchproject
