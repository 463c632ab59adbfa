/*
 * Serves a classification run with rows the shared recordsets already hold and stores its results
 * in one transaction. Reads go through gruppen, which groups a recordset by a column once and
 * keeps the grouping, except for the selection query, which runs as SQL. The reading methods copy
 * rows into plain structs and hand out bookmarks; a result comes back with its bookmark through
 * aendern, waits in m_pending and leaves through schreibeBatch. The constructor begins the
 * transaction, so the object has to live as long as the run. After that festschreiben commits, or
 * verwerfen, reached on failure or from the destructor, rolls back and rereads what was changed.
 */
#include "classification96/BewertungsZeilen.h"

#include "core/data/DE.h"
#include "core/data/RunTransaction.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <algorithm>
#include <array>
#include <memory>

namespace bewertung {

namespace {

// These names lead to the shared recordset of a table for groupings, writers and the rereading
// after a rollback alike. A new Tabelle value needs a case here, since the empty name at the end
// stands for no recordset.
QString recordsetOf(Tabelle t)
{
    switch (t) {
    case Tabelle::UHaltung:
        return QStringLiteral("rsUHaltung");
    case Tabelle::Inspektion:
        return QStringLiteral("rsInspektion");
    case Tabelle::USchacht:
        return QStringLiteral("rsUSchacht");
    case Tabelle::InspektionSchacht:
        return QStringLiteral("rsInspektionSchacht");
    case Tabelle::Liegenschaft:
        return QStringLiteral("rsLiegenschaft");
    case Tabelle::Auswahl:
        return QStringLiteral("rsAuswahl");
    }
    return QString();
}

// Null becomes 0, so a caller cannot tell a missing number from a stored 0.
int32_t toLong(const QVariant& v)
{
    return basic::IsNull(v) ? 0 : basic::CLng(v);
}

// The positions of the influence-factor columns of a section or manhole, found once per walk.
struct EinflussSpalten {
    // Positions within the recordset behind g; they hold for rows of groupings over that same
    // recordset, whichever key column it is grouped by.
    int kanalart, medium, schutzzone, untergrund, grundwasserstand;
    explicit EinflussSpalten(const ado::RowGroups& g)
        : kanalart(g.column(QStringLiteral("KanalartID"))), medium(g.column(QStringLiteral("MediumID"))),
          schutzzone(g.column(QStringLiteral("SchutzzoneID"))),
          untergrund(g.column(QStringLiteral("UntergrundID"))),
          grundwasserstand(g.column(QStringLiteral("GrundwasserstandID")))
    {
    }
    // A template because sections and manholes have separate data types that share these five
    // members. The values are passed on as QVariant, so a Null stays a Null for the rules.
    template <class Daten> void lies(const ado::RowView& row, Daten& d) const
    {
        d.kanalartId = row.value(kanalart);
        d.mediumId = row.value(medium);
        d.schutzzoneId = row.value(schutzzone);
        d.untergrundId = row.value(untergrund);
        d.grundwasserstandId = row.value(grundwasserstand);
    }
};

} // namespace

int GemeinsameZeilen::Clone::col(const QString& name)
{
    const auto it = columns.find(name.constData());
    // The address alone is not proof of the name, so the text is compared too. On a mismatch the
    // column is looked up again and the entry for that address is replaced below.
    if (it != columns.end() && it->second.first == name)
        return it->second.second;
    const int index = rs->fields().indexOf(name);
    if (index < 0)
        rs->fields().item(name); // raises the data layer's error for an unknown column
    // names made afresh for each row would have new addresses every time: the entries are bounded
    if (columns.size() >= 512)
        columns.clear();
    // The stored QString shares the characters of the name passed in, which keeps the key's
    // address in use by this text as long as the entry exists.
    columns.insert_or_assign(name.constData(), std::pair<QString, int>(name, index));
    return index;
}

GemeinsameZeilen::GemeinsameZeilen()
{
    // Everything the run writes, its error-log rows with it, is held in one transaction of its own.
    const ado::ConnectionPtr& conn = DE::instance().connFQ();
    if (conn && conn->isOpen()) {
        // Taken before the transaction begins and before the run writes anything, so that
        // verwerfen can tell by comparison whether there is something to reread.
        m_changesBefore = conn->contentMark().changes;
        conn->beginTrans();
        m_ownTransaction = true;
        // Made only together with the run's transaction. As a member it outlives the destructor's
        // body, so a rollback there still runs with it in place.
        m_seiten.emplace(conn, kPageCacheKib, false);
    }
}

// After a successful festschreiben the flag is false and nothing is rolled back here.
GemeinsameZeilen::~GemeinsameZeilen()
{
    // A run that did not complete leaves the classes of before.
    if (m_ownTransaction)
        verwerfen();
}

void GemeinsameZeilen::verwerfen()
{
    // Queued rows and kept log rows are dropped first, before the test for an own transaction, so
    // they go even when there is nothing to roll back.
    m_pending.clear();
    m_logRows.discard();
    for (Clone& c : m_writers) {
        try {
            if (c.rs->editMode() != ado::adEditNone)
                c.rs->cancelUpdate();
        } catch (...) {
            // the clone's pending row goes with the clone
        }
    }
    if (!m_ownTransaction)
        return;
    // Cleared before the rollback is tried: a second call, such as the destructor's after a failed
    // festschreiben, then ends at the test above instead of rolling back again.
    m_ownTransaction = false;
    const ado::ConnectionPtr& conn = DE::instance().connFQ();
    bool wrote = false;
    try {
        if (!conn || !conn->isOpen())
            return;
        // Compared before the rollback. With a mark of 40 at the start and 40 now, the run wrote
        // nothing and the recordsets are left as they are; with 43 they are read again below.
        wrote = conn->contentMark().changes != m_changesBefore;
        if (conn->inTransaction())
            conn->rollbackTrans();
    } catch (...) {
        // the connection is gone: nothing is left to end
    }
    if (!wrote)
        return;
    // The rows held in memory show what the run wrote: the recordsets are read again, without the
    // clones and row groups made over them.
    QStringList changed = m_geaendert;
    // The keys of m_writers are the Tabelle values as numbers. A table counts as changed as soon
    // as it has a writer, even if none of its rows had been sent yet; rereading one too many does
    // no harm to the result.
    for (auto it = m_writers.cbegin(); it != m_writers.cend(); ++it)
        changed.append(recordsetOf(Tabelle(it.key())));
    changed.append(QStringLiteral("rsFehlerLog"));
    changed.removeDuplicates();
    // Clones and groupings rest on the rows about to be replaced, so they go before the requery.
    // References obtained from gruppen or writer end here; the next call to either builds afresh.
    m_writers.clear();
    m_gruppen.clear();
    // Each recordset has its own try, so one that fails does not keep the others from being read
    // again.
    for (const QString& name : changed) {
        try {
            modDBUtil::RequeryRecordset(DE::instance().recordset(name));
        } catch (...) {
            // a recordset that cannot be read again shows what it held; the next open reads the file
        }
    }
}

// Duplicates are allowed here, as verwerfen removes them. The name has to be one that
// DE::recordset knows, because it is looked up there after a rollback.
void GemeinsameZeilen::geaendert(const QString& recordset)
{
    m_geaendert.append(recordset);
}

// Called ahead of each group of writes and ahead of the commit. With no own transaction, or with
// the connection closed, it passes without a word.
void GemeinsameZeilen::pruefeTransaktion() const
{
    const ado::ConnectionPtr& conn = DE::instance().connFQ();
    if (m_ownTransaction && conn && conn->isOpen() && !conn->inTransaction())
        throw com::ComError(com::hresult::Fail, QStringLiteral("Bewertung"),
                            runtransaction::TransactionEndedMessage(QStringLiteral("Bewertung")));
}

// Creates the clone on first use and keeps it for the run. The reference points into a QHash, so
// it must not be held across a call that may add the writer of another table.
GemeinsameZeilen::Clone& GemeinsameZeilen::writer(Tabelle t)
{
    auto it = m_writers.find(int(t));
    if (it == m_writers.end()) {
        Clone c;
        c.rs = DE::instance().recordset(recordsetOf(t))->clone();
        // The run writes results it worked out from the rows it holds: each row is found by its
        // key alone, not by its key and the stored values of the columns it changes.
        c.rs->setDynamicProperty(QStringLiteral("Update Criteria"), int(ado::adCriteriaKey));
        it = m_writers.insert(int(t), c);
    }
    return it.value();
}

// The recordset and the key column together name a grouping: rsUHaltung.ID and
// rsUHaltung.UntersuchungID are two entries over the same rows. The sort is taken at the first
// call, and a later change of it does not reach an existing grouping. The map holds pointers, so a
// returned reference stays good while further groupings are added.
const ado::RowGroups& GemeinsameZeilen::gruppen(const QString& name, const QString& key)
{
    const QString id = name + QLatin1Char('.') + key;
    auto it = m_gruppen.find(id);
    if (it == m_gruppen.end()) {
        const ado::RecordsetPtr shared = DE::instance().recordset(name);
        it = m_gruppen.emplace(id, std::make_unique<ado::RowGroups>(shared, key, shared->sort())).first;
    }
    return *it->second;
}

std::vector<LiegenschaftZeile> GemeinsameZeilen::liegenschaften(int32_t lID)
{
    const ado::RowGroups& g = gruppen(QStringLiteral("rsLiegenschaft"), QStringLiteral("ID"));
    const int id = g.column(QStringLiteral("ID"));
    const int name = g.column(QStringLiteral("Liegenschaft"));
    std::vector<LiegenschaftZeile> rows;
    for (const ado::RowView row : lID == 0 ? g.all() : g.of(lID))
        rows.push_back({row.int32(id), row.text(name)});
    return rows;
}

// The key column carries the choice: of(lID) finds children when grouped by LiegenID and the
// survey itself when grouped by ID. With lID 0 all rows are taken and parent only decides which
// grouping is used.
std::vector<UntersuchungZeile> GemeinsameZeilen::untersuchungen(int32_t lID, bool parent)
{
    const ado::RowGroups& g =
        gruppen(QStringLiteral("rsUntersuchung"), parent ? QStringLiteral("LiegenID") : QStringLiteral("ID"));
    const int id = g.column(QStringLiteral("ID"));
    const int liegen = g.column(QStringLiteral("LiegenID"));
    const int name = g.column(QStringLiteral("Name"));
    const int version = g.column(QStringLiteral("VersionsNr"));
    std::vector<UntersuchungZeile> rows;
    for (const ado::RowView row : lID == 0 ? g.all() : g.of(lID))
        rows.push_back({row.int32(id), row.int32(liegen), row.text(name), row.value(version)});
    return rows;
}

// The first call reads the versions of all surveys into a map, and later calls answer from it, so
// a version changed during the run is not noticed.
int32_t GemeinsameZeilen::version(int32_t untersuchungId)
{
    if (!m_versionsRead) {
        const ado::RowGroups& g = gruppen(QStringLiteral("rsUntersuchung"), QStringLiteral("ID"));
        const int id = g.column(QStringLiteral("ID"));
        const int version = g.column(QStringLiteral("VersionsNr"));
        for (const ado::RowView row : g.all()) {
            const QString v = row.text(version);
            // The stored text is matched exactly: "0196" gives 1, "0601" gives 2 and "2006" gives
            // 3. Any other text gives 0, which differs from the -1 returned below for an id
            // without a row.
            const int32_t n = v == QLatin1String("0601")   ? 2
                              : v == QLatin1String("0196") ? 1
                              : v == QLatin1String("2006") ? 3
                                                           : 0;
            m_versions.insert(row.int32(id), n);
        }
        m_versionsRead = true;
    }
    return m_versions.value(untersuchungId, -1);
}

// An lID other than 0 takes precedence, and the bookmarks are then ignored. With lID 0 an empty
// bookmark list means all sections, not none.
ado::RowGroup GemeinsameZeilen::haltungsZeilen(const QVariantList& bookmarks, int32_t lID, bool parent)
{
    if (lID != 0)
        return gruppen(QStringLiteral("rsUHaltung"),
                       parent ? QStringLiteral("UntersuchungID") : QStringLiteral("ID"))
            .of(lID);
    const ado::RowGroups& g = gruppen(QStringLiteral("rsUHaltung"), QStringLiteral("ID"));
    return bookmarks.isEmpty() ? g.all() : g.rows(bookmarks);
}

std::vector<HaltungZeile> GemeinsameZeilen::haltungen(const QVariantList& bookmarks, int32_t lID, bool parent,
                                                      int32_t atAnlTyp)
{
    const ado::RowGroup sections = haltungsZeilen(bookmarks, lID, parent);
    // The rows may come from the grouping by UntersuchungID, yet the positions are taken from the
    // one by ID: both lie over rsUHaltung, so the columns stand at the same places.
    const ado::RowGroups& g = gruppen(QStringLiteral("rsUHaltung"), QStringLiteral("ID"));
    const int id = g.column(QStringLiteral("ID"));
    const int name = g.column(QStringLiteral("Name"));
    const int unt = g.column(QStringLiteral("UntersuchungID"));
    const int typ = g.column(QStringLiteral("AnlagenTyp"));
    const EinflussSpalten einfluss(g);
    const int laenge = g.column(QStringLiteral("Laenge"));
    std::vector<HaltungZeile> rows;
    rows.reserve(sections.size());
    for (const ado::RowView row : sections) {
        // The type is tested whenever lID is given, for a single section as well as for those of a
        // survey. With lID 7 and atAnlTyp 2, a row of type 1 is left out; with lID 0 or atAnlTyp
        // -1 no row is.
        if (lID != 0 && atAnlTyp != -1 && row.int32(typ) != atAnlTyp)
            continue;
        HaltungZeile h;
        h.bookmark = row.bookmark();
        h.name = row.text(name);
        h.untersuchungId = row.int32(unt);
        h.daten.id = row.int32(id);
        einfluss.lies(row, h.daten);
        h.daten.laenge = row.value(laenge);
        rows.push_back(std::move(h));
    }
    return rows;
}

// The ids and the values in extra run in parallel, entry for entry. extraColumn is looked up only
// when extra is given, so a caller without it may pass an empty name.
std::vector<int32_t> GemeinsameZeilen::laeufe(const QString& recordset, const QString& parentColumn,
                                              int32_t parentId, const QString& extraColumn,
                                              std::vector<QVariant>* extra)
{
    const ado::RowGroups& g = gruppen(recordset, parentColumn);
    const int runId = g.column(QStringLiteral("ID"));
    const int more = extra ? g.column(extraColumn) : -1;
    std::vector<int32_t> ids;
    if (extra)
        extra->clear();
    for (const ado::RowView row : g.of(parentId)) {
        ids.push_back(row.int32(runId));
        if (extra)
            extra->push_back(row.value(more));
    }
    return ids;
}

// The two outputs differ in order. unterLaengen follows the run recordset, while the observations
// and bookmarks follow ascending run ids: for runs read as 9, 4 the lengths are those of 9 and 4,
// but the observations of 4 come first. An entry of unterLaengen must therefore not be matched to
// a run by its place; zustandId in each observation names the run.
std::vector<Beobachtung> GemeinsameZeilen::beobachtungen(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                                         std::vector<QVariant>& unterLaengen)
{
    std::vector<int32_t> ids = laeufe(QStringLiteral("rsZustand"), QStringLiteral("UHaltungID"), haltungId,
                                      QStringLiteral("UnterLaenge"), &unterLaengen);
    const ado::RowGroups& g = gruppen(QStringLiteral("rsInspektion"), QStringLiteral("ZustandID"));
    const int id = g.column(QStringLiteral("ID"));
    const int kuerzel = g.column(QStringLiteral("KuerzelID"));
    const int z1 = g.column(QStringLiteral("NumZusatz1"));
    const int z2 = g.column(QStringLiteral("NumZusatz2"));
    const int sk = g.column(QStringLiteral("Schadensklasse"));
    const int strecke = g.column(QStringLiteral("Streckenschaden"));
    const int nr = g.column(QStringLiteral("StreckenschadenNr"));
    const int station = g.column(QStringLiteral("Stationierung"));
    return beobachtungsZeilen<Beobachtung>(g, std::move(ids), bookmarks,
                                           [&](Beobachtung& o, const ado::RowView& row, int32_t run) {
                                               o.id = row.int32(id);
                                               o.zustandId = run;
                                               o.kuerzelId = row.value(kuerzel);
                                               o.numZusatz1 = row.value(z1);
                                               o.numZusatz2 = row.value(z2);
                                               o.schadensklasse = row.value(sk);
                                               // Trimmed and put in upper case, so that " a1" and
                                               // "A1" reach the rules as the same text.
                                               o.streckenschaden = row.text(strecke).trimmed().toUpper();
                                               o.streckenschadenNr = row.value(nr);
                                               o.stationierung = row.value(station);
                                           });
}

// Reads like untersuchungen: lID 0 takes all manholes, otherwise the grouping's key column decides
// between the manholes of a survey and a single one. The bookmark kept in the row is what a later
// aendern needs to write its class.
std::vector<SchachtZeile> GemeinsameZeilen::schaechte(int32_t lID, bool parent)
{
    const ado::RowGroups& g = gruppen(QStringLiteral("rsUSchacht"),
                                      parent ? QStringLiteral("UntersuchungID") : QStringLiteral("ID"));
    const int id = g.column(QStringLiteral("ID"));
    const int name = g.column(QStringLiteral("Name"));
    const int unt = g.column(QStringLiteral("UntersuchungID"));
    const EinflussSpalten einfluss(g);
    std::vector<SchachtZeile> rows;
    for (const ado::RowView row : lID == 0 ? g.all() : g.of(lID)) {
        SchachtZeile s;
        s.bookmark = row.bookmark();
        s.name = row.text(name);
        s.untersuchungId = row.int32(unt);
        s.daten.id = row.int32(id);
        einfluss.lies(row, s.daten);
        rows.push_back(std::move(s));
    }
    return rows;
}

// Works as beobachtungen does, through laeufe and beobachtungsZeilen, but asks for no extra column
// of the runs.
std::vector<SchachtBeobachtung> GemeinsameZeilen::schachtBeobachtungen(int32_t schachtId,
                                                                       std::vector<QVariant>& bookmarks)
{
    std::vector<int32_t> ids = laeufe(QStringLiteral("rsZustandSchacht"), QStringLiteral("USchachtID"),
                                      schachtId, QString(), nullptr);
    const ado::RowGroups& g =
        gruppen(QStringLiteral("rsInspektionSchacht"), QStringLiteral("Zustand_SchachtID"));
    const int id = g.column(QStringLiteral("ID"));
    const int kuerzel = g.column(QStringLiteral("Kuerzel_SchachtID"));
    const int text = g.column(QStringLiteral("TextzusatzID"));
    const int num = g.column(QStringLiteral("NumZusatz"));
    const int sk = g.column(QStringLiteral("Schadensklasse"));
    return beobachtungsZeilen<SchachtBeobachtung>(
        g, std::move(ids), bookmarks, [&](SchachtBeobachtung& o, const ado::RowView& row, int32_t) {
            // The values are assigned by position, so their order has to follow the members of
            // SchachtBeobachtung. The run id passed to the function is not used.
            o = {row.int32(id), row.value(kuerzel), row.value(text), row.value(num), row.value(sk)};
        });
}

// Should several rows share the id, the first in the order of the grouping is taken. The invalid
// QVariant for a missing row is what haltungBookmarks tests for.
QVariant GemeinsameZeilen::finde(Tabelle t, int32_t id)
{
    const ado::RowGroup rows = gruppen(recordsetOf(t), QStringLiteral("ID")).of(id);
    return rows.empty() ? QVariant() : rows.front().bookmark();
}

std::vector<int32_t> GemeinsameZeilen::auswahlHaltungen(int32_t auswahlId)
{
    std::vector<int32_t> ids;
    // Asked of the database directly, not of a shared recordset. The query has no ORDER BY, so the
    // ids come in the order in which the engine delivers the rows.
    const ado::RecordsetPtr rs = DE::instance().connFQ()->execute(
        QStringLiteral("SELECT HaltungId FROM AuswahlHaltung WHERE AuswahlID = ?"), QVariantList{auswahlId});
    for (; !rs->eof(); rs->moveNext())
        ids.push_back(toLong(rs->value(0)));
    rs->close();
    return ids;
}

// The order of ids and any duplicates are kept. If no id is found the list is empty, and haltungen
// with lID 0 takes an empty list as all sections, so a caller must check for that before passing
// it on.
QVariantList GemeinsameZeilen::haltungBookmarks(const std::vector<int32_t>& ids)
{
    QVariantList list;
    for (const int32_t id : ids) {
        const QVariant b = finde(Tabelle::UHaltung, id);
        if (b.isValid())
            list.append(b);
    }
    return list;
}

// All names are resolved before the row is queued, so an unknown column leaves the queue as it
// was. The write itself may come much later, and an error from it can surface in the call for
// another row.
void GemeinsameZeilen::aendern(Tabelle t, const QVariant& bookmark, Spaltenwerte werte)
{
    // the columns are found as the row comes (an unknown one raises here), the row kept as the
    // data layer takes it
    Clone& w = writer(t);
    Pending p{t, {bookmark, {}}};
    p.change.values.reserve(werte.size());
    for (auto& [name, value] : werte)
        p.change.values.emplace_back(w.col(name), std::move(value));
    einreihen(std::move(p));
}

// Nothing is checked against the column names here: the positions must come from spalte for the
// same table t.
void GemeinsameZeilen::aendern(Tabelle t, QVariant bookmark, std::vector<std::pair<int, QVariant>> werte)
{
    writer(t); // the table's writer is there when its batch is written
    einreihen(Pending{t, {std::move(bookmark), std::move(werte)}});
}

void GemeinsameZeilen::einreihen(Pending&& p)
{
    // schreibeBatch swaps the queue's storage away, so the room for a full batch is reserved again
    // at the next row.
    if (m_pending.capacity() < kBatch)
        m_pending.reserve(kBatch);
    m_pending.push_back(std::move(p));
    // The row that brings the queue to kBatch triggers the write: with 2000, rows 1 to 1999 just
    // wait and the 2000th sends them all.
    if (m_pending.size() >= kBatch)
        schreibeBatch();
}

int GemeinsameZeilen::spalte(Tabelle t, const QString& name)
{
    return writer(t).col(name);
}

void GemeinsameZeilen::schreiben()
{
    schreibeBatch();
    // Checked again because schreibeBatch returns early on an empty queue, without a check, and
    // the log rows must not be written outside the run's transaction either.
    pruefeTransaktion();
    m_logRows.flush();
}

void GemeinsameZeilen::festschreiben()
{
    try {
        schreiben();
        const ado::ConnectionPtr& conn = DE::instance().connFQ();
        if (m_ownTransaction) {
            // The writes in schreiben may themselves have made the engine end the transaction, so
            // it is checked once more right before the commit.
            pruefeTransaktion();
            conn->commitTrans();
            // Cleared only once the commit has succeeded. If commitTrans throws, the flag is still
            // set and verwerfen below does the rollback.
            m_ownTransaction = false;
        }
    } catch (...) {
        verwerfen();
        throw;
    }
}

void GemeinsameZeilen::schreibeBatch()
{
    if (m_pending.empty())
        return;
    pruefeTransaktion();
    std::vector<Pending> batch;
    // The queue is emptied before anything is sent, so rows of a batch that fails are not sent a
    // second time.
    batch.swap(m_pending);
    // The rows go to the data layer one table at a time, each table's rows in the order they were
    // collected, in one call per table. The observations come before the objects they belong to,
    // and those before the properties and selections: a row holding a class of an object that was
    // written means the classes of its observations were written too, should a later call fail.
    const auto rang = [](Tabelle t) {
        // Each table needs a rank of its own, below the size of parts. If two shared one, their
        // rows would fall into the same part and all be written to the table of the last row.
        switch (t) {
        case Tabelle::Inspektion:
            return 0;
        case Tabelle::InspektionSchacht:
            return 1;
        case Tabelle::UHaltung:
            return 2;
        case Tabelle::USchacht:
            return 3;
        case Tabelle::Liegenschaft:
            return 4;
        case Tabelle::Auswahl:
            break;
        }
        return 5;
    };
    // (each table has a rank of its own: the rows are parted by rank, each moved once)
    struct Part {
        Tabelle table = Tabelle::Auswahl;
        std::vector<ado::Recordset::RowChange> rows;
    };
    std::array<Part, 6> parts;
    // Queued as section A, observation X, section B, the rows leave as one call with X for
    // rsInspektion and then one with A and B for rsUHaltung.
    for (Pending& p : batch) {
        Part& part = parts[size_t(rang(p.table))];
        part.table = p.table;
        part.rows.push_back(std::move(p.change));
    }
    try {
        for (Part& part : parts) {
            if (part.rows.empty())
                continue;
            writer(part.table).rs->updateRows(part.rows);
        }
    } catch (...) {
        // The call that failed wrote none of its rows (the data layer takes the batch back); the
        // rows of the calls before it are in the run's transaction, which the run rolls back.
        for (Clone& c : m_writers) {
            // An edit left open on a clone is cancelled without letting a further error replace
            // the one being handled. Undoing the calls already made is left to verwerfen.
            try {
                if (c.rs->editMode() != ado::adEditNone)
                    c.rs->cancelUpdate();
            } catch (...) {
                // the row's own failure is the one to report; it is thrown on below
            }
        }
        throw;
    }
}

} // namespace bewertung
