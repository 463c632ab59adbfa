#pragma once
// What the benchmarks that work on a whole generated project share: a scratch folder for the run,
// the processor time of the process, and a project opened through the program's open routine with
// stand-ins for the settings, message boxes and progress windows.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace projectgen {
struct Size;
}
namespace benchsupport {
class PairedRounds;
}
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

// A realistic generated project (bench/support) of the size given, which the classification
// benchmarks run on: fileName in the folder FQ_BENCH_DIR names, generated when missing and kept;
// otherwise fileName in the scratch folder, generated on the first call.
QString realisticProject(const QString& fileName, const projectgen::Size& size);

// A bare SQLite read (C API, every column of every row) of what a classification run reads of the
// surveys of some versions (Untersuchung.VersionsNr): their observations, manhole observations,
// sections and manholes; the bare twin of the run's time, measured in the same program.
struct BareRead {
    double wall = 0;          // seconds
    double cpu = 0;           // processor seconds
    int64_t observations = 0; // section and manhole observations of those surveys
};
BareRead bareRead(const QString& path, const QStringList& versionsNr);

// A bare SQLite write (C API) of what a run changed in a project: target, a copy of original, is
// given every change that tells changed (original after the run) from original, by the least
// write, through prepared statements in one transaction, with the page cache and foreign keys of
// the program's connection: rows that follow each other in rowid order and take the same change
// (the same values in the same columns: the verdict of every row, say) by one UPDATE of their
// rowid range, rows gone that follow each other by one DELETE of their range, and the single rows
// that follow each other with a change of the same columns (new values, new rows, rows gone) a
// couple of hundred to a statement (UPDATE ... FROM VALUES, a multi-row INSERT, DELETE ... IN),
// in rowid order. Only the writes and the commit are timed: the changes are found first, a few thousand
// at a time, by reading both files in rowid order. The write twin of a run: what SQLite itself
// needs at the least to store what the run stored.
struct BareWrite {
    double wall = 0;        // seconds
    double cpu = 0;         // processor seconds
    int64_t rows = 0;       // rows written (updated, inserted or deleted)
    int64_t cells = 0;      // values written
    int64_t statements = 0; // statements run
};
BareWrite bareWrite(const QString& original, const QString& changed, const QString& target);

// Copies the project at path to the file the environment setting names, with tag (when given) put
// before its suffix ("kept.fq7" with "xml": "kept-xml.fq7"), once per setting and tag in a process:
// the project as the first round left it, to compare what two builds wrote (sqlite3's .dump, say).
void keepFirstCopy(const QString& path, const char* setting, const QString& tag = QString());

// Prints the line of the rounds of a whole-project run (a check, a classification) of that many
// observations, starting with what: the fastest and slowest run with the observations per second
// they give, and the median and range of the run's ratio to its bare twins. Each round was added
// to againstRead as the run's seconds and the bare read's, and to againstReadWrite as the run's
// seconds and those of the bare read and write together.
void printRounds(const QString& what, double observations, const benchsupport::PairedRounds& againstRead,
                 const benchsupport::PairedRounds& againstReadWrite);

// The first column of the first row of a query on the open project, with its parameters bound
// (0 when it gives no row or Null).
qlonglong projectValue(const QString& sql, const QVariantList& parameters = {});

// Reads the rows of the shared recordsets of the open project and the observations' names, as the
// program reads them between the events after the open: a step started a while after the open.
void readRowsAsAfterTheOpen();

// Timed runs of a step, one a round: wall-clock and processor seconds, each run within a profiler
// window (ProfilerWindow.h).
struct TimedRounds {
    std::vector<double> wall, cpu;
    void time(const std::function<void()>& step);
    double medianWall() const;
    double medianCpu() const;
};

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
