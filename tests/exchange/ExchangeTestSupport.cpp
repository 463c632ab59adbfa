/*
 * Helpers that the exchange tests call to make input files, read written files back and judge them
 * from outside the exporter. Paths come from tempFile, and writeTemp builds on it; readText
 * decodes what readBytes returns. The two XML checks differ: xmllint runs an external process,
 * while schemaError validates in this process. integrity and openChildProject work on the
 * catalogue's current connection, so a project has to be open before integrity is asked.
 */
#include "ExchangeTestSupport.h"

#include "TestEnv.h"

#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "xml/XmlDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace extest {

QString valueText(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    // 17 significant digits tell any two different doubles apart, so 0.1 reads
    // 0.10000000000000001.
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
    // An empty result means either an empty file or one that could not be opened.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString readText(const QString& path)
{
    // Byte 0x80, the euro sign in Windows-1252, becomes U+0080 here.
    return QString::fromLatin1(readBytes(path));
}

int xmllint(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    // A run longer than 30 seconds also gives -2, as does a crash below, so neither passes for an
    // exit code of xmllint.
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
    QString against = schema;
    if (against.isEmpty()) {
        const QList<xml::Node> version = doc.select(QStringLiteral("/*/*[local-name()='Version']"));
        against =
            testenv::programDir() + (!version.isEmpty() && version.first().text() == QLatin1String("2013-02")
                                         ? QStringLiteral("/Schema/1302-export.xsd")
                                         : QStringLiteral("/Schema/0610-export.xsd"));
    }
    if (doc.validate(against, error))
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

QString integrity()
{
    sqlite3_stmt* st = nullptr;
    QString result;
    // Only the first row is read: "ok" for a sound database, else the first problem. The text is
    // copied before finalize frees it, and stays empty if a call fails.
    if (sqlite3_prepare_v2(catalogue().connFQ()->handle(), "PRAGMA integrity_check", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return result;
}

std::unique_ptr<ExchangeProject> openChildProject(const QString& file)
{
    auto scope = std::make_unique<ExchangeProject>();
    EXPECT_TRUE(modDBUtil::CloseProjectDb(false, false));
    QString project = file;
    EXPECT_TRUE(modDBUtil::OpenProjectDb(project, false, false, false));
    EXPECT_EQ(
        sqlite3_exec(catalogue().connFQ()->handle(), "PRAGMA cache_size = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    return scope;
}

} // namespace extest
