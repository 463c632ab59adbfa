#pragma once
// What the record rules of a section observation read of it: its columns, its version's code
// catalogue, the check switches, the video reference of its run and the observation that follows
// it in its run. The rules are functions of this view, so they run alike on the shared observation
// recordset of a dialog or a check (RecordObservationView) and on a row a test makes up.

#include "checks/GroupCache.h"

#include "ado/RowGroups.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

class TabInspektion;

namespace checks {

// Where an observation stands in its run, and the code of the one that follows it.
struct FollowingObservation {
    enum class Position {
        NoRows,   // the run has no observations
        NotFound, // the checked observation is not among them
        Last,     // it is the last one
        HasNext,  // another observation follows it
    };
    Position position = Position::NoRows;
    QVariant kuerzelId; // the code id of the following observation
};

class SectionObservationView {
public:
    virtual ~SectionObservationView() = default;
    // The ISYBAU version the observation is checked by (1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006).
    virtual int32_t version() const = 0;
    // A column of the observation; Null when it is Null.
    virtual QVariant value(const QString& column) = 0;
    // Whether the column is Null (as IsNull of its value).
    virtual bool isNull(const QString& column);
    // Whether the switchable check of a number is on (numbers without a switch are always on).
    virtual bool switchOn(int32_t number) = 0;

    // ---- The code catalogue of the version -------------------------------------------------------
    // The id of a code text; 0 when the catalogue has no such code.
    virtual int32_t codeId(const QString& code) = 0;
    // The code text of an id; empty for Null or an unknown id.
    virtual QString codeText(const QVariant& id) = 0;
    // The code text of an id in the ISYBAU 2001 catalogue, whatever the version.
    virtual QString codeText01(const QVariant& id) = 0;
    // The main code of an ISYBAU 2006 code id ("BDC" of "BDC-Z"); empty for Null or an unknown id.
    virtual QString mainCode06(const QVariant& id) = 0;
    // Whether the code needs its first or second numeric supplement.
    virtual bool needsNumZusatz1(int32_t id) = 0;
    virtual bool needsNumZusatz2(int32_t id) = 0;
    // The units of the code's two numeric supplements; empty when it has none.
    virtual QString unitNumZusatz1(const QVariant& id) = 0;
    virtual QString unitNumZusatz2(const QVariant& id) = 0;

    // ---- Around the observation --------------------------------------------------------------------
    // The kind of video reference of the observation's run (ArtVideoAblReferenz); Null when the run
    // has none or is not found.
    virtual QVariant videoReference() = 0;
    // The observation that follows this one in its run, in the order of position, time code and
    // code id.
    virtual FollowingObservation following() = 0;
    // Whether the supplement of the supplement table (a fixed table name, never taken from the data)
    // needs a quantification; no value when the table does not list it.
    virtual std::optional<bool> quantificationNeeded(const QString& table, const QVariant& supplement) = 0;
};

// What the views over the observations of a record class instance share: the catalogue of its
// stored version, the program's check switches and the project's supplement tables.
class TabObservationView : public SectionObservationView {
public:
    int32_t version() const override;
    bool switchOn(int32_t number) override;
    int32_t codeId(const QString& code) override;
    QString codeText(const QVariant& id) override;
    QString codeText01(const QVariant& id) override;
    QString mainCode06(const QVariant& id) override;
    bool needsNumZusatz1(int32_t id) override;
    bool needsNumZusatz2(int32_t id) override;
    QString unitNumZusatz1(const QVariant& id) override;
    QString unitNumZusatz2(const QVariant& id) override;
    std::optional<bool> quantificationNeeded(const QString& table, const QVariant& supplement) override;

protected:
    explicit TabObservationView(TabInspektion& insp) : m_insp(insp) {}
    TabInspektion& m_insp;
};

// The current observation of a record class instance (the dialogs' record and field checks).
class RecordObservationView final : public TabObservationView {
public:
    explicit RecordObservationView(TabInspektion& insp) : TabObservationView(insp) {}

    QVariant value(const QString& column) override;
    QVariant videoReference() override;
    FollowingObservation following() override;
};

// One observation of a run among the rows the instance's recordset holds, read through a grouped
// row view (the whole run's record check): the recordset does not move. The row's values are the
// values held for the database row; the run's video reference and the run's order for the
// following observation are read once per run.
class RunRowObservationView final : public TabObservationView {
public:
    RunRowObservationView(TabInspektion& insp, const ado::RowGroups& rows, int32_t runId);
    ~RunRowObservationView() override;
    void setRow(ado::RowView row) { m_row = row; }

    QVariant value(const QString& column) override;
    bool isNull(const QString& column) override;
    QVariant videoReference() override;
    FollowingObservation following() override;

private:
    const ado::RowGroups& m_rows;
    int32_t m_runId;
    ado::RowView m_row;
    std::unique_ptr<ColumnPositions> m_ownColumns;
    ColumnPositions& m_columns;
    std::optional<QVariant> m_videoReference;
    std::unique_ptr<ado::RowGroups> m_runOrder; // its own view of the run's order, outside a check
    const ado::RowGroups* m_runOrderView = nullptr;
    ado::RowGroup m_runInOrder;
};

} // namespace checks
