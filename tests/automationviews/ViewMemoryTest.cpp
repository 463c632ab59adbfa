// The memory of the read-only views, counted by the allocator (the counting wrappers of the
// benchmarks are linked into this program): views of one survey opened at one state of the project
// share their rows, and closing the project frees the rows of every view, which then says that the
// project is closed.
#include "ProjectScope.h"
#include "ViewTestSupport.h"

#include "automation/AutomationViews.h"
#include "core/automation/IDaten.h"
#include "core/project/modDBUtil.h"
#include "support/AllocationCounter.h"

#include "ado/Error.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include <gtest/gtest.h>

#include <vector>

using projtest::ProjectScope;

namespace {

// A survey of 5,000 sections (the rows of one view some hundreds of kilobytes).
const QString kSections = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, SchachtOben, SchachtUnten, HKlasseA, endgultigeHzahl) "
    "SELECT 1000 + i, 5, 'Haltung ' || i, 'S' || i, 'S' || (i + 1), i % 5, i / 7.0 FROM n;");

const QStringList kMemoryFixture{QStringLiteral("automationviews/views.sql")};

com::ObjectPtr newSectionView()
{
    registerAutomationViews();
    const com::ObjectPtr daten = std::make_shared<IDaten>();
    return com::Dispatch(daten).call(QStringLiteral("Haltung")).value<com::ObjectPtr>();
}

QVariant callMember(const com::ObjectPtr& view, const QString& member, std::initializer_list<QVariant> args = {})
{
    return com::Dispatch(view).call(member, args);
}

// Opens views of survey 5 and returns them (open, on their first row).
std::vector<com::ObjectPtr> openViews(int count)
{
    std::vector<com::ObjectPtr> views;
    for (int i = 0; i < count; ++i) {
        views.push_back(newSectionView());
        EXPECT_TRUE(callMember(views.back(), QStringLiteral("OpenRecordset"), {5}).toBool());
    }
    return views;
}

} // namespace

TEST(AutomationViewMemory, ViewsOfOneSurveyShareTheirRowsAndTheCloseFreesThem)
{
    ProjectScope project(kMemoryFixture, kSections);
    // What a view of its own holds: ten views, each opened after a change of the project, so that
    // each reads its rows anew.
    std::vector<com::ObjectPtr> views;
    int64_t before = benchmem_allocated_bytes();
    for (int i = 0; i < 10; ++i) {
        projtest::execute(QStringLiteral("UPDATE UHaltung SET Strasse = '%1' WHERE ID = 12").arg(i));
        std::vector<com::ObjectPtr> one = openViews(1);
        views.push_back(one.front());
    }
    const int64_t one = (benchmem_allocated_bytes() - before) / 10;
    ASSERT_GT(one, 100 * 1024) << "the rows of one view";
    EXPECT_EQ(callMember(views.front(), QStringLiteral("Recordcount")).toInt(), 5003);

    // Forty views opened on one state of the project hold less than one view of its own.
    before = benchmem_allocated_bytes();
    std::vector<com::ObjectPtr> shared = openViews(40);
    const int64_t forty = benchmem_allocated_bytes() - before;
    EXPECT_LT(forty, one) << "one view: " << one << " bytes, forty views: " << forty << " bytes";
    // Each keeps its own position.
    ASSERT_TRUE(callMember(shared.at(3), QStringLiteral("MoveNext")).toBool());
    EXPECT_NE(callMember(shared.at(3), QStringLiteral("Id")).toInt(),
              callMember(shared.at(4), QStringLiteral("Id")).toInt());
    EXPECT_EQ(callMember(shared.at(4), QStringLiteral("Id")).toInt(),
              callMember(views.back(), QStringLiteral("Id")).toInt());
    views.insert(views.end(), shared.begin(), shared.end());

    // A change of the project is seen by the next open, not by the views opened before.
    projtest::execute(QStringLiteral("DELETE FROM UHaltung WHERE ID = 1001"));
    const com::ObjectPtr after = newSectionView();
    ASSERT_TRUE(callMember(after, QStringLiteral("OpenRecordset"), {5}).toBool());
    EXPECT_EQ(callMember(after, QStringLiteral("Recordcount")).toInt(), 5002);
    EXPECT_EQ(callMember(views.back(), QStringLiteral("Recordcount")).toInt(), 5003);
    views.push_back(after);
    // The client holds the recordset of each view too.
    std::vector<com::ObjectPtr> snapshots;
    for (const com::ObjectPtr& view : views)
        snapshots.push_back(callMember(view, QStringLiteral("Recordset")).value<com::ObjectPtr>());

    // The close frees the rows of every view and of their recordsets: what the 52 views and their
    // recordsets hold afterwards (what their release frees) is less than the rows of one view. A
    // view or recordset used afterwards says that the project is closed.
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    for (const com::ObjectPtr& object : {views.front(), views.back(), snapshots.front(), snapshots.back()}) {
        try {
            callMember(object, QStringLiteral("MoveFirst"));
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.number(), ado::err::ObjectClosed);
            EXPECT_TRUE(e.description().contains(QStringLiteral("Projekt"))) << e.description().toStdString();
        }
    }
    const int64_t closed = benchmem_allocated_bytes();
    views.clear();
    snapshots.clear();
    const int64_t held = closed - benchmem_allocated_bytes();
    EXPECT_LT(held, one) << "the views held " << held << " bytes after the close; one view's rows: " << one;
}
