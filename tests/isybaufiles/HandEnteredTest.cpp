// Sections and manholes that no import wrote (entered by hand: their ImportID is Null) keep what
// the user entered through any number of re-imports, whatever kind of file finds them (ISYBAU 96
// and 2001 section and manhole files, ISYBAU 2006 and 2013 condition-data files) and in every
// import mode:
//  - they never take an import's id, so that no later import takes them for its own or another's;
//  - their own columns (street, manholes, profile, lining, manual class, the results of a
//    classification) stay as entered, whether blank fields of the file overwrite stored values or
//    not;
//  - their runs stay with their observations and remarks, and so does the place of their survey
//    day when the file names no place;
//  - a section refuses the file's run in a direction that it has a run of (124, counted), and is
//    then left as it was; a run of another direction is added to it, once;
//  - a manhole that holds a run refuses the file's run (logged with its reason, counted); one
//    without a run gets the file's run once;
//  - importing only new records (fqNew) passes over what the survey holds already;
//  - nothing is added twice: the second and third re-import leave as many rows as the first.
// The files name no place for their survey days (a place the file names replaces the stored one).
#include "IsybauFilesSupport.h"

#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"

#include "core/project/modDBUtil.h"
#include "forms/Progress.h"

#include <QFile>

#include <ostream>
#include <vector>

namespace {

using namespace isytest;

// The kinds of file that find sections or manholes.
enum class Kind { H96, H2001, S96, S2001, Xml2006, Xml2013 };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::H96:
        return "H96";
    case Kind::H2001:
        return "H2001";
    case Kind::S96:
        return "S96";
    case Kind::S2001:
        return "S2001";
    case Kind::Xml2006:
        return "Xml2006";
    case Kind::Xml2013:
        return "Xml2013";
    }
    return "";
}

bool isXml(Kind kind)
{
    return kind == Kind::Xml2006 || kind == Kind::Xml2013;
}

// The condition-data fixture in a format version, as a new file: its order names no place, and
// its manhole lies in a street.
QString conditionFile(const QString& version, const QString& codingSystem)
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    const QList<QPair<QString, QString>> replace = {
        {QStringLiteral("%KODIERSYSTEM%"), codingSystem},
        {QStringLiteral("<Version>2006-10</Version>"),
         QStringLiteral("<Version>") + version + QStringLiteral("</Version>")},
        {QStringLiteral("<Inspektionsort>Köln</Inspektionsort>"), QString()},
        {QStringLiteral("<Objektbezeichnung>S10</Objektbezeichnung>\n        <Anlagentyp>3</Anlagentyp>"),
         QStringLiteral("<Objektbezeichnung>S10</Objektbezeichnung>\n        <Anlagentyp>3</Anlagentyp>"
                        "<Lage><Strassenname>Schachtweg</Strassenname></Lage>")},
    };
    for (const auto& [from, to] : replace) {
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
    }
    const QString path = testenv::makeTempSubdir(QStringLiteral("hand")) + QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// A fixed-column fixture whose survey days name no place, as a new file; version2: the version
// of ISYBAU 2001 in its header.
QString fixedColumnFile(const QString& fixture, bool manhole, bool version2)
{
    QList<QPair<QByteArray, QByteArray>> replace = {{"Musterstadt", "           "}};
    if (version2)
        replace.append(manhole ? qMakePair(QByteArray("S 0196"), QByteArray("S 0601"))
                               : qMakePair(QByteArray("H 0196"), QByteArray("H 0601")));
    return variant(fixture, replace);
}

// The file of the kind and the section or manhole of it that the test enters by hand.
struct KindFile {
    QString path;
    QString name;
};

KindFile fileOf(Kind kind, bool manhole)
{
    switch (kind) {
    case Kind::H96:
    case Kind::H2001:
        return {fixedColumnFile(QStringLiteral("exchange/h96_basic.txt"), false, kind == Kind::H2001),
                QStringLiteral("H001")};
    case Kind::S96:
    case Kind::S2001:
        return {fixedColumnFile(QStringLiteral("exchange/s96_basic.txt"), true, kind == Kind::S2001),
                QStringLiteral("S001")};
    case Kind::Xml2006:
        return {conditionFile(QStringLiteral("2006-10"), QStringLiteral("2")),
                manhole ? QStringLiteral("S10") : QStringLiteral("H10")};
    case Kind::Xml2013:
        return {conditionFile(QStringLiteral("2013-02"), QStringLiteral("7")),
                manhole ? QStringLiteral("S10") : QStringLiteral("H10")};
    }
    return {};
}

int importOf(Kind kind, const QString& path, int mode, bool emptyFields = false)
{
    forms::ScopedFakeProgress progress;
    if (isXml(kind)) {
        IsyBau2006ZustReader reader;
        return reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                           QStringLiteral("Mai"), emptyFields, false, mode);
    }
    if (kind == Kind::S96 || kind == Kind::S2001) {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        if (kind == Kind::S2001)
            reader.setImportVersion(2);
        return reader.Read(path, QString(), QStringLiteral("U2003"), mode, false, 0, emptyFields, true, false,
                           false);
    }
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    if (kind == Kind::H2001)
        reader.setImportVersion(2);
    return reader.Read(path, QString(), QStringLiteral("U2003"), mode, false, 0, emptyFields, true, false);
}

const char* modeName(int mode)
{
    switch (mode) {
    case fqNew:
        return "_New";
    case fqUpdate:
        return "_Update";
    default:
        return "_NewOrUpdate";
    }
}

struct HandCase {
    Kind kind;
    int mode;
    bool sameDirection; // a section's own run has the direction of the file's run
    bool manhole = false;
    bool ownRun = true;       // a manhole holds a run of its own
    bool emptyFields = false; // blank fields of the file overwrite stored values
};

std::string nameOf(const HandCase& c)
{
    const std::string what = c.manhole ? (c.ownRun ? "_WithRun" : "_WithoutRun")
                                       : (c.sameDirection ? "_SameDirection" : "_OtherDirection");
    return std::string(kindName(c.kind)) + modeName(c.mode) + what + (c.emptyFields ? "_EmptyFields" : "");
}

void PrintTo(const HandCase& c, std::ostream* os)
{
    *os << nameOf(c);
}

std::string caseName(const ::testing::TestParamInfo<HandCase>& info)
{
    return nameOf(info.param);
}

// The number of rows of FehlerLog with a number that the last import wrote.
int loggedByLastImport(int number)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = %1 AND ImDateiID = "
                                 "(SELECT MAX(Id) FROM Import)")
                      .arg(number))
        .toInt();
}

// The number of rows of every table a re-import could add to.
QString totals()
{
    QStringList counts;
    for (const char* table : {"Untersuchungstag", "UHaltung", "Zustand", "Inspektion", "USchacht",
                              "Zustand_Schacht", "Inspektion_Schacht"})
        counts.append(QStringLiteral("%1=%2").arg(QLatin1String(table)).arg(count(QLatin1String(table))));
    return counts.join(QLatin1Char(' '));
}

// The survey day of a run as the user entered it: its place.
const QString kOwnPlace = QStringLiteral("Ort von Hand");

QString dayOf(const QString& runTable, const QString& run)
{
    return rowText(
        QStringLiteral("SELECT Untersuchungstag.ID, UntersuchungID, Firma, UtagDatum, Ort FROM "
                       "Untersuchungstag INNER JOIN %1 ON %1.UntersuchungstagID = Untersuchungstag.ID "
                       "WHERE %1.ID = %2")
            .arg(runTable, run));
}

class SectionEnteredByHand : public IsybauProject, public ::testing::WithParamInterface<HandCase> {};
class ManholeEnteredByHand : public IsybauProject, public ::testing::WithParamInterface<HandCase> {};

// The columns of a section a user enters and a classification sets.
const QString kSectionColumns =
    QStringLiteral("Name, UntersuchungID, AnlagenTyp, Strasse, StrasseKey, Ortsteil, SchachtOben, "
                   "SchachtUnten, ProfilartID, "
                   "Profilhoehe, Profilbreite, MaterialID, InnenschutzID, ImportID, HKlasseM, LaengenTyp, "
                   "MaxSchaden, maxSchadenID, MaxQuantifizierung, SchLaengeZpunkte, BewertDatum, HklasseA, "
                   "vorlaufigeHzahl, endgultigeHzahl, SummeZpunkte");
const QString kManholeColumns = QStringLiteral(
    "Name, UntersuchungID, Strasse, StrasseKey, Ortsteil, InnenschutzID, AuskleidungId, SKlasseM, "
    "ImportID");

} // namespace

TEST_P(SectionEnteredByHand, KeepsWhatWasEnteredThroughThreeReimports)
{
    const HandCase& c = GetParam();
    const KindFile file = fileOf(c.kind, false);
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString section =
        scalar(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = '%1'").arg(file.name)).toString();
    ASSERT_FALSE(section.isEmpty());
    const QString ownRun = scalar(QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID = ") + section).toString();
    const QString ownObservations = QStringLiteral("Inspektion WHERE ZustandID = ") + ownRun;
    const int observations = count(ownObservations);
    ASSERT_GT(observations, 0);

    // The section as a user enters it: no import's, its own street, manholes and profile, a manual
    // class and the results of a classification, its run upward unless the file's direction, with a
    // remark, on a survey day of its own place.
    projtest::execute(
        QStringLiteral("UPDATE UHaltung SET ImportID = NULL, Strasse = 'Von Hand', SchachtOben = "
                       "'SO1', SchachtUnten = 'SU1', Profilhoehe = 777, MaterialID = NULL, HKlasseM = 2, "
                       "LaengenTyp = 1, MaxSchaden = 'BAB', maxSchadenID = 4711, MaxQuantifizierung = 2.5, "
                       "SchLaengeZpunkte = 1.5, BewertDatum = '2009-03-04 00:00:00', HklasseA = 3, "
                       "vorlaufigeHzahl = 41.5, endgultigeHzahl = 43.5, SummeZpunkte = 2 WHERE ID = ") +
        section);
    const QString ownDirection = c.sameDirection ? QStringLiteral("O") : QStringLiteral("U");
    projtest::execute(QStringLiteral("UPDATE Zustand SET InspRichtung = '%1', Bemerkung = 'Eigene' WHERE ID = %2")
                          .arg(ownDirection, ownRun));
    projtest::execute(QStringLiteral("UPDATE Untersuchungstag SET Ort = '%1' WHERE ID = (SELECT "
                                     "UntersuchungstagID FROM Zustand WHERE ID = %2)")
                          .arg(kOwnPlace, ownRun));
    modDBUtil::RequeryAllRecordsets();
    const QString columns =
        QStringLiteral("SELECT %1 FROM UHaltung WHERE ID = %2").arg(kSectionColumns, section);
    const QString entered = rowText(columns);
    ASSERT_TRUE(entered.contains(QStringLiteral("|BAB|4711|"))) << entered.toStdString();
    const QString day = dayOf(QStringLiteral("Zustand"), ownRun);
    ASSERT_TRUE(day.endsWith(kOwnPlace)) << day.toStdString();

    // The file's run goes beside the section's own one only in another direction, and with fqNew
    // only where the reader looks for the direction (the section files pass over what is there).
    const bool fileRunAdded = !c.sameDirection && !(c.mode == fqNew && !isXml(c.kind));
    const QString sectionRuns = QStringLiteral("Zustand WHERE UHaltungID = ") + section;
    QString firstTotals;
    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        const int result = importOf(c.kind, file.path, c.mode, c.emptyFields);
        ASSERT_GE(result, 0) << logDump();

        // No import's id, its own columns and classification, and its own run with its direction,
        // its remark, every observation and its survey day.
        EXPECT_EQ(rowText(columns), entered);
        EXPECT_EQ(rowText(QStringLiteral("SELECT UHaltungID, InspRichtung, Bemerkung FROM Zustand WHERE ID = ") +
                          ownRun),
                  section + QStringLiteral("|") + ownDirection + QStringLiteral("|Eigene"));
        EXPECT_EQ(count(ownObservations), observations);
        // (blank fields that are to overwrite stored values blank the place of the day as well)
        if (!c.emptyFields) {
            EXPECT_EQ(dayOf(QStringLiteral("Zustand"), ownRun), day);
        }
        EXPECT_EQ(count(QStringLiteral("UHaltung WHERE Name = '%1'").arg(file.name)), 1);

        // The file's run is refused where the section has a run of its direction: logged and
        // counted, and the section left as it was. Importing only new records passes it over.
        const bool refused = c.mode != fqNew && (c.sameDirection || reimport > 1);
        EXPECT_EQ(loggedByLastImport(124), refused ? 1 : 0) << logDump();
        if (refused) {
            EXPECT_GE(result, 1);
        }
        EXPECT_EQ(count(sectionRuns), fileRunAdded ? 2 : 1);
        if (fileRunAdded) {
            // The file's run of the other direction is added once, with the file's observations.
            const QString fileRun =
                scalar(QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") +
                       section)
                    .toString();
            EXPECT_EQ(count(QStringLiteral("Inspektion WHERE ZustandID = ") + fileRun), observations);
        }
        // Nothing is added twice.
        if (reimport == 1)
            firstTotals = totals();
        else
            EXPECT_EQ(totals(), firstTotals);
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, SectionEnteredByHand, ::testing::ValuesIn([] {
                             std::vector<HandCase> cases;
                             for (const Kind kind : {Kind::H96, Kind::H2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const int mode : {int(fqNewOrUpdate), int(fqNew), int(fqUpdate)})
                                     for (const bool same : {false, true})
                                         for (const bool emptyFields : {false, true})
                                             cases.push_back({kind, mode, same, false, true, emptyFields});
                             return cases;
                         }()),
                         caseName);

TEST_P(ManholeEnteredByHand, KeepsWhatWasEnteredThroughThreeReimports)
{
    const HandCase& c = GetParam();
    const KindFile file = fileOf(c.kind, true);
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString manhole =
        scalar(QStringLiteral("SELECT ID FROM USchacht WHERE Name = '%1'").arg(file.name)).toString();
    ASSERT_FALSE(manhole.isEmpty());
    const QString ownRun =
        scalar(QStringLiteral("SELECT ID FROM Zustand_Schacht WHERE USchachtID = ") + manhole).toString();
    const QString ownObservations = QStringLiteral("Inspektion_Schacht WHERE Zustand_SchachtID = ") + ownRun;
    const int observations = count(ownObservations);
    ASSERT_GT(observations, 0);
    const QString day = dayOf(QStringLiteral("Zustand_Schacht"), ownRun);

    // The manhole as a user enters it: no import's, its own street, lining and manual class, and
    // its run with a remark, on a survey day of its own place; or without a run.
    projtest::execute(
        QStringLiteral("UPDATE USchacht SET ImportID = NULL, Strasse = 'Von Hand', InnenschutzID = "
                       "NULL, SKlasseM = 1 WHERE ID = ") +
        manhole);
    projtest::execute(QStringLiteral("UPDATE Zustand_Schacht SET Bemerkung = 'Eigene' WHERE ID = ") + ownRun);
    projtest::execute(QStringLiteral("UPDATE Untersuchungstag SET Ort = '%1' WHERE ID = (SELECT "
                                     "UntersuchungstagID FROM Zustand_Schacht WHERE ID = %2)")
                          .arg(kOwnPlace, ownRun));
    if (!c.ownRun)
        projtest::execute(QStringLiteral("DELETE FROM Zustand_Schacht WHERE ID = ") + ownRun);
    modDBUtil::RequeryAllRecordsets();
    const QString columns =
        QStringLiteral("SELECT %1 FROM USchacht WHERE ID = %2").arg(kManholeColumns, manhole);
    const QString entered = rowText(columns);
    const QString dayId = day.section(QLatin1Char('|'), 0, 0);
    const QString ownDay = rowText(
        QStringLiteral("SELECT ID, UntersuchungID, Firma, UtagDatum, Ort FROM Untersuchungstag WHERE ID = ") +
        dayId);
    ASSERT_TRUE(ownDay.endsWith(kOwnPlace)) << ownDay.toStdString();

    const QString manholeRuns = QStringLiteral("Zustand_Schacht WHERE USchachtID = ") + manhole;
    QString firstTotals;
    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        const int result = importOf(c.kind, file.path, c.mode);
        ASSERT_GE(result, 0) << logDump();

        // No import's id, its own columns, its own run with its remark and observations, and its
        // survey day.
        EXPECT_EQ(rowText(columns), entered);
        if (c.ownRun) {
            EXPECT_EQ(
                rowText(QStringLiteral("SELECT USchachtID, Bemerkung FROM Zustand_Schacht WHERE ID = ") +
                        ownRun),
                manhole + QStringLiteral("|Eigene"));
            EXPECT_EQ(count(ownObservations), observations);
        }
        EXPECT_EQ(
            rowText(QStringLiteral("SELECT ID, UntersuchungID, Firma, UtagDatum, Ort FROM Untersuchungstag "
                                   "WHERE ID = ") +
                    dayId),
            ownDay);
        EXPECT_EQ(count(QStringLiteral("USchacht WHERE Name = '%1'").arg(file.name)), 1);

        // Once the manhole holds a run, the file's run is refused: logged and counted. Importing
        // only new records passes the manhole over.
        const bool added = c.mode != fqNew && !c.ownRun && reimport == 1;
        const bool refused = c.mode != fqNew && !added;
        EXPECT_EQ(loggedByLastImport(1), refused ? 1 : 0) << logDump();
        if (refused) {
            EXPECT_GE(result, 1);
            EXPECT_TRUE(
                scalar(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 1 AND "
                                      "ImDateiID = (SELECT MAX(Id) FROM Import)"))
                    .toString()
                    .contains(QStringLiteral("Der von Hand erfasste Schacht '%1' hat schon eine "
                                             "Inspektion; die Inspektion der Datei wurde nicht importiert.")
                                  .arg(file.name)))
                << logDump();
        }
        EXPECT_EQ(count(manholeRuns), c.ownRun || c.mode != fqNew ? 1 : 0);
        // Nothing is added twice.
        if (reimport == 1)
            firstTotals = totals();
        else
            EXPECT_EQ(totals(), firstTotals);
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, ManholeEnteredByHand, ::testing::ValuesIn([] {
                             std::vector<HandCase> cases;
                             for (const Kind kind : {Kind::S96, Kind::S2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const int mode : {int(fqNewOrUpdate), int(fqNew), int(fqUpdate)})
                                     for (const bool ownRun : {true, false})
                                         cases.push_back({kind, mode, false, true, ownRun});
                             return cases;
                         }()),
                         caseName);
