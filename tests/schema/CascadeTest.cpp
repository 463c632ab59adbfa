// Deleting a property takes every row that depends on it, in every table, and nothing else.
#include "ProjectDb.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace projectfiles;

namespace {

// The tables whose rows hang, through foreign keys, below the given table.
QSet<QString> dependentTables(ProjectDb& db, const QString& root)
{
    // Maps each table to the tables it refers to; field 2 of a foreign_key_list row is the
    // referenced table. Names are compared with their case, so a REFERENCES clause must spell a
    // table as its definition does.
    QHash<QString, QStringList> parents;
    for (const QString& t : db.tables())
        for (const auto& fk : db.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(t))))
            parents[t].append(fk.at(2).toString());
    QSet<QString> result{root};
    bool grown = true;
    // The hash has no useful order, so a child can come up before its parent. If Inspektion is
    // visited before Zustand has been added, it is picked up in the next pass. The set only grows,
    // and a pass that adds nothing ends the loop.
    while (grown) {
        grown = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (!result.contains(it.key()))
                for (const QString& p : it.value())
                    if (result.contains(p)) {
                        // One parent in the set is enough. The delete action of the key is not
                        // looked at, so a table linked with SET NULL would count as dependent too.
                        result.insert(it.key());
                        grown = true;
                        break;
                    }
    }
    return result;
}

// Empty tables get an entry of 0, so the counts before and after a delete cover the same tables.
QHash<QString, int> rowCounts(ProjectDb& db)
{
    QHash<QString, int> counts;
    for (const QString& t : db.tables())
        counts[t] = db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(t))).toInt();
    return counts;
}

} // namespace

TEST(Cascade, DeletingThePropertyEmptiesEveryDependentTable)
{
    ProjectDb db(copyToTemp(samplePath(), QStringLiteral("cascade.fq7")));
    // SQLite enforces foreign keys per connection and only when told to. Without this, the delete
    // would remove the properties alone.
    ASSERT_EQ(db.value("PRAGMA foreign_keys").toInt(), 1);
    const QSet<QString> dependent = dependentTables(db, QStringLiteral("Liegenschaft"));
    // The set is computed from the schema, so a lost foreign key would quietly shrink it. These
    // names pin the tables that must be in it.
    for (const char* t :
         {"Untersuchung", "Untersuchungstag", "UHaltung", "Zustand", "Inspektion", "USchacht",
          "Zustand_Schacht", "Inspektion_Schacht", "Film", "FilmObjekt", "FilmOffsets", "AuswahlHaltung"})
        EXPECT_TRUE(dependent.contains(QString::fromLatin1(t))) << t;

    const QHash<QString, int> before = rowCounts(db);
    // A table that was empty from the start would pass the check for 0 rows without proving
    // anything.
    for (const QString& t : dependent)
        ASSERT_GT(before.value(t), 0) << "the sample fills " << t.toStdString();

    // An empty string from exec means success; otherwise it holds the error.
    ASSERT_EQ(db.exec("DELETE FROM Liegenschaft"), "");

    const QHash<QString, int> after = rowCounts(db);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (dependent.contains(it.key()))
            EXPECT_EQ(it.value(), 0) << it.key().toStdString();
        else
            EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString();
    }
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").isEmpty());
}

TEST(Cascade, DeletingASectionTakesItsRunsObservationsAndSelectionMembers)
{
    ProjectDb db(copyToTemp(samplePath(), QStringLiteral("cascade-section.fq7")));
    const int runs = db.value("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = 1").toInt();
    ASSERT_EQ(runs, 2);
    const int observations = db.value("SELECT COUNT(*) FROM Inspektion").toInt();
    // Counted before the delete, because afterwards the inner query finds no runs of the section.
    const int ofSection = db.value("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (SELECT ID FROM "
                                   "Zustand WHERE UHaltungID = 1)")
                              .toInt();
    ASSERT_GT(ofSection, 0);
    ASSERT_EQ(db.exec("DELETE FROM UHaltung WHERE ID = 1"), "");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = 1").toInt(), 0);
    // The total must drop by exactly the observations of this section, which shows that those of
    // other sections survive.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion").toInt(), observations - ofSection);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM AuswahlHaltung WHERE HaltungID = 1").toInt(), 0);
    // Only the membership goes; the selection itself stays.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Auswahl").toInt(), 1);
}

TEST(Cascade, TheRunsOfASectionAreDeletedByTheirParentsKey)
{
    // What DeleteZustand does: the runs of one section, with their observations.
    ProjectDb db(copyToTemp(samplePath(), QStringLiteral("cascade-runs.fq7")));
    ASSERT_EQ(db.exec("DELETE FROM Zustand WHERE (UHaltungID = 3)"), "");
    // The runs are given by number, since no row is left that links them to section 3.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (4, 5)").toInt(), 0);
    // The cascade runs downwards only, so the section outlives its runs.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM UHaltung WHERE ID = 3").toInt(), 1);
    ASSERT_EQ(db.exec("DELETE FROM Zustand_Schacht WHERE (USchachtID = 3)"), "");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID = 3").toInt(), 0);
}

TEST(Cascade, ARowCannotHangBelowAMissingParent)
{
    // The inserts below use ID 1 throughout and need a file where it is free. The refused insert
    // must leave no row either, as its ID is used again.
    ProjectDb db(copyToTemp(templatePath(), QStringLiteral("orphan.fq7")));
    EXPECT_NE(db.exec("INSERT INTO Untersuchung (ID, LiegenID, Name) VALUES (1, 99, 'U')"), "");
    // Links outside the hierarchy may hold 0 or Null for "none".
    ASSERT_EQ(
        db.exec(
            "INSERT INTO Liegenschaft (ID) VALUES (1); INSERT INTO Untersuchung (ID, LiegenID) VALUES (1, 1);"
            "INSERT INTO UHaltung (ID, UntersuchungID, ImportID) VALUES (1, 1, 0);"
            "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID) VALUES (1, 1, 0);"
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID) VALUES (1, 1, 424242);"),
        "");
}
