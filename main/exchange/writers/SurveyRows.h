#pragma once
// The rows of one table that the condition-data writer reads for the survey it writes: read once,
// by one query bound to the survey's id, into a read-only recordset of the writer's own, in the
// order of the program's shared recordset of the table (the statement orders them by their parent
// first, and then as that recordset does). The program's shared recordsets are not read, filtered
// or moved, so an export costs by the rows of its survey, whatever else the project holds.
//
// The rows of one parent (a section's runs, a run's observations) are walked from the first to the
// last, found by the parent's id without a filter; a column of the current row is looked up by its
// name once (without regard to case, as the recordset looks it up) and read by its position after.
//
//     SurveyRows runs;
//     runs.read(QStringLiteral("SELECT Zustand.* FROM Zustand WHERE ... ORDER BY UHaltungID, ID"),
//     {surveyId},
//               "UHaltungID");
//     for (runs.selectParent(sectionId); !runs.atEnd(); runs.next())
//         use(runs("InspRichtung"));
//
// Failures: the read raises as Connection::execute raises; a column the rows lack raises as the
// recordset raises for it (err::ItemNotFound).

#include "ado/Recordset.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <unordered_map>
#include <utility>

class SurveyRows {
public:
    // Reads the rows of the statement (Jet) with the values bound; parentColumn names the column by
    // which the statement orders them first (nullptr: the rows have no parent, selectAll walks
    // them). The rows of an earlier read go. Nothing is selected afterwards.
    void read(const QString& statement, const QVariantList& values, const char* parentColumn);
    // Selects the rows of that parent (none when it has none) and moves to the first; the count.
    int32_t selectParent(int32_t parentId);
    // Selects every row and moves to the first; the count.
    int32_t selectAll();
    int32_t count() const { return m_count; }
    // Moves to the first row selected again.
    void first();
    bool atEnd() const { return m_pos >= m_count; }
    void next();
    // Moves to the row of that ID among the rows selected; False when none has it (the current row
    // is then the one before the call).
    bool findId(int32_t id);
    // A column of the current row (Null as an invalid QVariant). The name is a literal of the
    // writer's: it is looked up once for each spelling.
    QVariant operator()(const char* column) const;

private:
    void moveTo(int index);
    int columnOf(const char* column) const;

    ado::RecordsetPtr m_rs;
    QHash<int32_t, std::pair<int, int>> m_parents; // first row (from 0) and count, by parent id
    QHash<int32_t, int> m_byId;                    // the row of each ID, once findId asked
    int m_first = 0;                               // the selection: its first row, count, current
    int m_count = 0;
    int m_pos = 0;
    // The position of each spelling's column, by the spelling's address; the last ones asked in a
    // small table by the address's bits (a hit costs a comparison).
    mutable std::unordered_map<const char*, int> m_columns;
    struct Recent {
        const char* name = nullptr;
        int index = -1;
    };
    static constexpr size_t kRecent = 256;
    mutable Recent m_recent[kRecent];
};
