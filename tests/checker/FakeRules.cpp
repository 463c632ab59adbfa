#include "FakeRules.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "records/TabInspektion.h"
#include "records/TabInspektionSchacht.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

namespace checkertest {

namespace {

constexpr int32_t kSectionNumber = 211;
constexpr int32_t kManholeNumber = 297;

// Null counts as passing and is ruled out before the text is compared. The match is exact, and the
// queries in CheckByZustand use the same literal, so both ways of checking must be changed
// together.
bool failing(const QVariant& bemerkung)
{
    return !basic::IsNull(bemerkung) && bemerkung.toString() == QLatin1String("FEHLER");
}

// The failing observations of a run, each logged.
int16_t failRun(const QString& sql, int32_t lZustandId, int32_t number, TabNr table, bool bLogRequ)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql, {lZustandId});
    int16_t count = 0;
    for (; !rs->eof(); rs->moveNext()) {
        // Counted before bLogRequ is looked at, so the result is the same whether or not the
        // failures are logged.
        ++count;
        if (bLogRequ)
            ErrorLogger::instance().LogCheckError(number, table, basic::CLng(rs->value(0)));
    }
    return count;
}

class SectionRules final : public InspektionRules {
public:
    explicit SectionRules(std::shared_ptr<RuleLog> log) : m_log(std::move(log)) {}
    int16_t CheckRecord(TabInspektion& inspektion, FehlerArray& iArrFehler, bool bLogRequ, VerdictSink*,
                        int32_t fqIBVersion) override
    {
        // The caller's array is replaced before the verdict, so nothing from an earlier record
        // stays in it; a failure shows only in the return value.
        iArrFehler = FehlerArray(1, 0);
        const int32_t id = basic::CLng(inspektion.Value(QStringLiteral("ID")));
        // Noted ahead of the verdict, so passing observations appear in the log too.
        m_log->calls.append({false, false, id, fqIBVersion});
        if (!failing(inspektion.Value(QStringLiteral("Bemerkung"))))
            return 0;
        if (bLogRequ)
            ErrorLogger::instance().LogCheckError(kSectionNumber, TabNr::Inspektion, id);
        return 1;
    }
    int16_t CheckFields(TabInspektion&, int32_t, const ado::FieldList&, FehlerArray&, VerdictSink*,
                        int32_t) override
    {
        return 0;
    }
    int16_t CheckByZustand(TabInspektion&, int32_t lZustandId, bool bLogRequ, VerdictSink*, bool,
                           int32_t fqIBVersion) override
    {
        m_log->calls.append({false, true, lZustandId, fqIBVersion});
        // A positive perRun replaces the query, so the run's rows don't matter; the call has
        // already been noted.
        if (m_log->perRun > 0)
            return m_log->perRun;
        return failRun(
            QStringLiteral("SELECT ID FROM Inspektion WHERE ZustandID = ? AND Bemerkung = 'FEHLER' "
                           "ORDER BY ID"),
            lZustandId, kSectionNumber, TabNr::Inspektion, bLogRequ);
    }
    int16_t checkTabelle(TabInspektion&, int32_t) override { return 0; }

private:
    std::shared_ptr<RuleLog> m_log;
};

class ManholeRules final : public InspektionSchachtRules {
public:
    explicit ManholeRules(std::shared_ptr<RuleLog> log) : m_log(std::move(log)) {}
    int16_t CheckRecord(TabInspektionSchacht& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                        VerdictSink*, int32_t fqIBVersion) override
    {
        iArrFehler = FehlerArray(1, 0);
        const int32_t id = basic::CLng(inspektion.Value(QStringLiteral("ID")));
        m_log->calls.append({true, false, id, fqIBVersion});
        if (!failing(inspektion.Value(QStringLiteral("Bemerkung"))))
            return 0;
        if (bLogRequ)
            ErrorLogger::instance().LogCheckError(kManholeNumber, TabNr::Inspektion_Schacht, id);
        return 1;
    }
    int16_t CheckFields(TabInspektionSchacht&, int32_t, const ado::FieldList&, FehlerArray&, VerdictSink*,
                        int32_t) override
    {
        return 0;
    }
    int16_t CheckByZustand(TabInspektionSchacht&, int32_t lZustandId, bool bLogRequ, VerdictSink*,
                           int32_t fqIBVersion, int32_t lPrevErrCount) override
    {
        m_log->calls.append({true, true, lZustandId, fqIBVersion});
        // Unlike the section rules, the result includes the errors counted so far: with
        // lPrevErrCount 5 and perRun 3 this returns 8, where SectionRules would return 3.
        if (m_log->perRun > 0)
            return int16_t(lPrevErrCount + m_log->perRun);
        return int16_t(
            lPrevErrCount +
            failRun(QStringLiteral("SELECT ID FROM Inspektion_Schacht WHERE Zustand_SchachtID = ? AND "
                                   "Bemerkung = 'FEHLER' ORDER BY ID"),
                    lZustandId, kManholeNumber, TabNr::Inspektion_Schacht, bLogRequ));
    }
    int16_t checkTabelle(TabInspektionSchacht&, int32_t) override { return 0; }

private:
    std::shared_ptr<RuleLog> m_log;
};

} // namespace

ScopedFakeRules::ScopedFakeRules() : m_log(std::make_shared<RuleLog>())
{
    m_previous = records::setInspektionRules(std::make_shared<SectionRules>(m_log));
    m_previousSchacht = records::setInspektionSchachtRules(std::make_shared<ManholeRules>(m_log));
}

// Scopes that overlap must end in reverse order of their creation, otherwise an outer scope's
// rules would be put back after it has gone.
ScopedFakeRules::~ScopedFakeRules()
{
    records::setInspektionRules(m_previous);
    records::setInspektionSchachtRules(m_previousSchacht);
}

QList<int32_t> ScopedFakeRules::runs(bool manhole) const
{
    QList<int32_t> ids;
    for (const RuleCall& call : m_log->calls) {
        // CheckRecord calls are left out because their id is an observation, not a run. Ids keep
        // the order of the calls, and a run checked twice appears twice.
        if (call.byZustand && call.manhole == manhole)
            ids.append(call.id);
    }
    return ids;
}

} // namespace checkertest
