/*
 * Coded observations of a section run are read, written and checked here over a recordset shared
 * with other instances. Record handling comes from RecordFrame, code lookups go to the catalogue
 * chosen by the stored ISYBAU version, and checks are passed to the registered observation rules
 * together with this instance. Change events of the shared recordset only set a flag; the run
 * snapshot is read again when it is next requested. A second flag holds back field writes and
 * saves after a failed AddNew, so callers must look at AddNew's result before they fill in a row.
 */
#include "TabInspektion.h"

#include "Bewertungsspalten.h"
#include "InspektionRules.h"

#include "codes/CodeIdScope.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "ado/Command.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/ErrorTraps.h"

using namespace records;

namespace {

// Position decides first and the time code only breaks ties, from hours down to the half frame. Of
// two rows at 12.5 with 0:01:10 and 0:01:05, the one at 0:01:05 comes first.
const QString kSnapshotSort =
    QStringLiteral("Stationierung ASC, TmcStd ASC, TmcMin ASC, TmcSec ASC,TmcVollHalb ASC, KuerzelID ASC");

// The rules are fetched on each call and not kept. With none registered, the caller gets the error
// MemberNotFound under this class's error source instead of a null pointer being followed.
InspektionRules& rulesOf(const RecordTraits& traits)
{
    if (InspektionRules* rules = inspektionRules())
        return *rules;
    throw com::vbError(com::vberr::MemberNotFound, traits.errorSource());
}

// The section code catalogue of an ISYBAU version, as the observation class reads it. The version's
// catalogue is picked once (catalogueOf); each member asks it.
class SectionCatalogue {
public:
    virtual ~SectionCatalogue() = default;
    virtual int32_t Id(const QString& strKuerzel) const = 0;
    // The id is passed as a QVariant here and in the unit lookups, so a Null column value can be
    // handed on without converting it first.
    virtual QString Kuerzel(const QVariant& varId) const = 0;
    virtual bool NumZusatz1(int32_t lId) const = 0;
    virtual bool NumZusatz2(int32_t lId) const = 0;
    virtual QString DimNumZusatz1(const QVariant& varId) const = 0;
    virtual QString DimNumZusatz2(const QVariant& varId) const = 0;
};

// ISYBAU 96 (KuerzelTab) and 2001 (KuerzelTab01).
template <class Tab> class CatalogueOf9601 : public SectionCatalogue {
public:
    int32_t Id(const QString& strKuerzel) const override { return Tab().Id(strKuerzel); }
    QString Kuerzel(const QVariant& varId) const override { return Tab().GetKuerzel(varId); }
    bool NumZusatz1(int32_t lId) const override { return Tab().GetNumZusatz1ById(lId); }
    bool NumZusatz2(int32_t lId) const override { return Tab().GetNumZusatz2ById(lId); }
    QString DimNumZusatz1(const QVariant& varId) const override { return Tab().GetDimNumZusatz1ById(varId); }
    QString DimNumZusatz2(const QVariant& varId) const override { return Tab().GetDimNumZusatz2ById(varId); }
};

// ISYBAU 2006: codes are searched whole; the units come from the details (empty for Null or an id
// that is not found).
class CatalogueOf06 : public SectionCatalogue {
public:
    int32_t Id(const QString& strKuerzel) const override { return KuerzelTab06().IdA(strKuerzel); }
    QString Kuerzel(const QVariant& varId) const override { return KuerzelTab06().GetKuerzel(varId); }
    bool NumZusatz1(int32_t lId) const override { return KuerzelTab06().GetNumZusatz1ById(lId); }
    bool NumZusatz2(int32_t lId) const override { return KuerzelTab06().GetNumZusatz2ById(lId); }
    QString DimNumZusatz1(const QVariant& varId) const override { return dim(varId, false); }
    QString DimNumZusatz2(const QVariant& varId) const override { return dim(varId, true); }

private:
    static QString dim(const QVariant& varId, bool second)
    {
        // Null is answered before the conversion to a number, and an unknown id before the details
        // are read, so both give an empty unit.
        if (basic::IsNull(varId))
            return QString();
        const std::optional<codes::SectionCodeDetails> d = KuerzelTab06().DetailsById(basic::CLng(varId));
        if (!d)
            return QString();
        return second ? d->dimZusatz2 : d->dimZusatz1;
    }
};

// A version the observation has not been given (0) or does not know: no code has an id, the
// numeric addition 1 is read from the 2006 catalogue and everything else from the 96 catalogue,
// as the members always did.
class CatalogueOfNoVersion : public CatalogueOf9601<KuerzelTab> {
public:
    int32_t Id(const QString&) const override { return 0; }
    bool NumZusatz1(int32_t lId) const override { return KuerzelTab06().GetNumZusatz1ById(lId); }
};

// The catalogue objects hold no data and live until the program ends, so the returned reference
// can be shared by all instances. Version 2, for example, gives c01, while 0 or 7 gives none.
const SectionCatalogue& catalogueOf(int32_t version)
{
    static const CatalogueOf9601<KuerzelTab> c96;
    static const CatalogueOf9601<KuerzelTab01> c01;
    static const CatalogueOf06 c06;
    static const CatalogueOfNoVersion none;
    switch (version) {
    case 1:
        return c96;
    case 2:
        return c01;
    case 3:
        return c06;
    default:
        return none;
    }
}

} // namespace

// The event handler captures this instance, so the connection is kept as a member and has to be
// cut before the instance goes. The snapshot is created closed and is opened only when a caller
// first asks for a run.
TabInspektion::TabInspektion() : RecordFrame(Klasse::Inspektion)
{
    m_rsZustand = catalogue().rs(QStringLiteral("rsZustand"));
    m_snapshot = ado::Recordset::create();
    m_recordChange = m_rs->onRecordChangeComplete(nullptr, [this](ado::EventReasonEnum, int,
                                                                  const ado::Error*, ado::EventStatusEnum&,
                                                                  ado::Recordset*) { onRecordChange(); });
}

TabInspektion::~TabInspektion()
{
    // Cut first, while all members still exist: a later change in the shared recordset must not
    // call into a destroyed instance.
    m_recordChange.disconnect();
}

void TabInspektion::onRecordChange()
{
    // No reading happens inside the event. Ten changes in a row therefore cost one new read, at
    // the next OpenInspektionenByZustand.
    m_changed = true;
}

void TabInspektion::SetBewertungNull(bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen)
{
    ResetObservationResults(rs(), bKeepManSKXv, bAutoBew, bBewLoeschen);
}

void TabInspektion::setParentId(int32_t lId)
{
    // Choosing a parent positions the recordset on purpose, so the current row is no longer a
    // leftover of a failed AddNew and may be written again.
    m_writesBlocked = false;
    RecordFrame::setParentId(lId);
}

QString TabInspektion::ParentIdColumn() const
{
    return QStringLiteral("ZustandID");
}

void TabInspektion::setValue(const QString& strField, const QVariant& value)
{
    // The write is dropped without an error; a caller that ignored AddNew's False notices nothing
    // here.
    if (m_writesBlocked)
        return;
    RecordFrame::setValue(strField, value);
}

void TabInspektion::setZustandRecordset(const ado::RecordsetPtr& rs)
{
    // The move comes before the assignment: if it raises, the previous run recordset stays in use.
    rs->moveFirst();
    m_rsZustand = rs;
}

bool TabInspektion::Update()
{
    if (m_writesBlocked)
        return false;
    return RecordFrame::Update();
}

bool TabInspektion::AddNew()
{
    ado::Recordset& r = rs();
    // Blocked from the start and released only once the new row has its Id, so both failure exits
    // leave the block in place without setting it themselves.
    m_writesBlocked = true;
    try {
        r.addNew();
    } catch (...) {
        return false; // no row was added: the current row is another observation
    }
    try {
        r.setValue(QStringLiteral("Id"), NextId());
    } catch (...) {
        // a row without its Id must not be saved by a later move
        com::IgnoreComError([&] { r.cancelUpdate(); });
        return false;
    }
    m_writesBlocked = false;
    return true;
}

int32_t TabInspektion::GetKuerzelId(const QString& strKuerzel)
{
    const SectionCatalogue& c = catalogueOf(m_version);
    // The version goes along with the text because each catalogue assigns its own ids. The search
    // itself is handed over as a function, to be run when the cache needs it.
    return codes::CachedCodeId(m_version, strKuerzel, [&] { return c.Id(strKuerzel); });
}

QString TabInspektion::GetKuerzel(const QVariant& varId)
{
    return catalogueOf(m_version).Kuerzel(varId);
}

bool TabInspektion::FindById(int32_t lID)
{
    m_writesBlocked = false;
    return RecordFrame::FindById(lID);
}

bool TabInspektion::Delete(int32_t lID)
{
    m_writesBlocked = false;
    return RecordFrame::Delete(lID);
}

int16_t TabInspektion::Check(bool bCancelOnError, bool /*bDoLogging*/, int32_t fqIBVersion)
{
    // After a failed AddNew the current row is another observation: it is neither checked nor
    // saved on behalf of the observation that was never added.
    if (m_writesBlocked)
        return 0;
    FehlerArray findings;
    // The null sink sends the verdict into DatensatzOK of the row, so the check has to run before
    // the row is saved. The list of findings is only needed for the call; the count decides what
    // follows.
    const int16_t count = CheckRecord(findings, true, nullptr, fqIBVersion);
    ado::Recordset& r = rs();
    // With two findings, bCancelOnError discards the pending changes; without it the row is saved
    // together with its negative verdict.
    if (bCancelOnError && count > 0)
        r.cancelUpdate();
    else
        r.update();
    if (basic::IsNull(Value(QStringLiteral("KuerzelID")))) {
        const QString kuerzel = basic::IsNull(mvarKuerzel) ? QString() : mvarKuerzel.toString();
        ErrorLogger::instance().LogImportError(GlobalVars::instance().mReader.get(), m_rs,
                                               QStringLiteral("Kürzel '") + kuerzel +
                                                   QStringLiteral("' nicht definiert in Tabelle 'Kuerzel'"),
                                               QStringLiteral("Kuerzel"));
        // The unresolved code has been logged as an import problem, so the findings counted above
        // are not returned as well.
        return 0;
    }
    return count;
}

// Asks the database through a join instead of searching the run recordset, so no shared recordset
// is moved. A run without a matching UHaltung row drops out of the inner join and gives 0, as does
// a Null UntersuchungID.
int32_t TabInspektion::GetUntersuchungId()
{
    const int32_t zustand = basic::CLng(Value(QStringLiteral("ZustandID")));
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Zustand.ID, UHaltung.UntersuchungID ") +
            QStringLiteral("FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID ") +
            QStringLiteral("WHERE (((Zustand.ID)=?));"),
        QVariantList{zustand});
    if (q->bof() && q->eof())
        return 0;
    const QVariant survey = q->value(QStringLiteral("UntersuchungID"));
    return basic::IsNull(survey) ? 0 : basic::CLng(survey);
}

// The rules receive this instance and read the row, the version and the snapshot through its
// public members, so a change to those members also affects the checks.
int16_t TabInspektion::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                                   int32_t fqIBVersion)
{
    return rulesOf(m_traits).CheckRecord(*this, iArrFehler, bLogRequ, fqBool, fqIBVersion);
}

int16_t TabInspektion::CheckByZustand(int32_t lZustandId, bool bLogRequ, VerdictSink* fqBool,
                                      bool bCheckRecord, int32_t fqIBVersion)
{
    return rulesOf(m_traits).CheckByZustand(*this, lZustandId, bLogRequ, fqBool, bCheckRecord, fqIBVersion);
}

int16_t TabInspektion::checkTabelle(int32_t fqIBVersion)
{
    return rulesOf(m_traits).checkTabelle(*this, fqIBVersion);
}

int16_t TabInspektion::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                   VerdictSink* fqBool, int32_t fqIBVersion)
{
    return rulesOf(m_traits).CheckFields(*this, cFields, Fields, Fehler, fqBool, fqIBVersion);
}

bool TabInspektion::PruefStatus(int32_t iErrNr) const
{
    // The namespace has to be written out: the bare name would find this member again and call
    // itself without end.
    return records::PruefStatus(iErrNr);
}

// Decides in a fixed order whether the snapshot can be kept: a noted change forces a read, then a
// closed snapshot, then a different run. With run 7 in the snapshot, current run 8 reads anew,
// while 7 keeps the rows.
void TabInspektion::OpenInspektionenByZustand()
{
    ado::Recordset& r = rs();
    if (r.eof())
        r.moveFirst();
    const QVariant run = r.value(QStringLiteral("ZustandID"));
    const auto read = [&] {
        // An open ADO recordset cannot be opened a second time, so the old rows are released
        // first.
        if (m_snapshot->isOpen())
            m_snapshot->close();
        // The run's id is bound, not spliced into the text: one prepared statement serves every run.
        if (basic::IsNull(run)) {
            // In SQL a comparison with Null is never true, so this opens a snapshot without rows.
            // Callers still find an open recordset they can search.
            m_snapshot->open(QStringLiteral("SELECT * FROM Inspektion WHERE ZustandId = Null"),
                             catalogue().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        } else {
            const ado::CommandPtr command = ado::Command::create(
                QString(), QStringLiteral("SELECT * FROM Inspektion WHERE ZustandId = ?"));
            command->setActiveConnection(catalogue().connFQ());
            ado::Parameter id;
            id.type = ado::adInteger;
            id.value = basic::CLng(run);
            command->appendParameter(id);
            m_snapshot->open(command, ado::adOpenStatic, ado::adLockReadOnly);
        }
        m_snapshot->setSort(kSnapshotSort);
        // Noted only after opening and sorting have succeeded, so the stored run belongs to rows
        // that were really read.
        m_snapshotRun = run;
        ++m_snapshotReads;
    };
    if (m_changed) {
        read();
        // Cleared after the read, not before: if the read raises, the flag stays set and the next
        // call tries again.
        m_changed = false;
        return;
    }
    if (!m_snapshot->isOpen()) {
        read();
        return;
    }
    // Another run is current: a Null on either side counts as the same run. An open snapshot
    // without rows is read anew too when another run is current: it would otherwise answer for the
    // new run with the (empty) observations of the old one.
    if (!basic::IsNull(run) && !basic::IsNull(m_snapshotRun) &&
        basic::CLng(run) != basic::CLng(m_snapshotRun)) {
        read();
        return;
    }
    ado::Recordset& snapshot = *m_snapshot;
    // An empty recordset stands at both ends at once, and moving to its first row would raise an
    // error. Only a snapshot left behind its last row is moved back.
    if (snapshot.eof() && !snapshot.bof())
        snapshot.moveFirst();
}

// This lookup and the three below depend on the stored version, so setIBVersion has to be called
// before them when another version is to be checked.
bool TabInspektion::GetNumZusatz1ById(int32_t lId) const
{
    return catalogueOf(m_version).NumZusatz1(lId);
}

bool TabInspektion::GetNumZusatz2ById(int32_t lId) const
{
    return catalogueOf(m_version).NumZusatz2(lId);
}

QString TabInspektion::GetDimNumZusatz1ById(const QVariant& varId) const
{
    return catalogueOf(m_version).DimNumZusatz1(varId);
}

QString TabInspektion::GetDimNumZusatz2ById(const QVariant& varId) const
{
    return catalogueOf(m_version).DimNumZusatz2(varId);
}

// The argument is also an output: a caller that passes Null finds the row's position in it
// afterwards, while a value already given is kept and the row is not read.
int16_t TabInspektion::CheckStationierung(QVariant& varStationierung)
{
    if (basic::IsNull(varStationierung))
        varStationierung = Value(QStringLiteral("Stationierung"));
    return basic::IsNull(varStationierung) ? int16_t(fqErrStation) : int16_t(0);
}
