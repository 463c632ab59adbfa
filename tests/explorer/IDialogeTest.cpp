// The automation class of the record dialogs: lookups by id and by name on the shared section and
// manhole recordsets, the survey restriction, and the state put back at its end.
#include "ExplorerTestSupport.h"

#include "core/data/DE.h"
#include "core/automation/IDialoge.h"

#include <QDate>

#include <gtest/gtest.h>

using extest::ExplorerProject;
using extest::FakeDialogs;

namespace {

// The recordset is looked up in DE again on each call, so a test reads the row and the filter of
// the same recordset that IDialoge works on.
ado::RecordsetPtr sections()
{
    return DE::instance().recordset(QStringLiteral("rsUHaltung"));
}

// At either end there is no row to read, so -1 stands for "no current row"; it can't be mistaken
// for a section id used here.
int currentId(const ado::RecordsetPtr& rs)
{
    return rs->eof() || rs->bof() ? -1 : rs->value(QStringLiteral("ID")).toInt();
}

// Gives survey 11 a second H1 beside section 100, so that the name alone no longer names one row.
const char* kTwoH1 = "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 11, 'H1', 1);";

} // namespace

// The type decides before the value does: 100.0 is refused although it is a whole number. An
// integer must also fit the 32-bit id: 1LL << 40 is 1099511627776, far above 2147483647, and is
// refused rather than cut off.
TEST(IDialoge, EveryIntegralNumberIsAnIdATextIsANameAnythingElseIsRefused)
{
    using L = IDialoge::Lookup;
    struct Case {
        const char* name;
        QVariant value;
        L lookup;
    } cases[] = {
        {"int16", QVariant::fromValue<short>(100), L::ById},
        {"uint16", QVariant::fromValue<ushort>(100), L::ById},
        {"int32", QVariant::fromValue<int>(100), L::ById},
        {"uint32", QVariant::fromValue<uint>(100), L::ById},
        {"int64", QVariant::fromValue<qlonglong>(100), L::ById},
        {"uint64", QVariant::fromValue<qulonglong>(100), L::ById},
        {"byte", QVariant::fromValue<uchar>(100), L::ById},
        {"int64 beyond an id", QVariant::fromValue<qlonglong>(1LL << 40), L::Refused},
        {"uint64 beyond an id", QVariant::fromValue<qulonglong>(1ULL << 40), L::Refused},
        {"text", QVariant(QStringLiteral("H1")), L::ByName},
        {"double", QVariant(100.0), L::Refused},
        {"Boolean", QVariant(true), L::Refused},
        {"empty", QVariant(), L::Refused},
        {"date", QVariant(QDate(2020, 1, 1)), L::Refused},
    };
    for (const Case& c : cases) {
        // Reset for each case, so an id left over from the case before can't satisfy the check
        // below.
        int32_t id = 0;
        EXPECT_EQ(IDialoge::lookupOf(c.value, &id), c.lookup) << c.name;
        if (c.lookup == L::ById) {
            EXPECT_EQ(id, 100) << c.name;
        }
    }
}

TEST(IDialoge, HaltungByAnyIntegralIdShowsTheSectionDialog)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    IDialoge d;
    EXPECT_TRUE(d.Haltung(QVariant::fromValue<qlonglong>(101)));
    EXPECT_EQ(currentId(sections()), 101);
    EXPECT_TRUE(d.Haltung(QVariant::fromValue<short>(100)));
    EXPECT_EQ(currentId(sections()), 100);
    // The log shows ShowCurrent and not ShowById: Haltung moves the shared recordset first, and
    // the dialog then shows the row it finds there.
    EXPECT_EQ(dialogs.log, QStringList({"2:ShowCurrent", "2:ShowCurrent"}));
}

TEST(IDialoge, ARefusedValueShowsNothingAndMovesNothing)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    IDialoge d;
    d.Haltung(101);
    // Drops the entry of the preparing call, so the empty log below speaks for the refused values
    // alone.
    dialogs.log.clear();
    EXPECT_FALSE(d.Haltung(QVariant(100.0)));
    EXPECT_FALSE(d.Haltung(QVariant()));
    EXPECT_FALSE(d.Schacht(QVariant(true)));
    // SchachtDialog answers with a window number instead of a bool, hence -1 for a failure.
    EXPECT_EQ(d.SchachtDialog(QVariant(400.0)), -1);
    EXPECT_TRUE(dialogs.log.isEmpty());
    EXPECT_EQ(currentId(sections()), 101);
}

TEST(IDialoge, ANameOrIdNotFoundLeavesTheCurrentRow)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    IDialoge d;
    ASSERT_TRUE(d.Haltung(QStringLiteral("H3")));
    dialogs.log.clear();
    EXPECT_FALSE(d.Haltung(QStringLiteral("gibt es nicht")));
    EXPECT_EQ(currentId(sections()), 101);
    EXPECT_FALSE(d.Haltung(999));
    EXPECT_EQ(currentId(sections()), 101);
    EXPECT_EQ(d.SchachtDialog(QStringLiteral("S7")), -1);
    EXPECT_TRUE(dialogs.log.isEmpty());
}

TEST(IDialoge, ANameInTwoSurveysIsFoundInTheSurveyOfTheRestriction)
{
    ExplorerProject p(QString::fromLatin1(kTwoH1));
    FakeDialogs dialogs;
    IDialoge d;
    ASSERT_TRUE(d.Haltung(QStringLiteral("H1")));
    // Without a restriction, section 100 wins although 110 carries the same name.
    EXPECT_EQ(currentId(sections()), 100);
    d.setUntersuchungId(11);
    EXPECT_EQ(d.UntersuchungId(), 11);
    ASSERT_TRUE(d.Haltung(QStringLiteral("H1")));
    EXPECT_EQ(currentId(sections()), 110);
    // the restriction hides the sections of the other survey
    EXPECT_FALSE(d.Haltung(100));
}

TEST(IDialoge, TheEndRestoresTheFiltersOfItsCreation)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    const ado::RecordsetPtr schacht = DE::instance().recordset(QStringLiteral("rsUSchacht"));
    // Set before the IDialoge exists, because the filter found at its creation is the one that
    // must come back.
    sections()->setFilter(QStringLiteral("UntersuchungID=10"));
    {
        IDialoge d;
        // Id 0 lifts the restriction: the filter becomes 0, and manhole 402 of survey 11 can be
        // found.
        d.setUntersuchungId(0);
        EXPECT_EQ(sections()->filter(), QVariant(0));
        EXPECT_TRUE(d.Schacht(402));
        EXPECT_EQ(d.SchachtDialog(402),
                  int(DialogManager::instance().FormWindow(DialogKind::USchacht)->winId()));
    }
    // The inner block has ended the IDialoge by now, so this reads what its destructor put back.
    EXPECT_EQ(sections()->filter().toString(), "UntersuchungID=10");
    EXPECT_EQ(schacht->filter(), QVariant(0));
}
