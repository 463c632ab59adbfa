#pragma once
// The check of an ISYBAU XML file against the schema of its version by the outside validator
// FqValidXml of the program folder: started with an argument vector (never through a shell)
// "/schema:<program folder>/Schema/<schema file>" and "/xml:<the file's path as given>", each one
// argument whatever blanks or quotes it holds; the program waits until it has ended. Exit code 0
// means valid. A validator that cannot be started is told apart from an invalid file. The
// validator writes its findings (line, column, text) to its standard output: they are handed back
// for the user to read.
#include <QString>

#include <memory>

class QProcess;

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

// The check of a document by the validator while the document is written, instead of after it:
// the validator is started with the arguments of ShellWait2 (the document named by the path it is
// written to) and "/stdin", and reads the document's bytes on its standard input as Feed hands
// them over, in step with the writing (a validator that lags holds the writer back once a few
// megabytes wait for it). Finish ends the document and waits for the verdict and the findings,
// which are those ValidateXmlFile gives of the finished file (the validator validates both in the
// same way). The validator runs beside the program as for the check of a file: a validator that
// fails or ends early ends itself, not the program, and the document is then not valid.
class StreamValidation {
public:
    StreamValidation(const QString& xmlPath, const QString& schemaName);
    // The same with program as the validator.
    StreamValidation(const QString& program, const QString& xmlPath, const QString& schemaName);
    // A check not finished is stopped (the validator ended).
    ~StreamValidation();
    StreamValidation(const StreamValidation&) = delete;
    StreamValidation& operator=(const StreamValidation&) = delete;

    // The next bytes of the document; nothing when the validator did not start or has ended.
    void Feed(const char* bytes, qsizetype size);
    // The end of the document: the verdict (with the hourglass meanwhile), the findings as
    // ValidateXmlFile gives them. Once only.
    XmlValidation Finish(QString* findings = nullptr);

private:
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
    bool m_finished = false;
};

// The message shown when the validator cannot be started.
QString ValidatorNotStartedText();

// The message shown when the validator refused a file: its findings, at most the first
// kShownFindings lines of them, and how many more there are.
constexpr int kShownFindings = 12;
QString InvalidFileText(const QString& findings);

} // namespace exchange
