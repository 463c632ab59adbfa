// Sections and manholes that no import wrote (entered by hand: their ImportID is Null) keep what
// the user entered through any number of re-imports, whatever kind of file finds them (ISYBAU 96
// and 2001 section and manhole files, ISYBAU 2006 and 2013 condition-data files) and in both modes
// that replace what they find (adding or replacing, replacing only):
//  - they never take an import's id, so that no later import takes them for its own or another's;
//  - their runs stay with their observations and remarks;
//  - a section refuses the file's run in a direction that it has a run of (124, counted), and is
//    then left as it was; a run of another direction is added to it, once;
//  - a manhole gets one run more from each import, beside its own.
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

// The condition-data fixture in a format version, as a new file.
QString conditionFile(const QString& version, const QString& codingSystem)
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("%KODIERSYSTEM%"), codingSystem);
    text.replace(QStringLiteral("<Version>2006-10</Version>"),
                 QStringLiteral("<Version>") + version + QStringLiteral("</Version>"));
    const QString path = testenv::makeTempSubdir(QStringLiteral("hand")) + QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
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
        return {testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QStringLiteral("H001")};
    case Kind::H2001:
        return {variant(QStringLiteral("exchange/h96_basic.txt"), "H 0196", "H 0601"), QStringLiteral("H001")};
    case Kind::S96:
        return {testenv::fixture(QStringLiteral("exchange/s96_basic.txt")), QStringLiteral("S001")};
    case Kind::S2001:
        return {variant(QStringLiteral("exchange/s96_basic.txt"), "S 0196", "S 0601"), QStringLiteral("S001")};
    case Kind::Xml2006:
        return {conditionFile(QStringLiteral("2006-10"), QStringLiteral("2")),
                manhole ? QStringLiteral("S10") : QStringLiteral("H10")};
    case Kind::Xml2013:
        return {conditionFile(QStringLiteral("2013-02"), QStringLiteral("7")),
                manhole ? QStringLiteral("S10") : QStringLiteral("H10")};
    }
    return {};
}

int importOf(Kind kind, const QString& path, int mode)
{
    forms::ScopedFakeProgress progress;
    if (isXml(kind)) {
        IsyBau2006ZustReader reader;
        return reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                           QStringLiteral("Mai"), false, false, mode);
    }
    if (kind == Kind::S96 || kind == Kind::S2001) {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        if (kind == Kind::S2001)
            reader.setImportVersion(2);
        return reader.Read(path, QString(), QStringLiteral("U2003"), mode, false, 0, false, true, false, false);
    }
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    if (kind == Kind::H2001)
        reader.setImportVersion(2);
    return reader.Read(path, QString(), QStringLiteral("U2003"), mode, false, 0, false, true, false);
}

struct HandCase {
    Kind kind;
    int mode;
    bool sameDirection; // a section's own run has the direction of the file's run
    bool manhole = false;
};

std::string nameOf(const HandCase& c)
{
    const std::string direction = c.manhole ? "" : (c.sameDirection ? "_SameDirection" : "_OtherDirection");
    return std::string(kindName(c.kind)) + (c.mode == fqUpdate ? "_Update" : "_NewOrUpdate") + direction;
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

class SectionEnteredByHand : public IsybauProject, public ::testing::WithParamInterface<HandCase> {};
class ManholeEnteredByHand : public IsybauProject, public ::testing::WithParamInterface<HandCase> {};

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
    const int firstRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand")).toInt();

    // The section as a user enters it: no import's, its own street, its run upward unless the file's
    // direction, with a remark.
    projtest::execute(QStringLiteral("UPDATE UHaltung SET ImportID = NULL, Strasse = 'Von Hand' WHERE ID = ") +
                      section);
    const QString ownDirection = c.sameDirection ? QStringLiteral("O") : QStringLiteral("U");
    projtest::execute(QStringLiteral("UPDATE Zustand SET InspRichtung = '%1', Bemerkung = 'Eigene' WHERE ID = %2")
                          .arg(ownDirection, ownRun));
    modDBUtil::RequeryAllRecordsets();

    const QString sectionRuns = QStringLiteral("Zustand WHERE UHaltungID = ") + section;
    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        const int result = importOf(c.kind, file.path, c.mode);
        ASSERT_GE(result, 0) << logDump();

        // No import's id, and its own run with its direction, its remark and every observation.
        EXPECT_EQ(rowText(QStringLiteral("SELECT ImportID FROM UHaltung WHERE ID = ") + section),
                  QStringLiteral("-"));
        EXPECT_EQ(rowText(QStringLiteral("SELECT UHaltungID, InspRichtung, Bemerkung FROM Zustand WHERE ID = ") +
                          ownRun),
                  section + QStringLiteral("|") + ownDirection + QStringLiteral("|Eigene"));
        EXPECT_EQ(count(ownObservations), observations);
        // The runs that the first import wrote of the other sections are replaced.
        EXPECT_EQ(count(QStringLiteral("Zustand WHERE ID <= %1").arg(firstRun)), 1);

        const QString fileRun =
            scalar(QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") + section)
                .toString();
        // The file's run is refused where the section has a run of its direction: logged and
        // counted, and the section left as it was.
        const bool refused = c.sameDirection || reimport > 1;
        EXPECT_EQ(loggedByLastImport(124), refused ? 1 : 0) << logDump();
        if (refused) {
            EXPECT_GE(result, 1);
        }
        if (c.sameDirection) {
            EXPECT_EQ(count(sectionRuns), 1);
            EXPECT_EQ(rowText(QStringLiteral("SELECT Strasse FROM UHaltung WHERE ID = ") + section),
                      QStringLiteral("Von Hand"));
        } else {
            // The file's run of the other direction is added once, with the file's observations.
            EXPECT_EQ(count(sectionRuns), 2);
            EXPECT_EQ(count(QStringLiteral("Inspektion WHERE ZustandID = ") + fileRun), observations);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, SectionEnteredByHand, ::testing::ValuesIn([] {
                             std::vector<HandCase> cases;
                             for (const Kind kind : {Kind::H96, Kind::H2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const int mode : {int(fqNewOrUpdate), int(fqUpdate)})
                                     for (const bool same : {false, true})
                                         cases.push_back({kind, mode, same});
                             return cases;
                         }()),
                         caseName);

TEST_P(ManholeEnteredByHand, KeepsItsRunsAndGetsOneMoreFromEachReimport)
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

    projtest::execute(QStringLiteral("UPDATE USchacht SET ImportID = NULL WHERE ID = ") + manhole);
    projtest::execute(QStringLiteral("UPDATE Zustand_Schacht SET Bemerkung = 'Eigene' WHERE ID = ") + ownRun);
    modDBUtil::RequeryAllRecordsets();

    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        ASSERT_GE(importOf(c.kind, file.path, c.mode), 0) << logDump();
        EXPECT_EQ(rowText(QStringLiteral("SELECT ImportID FROM USchacht WHERE ID = ") + manhole),
                  QStringLiteral("-"));
        EXPECT_EQ(rowText(QStringLiteral("SELECT USchachtID, Bemerkung FROM Zustand_Schacht WHERE ID = ") + ownRun),
                  manhole + QStringLiteral("|Eigene"));
        EXPECT_EQ(count(ownObservations), observations);
        EXPECT_EQ(count(QStringLiteral("Zustand_Schacht WHERE USchachtID = ") + manhole), 1 + reimport);
        EXPECT_EQ(count(QStringLiteral("USchacht WHERE Name = '%1'").arg(file.name)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, ManholeEnteredByHand, ::testing::ValuesIn([] {
                             std::vector<HandCase> cases;
                             for (const Kind kind : {Kind::S96, Kind::S2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const int mode : {int(fqNewOrUpdate), int(fqUpdate)})
                                     cases.push_back({kind, mode, false, true});
                             return cases;
                         }()),
                         caseName);
