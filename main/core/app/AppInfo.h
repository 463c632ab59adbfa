#pragma once
// What the program knows of itself: its product name, its version (major, minor, revision), its
// program folder and the path of its help file.

#include <QString>

#include <cstdint>

namespace app {

// "FQ"
QString ProductName();
int Major();
int Minor();
int Revision();

// "FQ\7.3": the program key below the maker's key, per user and machine-wide.
QString ProgramKey();

// The folder of the program and of what ships beside it (the sample projects, the help file).
// The folder of the running executable unless a folder was set (tests set the build's program
// folder).
QString ProgramFolder();
// Sets the program folder; an empty text returns to the folder of the running executable.
void setProgramFolder(const QString& folder);

// The program's help file relative to the program folder: the help folder "help/fq" (pages,
// contents and context map).
inline constexpr const char* HelpFileName = "help/fq";
// The program's help file; empty until it is set (the start makes it absolute: the program folder,
// "/" and HelpFileName).
QString HelpFile();
void setHelpFile(const QString& path);
// Sets the help file to the program folder and HelpFileName and returns it.
QString MakeHelpFileAbsolute();

} // namespace app
