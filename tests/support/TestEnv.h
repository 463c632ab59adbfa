#pragma once
// The environment every test process runs in: a private temporary home with its own settings
// folders, so that no test reads or writes the settings or documents of the user who runs it.
#include <QString>

namespace testenv {

// The process's temporary folder (removed when the process ends).
QString tempDir();

// A new empty sub-folder of tempDir().
QString makeTempSubdir(const QString& name);

// Path of a file below tests/fixtures.
QString fixture(const QString& relativePath);

// The program folder of the build (build/bin).
QString programDir();

} // namespace testenv
