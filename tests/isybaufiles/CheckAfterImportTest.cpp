// The check after a section or manhole import names every record it logs: the full names of the
// error log know the rows the import wrote.
#include "IsybauFilesSupport.h"

#include "errors/ErrorMessage.h"
#include "errors/ErrorType.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"

#include <QSet>

namespace {

using namespace isytest;

struct NamingCase {
    const char* name;
    bool manholes;
    const char* fixture;
    const char* from; // the text of the fixture made faulty for the check
    const char* to;
    const char* quelle; // what the check's row names
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckAfterImport : public IsybauProject, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(CheckAfterImport, NamesTheRecordOfEveryFinding)
{
    const NamingCase& c = GetParam();
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0); // check without asking
    const QString file = variant(QString::fromLatin1(c.fixture), c.from, c.to);
    int result = 0;
    if (c.manholes) {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        result = reader.Read(file, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true,
                             false, false);
    } else {
        Isybau96HReader reader;
        reader.setClock(fixedNow);
        result = reader.Read(file, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true,
                             false);
    }
    EXPECT_GT(result, 0);
    // The rows of the check carry no position in the file.
    QStringList names;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Quelle FROM FehlerLog WHERE ImZeile IS NULL ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        names.append(rs->value(0).toString());
    ASSERT_FALSE(names.isEmpty()) << logDump();
    EXPECT_TRUE(names.contains(QString::fromUtf8(c.quelle))) << names.join(QLatin1Char('|')).toStdString();
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith(QLatin1Char('<'))) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, CheckAfterImport,
                         ::testing::Values(NamingCase{"Sections", false, "exchange/h96_basic.txt",
                                                      "K01   2 3", "K01   2 9", "Kaserne/U2003/Haltung:H001"},
                                           NamingCase{"Manholes", true, "exchange/s96_basic.txt",
                                                      "SI 2S001      ZMR    23", "SI 2S001      ZMR    29",
                                                      "Kaserne/U2003/Schacht:S001"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The check walks the observations of a run in the order of their stations (of their codes for
// manholes), not in the order of the file, and names each one it logs as the project's full names
// name it: with a station missing or with decimals, and two at the same station.
struct ObservationNamingCase {
    const char* name;
    bool manholes;
    const char* fixture;
    QList<QPair<QByteArray, QByteArray>> replace; // of texts of the fixture
    TabNr table;
    int observations;  // of the fixture, each with a finding
    const char* named; // a part of the name of one of them
};

void PrintTo(const ObservationNamingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckAfterImportObservations : public IsybauProject,
                                     public ::testing::WithParamInterface<ObservationNamingCase> {};

TEST_P(CheckAfterImportObservations, NamesEveryObservationAsTheProjectsFullNamesDo)
{
    const ObservationNamingCase& c = GetParam();
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0); // check without asking
    const QString file = variant(QString::fromLatin1(c.fixture), c.replace);
    if (c.manholes) {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        reader.Read(file, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, false,
                    false);
    } else {
        Isybau96HReader reader;
        reader.setClock(fixedNow);
        reader.Read(file, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, false);
    }
    ErrorMessage& catalogue = ErrorMessage::instance();
    const ado::RecordsetPtr rs = ::catalogue().connFQ()->execute(
        QStringLiteral("SELECT DatensatzID, Quelle FROM FehlerLog WHERE Tabellenname = ? ORDER BY ID"),
        {catalogue.TabName(c.table)});
    QSet<int> ids;
    QStringList names;
    for (; !rs->eof(); rs->moveNext()) {
        const int id = rs->value(0).toInt();
        ids.insert(id);
        names.append(rs->value(1).toString());
        EXPECT_EQ(rs->value(1).toString(), catalogue.FullEntityName(int(c.table), id)) << id;
    }
    EXPECT_EQ(ids.size(), c.observations) << logDump();
    EXPECT_FALSE(names.filter(QString::fromUtf8(c.named)).isEmpty())
        << names.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, CheckAfterImportObservations,
    ::testing::Values(
        ObservationNamingCase{
            "Sections", false, "exchange/h96_stations.txt", {}, TabNr::Inspektion, 7, "/???? (7,5)"},
        ObservationNamingCase{"Manholes",
                              true,
                              "exchange/s96_basic.txt",
                              {{"SA3 2Deckel", "SQQ 2Deckel"}, {"SWM10", "SQR10"}},
                              TabNr::Inspektion_Schacht,
                              2,
                              "("}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
