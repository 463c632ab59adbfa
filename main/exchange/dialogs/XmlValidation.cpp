/*
 * Runs an external program on an XML file and its schema and turns the outcome into one of three
 * results. ValidateXmlFile supplies the program's path and ShellWait2 builds the arguments, waits
 * and judges; both program and schema are sought below the program folder.
 */
#include "XmlValidation.h"

#include "core/app/AppInfo.h"

#include "shell/Shell.h"

#include <QApplication>
#include <QCursor>
#include <QDir>

namespace exchange {

namespace {

// The hourglass while the validator runs, on every path.
class WaitCursor {
public:
    WaitCursor()
    {
        // Override cursors exist only with a QApplication. The destructor makes the same test, so
        // that each cursor set is also restored.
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

} // namespace

QString ValidatorPath()
{
    return QDir(app::ProgramFolder()).filePath(QStringLiteral("FqValidXml"));
}

XmlValidation ShellWait2(const QString& program, const QString& xmlPath, const QString& schemaName)
{
    const QString schema = QDir(app::ProgramFolder()).filePath(QStringLiteral("Schema/") + schemaName);
    const WaitCursor wait;
    shell::RunOptions options;
    options.captureOutput = false;
    const shell::RunResult result = shell::RunAndWait(
        program, {QStringLiteral("/schema:") + schema, QStringLiteral("/xml:") + xmlPath}, options);
    // Tested before success, so that a validator that did not start is not taken for an invalid
    // file.
    if (!result.started)
        return XmlValidation::NotStarted;
    return result.succeeded() ? XmlValidation::Valid : XmlValidation::Invalid;
}

XmlValidation ValidateXmlFile(const QString& xmlPath, const QString& schemaName)
{
    return ShellWait2(ValidatorPath(), xmlPath, schemaName);
}

QString ValidatorNotStartedText()
{
    return QStringLiteral("Das Prüfprogramm FqValidXml konnte nicht gestartet werden. Die Datei wurde nicht "
                          "gegen ihr Schema geprüft.");
}

} // namespace exchange
