// A section that no import wrote (entered by hand: its ImportID is Null) keeps its runs and their
// observations when a file names it again, whatever kind of file finds it (ISYBAU 96 and 2001
// section files, ISYBAU 2006 and 2013 condition-data files) and in both modes that replace what
// they find (adding or replacing, replacing only). The file's run goes beside the section's own; where
// the section already has a run in the file's direction each reader keeps its own rule for that run.
#include "IsybauFilesSupport.h"

#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"
#include "records/RecordFrame.h"

#include "core/project/modDBUtil.h"
#include "forms/Progress.h"

#include <QFile>

#include <ostream>
#include <vector>

namespace {

using namespace isytest;

// The kinds of file that find sections.
enum class Kind { H96, H2001, Xml2006, Xml2013 };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::H96:
        return "H96";
    case Kind::H2001:
        return "H2001";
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

// The file of the kind (made once per case) and the section of it that the test enters by hand.
struct KindFile {
    QString path;
    QString section;
};

KindFile fileOf(Kind kind)
{
    switch (kind) {
    case Kind::H96:
        return {testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QStringLiteral("H001")};
    case Kind::H2001:
        return {variant(QStringLiteral("exchange/h96_basic.txt"), "H 0196", "H 0601"),
                QStringLiteral("H001")};
    case Kind::Xml2006:
        return {conditionFile(QStringLiteral("2006-10"), QStringLiteral("2")), QStringLiteral("H10")};
    case Kind::Xml2013:
        return {conditionFile(QStringLiteral("2013-02"), QStringLiteral("7")), QStringLiteral("H10")};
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
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    if (kind == Kind::H2001)
        reader.setImportVersion(2);
    return reader.Read(path, QString(), QStringLiteral("U2003"), mode, false, 0, false, true, false);
}

struct HandCase {
    Kind kind;
    int mode;
    bool sameDirection; // the section's own run has the direction of the file's run
};

std::string nameOf(const HandCase& c)
{
    return std::string(kindName(c.kind)) + (c.mode == fqUpdate ? "_Update" : "_NewOrUpdate") +
           (c.sameDirection ? "_SameDirection" : "_OtherDirection");
}

void PrintTo(const HandCase& c, std::ostream* os)
{
    *os << nameOf(c);
}

std::string caseName(const ::testing::TestParamInfo<HandCase>& info)
{
    return nameOf(info.param);
}

class HandEnteredSection : public IsybauProject, public ::testing::WithParamInterface<HandCase> {};

} // namespace

TEST_P(HandEnteredSection, KeepsItsRunsAndObservationsOnAReimport)
{
    const HandCase& c = GetParam();
    const KindFile file = fileOf(c.kind);
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString section =
        scalar(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = '%1'").arg(file.section)).toString();
    ASSERT_FALSE(section.isEmpty());
    const QString ownRun =
        scalar(QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID = ") + section).toString();
    const QString ownObservations = QStringLiteral("Inspektion WHERE ZustandID = ") + ownRun;
    const int observations = count(ownObservations);
    ASSERT_GT(observations, 0);
    const int lastRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand")).toInt();
    const int lastObservation = scalar(QStringLiteral("SELECT MAX(ID) FROM Inspektion")).toInt();

    // The section as a user enters it: no import's, its run upward unless the file's direction.
    projtest::execute(QStringLiteral("UPDATE UHaltung SET ImportID = NULL WHERE ID = ") + section);
    const QString ownDirection = c.sameDirection ? QStringLiteral("O") : QStringLiteral("U");
    projtest::execute(
        QStringLiteral("UPDATE Zustand SET InspRichtung = '%1' WHERE ID = %2").arg(ownDirection, ownRun));
    modDBUtil::RequeryAllRecordsets();

    ASSERT_GE(importOf(c.kind, file.path, c.mode), 0) << logDump();

    // Its own run stays with its direction and every observation it had.
    EXPECT_EQ(rowText(QStringLiteral("SELECT UHaltungID, InspRichtung FROM Zustand WHERE ID = ") + ownRun),
              section + QStringLiteral("|") + ownDirection);
    EXPECT_EQ(count(ownObservations + QStringLiteral(" AND ID <= %1").arg(lastObservation)), observations);
    // The runs that the first import wrote of the other sections are replaced.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE ID <= %1").arg(lastRun)).toInt(), 1);

    const QString sectionRuns = QStringLiteral("Zustand WHERE UHaltungID = ") + section;
    if (!c.sameDirection) {
        // The file's run is added beside it, with the file's observations.
        EXPECT_EQ(count(sectionRuns), 2);
        const QString fileRun =
            scalar(QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") +
                   section)
                .toString();
        EXPECT_EQ(count(QStringLiteral("Inspektion WHERE ZustandID = ") + fileRun), observations);
    } else if (isXml(c.kind)) {
        // The condition-data reader writes the run of the direction it finds and appends the
        // file's observations to those it has.
        EXPECT_EQ(count(sectionRuns), 1);
        EXPECT_EQ(count(ownObservations), 2 * observations);
    } else {
        // The section file refuses a second run in a direction (124); the block is passed over.
        EXPECT_EQ(count(sectionRuns), 1);
        EXPECT_EQ(count(ownObservations), observations);
        EXPECT_TRUE(projtest::fehlerNummern().contains(124)) << logDump();
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, HandEnteredSection, ::testing::ValuesIn([] {
                             std::vector<HandCase> cases;
                             for (const Kind kind : {Kind::H96, Kind::H2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const int mode : {int(fqNewOrUpdate), int(fqUpdate)})
                                     for (const bool same : {false, true})
                                         cases.push_back({kind, mode, same});
                             return cases;
                         }()),
                         caseName);
