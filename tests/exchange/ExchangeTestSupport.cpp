#include "ExchangeTestSupport.h"

#include "TestEnv.h"

#include "basic/Basic.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <QProcess>

namespace extest {

QString valueText(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

QString tempFile(const QString& name)
{
    static int counter = 0;
    return testenv::makeTempSubdir(QStringLiteral("exchange-%1").arg(++counter)) + QLatin1Char('/') + name;
}

QString writeTemp(const QString& name, const QString& text)
{
    const QString path = tempFile(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString readText(const QString& path)
{
    return QString::fromLatin1(readBytes(path));
}

int xmllint(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (!p.waitForFinished(30000))
        return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

QString schemaError(const QString& path, const QString& schema)
{
    const xml::Document doc = xml::Document::load(path);
    if (!doc.ok())
        return doc.error().reason;
    xml::LoadError error;
    if (doc.validate(schema.isEmpty() ? testenv::programDir() + QStringLiteral("/Schema/isybau-xml.xsd") : schema,
                     error))
        return QString();
    return QStringLiteral("%1 (Zeile %2: %3)").arg(error.reason).arg(error.line).arg(error.srcText);
}

QStringList elementTexts(const QString& path, const QString& name)
{
    QStringList texts;
    const xml::Document doc = xml::Document::load(path);
    for (const xml::Node& n : doc.select(QStringLiteral("//*[local-name()='%1']").arg(name)))
        texts.append(n.text());
    return texts;
}

} // namespace extest
