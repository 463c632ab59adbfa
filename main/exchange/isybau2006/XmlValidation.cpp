/*
 * Runs an outside validator against an XML file and turns its exit into a verdict and a text for
 * the user. There are two ways: ShellWait2 checks a finished file in one blocking call, while
 * StreamValidation starts the validator first, is fed the bytes through Feed and gives the verdict
 * in Finish. Both build their arguments with validatorArguments, so the schema is found in the
 * same place.
 */
#include "XmlValidation.h"

#include "core/app/AppInfo.h"

#include "shell/Shell.h"
#include "xml/XmlErrors.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>

namespace exchange {

namespace {

// The hourglass while the validator runs, on every path.
class WaitCursor {
public:
    // Override cursors form a stack, so the destructor must take back exactly what was set here.
    // Both test for a QApplication, because a program without a GUI has no cursor to change.
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The bytes handed to the validator that may wait for it before Feed waits until it has read
// some: the writing goes on while the validator catches up, in bounded memory.
constexpr qint64 kValidatorLag = qint64(8) << 20;

// Each list element reaches the program as one argument, so blanks in a path need no quoting here.
QStringList validatorArguments(const QString& xmlPath, const QString& schemaName)
{
    const QString schema = QDir(app::ProgramFolder()).filePath(QStringLiteral("Schema/") + schemaName);
    return {QStringLiteral("/schema:") + schema, QStringLiteral("/xml:") + xmlPath};
}

} // namespace

QString ValidatorPath()
{
    return QDir(app::ProgramFolder()).filePath(QStringLiteral("FqValidXml"));
}

XmlValidation ShellWait2(const QString& program, const QString& xmlPath, const QString& schemaName,
                         QString* findings)
{
    const WaitCursor wait;
    const shell::RunResult result = shell::RunAndWait(program, validatorArguments(xmlPath, schemaName));
    // Output and error text are joined before decoding, with the output first, and are handed over
    // whatever the verdict is.
    if (findings)
        *findings = QString::fromUtf8(result.standardOutput + result.standardError).trimmed();
    if (!result.started)
        return XmlValidation::NotStarted;
    return result.succeeded() ? XmlValidation::Valid : XmlValidation::Invalid;
}

XmlValidation ValidateXmlFile(const QString& xmlPath, const QString& schemaName, QString* findings)
{
    return ShellWait2(ValidatorPath(), xmlPath, schemaName, findings);
}

StreamValidation::StreamValidation(const QString& xmlPath, const QString& schemaName)
    : StreamValidation(ValidatorPath(), xmlPath, schemaName)
{
}

StreamValidation::StreamValidation(const QString& program, const QString& xmlPath, const QString& schemaName)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProgram(program);
    m_process->setArguments(validatorArguments(xmlPath, schemaName) << QStringLiteral("/stdin"));
    m_process->start(QIODevice::ReadWrite);
    // Waits without a time limit. The result decides whether Feed and Finish do anything at all.
    m_started = m_process->waitForStarted(-1);
}

StreamValidation::~StreamValidation()
{
    // Reached with a running process when the writing was given up before Finish. The wait after
    // the kill lets the process end before its QProcess object is destroyed.
    if (m_started && !m_finished && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(-1);
    }
}

void StreamValidation::Feed(const char* bytes, qsizetype size)
{
    if (!m_started || m_finished || size <= 0 || m_process->state() != QProcess::Running)
        return; // a validator that has ended reads nothing more: Finish gives its verdict
    m_process->write(bytes, size);
    // QProcess buffers what is written, and the wait drives the transfer without an event loop.
    // With 9 MiB pending the loop runs until 8 MiB or less remain; it also ends when the validator
    // does, since nobody would read the rest.
    while (m_process->bytesToWrite() > kValidatorLag && m_process->state() == QProcess::Running)
        if (!m_process->waitForBytesWritten(-1))
            break;
}

XmlValidation StreamValidation::Finish(QString* findings)
{
    if (findings)
        findings->clear();
    if (!m_started || m_finished)
        return XmlValidation::NotStarted;
    // Set before the waiting, so that a second call returns NotStarted at once and the destructor
    // leaves the process alone.
    m_finished = true;
    const WaitCursor wait;
    // What waits for the validator goes to it before its input ends.
    while (m_process->bytesToWrite() > 0 && m_process->state() == QProcess::Running)
        if (!m_process->waitForBytesWritten(-1))
            break;
    // Closing the channel is the end of input for the validator. Without it, a validator reading
    // up to the end would never finish and the next wait would not return.
    m_process->closeWriteChannel();
    m_process->waitForFinished(-1);
    if (findings)
        *findings = QString::fromUtf8(m_process->readAllStandardOutput() + m_process->readAllStandardError())
                        .trimmed();
    // The exit code has a meaning only after a normal exit, so a crash counts as invalid whatever
    // the code says.
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0
               ? XmlValidation::Valid
               : XmlValidation::Invalid;
}

// Builds the message from the heading line plus at most kShownFindings findings. With 20 lines, 13
// are shown (the heading and 12 findings) and the last line reports 7 more.
QString InvalidFileText(const QString& findings)
{
    QStringList lines = findings.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l = xml::shortened(l.trimmed()); // a finding may quote a value of the file: only its start
    QString text = QStringLiteral("Die Datei wurde bei der Prüfung gegen das Schema ihres Formats abgewiesen "
                                  "und wird nicht eingelesen.");
    if (lines.isEmpty())
        return text + QStringLiteral("\r\nDas Prüfprogramm hat keinen Grund genannt.");
    // The first line names the file and the schema; the findings follow.
    const int shown = int(qMin<qsizetype>(lines.size(), kShownFindings + 1));
    text += QStringLiteral("\r\n\r\n") + lines.mid(0, shown).join(QStringLiteral("\r\n"));
    if (lines.size() > shown)
        text += QStringLiteral("\r\n(%1 weitere Befunde)").arg(lines.size() - shown);
    return text;
}

QString ValidatorNotStartedText()
{
    return QStringLiteral("Das Prüfprogramm FqValidXml konnte nicht gestartet werden. Die Datei wurde nicht "
                          "gegen ihr Schema geprüft.");
}

} // namespace exchange
