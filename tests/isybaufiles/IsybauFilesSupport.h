#pragma once
// What the tests of the ISYBAU 96/2001 exchange files share: a project open on a copy of the
// template (no check after an import), a fixed clock after every date of the fixtures, copies of
// fixtures with one text replaced, and reading back rows, log entries and files.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "checks/Rules.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "readers/FixedColumnImport.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace isytest {

using projtest::executeRaw;
using projtest::scalar;

// A clock after every date of the fixtures.
inline QDateTime fixedNow()
{
    return basic::wallClock(QDate(2010, 6, 1), QTime(12, 0));
}

inline int count(const QString& table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of FehlerLog as "<Nummer> <ImZeile>:<ImSpalte>", in the order they were written.
inline QStringList logPositions()
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, ImZeile, ImSpalte FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows.append(QStringLiteral("%1 %2:%3")
                        .arg(rs->value(0).toInt())
                        .arg(rs->value(1).toInt())
                        .arg(rs->value(2).toInt()));
    return rows;
}

inline QStringList logTexts()
{
    QStringList rows;
    const ado::RecordsetPtr rs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows.append(rs->value(0).toString());
    return rows;
}

// Every column of every FehlerLog row, for failure messages.
inline std::string logDump()
{
    std::string dump;
    const ado::RecordsetPtr rs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT * FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext()) {
        for (int i = 0; i < rs->fields().count(); ++i)
            dump += rs->value(i).toString().toStdString() + " | ";
        dump += "\n";
    }
    return dump;
}

// The values of the first row of a query joined by "|", Null as "-".
inline QString rowText(const QString& sql)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
    QStringList values;
    if (!rs->eof()) {
        for (int i = 0; i < rs->fields().count(); ++i)
            values.append(rs->value(i).isNull() ? QStringLiteral("-") : rs->value(i).toString());
    }
    return values.join(QLatin1Char('|'));
}

// A copy of a fixture with texts replaced, in a folder of its own.
inline QString variant(const QString& fixture, const QList<QPair<QByteArray, QByteArray>>& replace)
{
    QByteArray bytes = bytesOf(testenv::fixture(fixture));
    for (const auto& [from, to] : replace) {
        EXPECT_TRUE(bytes.contains(from)) << from.constData();
        bytes.replace(from, to);
    }
    const QString path =
        QDir(testenv::makeTempSubdir(QStringLiteral("variant"))).filePath(QStringLiteral("f.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

inline QString variant(const QString& fixture, const QByteArray& from, const QByteArray& to)
{
    return variant(fixture, {{from, to}});
}

// A path for an export, in a folder of its own.
inline QString exportPath(const QString& name)
{
    return QDir(testenv::makeTempSubdir(name)).filePath(QStringLiteral("export.txt"));
}

// A project open on a copy of the template, with the program's observation rules; no check after a
// section import (the manhole import always checks).
class IsybauProject : public ::testing::Test {
protected:
    IsybauProject() : m_project(QStringList{})
    {
        checks::installRules();
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
    }

    projtest::ProjectScope m_project;
};

} // namespace isytest
