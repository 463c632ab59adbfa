#pragma once
// The check of an ISYBAU XML file against the schema of its version by the outside validator
// FqValidXml of the program folder: started with an argument vector (never through a shell)
// "/schema:<program folder>/Schema/<schema file>" and "/xml:<the file's path as given>", each one
// argument whatever blanks or quotes it holds; the program waits until it has ended. Exit code 0
// means valid. A validator that cannot be started is told apart from an invalid file. The
// validator writes its findings (line, column, text) to its standard output: they are handed back
// for the user to read.
#include <QString>

namespace exchange {

enum class XmlValidation {
    Valid,
    Invalid,    // the validator ran and found the file not valid
    NotStarted, // the validator could not be started (missing, not executable)
};

// The validator's path in the program folder.
QString ValidatorPath();

// Runs program with the two arguments and waits for it; the hourglass meanwhile. findings, when
// given, receives what the program wrote (its findings, one a line).
XmlValidation ShellWait2(const QString& program, const QString& xmlPath, const QString& schemaName,
                         QString* findings = nullptr);

// ShellWait2 with the validator of the program folder.
XmlValidation ValidateXmlFile(const QString& xmlPath, const QString& schemaName, QString* findings = nullptr);

// The message shown when the validator cannot be started.
QString ValidatorNotStartedText();

// The message shown when the validator refused a file: its findings, at most the first
// kShownFindings lines of them, and how many more there are.
constexpr int kShownFindings = 12;
QString InvalidFileText(const QString& findings);

} // namespace exchange
