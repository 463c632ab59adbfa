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

#include "errors/EntityNames.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ado {
class Statement;
}

namespace checks {

class ObservationNames final : public EntityNames {
public:
    // Without a budget (budgeted False) every observation named is read by the statement, however
    // many are named: what the check holds does not grow with the names it logs (the check after
    // an import, where one run may hold a million observations).
    explicit ObservationNames(bool budgeted = true);
    ~ObservationNames() override;
    ObservationNames(const ObservationNames&) = delete;
    ObservationNames& operator=(const ObservationNames&) = delete;

    QString FullName(int16_t tabNr, int32_t id) override;
    QString AuswahlName(int32_t id) override;

private:
    struct Kind {
        const char* recordset;
        const char* table; // the table of the observations it names
        int lookups = 0;
        int budget = -1; // -1: not known yet
        QString statement;
        std::shared_ptr<ado::Statement> prepared; // the statement, prepared once for the check
    };
    std::optional<QString> lookup(Kind& kind, int32_t id);

    EntityNames* m_previous = nullptr;
    bool m_installed = false;
    bool m_budgeted = true;
    std::array<Kind, 2> m_kinds{
        Kind{"rsFullInspektionstextName", "Inspektion", 0, -1, QString(), nullptr},
        Kind{"rsFullInspektionsText_SchachtName", "Inspektion_Schacht", 0, -1, QString(), nullptr}};
};

} // namespace checks
