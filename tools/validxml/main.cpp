// FqValidXml "/schema:<path of an XSD file>" "/xml:<path of an XML file>" [/stdin]
//
// Validates the XML file against the schema and ends with exit code 0 when it is valid, 1 when it
// is not, 2 when the arguments are wrong and 3 when the schema cannot be read. Every finding goes
// to the standard output, one line each, "Zeile <line>, Spalte <column>: <text>" in German (the
// program's import dialogs show these lines to the user); the first line names the file. The file
// is read as the program reads its exchange files: no entities (a file that declares one is
// refused), no DTD, no network; it is
// validated while it is parsed, so that each finding has the place in the file where it was met.
// Each argument is one path: blanks and quotes inside it are part of the path.
//
// With /stdin the document comes on the standard input while it is written (the program's export
// sends the bytes of its file as it writes them), and /xml: names it in the findings: it is
// validated as it comes, with the same findings as the finished file would give, and the input is
// read to its end in any case.
#include "Findings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

enum Exit { kValid = 0, kInvalid = 1, kUsage = 2, kNoSchema = 3 };

void say(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// The standard input read to its end (of a document sent on it that is not validated).
void drainInput()
{
    char piece[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString schema;
    QString xmlFile;
    bool fromInput = false;
    const QStringList args = app.arguments().mid(1);
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("/schema:"), Qt::CaseInsensitive))
            schema = a.mid(8);
        else if (a.startsWith(QLatin1String("/xml:"), Qt::CaseInsensitive))
            xmlFile = a.mid(5);
        else if (a.compare(QLatin1String("/stdin"), Qt::CaseInsensitive) == 0)
            fromInput = true;
        else {
            say(QStringLiteral("Unbekanntes Argument: ") + a);
            return kUsage;
        }
    }
    if (schema.isEmpty() || xmlFile.isEmpty()) {
        say(QStringLiteral("Aufruf: FqValidXml \"/schema:<Schemadatei>\" \"/xml:<XML-Datei>\" [/stdin]"));
        if (fromInput)
            drainInput();
        return kUsage;
    }
    if (!QFileInfo(schema).isFile()) {
        say(QStringLiteral("Die Schemadatei '") + schema + QStringLiteral("' existiert nicht."));
        if (fromInput)
            drainInput();
        return kNoSchema;
    }
    if (!fromInput && !QFileInfo(xmlFile).isFile()) {
        say(QStringLiteral("Die Datei '") + xmlFile + QStringLiteral("' existiert nicht."));
        return kInvalid;
    }
    const validxml::Result result =
        fromInput ? validxml::validateStream(STDIN_FILENO, schema) : validxml::validate(xmlFile, schema);
    if (!result.schemaLoaded) {
        say(QStringLiteral("Die Schemadatei '") + schema + QStringLiteral("' kann nicht gelesen werden."));
        for (const validxml::Finding& f : result.findings)
            say(validxml::lineOf(f));
        return kNoSchema;
    }
    if (result.findings.isEmpty())
        return kValid;
    say(QStringLiteral("Die Datei '%1' entspricht nicht dem Schema '%2':")
            .arg(xmlFile, QFileInfo(schema).fileName()));
    for (const validxml::Finding& f : result.findings)
        say(validxml::lineOf(f));
    return kInvalid;
}
