#pragma once
// What the exchange tests share: the project fixture, files in the test's temporary folder, the
// lines of a written file, and the validation of a written document by xmllint and the XSD.
#include "ProjectScope.h"

#include <QString>
#include <QStringList>

namespace extest {

inline const QStringList kFixture = {QStringLiteral("exchange/project.sql")};

class ExchangeProject : public projtest::ProjectScope {
public:
    explicit ExchangeProject(const QString& extraSql = QString()) : projtest::ProjectScope(kFixture, extraSql)
    {
    }
};

// A path in a new temporary folder.
QString tempFile(const QString& name);
// Writes text (UTF-8) into a new temporary file and returns its path.
QString writeTemp(const QString& name, const QString& text);
// The bytes of a file.
QByteArray readBytes(const QString& path);
// The file decoded from Windows-1252 (Latin-1 for the characters the tests use).
QString readText(const QString& path);
// The exit code of `xmllint --noout <path>` (-2 when xmllint cannot be started).
int xmllint(const QString& path);
// Empty when the file is valid against the program's schema of the ISYBAU files, else the reason.
QString schemaError(const QString& path);
// The texts of every element of that local name, in document order (namespace ignored).
QStringList elementTexts(const QString& path, const QString& name);

} // namespace extest
