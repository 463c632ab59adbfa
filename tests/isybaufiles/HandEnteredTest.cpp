// Properties, surveys, sections and manholes that no import wrote (entered by hand: their ImportID
// is Null) keep what the user entered through any number of re-imports, whatever kind of file finds
// them (ISYBAU 96 and 2001 section and manhole files, ISYBAU 2006 and 2013 condition-data files), in
// every import mode and whether blank fields overwrite stored values or not:
//  - they never take an import's id, so that no later import takes them for its own or another's;
//  - their own columns (street, manholes, profile, lining, manual class, the results of a
//    classification; the numbers and texts of a property and a survey) stay as entered; a property
//    or a survey takes the file's values only into its empty columns, and each value of the file
//    that differs from an entered one is named once in the error log;
//  - their runs stay with their observations and remarks, and so does the place of their survey
//    day when the file names no place;
//  - a section refuses the file's run in a direction that it has a run of its own (124, counted),
//    and is then left as it was; a run of another direction is added to it once, and the file's
//    next delivery replaces that run;
//  - a manhole that holds a run of its own refuses the file's run (logged with its reason,
//    counted); one without gets the file's run once, and the file's next delivery replaces it;
//  - what a user added to a run of a file (an observation, a remark) that the next delivery
//    replaces is named in the error log;
//  - importing only new records (fqNew) passes over what the survey holds already;
//  - nothing is added twice: the second and third re-import leave as many rows as the first.
// The files name no place for their survey days (a place the file names replaces the stored one).
#include "IsybauFilesSupport.h"

#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"
#include "records/TypedValues.h"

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

bool isManholeFile(Kind kind)
{
    return kind == Kind::S96 || kind == Kind::S2001;
}

using Replacements = QList<QPair<QString, QString>>;

// A folder of its own for each file a test makes (the files of several deliveries live side by
// side).
QString ownFolder()
{
    static int made = 0;
    return testenv::makeTempSubdir(QStringLiteral("hand%1").arg(++made));
}

// The condition-data fixture in a format version, as a new file, with texts replaced.
QString conditionFileWith(const QString& version, const QString& codingSystem, const Replacements& more)
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    Replacements replace = {
        {QStringLiteral("%KODIERSYSTEM%"), codingSystem},
        {QStringLiteral("<Version>2006-10</Version>"),
         QStringLiteral("<Version>") + version + QStringLiteral("</Version>")},
    };
    replace += more;
    for (const auto& [from, to] : replace) {
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
    }
    const QString path = ownFolder() + QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// The length of the section H001 (H files) or H10 (condition-data files) in a delivery of the
// file: 0 the first delivery, 1 and 2 corrected ones.
QString lengthText(Kind kind, int delivery)
{
    static const char* const xml[] = {"31.5", "31.6", "31.7"};
    static const char* const fixedColumn[] = {"45.50", "45.60", "45.70"};
    return QString::fromLatin1(isXml(kind) ? xml[delivery] : fixedColumn[delivery]);
}

double lengthOf(Kind kind, int delivery)
{
    return lengthText(kind, delivery).toDouble();
}

// The remark of the first observation of the manhole S001 (S files) or of the second one of S10
// (condition-data files) in a delivery of the file.
QString remarkOf(Kind kind, int delivery)
{
    const QString base = isXml(kind) ? QStringLiteral("Notiz") : QStringLiteral("Deckel gebrochen");
    return delivery == 0 ? base : base + QStringLiteral(" %1").arg(delivery);
}

// The condition-data fixture in a format version, as a new file of a delivery: its order names no
// place, and its manhole lies in a street.
QString conditionFile(Kind kind, int delivery)
{
    const bool v2013 = kind == Kind::Xml2013;
    return conditionFileWith(
        v2013 ? QStringLiteral("2013-02") : QStringLiteral("2006-10"),
        v2013 ? QStringLiteral("7") : QStringLiteral("2"),
        {
            {QStringLiteral("<Inspektionsort>Köln</Inspektionsort>"), QString()},
            {QStringLiteral("<Objektbezeichnung>S10</Objektbezeichnung>\n        <Anlagentyp>3</Anlagentyp>"),
             QStringLiteral("<Objektbezeichnung>S10</Objektbezeichnung>\n        <Anlagentyp>3</Anlagentyp>"
                            "<Lage><Strassenname>Schachtweg</Strassenname></Lage>")},
            {QStringLiteral("<Inspektionslaenge>31.5</Inspektionslaenge>"),
             QStringLiteral("<Inspektionslaenge>") + lengthText(kind, delivery) +
                 QStringLiteral("</Inspektionslaenge>")},
            {QStringLiteral("<Kommentar>Notiz</Kommentar>"),
             QStringLiteral("<Kommentar>") + remarkOf(kind, delivery) + QStringLiteral("</Kommentar>")},
        });
}

// A fixed-column fixture of a delivery whose survey days name no place, as a new file; version2:
// the version of ISYBAU 2001 in its header.
QString fixedColumnFile(Kind kind, int delivery)
{
    const bool manhole = isManholeFile(kind);
    const bool version2 = kind == Kind::H2001 || kind == Kind::S2001;
    QList<QPair<QByteArray, QByteArray>> replace = {{"Musterstadt", "           "}};
    if (version2)
        replace.append(manhole ? qMakePair(QByteArray("S 0196"), QByteArray("S 0601"))
                               : qMakePair(QByteArray("H 0196"), QByteArray("H 0601")));
    if (delivery > 0 && manhole)
        replace.append(qMakePair(QByteArray("SA3 2Deckel gebrochen"),
                                 QByteArray("SA3 2") + remarkOf(kind, delivery).toLatin1()));
    if (delivery > 0 && !manhole)
        replace.append(
            qMakePair(QByteArray("45.50 K01"), lengthText(kind, delivery).toLatin1() + QByteArray(" K01")));
    const QString made =
        variant(manhole ? QStringLiteral("exchange/s96_basic.txt") : QStringLiteral("exchange/h96_basic.txt"),
                replace);
    const QString path = ownFolder() + (manhole ? QStringLiteral("/s.txt") : QStringLiteral("/h.txt"));
    EXPECT_TRUE(QFile::copy(made, path));
    return path;
}

// The file of the kind and the section or manhole of it that the test enters by hand.
struct KindFile {
    QString path;
    QString name;
};

KindFile fileOf(Kind kind, bool manhole, int delivery = 0)
{
    if (isXml(kind))
        return {conditionFile(kind, delivery), manhole ? QStringLiteral("S10") : QStringLiteral("H10")};
    return {fixedColumnFile(kind, delivery), manhole ? QStringLiteral("S001") : QStringLiteral("H001")};
}

// The property and the survey the readers import into.
QString propertyOf(Kind kind)
{
    return isXml(kind) ? QStringLiteral("Kaserne West") : QStringLiteral("Kaserne");
}

QString surveyOf(Kind kind)
{
    return isXml(kind) ? QStringLiteral("Mai") : QStringLiteral("U2003");
}

int importOf(Kind kind, const QString& path, int mode, bool emptyFields = false)
{
    forms::ScopedFakeProgress progress;
    if (isXml(kind)) {
        IsyBau2006ZustReader reader;
        return reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), propertyOf(kind),
                           surveyOf(kind), emptyFields, false, mode);
    }
    if (isManholeFile(kind)) {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        if (kind == Kind::S2001)
            reader.setImportVersion(2);
        return reader.Read(path, QString(), surveyOf(kind), mode, false, 0, emptyFields, true, false, false);
    }
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    if (kind == Kind::H2001)
        reader.setImportVersion(2);
    return reader.Read(path, QString(), surveyOf(kind), mode, false, 0, emptyFields, true, false);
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

// The descriptions of the rows of FehlerLog with a number that the last import wrote.
QStringList textsOfLastImport(int number)
{
    QStringList texts;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = %1 AND ImDateiID = "
                       "(SELECT MAX(Id) FROM Import) ORDER BY ID")
            .arg(number));
    for (; !rs->eof(); rs->moveNext())
        texts.append(rs->value(0).toString());
    return texts;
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

// What a user adds to a run of a file: an observation of the run's first code at station 7.25 (an
// id far beyond the counters) and a remark of the run, typed as the record dialogs note it.
// Returns the code's text.
QString addByHand(const QString& run, bool manhole)
{
    const QString observations =
        manhole ? QStringLiteral("Inspektion_Schacht") : QStringLiteral("Inspektion");
    const QString parent = manhole ? QStringLiteral("Zustand_SchachtID") : QStringLiteral("ZustandID");
    const QString codeColumn = manhole ? QStringLiteral("Kuerzel_SchachtID") : QStringLiteral("KuerzelID");
    const QString codes = manhole ? QStringLiteral("Kuerzel_Schacht") : QStringLiteral("Kuerzel");
    const QString codeId = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 ORDER BY ID")
                                      .arg(codeColumn, observations, parent, run))
                               .toString();
    EXPECT_FALSE(codeId.isEmpty());
    const int id = 900000 + scalar(QStringLiteral("SELECT COUNT(*) FROM ") + observations).toInt();
    projtest::execute(QStringLiteral("INSERT INTO %1 (ID, %2, %3, Stationierung) VALUES (%4, %5, %6, 7.25)")
                          .arg(observations, parent, codeColumn)
                          .arg(id)
                          .arg(run, codeId));
    const QString runs = manhole ? QStringLiteral("Zustand_Schacht") : QStringLiteral("Zustand");
    projtest::execute(QStringLiteral("UPDATE %1 SET Bemerkung = 'Von Hand ergänzt' WHERE ID = %2").arg(runs, run));
    records::NoteTyped(runs, run.toInt(), records::kTypedRemark, QStringLiteral("Von Hand ergänzt"));
    modDBUtil::RequeryAllRecordsets();
    return scalar(QStringLiteral("SELECT Kuerzel FROM %1 WHERE ID = %2").arg(codes, codeId)).toString();
}

// The warnings of the last import about what a user added to a run it replaced: the observation
// (code, station 7.25) and the remark, each naming the object and the run.
void expectNamedAsDropped(const QString& object, const QString& run, const QString& code)
{
    const QStringList observations = textsOfLastImport(152);
    ASSERT_EQ(observations.size(), 1) << logDump();
    EXPECT_TRUE(observations.first().contains(QStringLiteral("'%1'").arg(object)))
        << observations.first().toStdString();
    EXPECT_TRUE(observations.first().contains(run)) << observations.first().toStdString();
    EXPECT_TRUE(observations.first().contains(QStringLiteral("Beobachtung '%1' bei Station 7.25").arg(code)))
        << observations.first().toStdString();
    const QStringList remarks = textsOfLastImport(153);
    ASSERT_EQ(remarks.size(), 1) << logDump();
    EXPECT_TRUE(remarks.first().contains(QStringLiteral("'%1'").arg(object)))
        << remarks.first().toStdString();
    EXPECT_TRUE(remarks.first().contains(run)) << remarks.first().toStdString();
    EXPECT_TRUE(remarks.first().contains(QStringLiteral("Bemerkung 'Von Hand ergänzt'")))
        << remarks.first().toStdString();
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
    "ImportID, SklasseA, MaxSchaden, maxSchadenID, MaxQuantifizierung, vorlaufigeSzahl, endgultigeSzahl, "
    "SummeZpunkte, BewertDatum");

// The text a warning names a run by: a section's run by its direction, either by the date of its
// survey day.
QString runText(const QString& direction, const QString& date)
{
    const QString day = QStringLiteral("vom ") + date;
    return direction.isEmpty() ? day : QStringLiteral("in Richtung '%1' ").arg(direction) + day;
}

// The date of a run's survey day as the warnings give it.
QString dayDateOf(const QString& runTable, const QString& run)
{
    return scalar(QStringLiteral("SELECT UtagDatum FROM Untersuchungstag INNER JOIN %1 ON "
                                 "%1.UntersuchungstagID = Untersuchungstag.ID WHERE %1.ID = %2")
                      .arg(runTable, run))
        .toDateTime()
        .toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TEST_P(SectionEnteredByHand, KeepsWhatWasEnteredThroughThreeReimports)
{
    const HandCase& c = GetParam();
    // The first delivery and two corrected ones.
    const KindFile files[] = {fileOf(c.kind, false, 0), fileOf(c.kind, false, 1), fileOf(c.kind, false, 2)};
    const KindFile& file = files[0];
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString section =
        scalar(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = '%1'").arg(file.name)).toString();
    ASSERT_FALSE(section.isEmpty());
    const QString ownRun = scalar(QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID = ") + section).toString();
    const QString ownObservations = QStringLiteral("Inspektion WHERE ZustandID = ") + ownRun;
    const int observations = count(ownObservations);
    ASSERT_GT(observations, 0);

    // The section as a user enters it: no import's, its own street, manholes and profile, a manual
    // class and the results of a classification, its run (no import's either) upward unless the
    // file's direction, with a remark, on a survey day of its own place.
    projtest::execute(
        QStringLiteral("UPDATE UHaltung SET ImportID = NULL, Strasse = 'Von Hand', SchachtOben = "
                       "'SO1', SchachtUnten = 'SU1', Profilhoehe = 777, MaterialID = NULL, HKlasseM = 2, "
                       "LaengenTyp = 1, MaxSchaden = 'BAB', maxSchadenID = 4711, MaxQuantifizierung = 2.5, "
                       "SchLaengeZpunkte = 1.5, BewertDatum = '2009-03-04 00:00:00', HklasseA = 3, "
                       "vorlaufigeHzahl = 41.5, endgultigeHzahl = 43.5, SummeZpunkte = 2 WHERE ID = ") +
        section);
    const QString ownDirection = c.sameDirection ? QStringLiteral("O") : QStringLiteral("U");
    projtest::execute(
        QStringLiteral(
            "UPDATE Zustand SET InspRichtung = '%1', Bemerkung = 'Eigene', ImportID = NULL WHERE ID = %2")
            .arg(ownDirection, ownRun));
    projtest::execute(QStringLiteral("UPDATE Inspektion SET ImportID = NULL WHERE ZustandID = ") + ownRun);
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
    // The file's next delivery replaces the run it placed, except when only new records are
    // imported.
    const bool fileRunAdded = !c.sameDirection && !(c.mode == fqNew && !isXml(c.kind));
    const bool replaced = fileRunAdded && c.mode != fqNew;
    const QString sectionRuns = QStringLiteral("Zustand WHERE UHaltungID = ") + section;
    const QString fileRunOf =
        QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") + section;
    QString firstTotals;
    QString handCode;
    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        const int delivery = reimport - 1;
        const int result = importOf(c.kind, files[delivery].path, c.mode, c.emptyFields);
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

        // The file's run is refused where the section has a run of its own of its direction: logged
        // and counted, and the section left as it was. Importing only new records passes it over.
        const bool refused = c.mode != fqNew && c.sameDirection;
        EXPECT_EQ(loggedByLastImport(124), refused ? 1 : 0) << logDump();
        if (refused) {
            EXPECT_GE(result, 1);
        }
        EXPECT_EQ(count(sectionRuns), fileRunAdded ? 2 : 1);
        if (fileRunAdded) {
            // The file's run of the other direction, with the file's observations and the length of
            // the delivery that placed it last.
            const QString fileRun = scalar(fileRunOf).toString();
            EXPECT_EQ(count(QStringLiteral("Inspektion WHERE ZustandID = ") + fileRun), observations);
            EXPECT_DOUBLE_EQ(
                scalar(QStringLiteral("SELECT UnterLaenge FROM Zustand WHERE ID = ") + fileRun).toDouble(),
                lengthOf(c.kind, replaced ? delivery : 0));
        }
        // What the user added to the file's run after the first re-import is named once, by the
        // delivery that replaces the run.
        if (replaced && reimport == 2) {
            expectNamedAsDropped(file.name,
                                 runText(QStringLiteral("O"),
                                         dayDateOf(QStringLiteral("Zustand"), scalar(fileRunOf).toString())),
                                 handCode);
        } else {
            EXPECT_EQ(loggedByLastImport(152), 0) << logDump();
            EXPECT_EQ(loggedByLastImport(153), 0) << logDump();
        }
        // Nothing is added twice.
        if (reimport == 1)
            firstTotals = totals();
        else
            EXPECT_EQ(totals(), firstTotals);
        if (replaced && reimport == 1)
            handCode = addByHand(scalar(fileRunOf).toString(), false);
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
    const KindFile files[] = {fileOf(c.kind, true, 0), fileOf(c.kind, true, 1), fileOf(c.kind, true, 2)};
    const KindFile& file = files[0];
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

    // The manhole as a user enters it: no import's, its own street, lining, manual class and the
    // results of a classification, and its run (no import's either) with a remark, on a survey day
    // of its own place; or without a run.
    projtest::execute(
        QStringLiteral("UPDATE USchacht SET ImportID = NULL, Strasse = 'Von Hand', InnenschutzID = "
                       "NULL, SKlasseM = 1, SklasseA = 2, MaxSchaden = 'DAB', maxSchadenID = 815, "
                       "MaxQuantifizierung = 3.5, vorlaufigeSzahl = 33.5, endgultigeSzahl = 35.5, "
                       "SummeZpunkte = 2, BewertDatum = '2009-03-04 00:00:00' WHERE ID = ") +
        manhole);
    projtest::execute(
        QStringLiteral("UPDATE Zustand_Schacht SET Bemerkung = 'Eigene', ImportID = NULL WHERE ID = ") +
        ownRun);
    projtest::execute(
        QStringLiteral("UPDATE Inspektion_Schacht SET ImportID = NULL WHERE Zustand_SchachtID = ") + ownRun);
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
    const QString fileRunOf = QStringLiteral("SELECT ID FROM ") + manholeRuns;
    // A manhole without a run of its own gets the file's run, and the file's next delivery replaces
    // it; importing only new records passes the manhole over.
    const bool fileRunAdded = !c.ownRun && c.mode != fqNew;
    QString firstTotals;
    QString handCode;
    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        const int delivery = reimport - 1;
        const int result = importOf(c.kind, files[delivery].path, c.mode, c.emptyFields);
        ASSERT_GE(result, 0) << logDump();

        // No import's id, its own columns and classification, its own run with its remark and
        // observations, and its survey day.
        EXPECT_EQ(rowText(columns), entered);
        if (c.ownRun) {
            EXPECT_EQ(
                rowText(QStringLiteral("SELECT USchachtID, Bemerkung FROM Zustand_Schacht WHERE ID = ") +
                        ownRun),
                manhole + QStringLiteral("|Eigene"));
            EXPECT_EQ(count(ownObservations), observations);
        }
        // (blank fields that are to overwrite stored values blank the place of the day as well)
        if (!c.emptyFields) {
            EXPECT_EQ(rowText(QStringLiteral(
                                  "SELECT ID, UntersuchungID, Firma, UtagDatum, Ort FROM Untersuchungstag "
                                  "WHERE ID = ") +
                              dayId),
                      ownDay);
        }
        EXPECT_EQ(count(QStringLiteral("USchacht WHERE Name = '%1'").arg(file.name)), 1);

        // While the manhole holds a run of its own, the file's run is refused: logged and counted.
        // Importing only new records passes the manhole over.
        const bool refused = c.mode != fqNew && c.ownRun;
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
        if (fileRunAdded) {
            // The file's run of the latest delivery, with its observations.
            const QString fileRun = scalar(fileRunOf).toString();
            EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht WHERE Zustand_SchachtID = ") + fileRun),
                      observations);
            EXPECT_EQ(count(QStringLiteral(
                                "Inspektion_Schacht WHERE Zustand_SchachtID = %1 AND Bemerkung LIKE '%%%2'")
                                .arg(fileRun, remarkOf(c.kind, delivery))),
                      1)
                << logDump();
        }
        // What the user added to the file's run after the first re-import is named once, by the
        // delivery that replaces the run.
        if (fileRunAdded && reimport == 2) {
            expectNamedAsDropped(file.name,
                                 runText(QString(), dayDateOf(QStringLiteral("Zustand_Schacht"),
                                                              scalar(fileRunOf).toString())),
                                 handCode);
        } else {
            EXPECT_EQ(loggedByLastImport(152), 0) << logDump();
            EXPECT_EQ(loggedByLastImport(153), 0) << logDump();
        }
        // Nothing is added twice.
        if (reimport == 1)
            firstTotals = totals();
        else
            EXPECT_EQ(totals(), firstTotals);
        if (fileRunAdded && reimport == 1)
            handCode = addByHand(scalar(fileRunOf).toString(), true);
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, ManholeEnteredByHand, ::testing::ValuesIn([] {
                             std::vector<HandCase> cases;
                             for (const Kind kind : {Kind::S96, Kind::S2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const int mode : {int(fqNewOrUpdate), int(fqNew), int(fqUpdate)})
                                     for (const bool ownRun : {true, false})
                                         for (const bool emptyFields : {false, true})
                                             cases.push_back({kind, mode, false, true, ownRun, emptyFields});
                             return cases;
                         }()),
                         caseName);

namespace {

// A property and a survey entered by hand, and the file imported into them.
struct MasterCase {
    Kind kind;
    int mode;
    bool emptyFields;
};

std::string masterName(const MasterCase& c)
{
    return std::string(kindName(c.kind)) + modeName(c.mode) + (c.emptyFields ? "_EmptyFields" : "");
}

void PrintTo(const MasterCase& c, std::ostream* os)
{
    *os << masterName(c);
}

std::string masterCaseName(const ::testing::TestParamInfo<MasterCase>& info)
{
    return masterName(info.param);
}

class SurveyEnteredByHand : public IsybauProject, public ::testing::WithParamInterface<MasterCase> {};

// The file of the kind: the condition-data fixture names the order's number, date, purpose, system,
// version and end, a file reference and a comment of its property (and a place of the order).
QString masterFileOf(Kind kind)
{
    if (!isXml(kind))
        return fixedColumnFile(kind, 0);
    const bool v2013 = kind == Kind::Xml2013;
    return conditionFileWith(
        v2013 ? QStringLiteral("2013-02") : QStringLiteral("2006-10"),
        v2013 ? QStringLiteral("7") : QStringLiteral("2"),
        {
            {QStringLiteral("<Aktenzeichen></Aktenzeichen>"),
             QStringLiteral("<Aktenzeichen>AZ-Datei</Aktenzeichen><Kommentar>Datei-Kommentar</Kommentar>")},
            {QStringLiteral("<Auftragnehmer>Kanal-TV</Auftragnehmer>"),
             QStringLiteral("<Auftragsnummer>A-77</Auftragsnummer><Auftragsdatum>2024-04-01</Auftragsdatum>"
                            "<Auftragnehmer>Kanal-TV</Auftragnehmer><Inspektionszweck>2</Inspektionszweck>"
                            "<Systemname>Sys</Systemname><Version>1.0</Version>"
                            "<InspektionsdatumEnde>2024-05-10</InspektionsdatumEnde>")},
        });
}

// A value of the file that differs from the one entered: the field as the note names it, the value
// entered and the file's.
struct Differing {
    const char* field;
    const char* entered;
    const char* file;
};

} // namespace

TEST_P(SurveyEnteredByHand, KeepsWhatWasEnteredAndNamesWhatTheFileWouldChange)
{
    const MasterCase& c = GetParam();
    const bool xml = isXml(c.kind);
    const QString path = masterFileOf(c.kind);
    const QString versionsNr = xml                                                ? QStringLiteral("2006")
                               : (c.kind == Kind::H2001 || c.kind == Kind::S2001) ? QStringLiteral("0601")
                                                                                  : QStringLiteral("0196");
    const int kodierung = c.kind == Kind::Xml2013 ? 7 : 2;

    // The property and the survey as a user enters them: a number, a file reference, a remark and
    // a date of the property, and the order of the survey; other columns left empty.
    projtest::execute(
        QStringLiteral("INSERT INTO Liegenschaft (ID, Liegenschaft, LiegenschaftNr, Aktenzeichen, "
                       "Bemerkung, ErstDatum) VALUES (900001, '%1', 'HAND-4711', 'AZ-Hand', "
                       "'Von Hand', '2000-01-01 00:00:00')")
            .arg(propertyOf(c.kind)));
    projtest::execute(
        QStringLiteral(
            "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Kodierung, Auftragsnummer, "
            "Auftragsdatum, Auftragnehmer, Inspektionsort, Inspektionszweck, InspektionsdatumEnde, "
            "Systemname, Version, Bemerkung) VALUES (900001, 900001, '%1', '%2', %3, 'A-Hand', "
            "'2001-02-03 00:00:00', 'Hand GmbH', 'Handort', 1, '2001-03-04 00:00:00', 'HandSys', "
            "'H1', 'Hand-Bemerkung')")
            .arg(surveyOf(c.kind), versionsNr)
            .arg(kodierung));
    modDBUtil::RequeryAllRecordsets();
    const QString enteredProperty = QStringLiteral("SELECT ID, Liegenschaft, LiegenschaftNr, Aktenzeichen, "
                                                   "Bemerkung, ErstDatum, ImportID FROM Liegenschaft "
                                                   "WHERE ID = 900001");
    const QString enteredSurvey = QStringLiteral(
        "SELECT ID, LiegenID, Name, VersionsNr, Kodierung, Auftragsnummer, Auftragsdatum, Auftragnehmer, "
        "Inspektionsort, Inspektionszweck, InspektionsdatumEnde, Systemname, Version, Bemerkung, ImportID "
        "FROM "
        "Untersuchung WHERE ID = 900001");
    const QString property = rowText(enteredProperty);
    const QString survey = rowText(enteredSurvey);
    ASSERT_TRUE(property.endsWith(QStringLiteral("|-"))) << property.toStdString();
    ASSERT_TRUE(survey.endsWith(QStringLiteral("|-"))) << survey.toStdString();

    // What the file would change: the values entered that it gives otherwise.
    std::vector<Differing> differing;
    if (xml) {
        differing = {{"Liegenschaftsnummer", "HAND-4711", "12345678901234567890"},
                     {"Aktenzeichen", "AZ-Hand", "AZ-Datei"},
                     {"Kommentar", "Von Hand", "Datei-Kommentar"},
                     {"Erstellungsdatum", "01.01.2000", "02.05.2024"},
                     {"Kommentar", "Hand-Bemerkung", "Zustand Mai"},
                     {"Auftragsnummer", "A-Hand", "A-77"},
                     {"Auftragsdatum", "03.02.2001", "01.04.2024"},
                     {"Inspektionszweck", "1", "2"},
                     {"Auftragnehmer", "Hand GmbH", "Kanal-TV"},
                     {"Systemname", "HandSys", "Sys"},
                     {"Version", "H1", "1.0"},
                     {"InspektionsdatumEnde", "04.03.2001", "10.05.2024"}};
    } else {
        differing = {{"LiegenschaftNr", "HAND-4711", "4711"},
                     {"Aktenzeichen", "AZ-Hand", "AZ-12"},
                     {"Bemerkung", "Von Hand", "Testdaten"},
                     {"ErstDatum", "01.01.2000", "01.03.2001"}};
    }
    // The condition-data file names the place of its order: the survey keeps its own as well.
    if (xml)
        differing.push_back({"Inspektionsort", "Handort", "Köln"});

    for (int reimport = 1; reimport <= 3; ++reimport) {
        SCOPED_TRACE(reimport);
        ASSERT_GE(importOf(c.kind, path, c.mode, c.emptyFields), 0) << logDump();
        // One property and one survey, each with what was entered and no import's id.
        EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
        EXPECT_EQ(count(QStringLiteral("Untersuchung")), 1);
        EXPECT_EQ(rowText(enteredProperty), property);
        EXPECT_EQ(rowText(enteredSurvey), survey);
        // The file fills what was left empty.
        if (xml) {
            EXPECT_EQ(rowText(QStringLiteral("SELECT Ort, Nutzer_2006 FROM Liegenschaft WHERE ID = 900001")),
                      QStringLiteral("Köln|3"));
            EXPECT_EQ(rowText(QStringLiteral(
                          "SELECT Auftragskennung, Regelwerk FROM Untersuchung WHERE ID = 900001")),
                      QStringLiteral("1|2"));
        } else {
            EXPECT_EQ(
                rowText(QStringLiteral("SELECT Zustaendigkeit, Nutzer, Dienststelle FROM Liegenschaft WHERE "
                                       "ID = 900001")),
                QStringLiteral("Bund|Bundeswehr|StOV"));
        }
        // Each value of the file that differs from one entered is named once.
        const QStringList notes = textsOfLastImport(151);
        EXPECT_EQ(notes.size(), qsizetype(differing.size())) << notes.join(QLatin1Char('\n')).toStdString();
        for (const Differing& d : differing) {
            const QString expected = QStringLiteral("Feld '%1' ").arg(QString::fromUtf8(d.field));
            const QString values = QStringLiteral("(gespeichert: '%1', in der Datei: '%2')")
                                       .arg(QString::fromUtf8(d.entered), QString::fromUtf8(d.file));
            int found = 0;
            for (const QString& note : notes)
                if (note.contains(expected) && note.contains(values))
                    ++found;
            EXPECT_EQ(found, 1) << d.field << " " << values.toStdString() << "\n"
                                << notes.join(QLatin1Char('\n')).toStdString();
        }
    }
    // The form of a note: the field, the record and why its value stays.
    const QString number = QString::fromUtf8(differing.front().field);
    EXPECT_TRUE(textsOfLastImport(151).first().startsWith(
        QStringLiteral(
            "Hinweis: Der Wert für das Feld '%1' der Liegenschaft '%2' wurde nicht übernommen, da die "
            "Liegenschaft von Hand erfasst ist (gespeichert: 'HAND-4711', in der Datei: '")
            .arg(number, propertyOf(c.kind))))
        << textsOfLastImport(151).first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndModes, SurveyEnteredByHand, ::testing::ValuesIn([] {
        std::vector<MasterCase> cases;
        for (const Kind kind : {Kind::H96, Kind::H2001, Kind::S96, Kind::S2001, Kind::Xml2006, Kind::Xml2013})
            for (const int mode : {int(fqNewOrUpdate), int(fqNew), int(fqUpdate)})
                for (const bool emptyFields : {false, true})
                    cases.push_back({kind, mode, emptyFields});
        return cases;
    }()),
    masterCaseName);

namespace {

// A run of a file, what a user added to it, and the next delivery of the file.
struct ImportedCase {
    Kind kind;
    bool manhole;
    int mode;
};

std::string importedName(const ImportedCase& c)
{
    return std::string(kindName(c.kind)) + (c.manhole ? "_Manhole" : "_Section") + modeName(c.mode);
}

void PrintTo(const ImportedCase& c, std::ostream* os)
{
    *os << importedName(c);
}

std::string importedCaseName(const ::testing::TestParamInfo<ImportedCase>& info)
{
    return importedName(info.param);
}

class ImportedRun : public IsybauProject, public ::testing::WithParamInterface<ImportedCase> {};

} // namespace

TEST_P(ImportedRun, WhatAUserAddedIsNamedWhenTheNextDeliveryReplacesIt)
{
    const ImportedCase& c = GetParam();
    // The condition-data file's run of the manhole carries a remark of its own, which its next
    // delivery brings again.
    const KindFile file =
        isXml(c.kind)
            ? KindFile{conditionFileWith(
                           c.kind == Kind::Xml2013 ? QStringLiteral("2013-02") : QStringLiteral("2006-10"),
                           c.kind == Kind::Xml2013 ? QStringLiteral("7") : QStringLiteral("2"),
                           {{QStringLiteral("<Knoten>"),
                             QStringLiteral("<Bemerkung>Datei-Bemerkung</Bemerkung><Knoten>")}}),
                       c.manhole ? QStringLiteral("S10") : QStringLiteral("H10")}
            : fileOf(c.kind, c.manhole);
    const QString objects = c.manhole ? QStringLiteral("USchacht") : QStringLiteral("UHaltung");
    const QString runs = c.manhole ? QStringLiteral("Zustand_Schacht") : QStringLiteral("Zustand");
    const QString parent = c.manhole ? QStringLiteral("USchachtID") : QStringLiteral("UHaltungID");
    const QString observationsOf = c.manhole ? QStringLiteral("Inspektion_Schacht WHERE Zustand_SchachtID = ")
                                             : QStringLiteral("Inspektion WHERE ZustandID = ");
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString runOf =
        QStringLiteral("SELECT %1.ID FROM %1 INNER JOIN %2 ON %2.ID = %1.%3 WHERE %2.Name = '%4'")
            .arg(runs, objects, parent, file.name);
    // A re-import of what the user left as the file gave it names nothing.
    ASSERT_GE(importOf(c.kind, file.path, c.mode), 0) << logDump();
    EXPECT_EQ(loggedByLastImport(152), 0) << logDump();
    EXPECT_EQ(loggedByLastImport(153), 0) << logDump();
    const QString run = scalar(runOf).toString();
    ASSERT_FALSE(run.isEmpty());
    const int observations = count(observationsOf + run);
    const QString direction =
        c.manhole ? QString()
                  : scalar(QStringLiteral("SELECT InspRichtung FROM Zustand WHERE ID = ") + run).toString();
    const QString named = runText(direction, dayDateOf(runs, run));

    const QString code = addByHand(run, c.manhole);
    ASSERT_GE(importOf(c.kind, file.path, c.mode), 0) << logDump();
    // The delivery replaced the run: the observation and the remark are gone, and named.
    const QString replacement = scalar(runOf).toString();
    EXPECT_NE(replacement, run);
    EXPECT_EQ(count(observationsOf + replacement), observations);
    EXPECT_NE(
        scalar(QStringLiteral("SELECT Bemerkung FROM %1 WHERE ID = %2").arg(runs, replacement)).toString(),
        QStringLiteral("Von Hand ergänzt"));
    expectNamedAsDropped(file.name, named, code);

    // The next re-import finds nothing of the user's.
    ASSERT_GE(importOf(c.kind, file.path, c.mode), 0) << logDump();
    EXPECT_EQ(loggedByLastImport(152), 0) << logDump();
    EXPECT_EQ(loggedByLastImport(153), 0) << logDump();
}

INSTANTIATE_TEST_SUITE_P(KindsAndModes, ImportedRun, ::testing::ValuesIn([] {
                             std::vector<ImportedCase> cases;
                             for (const int mode : {int(fqNewOrUpdate), int(fqUpdate)}) {
                                 for (const Kind kind : {Kind::H96, Kind::H2001, Kind::S96, Kind::S2001})
                                     cases.push_back({kind, isManholeFile(kind), mode});
                                 for (const Kind kind : {Kind::Xml2006, Kind::Xml2013})
                                     for (const bool manhole : {false, true})
                                         cases.push_back({kind, manhole, mode});
                             }
                             return cases;
                         }()),
                         importedCaseName);

namespace {

// A row of the error log holds 255 characters of description.
constexpr qsizetype kDescription = 255;

// Whether text holds `original` shortened after a whole word and marked with "…", quoted as the
// notes quote their values.
bool holdsShortenedAfterWord(const QString& text, const QString& original)
{
    const qsizetype at = text.indexOf(QStringLiteral("…'"));
    if (at < 0)
        return false;
    const qsizetype start = text.lastIndexOf(QLatin1Char('\''), at) + 1;
    const QString kept = text.mid(start, at - start);
    return !kept.isEmpty() && original.startsWith(kept) && original.size() > kept.size() &&
           original.at(kept.size()).isSpace();
}

// A long remark of whole words.
QString longRemark(int words)
{
    QStringList w;
    for (int i = 0; i < words; ++i)
        w << QStringLiteral("Anmerkung%1").arg(i + 1);
    return w.join(QLatin1Char(' '));
}

void PrintTo(Kind kind, std::ostream* os)
{
    *os << kindName(kind);
}

class LongNote : public IsybauProject, public ::testing::WithParamInterface<Kind> {};

std::string longNoteName(const ::testing::TestParamInfo<Kind>& info)
{
    return kindName(info.param);
}

} // namespace

// A note that would not fit into its row keeps the record's name and the value of the file whole
// and shortens the value entered after a whole word, instead of being cut at its 255th character.
TEST_P(LongNote, OfAValueKeptKeepsTheNameAndTheFilesValueWhole)
{
    const Kind kind = GetParam();
    const QString remark = longRemark(20);
    projtest::execute(QStringLiteral("INSERT INTO Liegenschaft (ID, Liegenschaft, Bemerkung) VALUES (900001, '%1', '%2')")
                          .arg(propertyOf(kind), remark));
    modDBUtil::RequeryAllRecordsets();
    ASSERT_GE(importOf(kind, masterFileOf(kind), fqNewOrUpdate), 0) << logDump();
    const QString fileValue = isXml(kind) ? QStringLiteral("Datei-Kommentar") : QStringLiteral("Testdaten");
    QString note;
    for (const QString& text : textsOfLastImport(151))
        if (text.contains(QStringLiteral("in der Datei: '%1'").arg(fileValue)))
            note = text;
    ASSERT_FALSE(note.isEmpty()) << textsOfLastImport(151).join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(note.size(), kDescription) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("der Liegenschaft '%1'").arg(propertyOf(kind)))) << note.toStdString();
    EXPECT_TRUE(holdsShortenedAfterWord(note, remark)) << note.toStdString();
    EXPECT_TRUE(note.endsWith(QLatin1Char(')'))) << note.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongNote, ::testing::Values(Kind::H96, Kind::Xml2006), longNoteName);

// The warnings about what a user added to a run that the next delivery replaces keep the name of a
// section of 30 characters and the observation whole, with the position the log adds behind them.
TEST_F(IsybauProject, LongWarningsOfADroppedRunKeepTheNameAndTheObservationWhole)
{
    const QString name = QStringLiteral("Haltung-mit-Namen-aus-30-Zeich");
    ASSERT_EQ(name.size(), 30);
    const QString path =
        conditionFileWith(QStringLiteral("2006-10"), QStringLiteral("2"),
                          {{QStringLiteral("<Objektbezeichnung>H10</Objektbezeichnung>\n        <Anlagentyp>1"),
                            QStringLiteral("<Objektbezeichnung>") + name +
                                QStringLiteral("</Objektbezeichnung>\n        <Anlagentyp>1")}});
    ASSERT_GE(importOf(Kind::Xml2006, path, fqNewOrUpdate), 0) << logDump();
    const QString run =
        scalar(QStringLiteral("SELECT Zustand.ID FROM Zustand INNER JOIN UHaltung ON UHaltung.ID = "
                              "Zustand.UHaltungID WHERE UHaltung.Name = '%1'")
                   .arg(name))
            .toString();
    ASSERT_FALSE(run.isEmpty());
    const QString code = addByHand(run, false);
    ASSERT_GE(importOf(Kind::Xml2006, path, fqNewOrUpdate), 0) << logDump();
    const QStringList observations = textsOfLastImport(152);
    ASSERT_EQ(observations.size(), 1) << logDump();
    const QString& warning = observations.first();
    EXPECT_LE(warning.size(), kDescription) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("Beobachtung '%1' bei Station 7.25").arg(code))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("'%1'").arg(name))) << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral("=%1)").arg(name))) << warning.toStdString();
}

namespace {

// A run of a file whose next delivery replaces it, and whose remark came with the earlier delivery.
struct DeliveredRemarkCase {
    Kind kind;
    bool manhole;
    const char* next; // the remark of the next delivery ("" for none)
};

std::string deliveredRemarkText(const DeliveredRemarkCase& c)
{
    return std::string(kindName(c.kind)) + (c.manhole ? "_Manhole" : "_Section") +
           (*c.next ? "_AnotherRemark" : "_NoRemark");
}

void PrintTo(const DeliveredRemarkCase& c, std::ostream* os)
{
    *os << deliveredRemarkText(c);
}

std::string deliveredRemarkName(const ::testing::TestParamInfo<DeliveredRemarkCase>& info)
{
    return deliveredRemarkText(info.param);
}

class DeliveredRemark : public IsybauProject, public ::testing::WithParamInterface<DeliveredRemarkCase> {};

// The condition-data fixture whose run of the section or manhole carries a remark.
QString conditionFileWithRemark(Kind kind, bool manhole, const QString& remark)
{
    const QString before = manhole ? QStringLiteral("<Knoten>")
                                   : QStringLiteral("<Rohrleitung>\n            <Inspektionsrichtung>O");
    return conditionFileWith(kind == Kind::Xml2013 ? QStringLiteral("2013-02") : QStringLiteral("2006-10"),
                             kind == Kind::Xml2013 ? QStringLiteral("7") : QStringLiteral("2"),
                             {{before, remark.isEmpty() ? before
                                                        : QStringLiteral("<Bemerkung>") + remark +
                                                              QStringLiteral("</Bemerkung>") + before}});
}

} // namespace

// The remark an earlier delivery brought is the file's, not the user's: a next delivery that brings
// another remark or none names what the user added to the run (the observation), not that remark.
TEST_P(DeliveredRemark, IsNotNamedAsTheUsersWhenTheNextDeliveryReplacesTheRun)
{
    const DeliveredRemarkCase& c = GetParam();
    const QString name = c.manhole ? QStringLiteral("S10") : QStringLiteral("H10");
    const QString runs = c.manhole ? QStringLiteral("Zustand_Schacht") : QStringLiteral("Zustand");
    const QString objects = c.manhole ? QStringLiteral("USchacht") : QStringLiteral("UHaltung");
    const QString parent = c.manhole ? QStringLiteral("USchachtID") : QStringLiteral("UHaltungID");
    ASSERT_GE(importOf(c.kind, conditionFileWithRemark(c.kind, c.manhole, QStringLiteral("Datei-Bemerkung")),
                       fqNewOrUpdate),
              0)
        << logDump();
    const QString run = scalar(QStringLiteral("SELECT %1.ID FROM %1 INNER JOIN %2 ON %2.ID = %1.%3 WHERE %2.Name = '%4'")
                                   .arg(runs, objects, parent, name))
                            .toString();
    ASSERT_FALSE(run.isEmpty());
    ASSERT_EQ(scalar(QStringLiteral("SELECT Bemerkung FROM %1 WHERE ID = %2").arg(runs, run)).toString(),
              QStringLiteral("Datei-Bemerkung"));
    // The user adds an observation and leaves the remark as the delivery gave it.
    const QString codeColumn = c.manhole ? QStringLiteral("Kuerzel_SchachtID") : QStringLiteral("KuerzelID");
    const QString observations = c.manhole ? QStringLiteral("Inspektion_Schacht") : QStringLiteral("Inspektion");
    const QString runColumn = c.manhole ? QStringLiteral("Zustand_SchachtID") : QStringLiteral("ZustandID");
    const QString codeId =
        scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 ORDER BY ID").arg(codeColumn, observations, runColumn, run))
            .toString();
    ASSERT_FALSE(codeId.isEmpty());
    projtest::execute(QStringLiteral("INSERT INTO %1 (ID, %2, %3, Stationierung) VALUES (990001, %4, %5, 7.25)")
                          .arg(observations, runColumn, codeColumn, run, codeId));
    modDBUtil::RequeryAllRecordsets();
    ASSERT_GE(importOf(c.kind, conditionFileWithRemark(c.kind, c.manhole, QString::fromUtf8(c.next)), fqNewOrUpdate),
              0)
        << logDump();
    EXPECT_EQ(loggedByLastImport(152), 1) << logDump();
    EXPECT_EQ(loggedByLastImport(153), 0) << logDump();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeliveredRemark, ::testing::ValuesIn([] {
                             std::vector<DeliveredRemarkCase> cases;
                             for (const Kind kind : {Kind::Xml2006, Kind::Xml2013})
                                 for (const bool manhole : {false, true})
                                     for (const char* next : {"", "Neue Bemerkung"})
                                         cases.push_back({kind, manhole, next});
                             return cases;
                         }()),
                         deliveredRemarkName);

namespace {

// A section of a file, classified after its import, whose next delivery replaces its run.
struct ReclassifiedCase {
    Kind kind;
    bool typed; // the user typed the manual class (else a classification set it)
};

std::string reclassifiedText(const ReclassifiedCase& c)
{
    return std::string(kindName(c.kind)) + (c.typed ? "_ClassTyped" : "_ClassClassified");
}

void PrintTo(const ReclassifiedCase& c, std::ostream* os)
{
    *os << reclassifiedText(c);
}

std::string reclassifiedName(const ::testing::TestParamInfo<ReclassifiedCase>& info)
{
    return reclassifiedText(info.param);
}

class ReplacedRunClassification : public IsybauProject, public ::testing::WithParamInterface<ReclassifiedCase> {};

} // namespace

// A next delivery that replaces the runs of a section leaves the section's results consistent: all
// of them those the file brings with its run (the classes of a section file), none of those the
// replaced run gave; a manual class the user typed, which goes with them, is named once.
TEST_P(ReplacedRunClassification, IsAllTheFilesOrNoneAndAClassTypedIsNamed)
{
    const ReclassifiedCase& c = GetParam();
    const KindFile file = fileOf(c.kind, false);
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString section =
        scalar(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = '%1'").arg(file.name)).toString();
    ASSERT_FALSE(section.isEmpty());
    // As a classification left it, with a manual class.
    projtest::execute(QStringLiteral("UPDATE UHaltung SET HklasseA = 1, HKlasseM = 4, vorlaufigeHzahl = 80, "
                                     "endgultigeHzahl = 80, SummeZpunkte = 0, MaxSchaden = 'BAB', maxSchadenID = 7, "
                                     "MaxQuantifizierung = '5', BewertDatum = '2024-06-01 00:00:00', "
                                     "SchLaengeZpunkte = 0 WHERE ID = ") +
                      section);
    if (c.typed)
        records::NoteTyped(QStringLiteral("UHaltung"), section.toInt(), records::kTypedManualClass, 4);
    modDBUtil::RequeryAllRecordsets();

    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    // The section file brings the classes 2 (automatic) and 3 (manual); the condition-data file none.
    const QString classes = isXml(c.kind) ? QStringLiteral("-|-") : QStringLiteral("2|3");
    EXPECT_EQ(rowText(QStringLiteral("SELECT HklasseA, HKlasseM, vorlaufigeHzahl, endgultigeHzahl, SummeZpunkte, "
                                     "MaxSchaden, maxSchadenID, MaxQuantifizierung, BewertDatum, SchLaengeZpunkte "
                                     "FROM UHaltung WHERE ID = ") +
                      section),
              classes + QStringLiteral("|-|-|-|-|-|-|-|-"));
    const QStringList named = textsOfLastImport(156);
    if (c.typed) {
        ASSERT_EQ(named.size(), 1) << logDump();
        EXPECT_TRUE(named.first().contains(QStringLiteral("Klasse '4' von Haltung/Leitung '%1'").arg(file.name)))
            << named.first().toStdString();
    } else {
        EXPECT_EQ(named.size(), 0) << logDump();
    }
    // The next delivery finds nothing of the user's.
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    EXPECT_EQ(loggedByLastImport(156), 0) << logDump();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplacedRunClassification, ::testing::ValuesIn([] {
                             std::vector<ReclassifiedCase> cases;
                             for (const Kind kind : {Kind::H96, Kind::H2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const bool typed : {true, false})
                                     cases.push_back({kind, typed});
                             return cases;
                         }()),
                         reclassifiedName);

namespace {

class ReplacedManholeRunClassification : public IsybauProject,
                                         public ::testing::WithParamInterface<ReclassifiedCase> {};

} // namespace

// A next delivery that replaces the run of a manhole leaves the manhole's results consistent, as a
// section's: all of them those the file brings with its run (the classes of a manhole file), none
// of those the replaced run gave; a manual class the user typed, which goes with them, is named once.
TEST_P(ReplacedManholeRunClassification, IsAllTheFilesOrNoneAndAClassTypedIsNamed)
{
    const ReclassifiedCase& c = GetParam();
    const KindFile file = fileOf(c.kind, true);
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    const QString manhole =
        scalar(QStringLiteral("SELECT ID FROM USchacht WHERE Name = '%1'").arg(file.name)).toString();
    ASSERT_FALSE(manhole.isEmpty());
    // As a classification left it, with a manual class.
    projtest::execute(QStringLiteral("UPDATE USchacht SET SklasseA = 1, SKlasseM = 4, vorlaufigeSzahl = 80, "
                                     "endgultigeSzahl = 80, SummeZpunkte = 0, MaxSchaden = 'DAB', maxSchadenID = 7, "
                                     "MaxQuantifizierung = 5, BewertDatum = '2024-06-01 00:00:00', "
                                     "SchadensanzahlZpunkte = 0 WHERE ID = ") +
                      manhole);
    if (c.typed)
        records::NoteTyped(QStringLiteral("USchacht"), manhole.toInt(), records::kTypedManholeClass, 4);
    modDBUtil::RequeryAllRecordsets();

    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    // The manhole file brings the classes 2 (automatic) and 3 (manual); the condition-data file none.
    const QString classes = isXml(c.kind) ? QStringLiteral("-|-") : QStringLiteral("2|3");
    EXPECT_EQ(rowText(QStringLiteral("SELECT SklasseA, SKlasseM, vorlaufigeSzahl, endgultigeSzahl, SummeZpunkte, "
                                     "MaxSchaden, maxSchadenID, MaxQuantifizierung, BewertDatum, "
                                     "SchadensanzahlZpunkte FROM USchacht WHERE ID = ") +
                      manhole),
              classes + QStringLiteral("|-|-|-|-|-|-|-|-"));
    // The file's run took the place of the replaced one.
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht WHERE USchachtID = ") + manhole), 1);
    const QStringList named = textsOfLastImport(156);
    if (c.typed) {
        ASSERT_EQ(named.size(), 1) << logDump();
        EXPECT_TRUE(named.first().contains(QStringLiteral("Klasse '4' von Schacht '%1'").arg(file.name)))
            << named.first().toStdString();
    } else {
        EXPECT_EQ(named.size(), 0) << logDump();
    }
    // The next delivery finds nothing of the user's.
    ASSERT_GE(importOf(c.kind, file.path, fqNewOrUpdate), 0) << logDump();
    EXPECT_EQ(loggedByLastImport(156), 0) << logDump();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplacedManholeRunClassification, ::testing::ValuesIn([] {
                             std::vector<ReclassifiedCase> cases;
                             for (const Kind kind : {Kind::S96, Kind::S2001, Kind::Xml2006, Kind::Xml2013})
                                 for (const bool typed : {true, false})
                                     cases.push_back({kind, typed});
                             return cases;
                         }()),
                         reclassifiedName);
