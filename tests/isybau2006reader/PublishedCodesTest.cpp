// Every code of the published reference lists that the readers map through, read from a file of
// the format and written back. The fixture codes.xml (written by make-codes.py from the published
// reference lists, and itself valid against the published schemas) holds one section or manhole for
// each code of each list, named after the list and the code ("H-Material-PVCU", "S-Wetter-2"; "HM-"
// and "SM-" for the master data). Imported, it refuses no value; each code stores a value that
// names a row of the project's list, and the 2013-02 export writes the same code for the same
// object. The environment values, the material, the drainage kind and the profile of the master
// data are stored alike.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"
#include "readers/IsyBau2006ZustReader.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"
#include "isybau2006/modIsyXmlUtil.h"

#include "basic/Basic.h"
#include "forms/Progress.h"
#include "records/RecordFrame.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using projtest::scalar;

namespace {

class PublishedProject : public projtest::ProjectScope {
public:
    PublishedProject() : projtest::ProjectScope(QStringList())
    {
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
    }
};

// Where an object of the file holds the element of a list.
enum class Place {
    Section,            // the section itself
    SectionRun,         // OptischeInspektion of a section
    SectionPipe,        // its Rohrleitung
    SectionBasic,       // its RGrunddaten
    SectionObservation, // its observation
    ManholeRun,         // OptischeInspektion of a manhole
    ManholeNode,        // its Knoten
    ManholeBasic,       // its KGrunddaten
    ManholeObservation, // its observation
};

QStringList numbers(int from, int to, const QList<int>& without = {})
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        if (!without.contains(i))
            list << QString::number(i);
    return list;
}

QStringList letters(const char* text)
{
    QStringList list;
    for (const char* c = text; *c; ++c)
        list << QString(QLatin1Char(*c));
    return list;
}

QStringList codes(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* c : list)
        out << QString::fromLatin1(c);
    return out;
}

const QStringList kMaterial =
    codes({"AZ", "B",  "BS",  "CNS", "EIS",  "FZ", "GFK", "GG",  "GGG", "KST",  "MA",  "OB",
           "P",  "PC", "PCC", "PE",  "PEHD", "PH", "PHB", "PP",  "PVC", "PVCU", "SFB", "SPB",
           "SB", "ST", "STZ", "SZB", "W",    "ZG", "MIX", "BOD", "RAS", "PFL"});
const QStringList kInnenschutz = codes({"AIR", "AIS", "AIW", "AIBITR", "AIBITS", "AIBITW", "AIKHR", "AIKHS",
                                        "AIKHW", "KKIR", "KKIS", "NV", "KKIW", "ZMR", "ZMS", "ZMW"});
const QStringList kKanalart = codes({"KR", "KS", "KM", "KW", "DR", "DS", "DM", "GR", "GS", "GM", "GW"});
const QStringList kFotoSpeichermedium = codes({"DIS", "DAT", "MOD", "CDR", "DVD", "WDT"});
// The published list also holds C, the change of a continuous defect under DIN EN 13508-2:2011,
// whose files the reader refuses as a whole (coding system 10): the fixture leaves it out.
const QStringList kStreckenschaden = letters("ABEGR");

// A list: its element, where it stands, the codes of the published list, the statement that
// counts the rows of the project's list holding a code (%1; none where the project keeps the code
// as it stands).
struct CodeList {
    const char* element;
    Place place;
    QStringList codes;
    const char* row;
};

const QList<CodeList>& conditionLists()
{
    static const QList<CodeList> lists = {
        {"Anlagentyp", Place::Section, numbers(1, 2), "SELECT COUNT(*) FROM Art_Anlagentyp WHERE Id = %1"},
        {"Material", Place::SectionBasic, kMaterial,
         "SELECT COUNT(*) FROM Art_Material WHERE Kuerzel = '%1'"},
        {"Innenschutz", Place::SectionBasic, kInnenschutz,
         "SELECT COUNT(*) FROM Art_Innenschutz WHERE Kuerzel = '%1'"},
        {"Innenschutz", Place::ManholeBasic, kInnenschutz,
         "SELECT COUNT(*) FROM Art_Innenschutz WHERE Kuerzel = '%1'"},
        {"Kanalart", Place::SectionBasic, kKanalart, "SELECT COUNT(*) FROM Art_Kanal WHERE Kuerzel = '%1'"},
        {"Profilart", Place::SectionBasic, numbers(0, 13),
         "SELECT COUNT(*) FROM Art_Profil WHERE IsybauID = %1"},
        {"ArtAuskleidung", Place::SectionBasic, numbers(0, 9),
         "SELECT COUNT(*) FROM Art_Auskleidung WHERE Id = %1"},
        {"ArtAuskleidung", Place::ManholeBasic, numbers(0, 9),
         "SELECT COUNT(*) FROM Art_Auskleidung WHERE Id = %1"},
        {"HerkunftProfilmasse", Place::SectionBasic, numbers(1, 4),
         "SELECT COUNT(*) FROM Art_HerkunftProfil WHERE Id = %1"},
        {"HerkunftMaterial", Place::SectionBasic, numbers(1, 3),
         "SELECT COUNT(*) FROM Art_HerkunftMaterial WHERE Id = %1"},
        {"KnotenZulaufTyp", Place::SectionBasic, numbers(0, 2),
         "SELECT COUNT(*) FROM Art_KnotenTyp WHERE Id = %1"},
        {"KnotenAblaufTyp", Place::SectionBasic, numbers(0, 2),
         "SELECT COUNT(*) FROM Art_KnotenTyp WHERE Id = %1"},
        {"Wetter", Place::SectionRun, numbers(1, 3), "SELECT COUNT(*) FROM Art_Wetter WHERE Id = %1"},
        {"Wetter", Place::ManholeRun, numbers(1, 3), "SELECT COUNT(*) FROM Art_Wetter WHERE Id = %1"},
        {"Wasserhaltung", Place::SectionRun, numbers(1, 6),
         "SELECT COUNT(*) FROM Art_Wasserhaltung WHERE Id = %1"},
        {"Wasserhaltung", Place::ManholeRun, numbers(1, 6),
         "SELECT COUNT(*) FROM Art_Wasserhaltung WHERE Id = %1"},
        {"VideoSpeichermedium", Place::SectionRun, numbers(1, 6),
         "SELECT COUNT(*) FROM Art_VideoSpeichermedium WHERE Id = %1"},
        {"VideoSpeichermedium", Place::ManholeRun, numbers(1, 6),
         "SELECT COUNT(*) FROM Art_VideoSpeichermedium WHERE Id = %1"},
        {"Inspektionsverfahren", Place::SectionRun, numbers(0, 3), nullptr},
        {"Inspektionsverfahren", Place::ManholeRun, numbers(0, 3), nullptr},
        {"Inspektionsrichtung", Place::SectionPipe, codes({"O", "U"}), nullptr},
        {"BezugspunktLage", Place::SectionPipe, numbers(1, 4),
         "SELECT COUNT(*) FROM Art_BezugspunktLage WHERE Id = %1"},
        {"Inspektionsart", Place::SectionPipe, numbers(0, 3),
         "SELECT COUNT(*) FROM Art_Inspektionsart WHERE Id = %1"},
        {"ArtVideoreferenz", Place::SectionPipe, numbers(1, 5),
         "SELECT COUNT(*) FROM Art_VideoAblReferenz WHERE Id = %1"},
        {"ArtVideoreferenz", Place::ManholeNode, numbers(1, 5),
         "SELECT COUNT(*) FROM Art_VideoAblReferenz WHERE Id = %1"},
        {"BezugspunktVertikal", Place::ManholeNode, numbers(1, 4),
         "SELECT COUNT(*) FROM Art_BezugspunktVertikal WHERE Id = %1"},
        {"BezugspunktHorizontal", Place::ManholeNode, numbers(1, 2),
         "SELECT COUNT(*) FROM Art_BezugspunktHorizontal WHERE Id = %1"},
        {"BAKZustandSanierung", Place::SectionObservation, letters("ABCDEFGHIJKLMNOPQRZ"),
         "SELECT COUNT(*) FROM Art_FeststellungBAKZ WHERE Kuerzel = '%1'"},
        {"BALZustandSanierung", Place::SectionObservation, letters("ABCDEFGHIJKLMNOPQZ"),
         "SELECT COUNT(*) FROM Art_FeststellungBALZ WHERE Kuerzel = '%1'"},
        {"RVerfahrenSanierung", Place::SectionObservation, letters("ABCDEFGHIZ"), nullptr},
        {"GrundAbbruch", Place::SectionObservation, codes({"GE", "GN", "IN", "AV", "ZE"}),
         "SELECT COUNT(*) FROM Art_GrundAbbruch WHERE Wert = '%1'"},
        {"Streckenschaden", Place::SectionObservation, kStreckenschaden, nullptr},
        {"FotoSpeichermedium", Place::SectionObservation, kFotoSpeichermedium, nullptr},
        {"DAKZustandSanierung", Place::ManholeObservation, letters("ABCDEFGHIJKLMNOPZ"),
         "SELECT COUNT(*) FROM Art_FeststellungDAKZ WHERE Kuerzel = '%1'"},
        {"DALZustandSanierung", Place::ManholeObservation, letters("ABCDEFGHZ"),
         "SELECT COUNT(*) FROM Art_FeststellungDALZ WHERE Kuerzel = '%1'"},
        {"KVerfahrenSanierung", Place::ManholeObservation, letters("ABCDEFGZ"), nullptr},
        {"Schachtbereich", Place::ManholeObservation, letters("ABCDEFGHIJ"),
         "SELECT COUNT(*) FROM Art_Schachtbereich WHERE Wert = '%1'"},
        {"Streckenschaden", Place::ManholeObservation, kStreckenschaden, nullptr},
        {"FotoSpeichermedium", Place::ManholeObservation, kFotoSpeichermedium, nullptr},
    };
    return lists;
}

bool isManhole(Place place)
{
    return place >= Place::ManholeRun;
}

// The name of the fixture's object that holds the code of the list.
QString objectOf(const char* prefix, const char* element, const QString& code)
{
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix), QLatin1String(element), code);
}

QString codesFixture()
{
    return testenv::fixture(QStringLiteral("isybau2006/codes.xml"));
}

const QString kProperty = QStringLiteral("Kaserne Ost");
const QString kSurvey = QStringLiteral("Juni");

int32_t importCodesCondition(const QString& path)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    return reader.Read(path, QStringLiteral("ZUS01"), QStringLiteral("Juni"), kProperty, kSurvey, false,
                       false, fqNewOrUpdate);
}

int32_t importCodesMaster(const QString& path)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006StReader reader;
    return reader.Read(path, QStringLiteral("STA01"), kProperty, kSurvey, false, false);
}

QString cellText(const QVariant& v)
{
    return basic::IsNull(v) ? QStringLiteral("NULL") : basic::CStr(v);
}

// The rows of the error log, one text each.
QStringList logRows()
{
    return projtest::fehlerTexte();
}

// The text of the element below each object of an export, by the object's name and the element.
QHash<QString, QString> exportedValues(const QString& path)
{
    xml::Document doc = xml::Document::load(path);
    EXPECT_TRUE(doc.ok()) << path.toStdString();
    doc.setNamespace(isybau::kPrefix, isybau::kNamespace);
    QHash<QString, QString> values;
    for (const xml::Node& object : doc.select(QStringLiteral("//myns:InspizierteAbwassertechnischeAnlage"))) {
        const QString name = object.textOf(QStringLiteral("myns:Objektbezeichnung")).toString();
        for (const CodeList& list : conditionLists())
            values.insert(name + QLatin1Char('/') + QLatin1String(list.element),
                          object.textOf(QStringLiteral(".//myns:") + QLatin1String(list.element)).toString());
    }
    return values;
}

// The texts of every element of that name in the file.
QStringList elementTexts(const QString& path, const QString& name)
{
    xml::Document doc = xml::Document::load(path);
    EXPECT_TRUE(doc.ok()) << path.toStdString();
    doc.setNamespace(isybau::kPrefix, isybau::kNamespace);
    QStringList texts;
    for (const xml::Node& n : doc.select(QStringLiteral("//myns:") + name))
        texts << n.text();
    return texts;
}

QString exportProject()
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("codes-export")) + QStringLiteral("/e.xml");
    forms::ScopedFakeProgress progress;
    Isybau2006Writer writer;
    EXPECT_EQ(writer.Writex(path, kProperty, {kSurvey}, 0, false, 0, 2), 0)
        << logRows().join(QLatin1Char('\n')).toStdString();
    return path;
}

} // namespace

// The fixture is a file of the format: the published schemas accept it (where they are at hand)
// and so does the shipped schema of the exports.
TEST(PublishedCodes, TheFixtureIsValid)
{
    EXPECT_EQ(testenv::xmllintFindings(testenv::programDir() + QStringLiteral("/Schema/1302-metadaten.xsd"),
                                       codesFixture()),
              QString());
    const QString published = testenv::publishedIsybauSchema();
    if (published.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    EXPECT_EQ(testenv::xmllintFindings(published, codesFixture()), QString());
}

TEST(PublishedCodes, EveryCodeOfTheConditionDataComesBackInTheExport)
{
    PublishedProject project;
    ASSERT_EQ(importCodesCondition(codesFixture()), 0)
        << logRows().join(QLatin1Char('\n')).toStdString()
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(logRows(), QStringList()) << "no value of the fixture is refused or dropped";
    const QString exported = exportProject();
    const QString published = testenv::publishedIsybauSchema();
    if (!published.isEmpty()) {
        EXPECT_EQ(testenv::xmllintFindings(published, exported), QString());
    }
    const QHash<QString, QString> values = exportedValues(exported);
    for (const CodeList& list : conditionLists()) {
        SCOPED_TRACE(std::string(list.element) + (isManhole(list.place) ? " of a manhole" : " of a section"));
        for (const QString& code : list.codes) {
            if (list.row) {
                EXPECT_EQ(basic::CLng(scalar(QString::fromLatin1(list.row).arg(code))), 1)
                    << code.toStdString() << " has a row of its own in the project's list";
            }
            const QString name = objectOf(isManhole(list.place) ? "S" : "H", list.element, code);
            ASSERT_TRUE(values.contains(name + QLatin1Char('/') + QLatin1String(list.element)))
                << name.toStdString() << " is exported";
            EXPECT_EQ(values.value(name + QLatin1Char('/') + QLatin1String(list.element)).toStdString(),
                      code.toStdString())
                << name.toStdString() << " writes the code it was read with";
        }
    }
}

// The lists of the property's administration and of the order, which a file holds once: each
// code in a copy of the fixture (with its first object only) is stored as a row of the project's
// list and written back by the 2013-02 export.
TEST(PublishedCodes, EveryCodeOfThePropertyAndTheOrderComesBackInTheExport)
{
    const struct {
        const char* element;
        QStringList codes;
        const char* stored; // the stored value's row in the project's list
    } lists[] = {
        {"Zustaendigkeit", numbers(1, 5),
         "SELECT A.Id FROM Liegenschaft L JOIN Art_Zustaendigkeit A ON A.Id = L.Nutzer_2006"},
        {"Abwasserbeseitigungspflicht", numbers(1, 2),
         "SELECT A.Id FROM Liegenschaft L JOIN Art_AbwBesPflicht A ON A.Id = L.AbwBesPflicht"},
        {"Auftragsart", numbers(1, 3), "SELECT A.Id FROM Untersuchung U JOIN Art_Auftragsart A ON A.Id = U.Auftragsart"},
        {"Inspektionszweck", numbers(1, 8),
         "SELECT A.Id FROM Untersuchung U JOIN Art_Inspektionszweck A ON A.Id = U.Inspektionszweck"},
    };
    QFile f(codesFixture());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString frame = QString::fromUtf8(f.readAll());
    const QRegularExpression object(QStringLiteral("<InspizierteAbwassertechnischeAnlage>.*?"
                                                   "</InspizierteAbwassertechnischeAnlage>\n"),
                                    QRegularExpression::DotMatchesEverythingOption);
    const qsizetype first = frame.indexOf(object);
    const QRegularExpressionMatch firstObject = object.match(frame);
    ASSERT_TRUE(firstObject.hasMatch());
    frame = frame.left(first) + firstObject.captured(0) + frame.mid(first).remove(object);
    // The film shows objects the copy no longer holds: the format knows no film without its objects.
    frame.remove(QRegularExpression(QStringLiteral("<Filme>.*</Filme>\n"),
                                    QRegularExpression::DotMatchesEverythingOption));
    for (const auto& list : lists) {
        SCOPED_TRACE(list.element);
        const QRegularExpression element(QStringLiteral("<%1>[^<]*</%1>").arg(QLatin1String(list.element)));
        ASSERT_EQ(frame.count(element), 1);
        for (const QString& code : list.codes) {
            SCOPED_TRACE(code.toStdString());
            PublishedProject project;
            const QString path = testenv::makeTempSubdir(QStringLiteral("frame")) + QStringLiteral("/f.xml");
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QString(frame)
                          .replace(element, QStringLiteral("<%1>%2</%1>").arg(QLatin1String(list.element), code))
                          .toUtf8());
            out.close();
            ASSERT_EQ(importCodesCondition(path), 0) << logRows().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(logRows(), QStringList());
            EXPECT_EQ(cellText(scalar(QString::fromLatin1(list.stored))), code) << "the stored value names its row";
            EXPECT_EQ(elementTexts(exportProject(), QLatin1String(list.element)), QStringList{code});
        }
    }
}

// A master-data value, the column it goes to and what of the project's lists the stored value names
// (%1 the stored value); whether manholes hold it too.
struct MasterList {
    const char* element;
    QStringList codes;
    const char* column;
    const char* code; // the stored value's code in the project's list
    bool manholes;
};

TEST(PublishedCodes, EveryCodeOfTheMasterDataIsStored)
{
    const MasterList lists[] = {
        {"Abwasserart", numbers(0, 9, {7}), "MediumID", "SELECT ID FROM Art_Medium WHERE ID = %1", true},
        {"Wasserschutzzone", numbers(0, 7), "SchutzzoneID", "SELECT ID FROM Art_Schutzzone WHERE ID = %1",
         true},
        {"Bodenart", numbers(0, 4), "UntergrundID", "SELECT ID FROM Art_Untergrund WHERE ID = %1", true},
        {"GWabstand", numbers(0, 3), "GrundwasserstandID",
         "SELECT ID FROM Art_Grundwasserstand WHERE ID = %1", true},
        {"Entwaesserungsart", kKanalart, "KanalartID", "SELECT Kuerzel FROM Art_Kanal WHERE ID = %1", true},
        {"Material", kMaterial, "MaterialID", "SELECT Kuerzel FROM Art_Material WHERE ID = %1", false},
        {"Profilart", numbers(0, 13), "ProfilartID", "SELECT IsybauID FROM Art_Profil WHERE ID = %1", false},
    };
    PublishedProject project;
    ASSERT_EQ(importCodesCondition(codesFixture()), 0);
    EXPECT_EQ(importCodesMaster(codesFixture()), 0) << logRows().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logRows(), QStringList()) << "nothing is logged";
    for (const MasterList& list : lists) {
        SCOPED_TRACE(list.element);
        for (const char* table : {"UHaltung", "USchacht"}) {
            const bool manhole = qstrcmp(table, "USchacht") == 0;
            if (manhole && !list.manholes)
                continue;
            for (const QString& code : list.codes) {
                const QString name = objectOf(manhole ? "SM" : "HM", list.element, code);
                const QVariant stored =
                    scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Name = '%3'")
                               .arg(QLatin1String(list.column), QLatin1String(table), name));
                ASSERT_FALSE(basic::IsNull(stored)) << name.toStdString() << " stores its code";
                EXPECT_EQ(cellText(scalar(QString::fromLatin1(list.code).arg(cellText(stored)))).toStdString(),
                          code.toStdString())
                    << name.toStdString() << ": the stored value names the row of the code";
            }
        }
    }
}
