// Date-times read through a recordset and written back keep their wall clock under a time zone with
// daylight saving: the hour the spring change skips, the hour the autumn change repeats and a
// midnight that a zone's clock skips are stored, converted and found like any other time.
#include "AdoTestSupport.h"
#include "TestEnv.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

using namespace ado;

namespace {

struct StoredCase {
    const char* name;
    const char* zone;
    std::string stored; // the stored text
    const char* shown;  // CStr of the value
    double days;        // days since 30.12.1899
};

const StoredCase kCases[] = {
    {"SpringGap", "Europe/Berlin", "2024-03-31 02:30:00", "31.03.2024 02:30:00", 45382.0 + 2.5 / 24.0},
    {"RepeatedAutumnHour", "Europe/Berlin", "2024-10-27 02:30:00", "27.10.2024 02:30:00",
     45592.0 + 2.5 / 24.0},
    {"Midnight", "Europe/Berlin", "2024-03-31 00:00:00", "31.03.2024", 45382.0},
    {"ZeroDate", "Europe/Berlin", "1899-12-30 00:00:00", "00:00:00", 0.0},
    // Cuba changes to summer time at midnight: 00:00 of that day does not exist there
    {"SkippedMidnight", "America/Havana", "2024-03-10 00:00:00", "10.03.2024", 45361.0},
};

void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredWallClock : public ::testing::TestWithParam<StoredCase> {
protected:
    void SetUp() override
    {
        m_conn = Connection::create();
        m_conn->open(adotest::makeDatabase(QStringLiteral("wallclock_") + QLatin1String(GetParam().name),
                                           QStringLiteral("wallclock.sql")));
        const std::string sql = "INSERT INTO Termin (ID, Zeitpunkt) VALUES (1, '" + GetParam().stored + "')";
        ASSERT_EQ(sqlite3_exec(m_conn->handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }

    RecordsetPtr open(const QString& source)
    {
        auto rs = Recordset::create();
        rs->open(source, m_conn, adOpenStatic, adLockOptimistic);
        return rs;
    }

    // The columns of a row as the engine holds them, joined by '|'.
    std::string stored(int id, const char* columns)
    {
        const std::string sql =
            std::string("SELECT ") + columns + " FROM Termin WHERE ID = " + std::to_string(id);
        sqlite3_stmt* st = nullptr;
        std::string row;
        if (sqlite3_prepare_v2(m_conn->handle(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row += (i ? "|" : "") + std::string(t ? t : "NULL");
            }
        sqlite3_finalize(st);
        return row;
    }

    testenv::ScopedTimeZone m_zone{GetParam().zone};
    ConnectionPtr m_conn;
};

std::string text(const QVariant& v)
{
    return basic::CStr(v).toStdString();
}

} // namespace

TEST_P(StoredWallClock, ReadAndWrittenBackUnchanged)
{
    const StoredCase& c = GetParam();
    auto rs = open(QStringLiteral("Termin"));
    const QVariant v = rs->value(QStringLiteral("Zeitpunkt"));
    ASSERT_FALSE(basic::IsNull(v));
    rs->setValue(QStringLiteral("Zeitpunkt"), v);
    rs->setValue(QStringLiteral("Kopie"), v);
    rs->update();
    EXPECT_EQ(stored(1, "Zeitpunkt, Kopie"), c.stored + "|" + c.stored);

    // as a number of days and as a text
    EXPECT_EQ(text(v), c.shown);
    EXPECT_NEAR(basic::CDbl(v), c.days, 1e-9);
    rs->setValue(QStringLiteral("Tage"), v);
    rs->setValue(QStringLiteral("Als"), v);
    rs->update();
    EXPECT_EQ(stored(1, "Als"), c.shown);
    EXPECT_NEAR(rs->value(QStringLiteral("Tage")).toDouble(), c.days, 1e-9);

    // read again from the file: the same value
    rs->requery();
    EXPECT_EQ(rs->value(QStringLiteral("Zeitpunkt")), v);
    EXPECT_EQ(rs->value(QStringLiteral("Kopie")), v);
    EXPECT_EQ(basic::CDate(rs->value(QStringLiteral("Als"))), v);
}

TEST_P(StoredWallClock, CopiedIntoANewRowAsAConversionDoes)
{
    const StoredCase& c = GetParam();
    auto from = open(QStringLiteral("SELECT * FROM Termin WHERE ID = 1"));
    auto to = open(QStringLiteral("Termin"));
    to->addNew();
    to->setValue(QStringLiteral("ID"), 2);
    for (const char* field : {"Zeitpunkt", "Kopie"})
        to->setValue(QLatin1String(field), from->value(QStringLiteral("Zeitpunkt")));
    to->update();
    EXPECT_EQ(stored(2, "Zeitpunkt, Kopie"), c.stored + "|" + c.stored);

    // written from its number of days, from its text, from a local date-time and (at midnight) a date
    to->setValue(QStringLiteral("Zeitpunkt"), c.days);
    to->setValue(QStringLiteral("Kopie"), QString::fromLatin1(c.shown));
    to->update();
    EXPECT_EQ(stored(2, "Zeitpunkt, Kopie"), c.stored + "|" + c.stored);
    const QDateTime d = from->value(QStringLiteral("Zeitpunkt")).toDateTime();
    to->setValue(QStringLiteral("Zeitpunkt"), QDateTime(d.date(), d.time()));
    to->setValue(QStringLiteral("Kopie"), d.time() == QTime(0, 0) ? QVariant(d.date()) : QVariant(d));
    to->update();
    EXPECT_EQ(stored(2, "Zeitpunkt, Kopie"), c.stored + "|" + c.stored);
}

TEST_P(StoredWallClock, FoundByFilterFindAndStatement)
{
    const StoredCase& c = GetParam();
    {
        auto rs = open(QStringLiteral("Termin"));
        rs->setValue(QStringLiteral("Tage"), rs->value(QStringLiteral("Zeitpunkt")));
        rs->setValue(QStringLiteral("Als"), rs->value(QStringLiteral("Zeitpunkt")));
        rs->update();
    }
    const QString literal = QLatin1Char('#') + QString::fromStdString(c.stored) + QLatin1Char('#');
    for (const char* field : {"Zeitpunkt", "Tage", "Als"}) {
        const QString criteria = QLatin1String(field) + QStringLiteral(" = ") + literal;
        SCOPED_TRACE(criteria.toStdString());
        auto rs = open(QStringLiteral("Termin"));
        rs->setFilter(criteria);
        EXPECT_EQ(rs->recordCount(), 1);
        rs->setFilter(0);
        rs->find(criteria);
        EXPECT_FALSE(rs->eof());
    }
    auto byLiteral = open(QStringLiteral("SELECT ID FROM Termin WHERE Zeitpunkt = ") + literal);
    EXPECT_EQ(adotest::allRows(*byLiteral), QStringList{QStringLiteral("1")});
    const QDateTime d = basic::CDate(QString::fromLatin1(c.shown));
    for (const QVariant& parameter :
         {QVariant(d), QVariant(QDateTime(d.date(), d.time())), QVariant(c.days)}) {
        auto byParameter = m_conn->execute(QStringLiteral("SELECT ID FROM Termin WHERE Zeitpunkt = CDate(?)"),
                                           QVariantList{parameter});
        EXPECT_EQ(adotest::allRows(*byParameter), QStringList{QStringLiteral("1")}) << text(parameter);
    }
    if (d.time() == QTime(0, 0)) {
        auto byDate = m_conn->execute(QStringLiteral("SELECT ID FROM Termin WHERE Zeitpunkt = ?"),
                                      QVariantList{d.date()});
        EXPECT_EQ(adotest::allRows(*byDate), QStringList{QStringLiteral("1")});
    }
}

INSTANTIATE_TEST_SUITE_P(DaylightSaving, StoredWallClock, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
