// The command catalogue of the data environment: members, identifiers, sources and parameters.
#include "core/data/DE.h"

#include <QSet>

#include <gtest/gtest.h>

// Names are compared case-folded because the lookups ignore case, so two commands differing only
// in case would be ambiguous.
TEST(Catalogue, Holds105CommandsOf103WithARecordset)
{
    const auto& commands = DE::commands();
    EXPECT_EQ(commands.size(), 105);
    QSet<QString> names;
    // Commands and recordsets draw on one set of identifiers: a recordset whose number equals that
    // of a command fails here just as two equal commands do.
    QSet<int> ids;
    int withRecordset = 0;
    for (const DECommand& c : commands) {
        EXPECT_FALSE(names.contains(c.name.toCaseFolded())) << c.name.toStdString();
        names.insert(c.name.toCaseFolded());
        EXPECT_FALSE(ids.contains(c.id)) << c.id;
        ids.insert(c.id);
        if (c.hasRecordset()) {
            ++withRecordset;
            // The recordset name keeps the spelling of the command behind the prefix, so UHaltung
            // gives rsUHaltung.
            EXPECT_EQ(c.recordset, QStringLiteral("rs") + c.name);
            EXPECT_FALSE(ids.contains(c.recordsetId)) << c.recordsetId;
            ids.insert(c.recordsetId);
        } else {
            // Zero stands for no recordset, and is therefore left out of the set of identifiers.
            EXPECT_EQ(c.recordsetId, 0);
        }
        EXPECT_FALSE(c.text.isEmpty()) << c.name.toStdString();
    }
    EXPECT_EQ(withRecordset, 103);
    // The connection and the two collections must not share a number with a command or recordset,
    // or a lookup by identifier would be ambiguous.
    EXPECT_FALSE(ids.contains(DE::ConnFQId));
    EXPECT_FALSE(ids.contains(DE::RecordsetsId));
    EXPECT_FALSE(ids.contains(DE::CommandsId));
    EXPECT_EQ(DE::ConnFQId, 1001);
}

TEST(Catalogue, MembersAreFoundByNameWithoutRegardToCaseAndByIdentifier)
{
    const struct {
        const char* name;
        int id;
        const char* recordset;
        int recordsetId;
    } cases[] = {
        {"Liegenschaft", 1014, "rsLiegenschaft", 1191},
        {"UHaltung", 1028, "rsUHaltung", 2227},
        {"TreeUntersuchung", 1134, "rsTreeUntersuchung", 2297},
        {"GridAnzahlHaltungenSchächte", 1687, "rsGridAnzahlHaltungenSchächte", 2151},
        {"FullHaltungNameByAuswahl", 1521, "rsFullHaltungNameByAuswahl", 1542},
        {"ArtSchutzzone06", 2276, "rsArtSchutzzone06", 2280},
    };
    for (const auto& c : cases) {
        // Upper-casing the decoded text also turns the ä of Schächte into Ä, so the lookup has to
        // fold letters beyond ASCII.
        const DECommand* byName = DE::commandByName(QString::fromUtf8(c.name).toUpper());
        ASSERT_NE(byName, nullptr) << c.name;
        EXPECT_EQ(byName->id, c.id);
        // Pointers are compared, not contents: the four ways of looking up must end at the same
        // catalogue entry.
        EXPECT_EQ(DE::commandById(c.id), byName);
        EXPECT_EQ(DE::commandByRecordsetName(QString::fromUtf8(c.recordset).toLower()), byName);
        EXPECT_EQ(DE::commandByRecordsetId(c.recordsetId), byName);
        EXPECT_EQ(byName->recordset, QString::fromUtf8(c.recordset));
    }
    EXPECT_EQ(DE::commandByName("Nichts"), nullptr);
    // 1001 is the identifier of connFQ, so it is taken but belongs to no command.
    EXPECT_EQ(DE::commandById(1001), nullptr);
}

TEST(Catalogue, DeleteCommandsHaveNoRecordsetAndOneParameterWithoutDefault)
{
    for (const auto& [name, id] :
         {std::pair{"DeleteZustand", 1197}, std::pair{"DeleteZustandSchacht", 1580}}) {
        const DECommand* c = DE::commandByName(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, id);
        EXPECT_FALSE(c->hasRecordset());
        // The size is asserted because the next lines index the first parameter.
        ASSERT_EQ(c->parameters.size(), 1);
        EXPECT_EQ(c->parameters[0].name, "ParentId");
        EXPECT_FALSE(c->parameters[0].defaultValue.has_value());
    }
    EXPECT_EQ(DE::commandByName("DeleteZustand")->text, "DELETE FROM Zustand WHERE (UHaltungID = @ParentId)");
}

TEST(Catalogue, ParametersByPositionWithTheirDefaults)
{
    const DECommand* oben = DE::commandByName("ZustandObenUnten");
    ASSERT_NE(oben, nullptr);
    ASSERT_EQ(oben->parameters.size(), 2);
    EXPECT_EQ(oben->parameters[0].name, "ParHaltungID");
    EXPECT_EQ(oben->parameters[1].name, "ParInspRichtung");
    // Comparing with a filled optional tells a default of "0" from having no default, as the
    // delete commands have.
    EXPECT_EQ(oben->parameters[1].defaultValue, std::optional<QString>("0"));
    EXPECT_EQ(oben->parameters[1].type, DEParameter::Type::Text);

    const DECommand* auswahl = DE::commandByName("FullHaltungNameByAuswahl");
    ASSERT_EQ(auswahl->parameters.size(), 1);
    EXPECT_EQ(auswahl->parameters[0].type, DEParameter::Type::Long);

    int withParameters = 0;
    for (const DECommand& c : DE::commands()) {
        if (!c.parameters.isEmpty())
            ++withParameters;
        // The search is case-sensitive, so a declared name must stand in the statement exactly as
        // it is spelled in the catalogue.
        for (const DEParameter& p : c.parameters)
            EXPECT_TRUE(c.text.contains(p.name)) << c.name.toStdString() << " " << p.name.toStdString();
    }
    // The 21 are the two delete commands and 19 commands with a recordset.
    EXPECT_EQ(withParameters, 21);
}

TEST(Catalogue, TableCommandsOpenTheWholeTable)
{
    const DECommand* c = DE::commandByName("ZustandSchacht");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->source, DECommand::Source::Table);
    EXPECT_EQ(c->text, "Zustand_Schacht");
    // A table command stores the bare table name, and statement() wraps it in a bracketed SELECT;
    // UHaltung below holds a full query, which comes back as a SELECT with its own order.
    EXPECT_EQ(c->statement(), "SELECT * FROM [Zustand_Schacht]");
    const DECommand* s = DE::commandByName("UHaltung");
    EXPECT_EQ(s->statement(), "SELECT UHaltung.* FROM UHaltung ORDER BY UntersuchungID,AnlagenTyp, Name");
}

TEST(Catalogue, ObservationStatementsKeepObservationsWhoseCodeIsMissing)
{
    for (const char* name :
         {"InspektionByZustand", "InspektionByZustandSchacht", "Alt_InspektionByZustand",
          "Alt_InspektionByZustandSchacht", "TreeInspektion", "TreeInspektionSchacht", "GridInspektion",
          "GridInspektionSchacht", "FullInspektionstextName", "FullInspektionsText_SchachtName"}) {
        const QString text = DE::commandByName(QString::fromLatin1(name))->text;
        // An inner join, written as a JOIN or as a comma list with an equality in WHERE, drops an
        // observation whose code has no row in the code table. The three patterns refuse these
        // spellings.
        EXPECT_FALSE(text.contains("Kuerzel_Schacht INNER JOIN")) << name;
        EXPECT_FALSE(text.contains("FROM Inspektion, Kuerzel")) << name;
        EXPECT_FALSE(text.contains("=[Kuerzel].[ID])")) << name;
    }
}
