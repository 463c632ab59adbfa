// Locating the manhole of a manhole, run or observation id: what is shown, the messages, the filter
// question, and that every failure reports -1 and leaves the recordsets where they stood.
#include "ProjectScope.h"

#include "objectdialogs/SchachtLocator.h"

#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <gtest/gtest.h>

namespace {

const QStringList kLocatorFixture = {QStringLiteral("manholedialog/project.sql")};

ado::RecordsetPtr rs(const char* name)
{
    return catalogue().rs(QString::fromLatin1(name));
}

// The ID of the current row, or -1 at BOF or EOF.
int32_t currentId(const ado::RecordsetPtr& r)
{
    return r->bof() || r->eof() ? -1 : basic::CLng(r->value(QStringLiteral("ID")));
}

void moveTo(const ado::RecordsetPtr& r, int32_t id)
{
    r->moveFirst();
    r->find(QStringLiteral("ID=") + QString::number(id));
}

const QString kTail = QStringLiteral(
    " konnte nicht gefunden werden! \r\nEvtl. wurde das Objekt durch Filterkriterien ausgeschlossen oder "
    "gelöscht. \r\nFilter werden z. B. bei der Benutzung von VelmarFq-Verbindungen gesetzt");

} // namespace

TEST(SchachtLocator, FindsTheManholeOfEachKindOfId)
{
    struct Case {
        const char* name;
        int32_t id;
        int32_t typ;
        int32_t result;
        int32_t run; // the run rsZustandSchacht stands on afterwards (-1: not asked)
    };
    const std::vector<Case> cases = {
        {"manhole", 401, 1, 401, -1},
        {"any other kind is a manhole", 402, 0, 402, -1},
        {"run", 501, 2, 401, 501},
        {"observation", 800, 3, 400, 500},
    };
    projtest::ProjectScope scope(kLocatorFixture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(schachtlocator::MoveToSchacht(c.id, c.typ), c.result);
        EXPECT_EQ(currentId(rs("rsUSchacht")), c.result);
        if (c.run >= 0) {
            EXPECT_EQ(currentId(rs("rsZustandSchacht")), c.run);
        }
    }
    EXPECT_TRUE(scope.boxes().calls().isEmpty());
}

TEST(SchachtLocator, FailuresReportMinusOneAndRestorePositions)
{
    struct Case {
        const char* name;
        int32_t id;
        int32_t typ;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"missing manhole",
         999,
         1,
         {QStringLiteral("Schacht mit ID=999 existiert nicht (mehr) in dem Projekt.")}},
        {"missing run",
         999,
         2,
         {QStringLiteral("SchachtZustand mit ID=999 existiert (nicht) mehr in dem Projekt")}},
        {"missing observation", 999, 3, {QStringLiteral("Schachtinspektion mit ID=999") + kTail}},
        // the run names no manhole: the search fails, and the manhole that was current is not
        // reported as found
        {"run without manhole", 503, 2, {}},
    };
    projtest::ProjectScope scope(kLocatorFixture);
    const ado::RecordsetPtr schacht = rs("rsUSchacht");
    const ado::RecordsetPtr zustand = rs("rsZustandSchacht");
    const ado::RecordsetPtr inspektion = rs("rsInspektionSchacht");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scope.boxes().clear();
        moveTo(schacht, 402);
        moveTo(zustand, 502);
        moveTo(inspektion, 850);
        EXPECT_EQ(schachtlocator::MoveToSchacht(c.id, c.typ), -1);
        EXPECT_EQ(scope.boxes().prompts(), c.messages);
        EXPECT_EQ(currentId(schacht), 402);
        EXPECT_EQ(currentId(zustand), 502);
        EXPECT_EQ(currentId(inspektion), 850);
    }
}

TEST(SchachtLocator, AFilterThatHidesTheManhole)
{
    projtest::ProjectScope scope(kLocatorFixture);
    const ado::RecordsetPtr schacht = rs("rsUSchacht");
    const QString question = QStringLiteral("Das anzuzueigende Objekt ist vorhanden aber durch "
                                            "Filterkriterien ausgeschlossen.\r\nSoll der Filter "
                                            "gelöscht werden?");

    // No keeps the filter, the row and reports nothing found.
    schacht->setFilter(QStringLiteral("UntersuchungID=11"));
    scope.boxes().script(forms::vbNo);
    EXPECT_EQ(schachtlocator::MoveToSchacht(401, 1), -1);
    EXPECT_EQ(scope.boxes().prompts(), QStringList{question});
    EXPECT_EQ(schacht->filter().toString(), QStringLiteral("UntersuchungID=11"));
    EXPECT_EQ(currentId(schacht), 402);

    // Yes clears the filter and shows the manhole.
    scope.boxes().clear();
    scope.boxes().script(forms::vbYes);
    EXPECT_EQ(schachtlocator::MoveToSchacht(401, 1), 401);
    EXPECT_EQ(schacht->filter().toInt(), 0);
    EXPECT_EQ(currentId(schacht), 401);

    // A run hidden by a filter: Yes clears the filters of the runs and the manholes.
    const ado::RecordsetPtr zustand = rs("rsZustandSchacht");
    zustand->setFilter(QStringLiteral("USchachtID=402"));
    schacht->setFilter(QStringLiteral("UntersuchungID=11"));
    scope.boxes().clear();
    scope.boxes().script(forms::vbYes);
    EXPECT_EQ(schachtlocator::MoveToSchacht(500, 2), 400);
    EXPECT_EQ(zustand->filter().toInt(), 0);
    EXPECT_EQ(schacht->filter().toInt(), 0);
}
