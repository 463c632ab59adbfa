#include "classification96/BewertungsZeilen.h"

#include "core/data/DE.h"

#include "basic/Basic.h"

#include <algorithm>

namespace bewertung {

namespace {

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

int32_t toLong(const QVariant& v)
{
    return basic::IsNull(v) ? 0 : basic::CLng(v);
}

QString criteria(const char* column, int32_t id)
{
    return QString::fromLatin1(column) + QStringLiteral(" = ") + QString::number(id);
}

} // namespace

int GemeinsameZeilen::Clone::col(const QString& name)
{
    const auto it = columns.constFind(name);
    if (it != columns.constEnd())
        return it.value();
    const int index = rs->fields().indexOf(name);
    if (index < 0)
        rs->fields().item(name); // raises the data layer's error for an unknown column
    columns.insert(name, index);
    return index;
}

GemeinsameZeilen::GemeinsameZeilen()
{
    // The rows written and the error-log rows of a run are committed batch by batch.
    const ado::ConnectionPtr& conn = DE::instance().connFQ();
    if (conn && conn->isOpen() && !conn->inTransaction()) {
        conn->beginTrans();
        m_ownTransaction = true;
    }
}

GemeinsameZeilen::~GemeinsameZeilen()
{
    for (Clone& c : m_writers) {
        try {
            if (c.rs->editMode() != ado::adEditNone)
                c.rs->cancelUpdate();
        } catch (...) {
            // a destructor lets nothing out; the clone's pending row goes with the clone
        }
    }
    try {
        m_logRows.flush();
    } catch (...) {
        // the log cannot be written: its rows go with the run
    }
    // What was written stays written, also when an error ended the run: the rows held in memory
    // show it already.
    const ado::ConnectionPtr& conn = DE::instance().connFQ();
    if (m_ownTransaction && conn && conn->inTransaction()) {
        try {
            conn->commitTrans();
        } catch (...) {
            try {
                conn->rollbackTrans();
            } catch (...) {
                // the connection is gone: nothing is left to end
            }
        }
    }
}

GemeinsameZeilen::Clone& GemeinsameZeilen::clone(const QString& name)
{
    auto it = m_clones.find(name);
    if (it == m_clones.end()) {
        const ado::RecordsetPtr shared = DE::instance().recordset(name);
        Clone c;
        c.rs = shared->clone(ado::adLockReadOnly);
        const QString sort = shared->sort();
        if (!sort.isEmpty())
            c.rs->setSort(sort);
        it = m_clones.insert(name, c);
    }
    return it.value();
}

GemeinsameZeilen::Clone& GemeinsameZeilen::writer(Tabelle t)
{
    auto it = m_writers.find(int(t));
    if (it == m_writers.end()) {
        Clone c;
        c.rs = DE::instance().recordset(recordsetOf(t))->clone();
        it = m_writers.insert(int(t), c);
    }
    return it.value();
}

std::vector<LiegenschaftZeile> GemeinsameZeilen::liegenschaften(int32_t lID)
{
    Clone& c = clone(QStringLiteral("rsLiegenschaft"));
    c.rs->setFilter(lID == 0 ? QVariant(0) : QVariant(criteria("ID", lID)));
    std::vector<LiegenschaftZeile> rows;
    const int id = c.col(QStringLiteral("ID"));
    const int name = c.col(QStringLiteral("Liegenschaft"));
    for (; !c.rs->eof(); c.rs->moveNext())
        rows.push_back({toLong(c.rs->value(id)), c.rs->value(name).toString()});
    return rows;
}

std::vector<UntersuchungZeile> GemeinsameZeilen::untersuchungen(int32_t lID, bool parent)
{
    Clone& c = clone(QStringLiteral("rsUntersuchung"));
    c.rs->setFilter(lID == 0 ? QVariant(0) : QVariant(criteria(parent ? "LiegenID" : "ID", lID)));
    std::vector<UntersuchungZeile> rows;
    const int id = c.col(QStringLiteral("ID"));
    const int liegen = c.col(QStringLiteral("LiegenID"));
    const int name = c.col(QStringLiteral("Name"));
    const int version = c.col(QStringLiteral("VersionsNr"));
    for (; !c.rs->eof(); c.rs->moveNext())
        rows.push_back({toLong(c.rs->value(id)), toLong(c.rs->value(liegen)), c.rs->value(name).toString(),
                        c.rs->value(version)});
    return rows;
}

int32_t GemeinsameZeilen::version(int32_t untersuchungId)
{
    if (!m_versionsRead) {
        Clone& c = clone(QStringLiteral("rsUntersuchung"));
        c.rs->setFilter(QVariant(0));
        const int id = c.col(QStringLiteral("ID"));
        const int version = c.col(QStringLiteral("VersionsNr"));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            const QString v = c.rs->value(version).toString();
            const int32_t n = v == QLatin1String("0601")   ? 2
                              : v == QLatin1String("0196") ? 1
                              : v == QLatin1String("2006") ? 3
                                                           : 0;
            m_versions.insert(toLong(c.rs->value(id)), n);
        }
        m_versionsRead = true;
    }
    return m_versions.value(untersuchungId, -1);
}

std::vector<HaltungZeile> GemeinsameZeilen::haltungen(const QVariantList& bookmarks, int32_t lID, bool parent,
                                                      int32_t atAnlTyp)
{
    Clone& c = clone(QStringLiteral("rsUHaltung"));
    if (lID != 0) {
        // The type is tested on the rows the id found, so the index on the id does the work.
        c.rs->setFilter(criteria(parent ? "UntersuchungID" : "ID", lID));
    } else if (!bookmarks.isEmpty()) {
        c.rs->setFilter(QVariant(bookmarks));
    } else {
        c.rs->setFilter(QVariant(0));
    }
    const int id = c.col(QStringLiteral("ID"));
    const int name = c.col(QStringLiteral("Name"));
    const int unt = c.col(QStringLiteral("UntersuchungID"));
    const int typ = c.col(QStringLiteral("AnlagenTyp"));
    const int kanal = c.col(QStringLiteral("KanalartID"));
    const int medium = c.col(QStringLiteral("MediumID"));
    const int zone = c.col(QStringLiteral("SchutzzoneID"));
    const int grund = c.col(QStringLiteral("UntergrundID"));
    const int gw = c.col(QStringLiteral("GrundwasserstandID"));
    const int laenge = c.col(QStringLiteral("Laenge"));
    const int ka = c.col(QStringLiteral("HklasseA"));
    const int km = c.col(QStringLiteral("HKlasseM"));
    std::vector<HaltungZeile> rows;
    for (; !c.rs->eof(); c.rs->moveNext()) {
        if (lID != 0 && atAnlTyp != -1 && toLong(c.rs->value(typ)) != atAnlTyp)
            continue;
        HaltungZeile h;
        h.bookmark = c.rs->bookmark();
        h.name = c.rs->value(name).toString();
        h.untersuchungId = toLong(c.rs->value(unt));
        h.daten.id = toLong(c.rs->value(id));
        h.daten.kanalartId = c.rs->value(kanal);
        h.daten.mediumId = c.rs->value(medium);
        h.daten.schutzzoneId = c.rs->value(zone);
        h.daten.untergrundId = c.rs->value(grund);
        h.daten.grundwasserstandId = c.rs->value(gw);
        h.daten.laenge = c.rs->value(laenge);
        h.hklasseA = c.rs->value(ka);
        h.hklasseM = c.rs->value(km);
        rows.push_back(std::move(h));
    }
    return rows;
}

std::vector<Beobachtung> GemeinsameZeilen::beobachtungen(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                                         std::vector<QVariant>& unterLaengen)
{
    Clone& runs = clone(QStringLiteral("rsZustand"));
    runs.rs->setFilter(criteria("UHaltungID", haltungId));
    const int runId = runs.col(QStringLiteral("ID"));
    const int unter = runs.col(QStringLiteral("UnterLaenge"));
    std::vector<int32_t> ids;
    unterLaengen.clear();
    for (; !runs.rs->eof(); runs.rs->moveNext()) {
        ids.push_back(toLong(runs.rs->value(runId)));
        unterLaengen.push_back(runs.rs->value(unter));
    }
    // the observation recordset is ordered by its run first
    std::sort(ids.begin(), ids.end());
    Clone& c = clone(QStringLiteral("rsInspektion"));
    const int id = c.col(QStringLiteral("ID"));
    const int kuerzel = c.col(QStringLiteral("KuerzelID"));
    const int z1 = c.col(QStringLiteral("NumZusatz1"));
    const int z2 = c.col(QStringLiteral("NumZusatz2"));
    const int sk = c.col(QStringLiteral("Schadensklasse"));
    const int strecke = c.col(QStringLiteral("Streckenschaden"));
    const int nr = c.col(QStringLiteral("StreckenschadenNr"));
    const int station = c.col(QStringLiteral("Stationierung"));
    std::vector<Beobachtung> obs;
    bookmarks.clear();
    for (const int32_t run : ids) {
        c.rs->setFilter(criteria("ZustandID", run));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            Beobachtung o;
            o.id = toLong(c.rs->value(id));
            o.zustandId = run;
            o.kuerzelId = c.rs->value(kuerzel);
            o.numZusatz1 = c.rs->value(z1);
            o.numZusatz2 = c.rs->value(z2);
            o.schadensklasse = c.rs->value(sk);
            o.streckenschaden = c.rs->value(strecke).toString().trimmed().toUpper();
            o.streckenschadenNr = c.rs->value(nr);
            o.stationierung = c.rs->value(station);
            obs.push_back(std::move(o));
            bookmarks.push_back(c.rs->bookmark());
        }
    }
    return obs;
}

std::vector<SchachtZeile> GemeinsameZeilen::schaechte(int32_t lID, bool parent)
{
    Clone& c = clone(QStringLiteral("rsUSchacht"));
    c.rs->setFilter(lID == 0 ? QVariant(0) : QVariant(criteria(parent ? "UntersuchungID" : "ID", lID)));
    const int id = c.col(QStringLiteral("ID"));
    const int name = c.col(QStringLiteral("Name"));
    const int unt = c.col(QStringLiteral("UntersuchungID"));
    const int kanal = c.col(QStringLiteral("KanalartID"));
    const int medium = c.col(QStringLiteral("MediumID"));
    const int zone = c.col(QStringLiteral("SchutzzoneID"));
    const int grund = c.col(QStringLiteral("UntergrundID"));
    const int gw = c.col(QStringLiteral("GrundwasserstandID"));
    const int ka = c.col(QStringLiteral("SklasseA"));
    const int km = c.col(QStringLiteral("SKlasseM"));
    std::vector<SchachtZeile> rows;
    for (; !c.rs->eof(); c.rs->moveNext()) {
        SchachtZeile s;
        s.bookmark = c.rs->bookmark();
        s.name = c.rs->value(name).toString();
        s.untersuchungId = toLong(c.rs->value(unt));
        s.daten.id = toLong(c.rs->value(id));
        s.daten.kanalartId = c.rs->value(kanal);
        s.daten.mediumId = c.rs->value(medium);
        s.daten.schutzzoneId = c.rs->value(zone);
        s.daten.untergrundId = c.rs->value(grund);
        s.daten.grundwasserstandId = c.rs->value(gw);
        s.sklasseA = c.rs->value(ka);
        s.sklasseM = c.rs->value(km);
        rows.push_back(std::move(s));
    }
    return rows;
}

std::vector<SchachtBeobachtung> GemeinsameZeilen::schachtBeobachtungen(int32_t schachtId,
                                                                       std::vector<QVariant>& bookmarks)
{
    Clone& runs = clone(QStringLiteral("rsZustandSchacht"));
    runs.rs->setFilter(criteria("USchachtID", schachtId));
    const int runId = runs.col(QStringLiteral("ID"));
    std::vector<int32_t> ids;
    for (; !runs.rs->eof(); runs.rs->moveNext())
        ids.push_back(toLong(runs.rs->value(runId)));
    std::sort(ids.begin(), ids.end());
    Clone& c = clone(QStringLiteral("rsInspektionSchacht"));
    const int id = c.col(QStringLiteral("ID"));
    const int kuerzel = c.col(QStringLiteral("Kuerzel_SchachtID"));
    const int text = c.col(QStringLiteral("TextzusatzID"));
    const int num = c.col(QStringLiteral("NumZusatz"));
    const int sk = c.col(QStringLiteral("Schadensklasse"));
    std::vector<SchachtBeobachtung> obs;
    bookmarks.clear();
    for (const int32_t run : ids) {
        c.rs->setFilter(criteria("Zustand_SchachtID", run));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            obs.push_back({toLong(c.rs->value(id)), c.rs->value(kuerzel), c.rs->value(text), c.rs->value(num),
                           c.rs->value(sk)});
            bookmarks.push_back(c.rs->bookmark());
        }
    }
    return obs;
}

QVariant GemeinsameZeilen::finde(Tabelle t, int32_t id)
{
    Clone& c = clone(recordsetOf(t));
    c.rs->setFilter(criteria("ID", id));
    return c.rs->eof() ? QVariant() : c.rs->bookmark();
}

std::vector<int32_t> GemeinsameZeilen::auswahlHaltungen(int32_t auswahlId)
{
    std::vector<int32_t> ids;
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(QStringLiteral("SELECT HaltungId FROM AuswahlHaltung WHERE AuswahlID = ") +
                 QString::number(auswahlId),
             DE::instance().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    for (; !rs->eof(); rs->moveNext())
        ids.push_back(toLong(rs->value(0)));
    rs->close();
    return ids;
}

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

void GemeinsameZeilen::aendern(Tabelle t, const QVariant& bookmark, const Spaltenwerte& werte)
{
    m_pending.push_back({t, bookmark, werte});
    if (m_pending.size() >= kBatch) {
        schreibeBatch();
        if (m_seitCommit >= kCommit)
            commit();
    }
}

void GemeinsameZeilen::schreiben()
{
    schreibeBatch();
    commit();
}

void GemeinsameZeilen::schreibeBatch()
{
    if (m_pending.empty())
        return;
    std::vector<Pending> batch;
    batch.swap(m_pending);
    m_seitCommit += batch.size();
    try {
        for (const Pending& p : batch) {
            Clone& w = writer(p.table);
            w.rs->setBookmark(p.bookmark);
            for (const auto& [name, value] : p.werte)
                w.rs->setValue(w.col(name), value);
            w.rs->update();
        }
    } catch (...) {
        // The row that failed is given up; the rows written before it stay written.
        for (Clone& c : m_writers) {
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

void GemeinsameZeilen::commit()
{
    m_logRows.flush();
    m_seitCommit = 0;
    const ado::ConnectionPtr& conn = DE::instance().connFQ();
    if (m_ownTransaction && conn->inTransaction()) {
        conn->commitTrans();
        conn->beginTrans();
    }
}

} // namespace bewertung
