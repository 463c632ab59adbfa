// The lists of allowed values of a new project against the published reference lists of the ISYBAU
// XML format 2013-02 (which hold for the files of 2006-10 too): list by list, the codes of the
// project's list are those of the published list, but for the codes each case leaves out or keeps
// on purpose, with the reason, and the text of each row of a published code is the published
// meaning of the code, but for the plain typos mended and the texts cut to a narrower column. The
// lists that the readers keep in their own tables take every published code as well. The list of
// an element is the simple type that the published schema of its part (master, condition or
// administrative data) gives the element.
//
// The published schemas are reference material beside the source tree (testenv::sharedReference);
// the comparison is skipped where they are not (a clean clone of the repository).
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"
#include "readers/IsyBau2006ZustReader.h"

#include "core/data/ProjectCatalogue.h"
#include "isybau2006/modIsyXmlUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const QString kFolder = QStringLiteral("isybau-xml-2013-02");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// The published schemas: the simple types of the reference lists and the elements of the parts.
class PublishedLists {
public:
    explicit PublishedLists(const QString& folder)
    {
        for (const char* part : {"referenzlisten", "metadaten", "stammdaten", "zustandsdaten"}) {
            xml::Document doc =
                xml::Document::load(QDir(folder).filePath(QStringLiteral("1302-%1.xsd").arg(QLatin1String(part))));
            EXPECT_TRUE(doc.ok()) << part;
            doc.setNamespace(QStringLiteral("xsd"), kXsd);
            m_docs.emplace(QString::fromLatin1(part), std::move(doc));
        }
    }

    // The codes of the list that the schema of the part gives the element (its first declaration
    // of that name); empty, and a failure, when it has none.
    QStringList codes(const QString& part, const QString& element) const
    {
        const xml::Node declaration =
            m_docs.at(part).first(QStringLiteral("//xsd:element[@name='%1'][@type]").arg(element));
        if (declaration.isNull()) {
            ADD_FAILURE() << "the part " << part.toStdString() << " declares no element "
                          << element.toStdString() << " of a type";
            return {};
        }
        QString type = declaration.attribute(QStringLiteral("type")).value_or(QString());
        type = type.mid(type.indexOf(QLatin1Char(':')) + 1);
        QStringList list;
        for (const xml::Node& e : m_docs.at(QStringLiteral("referenzlisten"))
                                      .select(QStringLiteral("//xsd:simpleType[@name='%1']/xsd:restriction/"
                                                             "xsd:enumeration")
                                                  .arg(type)))
            list << e.attribute(QStringLiteral("value")).value_or(QString());
        EXPECT_FALSE(list.isEmpty()) << element.toStdString() << ": the type " << type.toStdString()
                                     << " is no list of the reference lists";
        return list;
    }

    // The published meaning of each code of the element's list (the documentation of its value).
    QHash<QString, QString> meanings(const QString& part, const QString& element) const
    {
        const xml::Node declaration =
            m_docs.at(part).first(QStringLiteral("//xsd:element[@name='%1'][@type]").arg(element));
        QString type = declaration.attribute(QStringLiteral("type")).value_or(QString());
        type = type.mid(type.indexOf(QLatin1Char(':')) + 1);
        QHash<QString, QString> out;
        for (const xml::Node& e :
             m_docs.at(QStringLiteral("referenzlisten"))
                 .select(QStringLiteral("//xsd:simpleType[@name='%1']/xsd:restriction/xsd:enumeration").arg(type)))
            out.insert(e.attribute(QStringLiteral("value")).value_or(QString()),
                       e.first(QStringLiteral("xsd:annotation/xsd:documentation")).text());
        return out;
    }

private:
    std::map<QString, xml::Document> m_docs;
};

QStringList projectCodes(const QString& sql)
{
    QStringList codes;
    for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql); !rs->eof(); rs->moveNext())
        codes << basic::CStr(rs->value(0));
    return codes;
}

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* c : list)
        out << QString::fromLatin1(c);
    return out;
}

// The codes of a that b lacks, sorted, as one text.
std::string minus(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (const QString& x : a)
        if (!b.contains(x))
            out << x;
    out.sort();
    return out.join(QLatin1Char(' ')).toStdString();
}

std::string joined(QStringList list)
{
    list.sort();
    return list.join(QLatin1Char(' ')).toStdString();
}

// One list of the project: its codes, the element of the published list, and what it leaves out or
// keeps on purpose and why.
struct ListCase {
    const char* list;
    // the statement giving the codes of the project's list, and as its second column the text that
    // holds the published meaning of the code where the list has one
    const char* codes;
    const char* part; // the schema whose element gives the published list
    const char* element;
    QStringList leftOut = {}; // published codes the project's list does not hold
    QStringList kept = {};    // codes of the project's list that the published list does not know
    const char* why = "";
    const char* form = "%2"; // the text of a row: %1 the code, %2 its published meaning
    const char* dropped = ""; // the end of a published meaning that the rows leave out (see why)
};

// The plain typos of the published meanings, each as it is published and as the lists hold it; the
// rest of the text stands as published.
struct Mend {
    const char* published;
    const char* mended;
};
const Mend kMends[] = {
    {"Asbestzememt", "Asbestzement"},                        // Art_Material AZ
    {"Nichtidentifizietes", "Nichtidentifiziertes"},         // Art_Material EIS
    {"Nichtidenfizierter", "Nichtidentifizierter"},          // Art_Material KST
    {"kreisförmg", "kreisförmig"},                           // Art_Profil 12
    {"Inspektions-öffnung", "Inspektionsöffnung"},           // Art_BezugspunktLage 2
    {"Videorerenz", "Videoreferenz"},                        // Art_VideoAblReferenz 4
    {"TV-Ûberwachung", "TV-Überwachung"},                    // Art_Inspektionszweck 8
    {"Dichtheitspüfung", "Dichtheitsprüfung"},               // Art_Inspektionszweck 8
    {"herbeigeführtE", "herbeigeführte"},                    // Art_FeststellungBAKZ F
    {"/beschädigung", "/Beschädigung"},                      // Art_FeststellungDAKZ D
    {"Aulösung Sanierungswerkstofft", "Auflösung Sanierungswerkstoff"}, // Art_FeststellungBALZ M
    {"Sanierungswerkstofflüberschuss", "Sanierungswerkstoffüberschuss"}, // Art_FeststellungDALZ C
    {"Sanierungswerkstoffl", "Sanierungswerkstoff"},         // Art_FeststellungDALZ E
    {"Profil,  Fließgewässer", "Profil, Fließgewässer"},     // Art_Kanal GW (two blanks)
};

// The published meaning with its typos mended.
QString mended(QString text, QSet<int>* used)
{
    for (int i = 0; i < int(std::size(kMends)); ++i) {
        const QString typo = QString::fromUtf8(kMends[i].published);
        // "…stoffl" is a typo only where the word ends there
        const qsizetype at = text.indexOf(typo);
        if (at < 0 || (at + typo.size() < text.size() && text.at(at + typo.size()).isLetter()))
            continue;
        text.replace(at, typo.size(), QString::fromUtf8(kMends[i].mended));
        used->insert(i);
    }
    return text;
}

// The rows whose published meaning is longer than the list's text column (older project files have
// the column of that width): the text is the meaning cut to the column.
const QStringList kCut = {QStringLiteral("Art_Profil 10"), QStringLiteral("Art_Profil 11"),
                          QStringLiteral("Art_Profil 12")};

const QList<ListCase>& cases()
{
    static const QList<ListCase> list = {
        {"Art_Zustaendigkeit", "SELECT Id, Bezeichnung FROM Art_Zustaendigkeit", "metadaten", "Zustaendigkeit"},
        {"Art_AbwBesPflicht", "SELECT Id, Bezeichnung FROM Art_AbwBesPflicht", "metadaten", "Abwasserbeseitigungspflicht"},
        {"Art_Regelwerk", "SELECT Id, Bezeichnung FROM Art_Regelwerk", "metadaten", "Regelwerk"},
        {"Art_Auftragsart", "SELECT Id, Bezeichnung FROM Art_Auftragsart", "zustandsdaten", "Auftragsart"},
        {"Art_Inspektionszweck", "SELECT Id, Bezeichnung FROM Art_Inspektionszweck", "zustandsdaten", "Inspektionszweck"},
        {"Art_Kodiersystem", "SELECT ID, Bezeichnung FROM Art_Kodiersystem", "zustandsdaten", "Kodiersystem"},
        {"Art_KnotenTyp", "SELECT Id, Bezeichnung FROM Art_KnotenTyp", "zustandsdaten", "KnotenZulaufTyp"},
        {"Art_HerkunftProfil", "SELECT Id, Bezeichnung FROM Art_HerkunftProfil", "zustandsdaten", "HerkunftProfilmasse"},
        {"Art_HerkunftMaterial", "SELECT Id, Bezeichnung FROM Art_HerkunftMaterial", "zustandsdaten", "HerkunftMaterial"},
        {"Art_Auskleidung", "SELECT Id, Bezeichnung FROM Art_Auskleidung", "zustandsdaten", "ArtAuskleidung"},
        {"Art_Profil", "SELECT IsybauID, Name FROM Art_Profil", "zustandsdaten", "Profilart", {}, texts({"99"}),
         "99 is the profile the readers of the fixed-column files take for a code they do not know"},
        {"Art_Material", "SELECT Kuerzel, Bezeichnung FROM Art_Material", "zustandsdaten", "Material"},
        {"Art_Material (master data)", "SELECT Kuerzel FROM Art_Material", "stammdaten", "Material"},
        {"Art_Innenschutz", "SELECT Kuerzel, Beschreibung FROM Art_Innenschutz", "zustandsdaten", "Innenschutz"},
        {"Art_Kanal", "SELECT Kuerzel, Bezeichnung FROM Art_Kanal", "zustandsdaten", "Kanalart", {},
         texts({"--", "KD", "KG", "KI", "KE", "KV"}),
         "-- is the row of no value (id 0, which the classification takes as missing); KD, KG, KI, KE and "
         "KV are the rows of the ids 7 to 11, whose groups of waste water the classification fixes"},
        {"Art_Kanal (master data)", "SELECT Kuerzel, Bezeichnung FROM Art_Kanal", "stammdaten", "Entwaesserungsart", {},
         texts({"--", "KD", "KG", "KI", "KE", "KV"}), "as for the condition data"},
        {"Art_Wetter", "SELECT Id, Bezeichnung FROM Art_Wetter", "zustandsdaten", "Wetter"},
        {"Art_Wasserhaltung", "SELECT Id, Bezeichnung FROM Art_Wasserhaltung", "zustandsdaten", "Wasserhaltung"},
        {"Art_VideoSpeichermedium", "SELECT Id, Bezeichnung FROM Art_VideoSpeichermedium", "zustandsdaten",
         "VideoSpeichermedium"},
        {"Art_Inspektionsart", "SELECT Id, Bezeichnung FROM Art_Inspektionsart", "zustandsdaten", "Inspektionsart"},
        {"Art_BezugspunktLage", "SELECT Id, Bezeichnung FROM Art_BezugspunktLage", "zustandsdaten", "BezugspunktLage"},
        {"Art_BezugspunktVertikal", "SELECT Id, Bezeichnung FROM Art_BezugspunktVertikal", "zustandsdaten",
         "BezugspunktVertikal"},
        {"Art_BezugspunktHorizontal", "SELECT Id, Bezeichnung FROM Art_BezugspunktHorizontal", "zustandsdaten",
         "BezugspunktHorizontal"},
        {"Art_VideoAblReferenz", "SELECT Id, Bezeichnug FROM Art_VideoAblReferenz", "zustandsdaten", "ArtVideoreferenz"},
        {"Art_GrundAbbruch", "SELECT Wert, Bezeichnung FROM Art_GrundAbbruch", "zustandsdaten", "GrundAbbruch"},
        {"Art_Schachtbereich", "SELECT Wert, Bezeichnung FROM Art_Schachtbereich", "zustandsdaten", "Schachtbereich"},
        {"Art_FeststellungBAKZ", "SELECT Kuerzel, Langtext FROM Art_FeststellungBAKZ", "zustandsdaten",
         "BAKZustandSanierung"},
        {"Art_FeststellungBALZ", "SELECT Kuerzel, Langtext FROM Art_FeststellungBALZ", "zustandsdaten",
         "BALZustandSanierung"},
        {"Art_FeststellungDAKZ", "SELECT Kuerzel, Langtext FROM Art_FeststellungDAKZ", "zustandsdaten",
         "DAKZustandSanierung"},
        {"Art_FeststellungDALZ", "SELECT Kuerzel, Langtext FROM Art_FeststellungDALZ", "zustandsdaten",
         "DALZustandSanierung"},
        {"Art_Medium", "SELECT ID, Medium FROM Art_Medium", "stammdaten", "Abwasserart", {}, {},
         "the list shows the code before the meaning", "%1 - %2"},
        {"Art_Medium (short text)", "SELECT ID, Medium2 FROM Art_Medium", "stammdaten", "Abwasserart"},
        {"Art_Schutzzone", "SELECT ID, Schutzzone FROM Art_Schutzzone", "stammdaten", "Wasserschutzzone", {}, texts({"-1"}),
         "-1 is the row of no value, which the classification takes as missing"},
        {"Art_Untergrund", "SELECT ID, Untergrund FROM Art_Untergrund", "stammdaten", "Bodenart", {}, texts({"-1"}),
         "-1 is the row of no value, which the classification takes as missing"},
        {"Art_Grundwasserstand", "SELECT ID, Grundwasserstand FROM Art_Grundwasserstand", "stammdaten", "GWabstand", {},
         texts({"-1"}), "-1 is the row of no value, which the classification takes as missing"},
        {"Art_Anlagentyp", "SELECT Id, Bezeichnung FROM Art_Anlagentyp", "zustandsdaten", "Anlagentyp", texts({"3", "4"}), {},
         "the list holds the kinds of a section row (UHaltung.AnlagenTyp): manholes (3) are rows of a table "
         "of their own, structures (4) are not imported"},
        // (no text: the rows describe the character of the marker in the codes of every version)
        {"KuerzelInfo, position 6 (continuous defects)",
         "SELECT Zeichen FROM KuerzelInfo WHERE Stelle = 6 AND Zeichen IS NOT NULL", "zustandsdaten",
         "Streckenschaden", texts({"C"}), {},
         "C (a change of a continuous defect) belongs to DIN EN 13508-2:2011 only, whose files the "
         "condition-data reader refuses (1321)"},
        {"KuerzelInfo, position 6, the markers of a whole length",
         "SELECT Zeichen, Beschreibung FROM KuerzelInfo WHERE Stelle = 6 AND Zeichen IN ('G', 'R')", "zustandsdaten",
         "Streckenschaden", texts({"A", "B", "C", "E"}), {},
         "the rows of a begin or an end name the versions whose codes use them, in place of the published "
         "meaning; C as above; G and R leave out the published note of the coding systems, which the "
         "markers of the ISYBAU 96 and 2001 codes need not repeat (and which would widen the observation "
         "dialogs' list beyond a screen of 1024 pixels)",
         "%2", " (nicht für DIN EN 13508-2)"},
    };
    return list;
}

// The published schemas for a test, which is skipped where they are not at hand.
class PublishedListsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = testenv::sharedReference(kFolder);
        if (folder.isEmpty())
            GTEST_SKIP() << testenv::sharedReferenceMissing(kFolder).toStdString();
        m_published = std::make_unique<PublishedLists>(folder);
    }
    const PublishedLists& published() const { return *m_published; }

private:
    std::unique_ptr<PublishedLists> m_published;
};

} // namespace

TEST_F(PublishedListsTest, TheProjectsListsHoldThePublishedCodes)
{
    projtest::ProjectScope project(QStringList{});
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(std::string(c.list) + " (" + c.why + ")");
        const QStringList codes = published().codes(QLatin1String(c.part), QLatin1String(c.element));
        const QStringList own = projectCodes(QLatin1String(c.codes));
        EXPECT_EQ(QSet<QString>(own.begin(), own.end()).size(), own.size()) << "every code once";
        EXPECT_EQ(minus(codes, own), joined(c.leftOut))
            << "published codes the list lacks";
        EXPECT_EQ(minus(own, codes), joined(c.kept))
            << "codes the published list does not know";
    }
}

// The text of every row of a published code is the published meaning of the code: as published but
// for the plain typos mended (kMends) and cut to the width of the list's text column where the
// meaning is longer (kCut).
TEST_F(PublishedListsTest, TheProjectsListsHoldThePublishedMeanings)
{
    projtest::ProjectScope project(QStringList{});
    QSet<int> used;
    QStringList cut;
    int compared = 0;
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(c.list);
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QLatin1String(c.codes));
        if (rs->fields().count() < 2)
            continue;
        const int width = rs->fields()[1].definedSize();
        const QHash<QString, QString> meanings = published().meanings(QLatin1String(c.part), QLatin1String(c.element));
        for (; !rs->eof(); rs->moveNext()) {
            const QString code = basic::CStr(rs->value(0));
            if (!meanings.contains(code))
                continue;
            QString meaning = mended(meanings.value(code), &used);
            if (*c.dropped && meaning.endsWith(QString::fromUtf8(c.dropped)))
                meaning.chop(QString::fromUtf8(c.dropped).size());
            QString expected = QString::fromLatin1(c.form)
                                   .replace(QLatin1String("%1"), code)
                                   .replace(QLatin1String("%2"), meaning);
            if (width > 0 && expected.size() > width) {
                expected = expected.left(width).trimmed();
                cut << QStringLiteral("%1 %2").arg(QLatin1String(c.list), code);
            }
            EXPECT_EQ(basic::CStr(rs->value(1)).toStdString(), expected.toStdString()) << "code " << code.toStdString();
            ++compared;
        }
    }
    EXPECT_EQ(cut, kCut) << "the rows cut to their column";
    for (int i = 0; i < int(std::size(kMends)); ++i)
        EXPECT_TRUE(used.contains(i)) << "the typo " << kMends[i].published << " is published";
    EXPECT_GE(compared, 250) << "the rows of published codes";
}

// The inspection methods: every published code names a method of the project, which is written
// back as that code.
TEST_F(PublishedListsTest, EveryPublishedInspectionMethodIsAMethodOfTheProject)
{
    projtest::ProjectScope project(QStringList{});
    const QStringList methods = projectCodes(QStringLiteral("SELECT ID FROM Untersuchungsart"));
    const QStringList codes = published().codes(QStringLiteral("zustandsdaten"), QStringLiteral("Inspektionsverfahren"));
    for (const QString& code : codes) {
        const QVariant method = isybau::InspektionsverfahrenFromFormat(code.toInt(), 2);
        ASSERT_FALSE(basic::IsNull(method)) << code.toStdString();
        EXPECT_TRUE(methods.contains(basic::CStr(method))) << code.toStdString();
        EXPECT_EQ(basic::CStr(isybau::InspektionsverfahrenToFormat(method, 2)).toStdString(), code.toStdString());
    }
    for (const QString& method : methods)
        EXPECT_TRUE(codes.contains(basic::CStr(isybau::InspektionsverfahrenToFormat(method.toInt(), 2))))
            << "method " << method.toStdString() << " is written as a published code";
}

// The readers' own lists of allowed values take every published code of their element.
TEST_F(PublishedListsTest, TheReadersListsTakeEveryPublishedCode)
{
    // codes left out on purpose, by element
    const QHash<QString, QStringList> leftOut = {
        {QStringLiteral("Streckenschaden"), texts({"C"})}, // DIN EN 13508-2:2011 only, refused (1321)
    };
    const auto last = [](const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); };
    const std::pair<const char*, const QList<zustand::FieldRule>*> condition[] = {
        {"metadaten", &zustand::AdministrationRules()},
        {"zustandsdaten", &zustand::SectionBasicRules()},
        {"zustandsdaten", &zustand::SectionRunRules()},
        {"zustandsdaten", &zustand::ManholeBasicRules()},
        {"zustandsdaten", &zustand::ManholeRunRules()},
        {"zustandsdaten", &zustand::SectionObservationRules()},
        {"zustandsdaten", &zustand::ManholeObservationRules()},
    };
    int lists = 0;
    for (const auto& [part, rules] : condition)
        for (const zustand::FieldRule& rule : *rules) {
            if (rule.take != zustand::Take::List)
                continue;
            ++lists;
            const QString element = last(rule.path);
            QStringList accepted;
            for (const QVariant& v : rule.list)
                accepted << v.toString();
            EXPECT_EQ(minus(published().codes(QLatin1String(part), element), accepted), joined(leftOut.value(element)))
                << "condition data: " << rule.path.toStdString();
        }
    for (const QList<stamm::ValueRule>* rules : {&stamm::SectionRules(), &stamm::ManholeRules()})
        for (const stamm::ValueRule& rule : *rules) {
            if (rule.take != stamm::Take::List)
                continue;
            ++lists;
            QStringList accepted;
            for (int v : rule.list)
                accepted << QString::number(v);
            EXPECT_EQ(minus(published().codes(QStringLiteral("stammdaten"), rule.path), accepted), "")
                << "master data: " << rule.path.toStdString();
        }
    EXPECT_GE(lists, 20) << "the readers' lists were found";
}
