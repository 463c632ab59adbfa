#pragma once
// The names of observations in the error-log rows of a whole-project check. While an
// ObservationNames lives, it is the project's name source (ErrorMessage::SetEntityNames): the name
// of a section or manhole observation (tables 5 and 10) is read from the database for each
// observation named, through the statement of its full-name recordset restricted to that
// observation, instead of the whole recordset being read again first. A check names a few of the
// observations it checks; once it has named as many as a tenth of a recordset's rows (of its
// table's, while the recordset has not read them), the rest come from the project's name source as
// before (which reads the recordset again, once). So do the names of every other table, those of
// an observation that the statement does not give, and all names while the full-name recordset is
// filtered.
//
// The observation a check holds while it checks it (HeldRow: a row of a grouped view of the shared
// observation recordset) is named by the same statement from the values of the row held, with that
// one row in place of the observation table, instead of from its row in the file. A check walks
// the observations of a run in the order of their stations (or codes); where that is not the order
// of their rows in the file (a long section of a fixed-column file, whose six-column station starts
// again at 0 every 1000 m), a name read from the file needs pages of the file of its own, and for a
// run of a million observations more of them than the page cache keeps beside the rows the check
// writes. The values held are those the recordset read from the file (a pending edit is not seen).
//
// With the names of the runs at hand (runNames: a whole-project check, whose name maps answer for
// the runs at no cost; or a check without a budget, which reads the name of each run once, as
// below), a held observation is named without the statement: its full name is the name of its run
// (which the log gives a run), "/", its code ("<NULL>" without one), " (", its station as CStr
// writes it ("<NULL>" without one) and ")", as the statement joins them; "<NULL>" when the run's
// name is Null. An observation whose run has no name (a run without its section, say), or whose
// values are not of the kinds this reads, is named by the statement as before.
//
// Without a budget and without the names of the runs at hand (the check of an import, which names
// what it checks of a project of any size), a record of any other table is named by the statement
// of its full-name recordset restricted to that record while the recordset has not read its rows,
// the record named last remembered (a run whose observations are named one after another): the
// names of every run or section of the project are not read for those of one delivery. (A
// classification run names all it logs, with the names of its runs from the project's name maps.)

#include "errors/EntityNames.h"
#include "errors/ErrorType.h"

#include "ado/RowGroups.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace ado {
class Statement;
}

namespace checks {

// Whether a recordset shows all its rows (no filter), as reading rows in its stead requires.
bool showsAllRows(const ado::Recordset& rs);

class ObservationNames final : public EntityNames {
public:
    // Without a budget (budgeted False) every observation named is read by the statement, however
    // many are named: what the check holds does not grow with the names it logs (the check after
    // an import, where one run may hold a million observations).
    explicit ObservationNames(bool budgeted = true, bool runNames = false);
    ~ObservationNames() override;
    ObservationNames(const ObservationNames&) = delete;
    ObservationNames& operator=(const ObservationNames&) = delete;

    QString FullName(int16_t tabNr, int32_t id) override;
    QString AuswahlName(int32_t id) override;

    // The observation (of table tabNr, with the id given) that a check holds as row of the grouped
    // view groups while one lives (held rows nest; the innermost counts).
    class HeldRow {
    public:
        HeldRow(int16_t tabNr, int32_t id, const ado::RowGroups& groups, ado::RowView row);
        ~HeldRow();
        HeldRow(const HeldRow&) = delete;
        HeldRow& operator=(const HeldRow&) = delete;

    private:
        friend class ObservationNames;
        int16_t m_tabNr;
        int32_t m_id;
        const ado::RowGroups& m_groups;
        ado::RowView m_row;
        const HeldRow* m_outer;
    };

private:
    struct Kind {
        Kind(const char* names, const char* observations, int16_t runTab, const char* runKey,
             const char* codes, const char* codeKey)
            : recordset(names), table(observations), runTabNr(runTab), runColumn(runKey), codeTable(codes),
              codeColumn(codeKey)
        {
        }
        const char* recordset;
        const char* table;     // the table of the observations it names
        int16_t runTabNr;      // the table of their runs (as the error log numbers it)
        const char* runColumn; // the observation's column of its run
        const char* codeTable; // the codes, and the observation's column of its code
        const char* codeColumn;
        // The code texts by their id, read at the first name put together (Null: a code without text).
        std::optional<QHash<int32_t, QVariant>> codes;
        int lookups = 0;
        int budget = -1; // -1: not known yet
        QString source;  // of the full-name recordset
        QString statement;
        std::shared_ptr<ado::Statement> prepared; // the statement, prepared once for the check
        // The statement on one held row: the columns of the observation table it reads, whose
        // values it takes in this order; not tried yet, or not to be used (empty columns).
        std::optional<QStringList> heldColumns;
        QString heldStatement;
        std::shared_ptr<ado::Statement> heldPrepared;
    };
    std::optional<QString> lookup(Kind& kind, int32_t id, const HeldRow* held);
    // The values of the held row that the statement on one row takes (prepared on first use); False
    // when the statement cannot name the row so (the name is then read from the file).
    static bool heldValues(Kind& kind, const HeldRow& held, QVariantList& values);
    // The name of a held observation put together from its run's name, code and station; nothing
    // when it is not to be put together so.
    std::optional<QString> composed(Kind& kind, const HeldRow& held);

    // The name of a record of another table (or of an observation not held), read by the statement
    // of its full-name recordset restricted to that record, while that recordset has not read its
    // rows; nothing when it is not to be read so (the project's names then answer).
    std::optional<QString> oneByOne(int16_t tabNr, int32_t id);
    struct OneByOne {
        QString statement;
        std::shared_ptr<ado::Statement> prepared;
        bool unusable = false;
        std::optional<std::pair<int32_t, QString>> last; // the record named last (a run, over and over)
    };
    std::array<OneByOne, 11> m_oneByOne; // by the table's number

    EntityNames* m_previous = nullptr;
    bool m_installed = false;
    bool m_budgeted = true;
    bool m_runNames = false;
    bool m_composed = false; // a held observation's name is put together from its run's name
    std::array<Kind, 2> m_kinds{Kind{"rsFullInspektionstextName", "Inspektion", int16_t(TabNr::Zustand),
                                     "ZustandID", "Kuerzel", "KuerzelID"},
                                Kind{"rsFullInspektionsText_SchachtName", "Inspektion_Schacht",
                                     int16_t(TabNr::Zustand_Schacht), "Zustand_SchachtID", "Kuerzel_Schacht",
                                     "Kuerzel_SchachtID"}};
};

} // namespace checks
