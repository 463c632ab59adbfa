#pragma once
// The mark that a project is open in a program: an exclusive lock (flock) on a hidden file beside the
// project file (".<name>.lock"), held from the open of the project to the end of its close, after
// its compaction. A second program that opens the project cannot take it and is told so; only the
// holder compacts the project or removes what an interrupted compaction left. The lock file is
// removed when the lock ends; the kernel drops the lock of a program that dies.

#include <QString>

#include <memory>

class ProjectLock {
public:
    enum class Result {
        Held,       // the lock is this program's
        InUse,      // another program holds it: the project is open there
        Unavailable // no lock file can be made beside the project (a folder that may not be written)
    };

    // Takes the lock of the project file path without waiting; nullptr unless the result is Held.
    static std::unique_ptr<ProjectLock> acquire(const QString& path, Result* result = nullptr);
    // The lock file of a project file.
    static QString lockFilePath(const QString& path);

    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // The project file, as a canonical path.
    const QString& path() const { return m_path; }
    // Whether this lock is the one of the project file path (in any spelling of it).
    bool isFor(const QString& path) const;

private:
    ProjectLock(QString path, QString lockFile, int fd);
    QString m_path;
    QString m_lockFile;
    int m_fd;
};
