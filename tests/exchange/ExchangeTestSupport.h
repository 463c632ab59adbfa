#pragma once
// What the exchange tests share: the project fixture, files in the test's temporary folder, the
// lines of a written file, and the validation of a written document by xmllint and the XSD.
#include "AllOrNothing.h"
#include "ProjectScope.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace extest {

inline const QStringList kFixture = {QStringLiteral("exchange/project.sql")};
// The fixture with the values that the format 2013-02 needs for its surveys U2006 and U2001.
inline const QStringList kFixture2013 = {QStringLiteral("exchange/project.sql"),
                                         QStringLiteral("exchange/project-2013.sql")};

// The survey days of the fixture's runs that have none (an export lists a run without its day).
inline const QStringList kFixtureDays = {QStringLiteral("exchange/project-days.sql")};

// The fixture project; with format 2 the fixture as the format 2013-02 needs it; further fixture
// files after it.
class ExchangeProject : public projtest::ProjectScope {
public:
    explicit ExchangeProject(const QString& extraSql = QString(), int format = 1,
                             const QStringList& more = {})
        : projtest::ProjectScope((format == 2 ? kFixture2013 : kFixture) + more, extraSql)
    {
    }
};

// The rows the rich master-data file (isybau2006/stamm_alle.xml) is read into: sections and
// manholes of the survey U2006 (10) beside those of the fixture, each holding what one
// value rule compares with; S99 lies in the other property's survey. The database refuses to save S4
// (its update fails, the run goes on).
inline const QString kStammRows = QStringLiteral(
    "UPDATE USchacht SET MediumID = 2, Schachttiefe = 2.25 WHERE ID = 400;"
    "UPDATE UHaltung SET MediumID = 1 WHERE ID = 100;"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, ProfilartID, Profilhoehe, Profilbreite, "
    "  MaterialID, KanalartID, Laenge, MediumID, SchutzzoneID, UntergrundID, GrundwasserstandID) "
    "  VALUES (130, 10, 'H3', 1, 1, 0.3, 0.3, 2, 3, 40, 1, 2, 3, 0);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, MediumID, Laenge) VALUES (131, 10, 'H4', 1, "
    "3, 8);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, Profilhoehe) VALUES (132, 10, 'H5', 1, "
    "0.45);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, Laenge) VALUES (133, 10, 'Hä''6&', 1, 1);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, ProfilartID, Profilhoehe, MediumID) "
    "  VALUES (134, 10, 'H7', 1, 1, 0.2, 2);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, KanalartID) VALUES (135, 10, 'H8', 1, 2);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name, KanalartID, Schachttiefe, MediumID, SchutzzoneID, "
    "  UntergrundID, GrundwasserstandID) VALUES (410, 10, 'S2', 1, 2.0, 0, 7, -1, 3);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name, Schachttiefe) VALUES (411, 10, 'S3', 1.25);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name, Schachttiefe, SchutzzoneID) VALUES (412, 10, 'S4', 4.5, "
    "1);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (413, 10, 'S5');"
    "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (420, 12, 'S99');"
    "CREATE TRIGGER RefuseS4 BEFORE UPDATE ON USchacht WHEN NEW.Name = 'S4' "
    "  BEGIN SELECT RAISE(ABORT, 'S4 ist gesperrt'); END;");

// A value of a row as a test compares it: "NULL", a number with all its digits, else its text.
QString valueText(const QVariant& v);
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
// Empty when the file is valid against the schema (by default the program's schema of the exports
// of the file's version, Schema/0610-export.xsd or Schema/1302-export.xsd), else the reason.
QString schemaError(const QString& path, const QString& schema = QString());
// The texts of every element of that local name, in document order (namespace ignored).
QStringList elementTexts(const QString& path, const QString& name);

// ---- Imports that are all or nothing ----------------------------------------------------------------

// joined, everyRow, stopHalfway and killHalfway: AllOrNothing.h.
using testenv::everyRow;
using testenv::joined;
using testenv::killHalfway;
using testenv::stopHalfway;
// SQLite's check of the open project (its connection knows the project's collation).
QString integrity();
// The child's project: the program's global state and services as a test project sets them up, then
// the project file opened, with a cache of a few pages so that the changes of an import reach the
// file itself before the import ends.
std::unique_ptr<ExchangeProject> openChildProject(const QString& file);

} // namespace extest
