// FqValidXml "/schema:<path of an XSD file>" "/xml:<path of an XML file>"
//
// Validates the XML file against the schema and ends with exit code 0 when it is valid, 1 when it
// is not (the reason, the line and its text on the standard error), 2 when the arguments are
// wrong and 3 when the schema cannot be read. The file is loaded as the program loads its exchange
// files: no entities, no DTD, no network. Each argument is one path: blanks and quotes inside it
// are part of the path.
#include "xml/XmlDocument.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

enum Exit { kValid = 0, kInvalid = 1, kUsage = 2, kNoSchema = 3 };

void say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString schema;
    QString xmlFile;
    const QStringList args = app.arguments().mid(1);
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("/schema:"), Qt::CaseInsensitive))
            schema = a.mid(8);
        else if (a.startsWith(QLatin1String("/xml:"), Qt::CaseInsensitive))
            xmlFile = a.mid(5);
        else {
            say(QStringLiteral("Unbekanntes Argument: ") + a);
            return kUsage;
        }
    }
    if (schema.isEmpty() || xmlFile.isEmpty()) {
        say(QStringLiteral("Aufruf: FqValidXml \"/schema:<Schemadatei>\" \"/xml:<XML-Datei>\""));
        return kUsage;
    }
    if (!QFileInfo(schema).isFile()) {
        say(QStringLiteral("Die Schemadatei '") + schema + QStringLiteral("' existiert nicht."));
        return kNoSchema;
    }
    const xml::Document doc = xml::Document::load(xmlFile);
    if (!doc.ok()) {
        const xml::LoadError& e = doc.error();
        say(QStringLiteral("Die Datei '%1' ist kein gültiges XML: %2 (Zeile %3) %4")
                .arg(xmlFile, e.reason)
                .arg(e.line)
                .arg(e.srcText));
        return kInvalid;
    }
    xml::LoadError error;
    if (!doc.validate(schema, error)) {
        say(QStringLiteral("Die Datei '%1' entspricht nicht dem Schema '%2': %3 (Zeile %4) %5")
                .arg(xmlFile, schema, error.reason)
                .arg(error.line)
                .arg(error.srcText));
        return kInvalid;
    }
    return kValid;
}
