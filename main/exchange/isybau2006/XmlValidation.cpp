#include "XmlValidation.h"

#include "core/app/AppInfo.h"

#include "shell/Shell.h"
#include "xml/XmlErrors.h"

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

XmlValidation ShellWait2(const QString& program, const QString& xmlPath, const QString& schemaName,
                         QString* findings)
{
    const QString schema = QDir(app::ProgramFolder()).filePath(QStringLiteral("Schema/") + schemaName);
    const WaitCursor wait;
    const shell::RunResult result =
        shell::RunAndWait(program, {QStringLiteral("/schema:") + schema, QStringLiteral("/xml:") + xmlPath});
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
