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

std::string joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

QStringList everyRow(const QString& file, const QStringList& except)
{
    QStringList lines;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return lines;
    }
    const auto rows = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    QStringList tables;
    rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                        "ORDER BY name"),
         [&](sqlite3_stmt* st) {
             tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
         });
    for (const QString& table : tables) {
        if (except.contains(table))
            continue;
        rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), [&](sqlite3_stmt* st) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                values.append(
                    sqlite3_column_type(st, i) == SQLITE_NULL
                        ? QStringLiteral("NULL")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            lines.append(table + QLatin1Char('|') + values.join(QLatin1Char('|')));
        });
    }
    sqlite3_close(db);
    return lines;
}

QString integrity()
{
    sqlite3_stmt* st = nullptr;
    QString result;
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

void stopHalfway()
{
    std::printf("halfway %s\n", qPrintable(testenv::tempDir()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void killHalfway(const QString& childTest, const QString& variable, const QString& value, const QString& file,
                 const QDateTime& modified)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest,
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QString childTemp; // the child's temporary folder, which its kill leaves behind
    QString output;    // what the child printed before
    while (childTemp.isEmpty() && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            break;
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
            if (line.startsWith(QLatin1String("halfway ")))
                childTemp = line.mid(8);
            else
                output += line + QLatin1Char('\n');
        }
    }
    if (childTemp.isEmpty()) {
        child.kill();
        child.waitForFinished(30000);
        FAIL() << output.toStdString() << child.readAllStandardError().toStdString();
    }
    // The child is in the middle of its transaction, with the file changed and its journal beside it.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
    EXPECT_NE(QFileInfo(file).lastModified(), modified);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QDir(childTemp).removeRecursively();
}

} // namespace extest
