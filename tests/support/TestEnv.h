#pragma once
// The environment every test process runs in: a private temporary home with its own settings
// folders, so that no test reads or writes the settings or documents of the user who runs it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace testenv {

// The process's temporary folder (removed when the process ends).
QString tempDir();

// Makes the temporary folder the process's home, with its own settings folders (HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME, FQ_REGISTRY_DIR), and the offscreen platform the default of its
// windows: what every test program (and every fuzz target) runs in.
void isolateProcess();

// A new empty sub-folder of tempDir().
QString makeTempSubdir(const QString& name);

// Path of a file below tests/fixtures.
QString fixture(const QString& relativePath);

// The program folder as the tests see it: a folder of this process that links every entry of the
// build's program folder (build/bin, or the folder FQ_TEST_PROGRAM_DIR names) except the sample
// project, which is a copy of the tests' own (FQ_TEST_SAMPLE, made by the build from the source
// data). The program folder's sample is the user's: what is done to it changes no test.
QString programDir();

// The folder where tests keep pictures of windows for a look by eye (build/tests/screenshots).
QString screenshotsDir();

// Sets the process's time zone (the TZ variable, e.g. "Europe/Berlin") for its lifetime and
// restores the previous one on every path.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_wasSet = false;
    QByteArray m_saved;
};

// For a test of what a user without root's rights meets (root may write every file): when this
// process runs as root, runs the current test again in a child process as the user nobody (uid and
// gid 65534) and takes the child's result as this test's (skipped, with the reason, when the rights
// cannot be dropped); returns true then, and the caller returns at once. Returns false when this
// process is not root: the caller goes on with the test itself.
bool rerunUnprivileged();

// A name for a parametrised case, made of the words of a text ("PVC is flexible" gives
// "PVCIsFlexible"; "-1" gives "Minus1"): letters and digits only, each word started in capitals,
// so that the names are the same in every run and ctest -R finds them.
std::string caseName(const std::string& text);

// A golden test's comparison: the lines a run gave against the recording in the file at path, line
// by line, so that a difference names its first line. With FQ_RECORD_GOLDEN set in the environment
// the lines are written to the file instead (the recording is made with the code as it was).
// A picture of a window for looking at it: shows and raises it, lets it paint, and saves what it
// shows as the file fileName in the folder FQ_SHOTS_DIR names (the screenshot tests run only when
// it is set).
void shoot(QWidget& window, const QString& fileName);

void compareWithRecording(const QString& path, const QStringList& lines);

// A folder of the shared reference material (beside the source tree, ../shared/reference/<name>;
// the environment variable FQ_SHARED_REFERENCE names another folder holding <name>). Empty when it
// is not there: a clean clone of the repository has none, and the tests that use it skip.
QString sharedReference(const QString& name);
// The reason for a skip when sharedReference(name) is empty: the folders looked in.
QString sharedReferenceMissing(const QString& name);
// The metadata schema of the published ISYBAU XML format 2013-02 in the shared reference material
// (isybau-xml-2013-02/1302-metadaten.xsd); empty when it is not at hand.
QString publishedIsybauSchema();
// What `xmllint --schema schema file` finds: empty when the file is valid, else all of its report.
QString xmllintFindings(const QString& schema, const QString& file);

} // namespace testenv
