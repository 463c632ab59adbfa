// Every code of the published reference lists that the readers map through, read from a file of
// the format and written back: a condition-data file with one section or manhole per code of a list
// is imported without a refused value, each code stores a value that names a row of the project's
// list, and the 2013-02 export writes the same code for the same object. The environment values,
// the material, the drainage kind and the profile of the master data are stored alike.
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

#include <QFile>

#include <gtest/gtest.h>

using projtest::scalar;

namespace {

class Project : public projtest::ProjectScope {
public:
    Project() : projtest::ProjectScope(QStringList())
    {
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
    }
};

// Where an object of the file holds the element of a list.
enum class Place {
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

const QStringList kMaterial = codes({"AZ",  "B",   "BS",  "CNS", "EIS", "FZ",  "GFK", "GG",  "GGG",
                                     "KST", "MA",  "OB",  "P",   "PC",  "PCC", "PE",  "PEHD", "PH",
                                     "PHB", "PP",  "PVC", "PVCU", "SFB", "SPB", "SB",  "ST",  "STZ",
                                     "SZB", "W",   "ZG",  "MIX", "BOD", "RAS", "PFL"});
const QStringList kInnenschutz = codes({"AIR", "AIS", "AIW", "AIBITR", "AIBITS", "AIBITW", "AIKHR", "AIKHS",
                                        "AIKHW", "KKIR", "KKIS", "NV", "KKIW", "ZMR", "ZMS", "ZMW"});
const QStringList kKanalart = codes({"KR", "KS", "KM", "KW", "DR", "DS", "DM", "GR", "GS", "GM", "GW"});

// A list: its element, where it stands, the codes of the published list, the statement that
// counts the rows of the project's list holding a code (%1; none where the project keeps the code
// in another form), and the observation code whose finding it is.
struct CodeList {
    const char* element;
    Place place;
    QStringList codes;
    const char* row;
    const char* observation = "BAK";
};

const QList<CodeList>& conditionLists()
{
    static const QList<CodeList> lists = {
        {"Material", Place::SectionBasic, kMaterial, "SELECT COUNT(*) FROM Art_Material WHERE Kuerzel = '%1'"},
        {"Innenschutz", Place::SectionBasic, kInnenschutz,
         "SELECT COUNT(*) FROM Art_Innenschutz WHERE Kuerzel = '%1'"},
        {"Innenschutz", Place::ManholeBasic, kInnenschutz,
         "SELECT COUNT(*) FROM Art_Innenschutz WHERE Kuerzel = '%1'", "DAK"},
        {"Kanalart", Place::SectionBasic, kKanalart, "SELECT COUNT(*) FROM Art_Kanal WHERE Kuerzel = '%1'"},
        {"Profilart", Place::SectionBasic, numbers(0, 13), "SELECT COUNT(*) FROM Art_Profil WHERE IsybauID = %1"},
        {"ArtAuskleidung", Place::SectionBasic, numbers(0, 9), "SELECT COUNT(*) FROM Art_Auskleidung WHERE Id = %1"},
        {"ArtAuskleidung", Place::ManholeBasic, numbers(0, 9), "SELECT COUNT(*) FROM Art_Auskleidung WHERE Id = %1",
         "DAK"},
        {"HerkunftProfilmasse", Place::SectionBasic, numbers(1, 4),
         "SELECT COUNT(*) FROM Art_HerkunftProfil WHERE Id = %1"},
        {"HerkunftMaterial", Place::SectionBasic, numbers(1, 3),
         "SELECT COUNT(*) FROM Art_HerkunftMaterial WHERE Id = %1"},
        {"KnotenZulaufTyp", Place::SectionBasic, numbers(0, 2), "SELECT COUNT(*) FROM Art_KnotenTyp WHERE Id = %1"},
        {"Wetter", Place::SectionRun, numbers(1, 3), "SELECT COUNT(*) FROM Art_Wetter WHERE Id = %1"},
        {"Wasserhaltung", Place::SectionRun, numbers(1, 6), "SELECT COUNT(*) FROM Art_Wasserhaltung WHERE Id = %1"},
        {"VideoSpeichermedium", Place::ManholeRun, numbers(1, 6),
         "SELECT COUNT(*) FROM Art_VideoSpeichermedium WHERE Id = %1", "DAK"},
        {"Inspektionsverfahren", Place::SectionRun, numbers(0, 3), nullptr},
        {"BezugspunktLage", Place::SectionPipe, numbers(1, 4),
         "SELECT COUNT(*) FROM Art_BezugspunktLage WHERE Id = %1"},
        {"Inspektionsart", Place::SectionPipe, numbers(0, 3), "SELECT COUNT(*) FROM Art_Inspektionsart WHERE Id = %1"},
        {"ArtVideoreferenz", Place::SectionPipe, numbers(1, 5),
         "SELECT COUNT(*) FROM Art_VideoAblReferenz WHERE Id = %1"},
        {"ArtVideoreferenz", Place::ManholeNode, numbers(1, 5),
         "SELECT COUNT(*) FROM Art_VideoAblReferenz WHERE Id = %1", "DAK"},
        {"BezugspunktVertikal", Place::ManholeNode, numbers(1, 4),
         "SELECT COUNT(*) FROM Art_BezugspunktVertikal WHERE Id = %1", "DAK"},
        {"BezugspunktHorizontal", Place::ManholeNode, numbers(1, 2),
         "SELECT COUNT(*) FROM Art_BezugspunktHorizontal WHERE Id = %1", "DAK"},
        {"BAKZustandSanierung", Place::SectionObservation, letters("ABCDEFGHIJKLMNOPQRZ"),
         "SELECT COUNT(*) FROM Art_FeststellungBAKZ WHERE Kuerzel = '%1'"},
        {"BALZustandSanierung", Place::SectionObservation, letters("ABCDEFGHIJKLMNOPQZ"),
         "SELECT COUNT(*) FROM Art_FeststellungBALZ WHERE Kuerzel = '%1'", "BAL"},
        {"DAKZustandSanierung", Place::ManholeObservation, letters("ABCDEFGHIJKLMNOPZ"),
         "SELECT COUNT(*) FROM Art_FeststellungDAKZ WHERE Kuerzel = '%1'", "DAK"},
        {"DALZustandSanierung", Place::ManholeObservation, letters("ABCDEFGHZ"),
         "SELECT COUNT(*) FROM Art_FeststellungDALZ WHERE Kuerzel = '%1'", "DAL"},
        {"Schachtbereich", Place::ManholeObservation, letters("ABCDEFGHIJ"),
         "SELECT COUNT(*) FROM Art_Schachtbereich WHERE Wert = '%1'", "DAK"},
        {"GrundAbbruch", Place::SectionObservation, codes({"GE", "GN", "IN", "AV", "ZE"}),
         "SELECT COUNT(*) FROM Art_GrundAbbruch WHERE Wert = '%1'"},
    };
    return lists;
}

bool isManhole(Place place)
{
    return place >= Place::ManholeRun;
}

QString element(const char* name, const QString& code)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), code);
}

// A section or manhole n of the condition data, with the element at its place.
QString conditionObject(int n, Place place, const QString& value, const char* observation)
{
    const auto at = [&](Place p) { return p == place ? value : QString(); };
    const QString head = QStringLiteral("<Objektbezeichnung>%1%2</Objektbezeichnung>")
                             .arg(isManhole(place) ? QLatin1Char('S') : QLatin1Char('H'))
                             .arg(n);
    const QString run = QStringLiteral("<Auftragskennung>1</Auftragskennung><Inspektionsdatum>2024-06-04"
                                       "</Inspektionsdatum>") +
                        at(Place::SectionRun) + at(Place::ManholeRun);
    const QString code = QStringLiteral("<InspektionsKode>%1</InspektionsKode><Charakterisierung1>Z"
                                        "</Charakterisierung1>")
                             .arg(QLatin1String(observation));
    if (isManhole(place))
        return QStringLiteral("<InspizierteAbwassertechnischeAnlage>%1<Anlagentyp>3</Anlagentyp>"
                              "<OptischeInspektion>%2<Knoten>%3<KGrunddaten>%4</KGrunddaten>"
                              "<Inspektionsdaten><KZustand>%5<VertikaleLage>1</VertikaleLage>%6</KZustand>"
                              "</Inspektionsdaten></Knoten></OptischeInspektion>"
                              "</InspizierteAbwassertechnischeAnlage>\n")
            .arg(head, run, at(Place::ManholeNode), at(Place::ManholeBasic), code, at(Place::ManholeObservation));
    return QStringLiteral("<InspizierteAbwassertechnischeAnlage>%1<Anlagentyp>1</Anlagentyp>"
                          "<OptischeInspektion>%2<Rohrleitung><Inspektionsrichtung>O</Inspektionsrichtung>%3"
                          "<RGrunddaten><KnotenZulauf>S%4</KnotenZulauf><KnotenAblauf>T%4</KnotenAblauf>%5"
                          "</RGrunddaten><Inspektionsdaten><RZustand>%6<Station>1</Station>%7</RZustand>"
                          "</Inspektionsdaten></Rohrleitung></OptischeInspektion>"
                          "</InspizierteAbwassertechnischeAnlage>\n")
        .arg(head, run, at(Place::SectionPipe), QString::number(n), at(Place::SectionBasic), code,
             at(Place::SectionObservation));
}

QString writeFile(const QString& objects, const QString& master = QString())
{
    static int n = 0;
    QFile f(testenv::fixture(QStringLiteral("isybau2006/codes.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("%OBJECTS%"), objects);
    text.replace(QStringLiteral("%MASTER%"), master);
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("codes%1").arg(++n)) + QStringLiteral("/codes.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

int32_t importCondition(const QString& path)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    return reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Juni"), QStringLiteral("Kaserne Ost"),
                       QStringLiteral("Juni"), false, false, fqNewOrUpdate);
}

QString text(const QVariant& v)
{
    return basic::IsNull(v) ? QStringLiteral("NULL") : basic::CStr(v);
}

int refused()
{
    return basic::CLng(scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer IN (1301, 1305)")));
}

// The text of the element below each object of an export, by the object's name.
QHash<QString, QString> exportedValues(const char* name)
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("codes-export")) + QStringLiteral("/e.xml");
    forms::ScopedFakeProgress progress;
    Isybau2006Writer writer;
    EXPECT_EQ(writer.Writex(path, QStringLiteral("Kaserne Ost"), {QStringLiteral("Juni")}, 0, false, 0, 2), 0);
    xml::Document doc = xml::Document::load(path);
    EXPECT_TRUE(doc.ok()) << path.toStdString();
    doc.setNamespace(isybau::kPrefix, isybau::kNamespace);
    QHash<QString, QString> values;
    for (const xml::Node& object : doc.select(QStringLiteral("//myns:InspizierteAbwassertechnischeAnlage")))
        values.insert(object.textOf(QStringLiteral("myns:Objektbezeichnung")).toString(),
                      object.textOf(QStringLiteral(".//myns:") + QLatin1String(name)).toString());
    return values;
}

} // namespace

TEST(PublishedCodes, EveryCodeOfTheConditionDataComesBackInTheExport)
{
    for (const CodeList& list : conditionLists()) {
        SCOPED_TRACE(std::string(list.element) + (isManhole(list.place) ? " of a manhole" : " of a section"));
        Project project;
        QString objects;
        for (qsizetype i = 0; i < list.codes.size(); ++i)
            objects += conditionObject(int(i + 1), list.place, element(list.element, list.codes[i]), list.observation);
        ASSERT_GE(importCondition(writeFile(objects)), 0)
            << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(refused(), 0) << "no code of the published list is refused";
        const QHash<QString, QString> exported = exportedValues(list.element);
        for (qsizetype i = 0; i < list.codes.size(); ++i) {
            const QString& code = list.codes[i];
            if (list.row) {
                EXPECT_EQ(basic::CLng(scalar(QString::fromLatin1(list.row).arg(code))), 1)
                    << code.toStdString() << " has a row of its own in the project's list";
            }
            const QString name = (isManhole(list.place) ? QStringLiteral("S") : QStringLiteral("H")) +
                                 QString::number(i + 1);
            EXPECT_EQ(exported.value(name).toStdString(), code.toStdString())
                << name.toStdString() << " writes the code it was read with";
        }
    }
}

// A master-data value, the column it goes to and what of the project's lists the stored value names
// (%1 the stored value).
struct MasterList {
    const char* element;
    QStringList codes;
    const char* column;
    const char* code; // the stored value's code in the project's list
};

TEST(PublishedCodes, EveryCodeOfTheMasterDataIsStored)
{
    const MasterList lists[] = {
        {"Abwasserart", numbers(0, 9, {7}), "MediumID", "SELECT ID FROM Art_Medium WHERE ID = %1"},
        {"Wasserschutzzone", numbers(0, 7), "SchutzzoneID", "SELECT ID FROM Art_Schutzzone WHERE ID = %1"},
        {"Bodenart", numbers(0, 4), "UntergrundID", "SELECT ID FROM Art_Untergrund WHERE ID = %1"},
        {"GWabstand", numbers(0, 3), "GrundwasserstandID", "SELECT ID FROM Art_Grundwasserstand WHERE ID = %1"},
        {"Material", kMaterial, "MaterialID", "SELECT Kuerzel FROM Art_Material WHERE ID = %1"},
        {"Entwaesserungsart", kKanalart, "KanalartID", "SELECT Kuerzel FROM Art_Kanal WHERE ID = %1"},
        {"Profilart", numbers(0, 13), "ProfilartID", "SELECT IsybauID FROM Art_Profil WHERE ID = %1"},
    };
    for (const MasterList& list : lists) {
        SCOPED_TRACE(list.element);
        Project project;
        QString objects;
        QString master;
        for (qsizetype i = 0; i < list.codes.size(); ++i) {
            objects += conditionObject(int(i + 1), Place::SectionBasic, QString(), "BAK");
            const QString value = element(list.element, list.codes[i]);
            const QString e = QLatin1String(list.element);
            master += QStringLiteral("<AbwassertechnischeAnlage><Objektbezeichnung>H%1</Objektbezeichnung>"
                                     "<Objektart>1</Objektart>%2<Kante><Profil>%3</Profil>%4</Kante>"
                                     "<Umweltparameter>%5</Umweltparameter></AbwassertechnischeAnlage>\n")
                          .arg(QString::number(i + 1), e == QLatin1String("Entwaesserungsart") ? value : QString(),
                               e == QLatin1String("Profilart") ? value : QString(),
                               e == QLatin1String("Material") ? value : QString(),
                               e != QLatin1String("Entwaesserungsart") && e != QLatin1String("Profilart") &&
                                       e != QLatin1String("Material")
                                   ? value
                                   : QString());
        }
        const QString path = writeFile(objects, master);
        ASSERT_GE(importCondition(path), 0);
        forms::ScopedFakeProgress progress;
        IsyBau2006StReader reader;
        EXPECT_EQ(reader.Read(path, QStringLiteral("ST1"), QStringLiteral("Kaserne Ost"), QStringLiteral("Juni"),
                              false, false),
                  0)
            << "nothing is logged";
        for (qsizetype i = 0; i < list.codes.size(); ++i) {
            const QVariant stored =
                scalar(QStringLiteral("SELECT %1 FROM UHaltung WHERE Name = 'H%2'")
                           .arg(QLatin1String(list.column), QString::number(i + 1)));
            ASSERT_FALSE(basic::IsNull(stored)) << list.codes[i].toStdString() << " is stored";
            EXPECT_EQ(text(scalar(QString::fromLatin1(list.code).arg(text(stored)))).toStdString(),
                      list.codes[i].toStdString())
                << "the stored value names the row of the code";
        }
    }
}
