#pragma once
// The rows a classification run reads and writes. The run reads the rows the shared recordsets of
// the data environment already hold, grouped by their parent's id (ado::RowGroups: the data layer's
// equality index of the parent column, each group in the order of the shared recordset's sort), so
// the shared recordsets' sort, filter and current row are never touched and no recordset is moved,
// filtered or cloned per section, run or observation.
// Results are collected and written in batches through the data layer's prepared statements, so
// the rows held in memory stay the rows of the file. A run is all or nothing: its writes and its
// error-log rows are held in one transaction of its own, begun when its rows are made and
// committed when it completes (festschreiben); a run that fails, is cancelled or ends otherwise is
// rolled back (verwerfen), and the shared recordsets it changed are read again, so that the file
// and the windows keep the classes of before. A process killed in the middle of a run leaves them
// too: the next open rolls the transaction back.
//
// ZeilenQuelle is the small interface the run frame reads through, so the run can move onto a
// shared whole-project walk without touching the rules.

#include "classification96/BewertungsRegeln.h"

#include "core/project/modDBUtil.h"
#include "errors/ErrorLogger.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/RowGroups.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace bewertung {

struct LiegenschaftZeile {
    int32_t id = 0;
    QString name;
};

struct UntersuchungZeile {
    int32_t id = 0;
    int32_t liegenId = 0;
    QString name;
    QVariant versionsNr;
};

struct HaltungZeile {
    QVariant bookmark;
    QString name;
    int32_t untersuchungId = 0;
    HaltungsDaten daten;
};

struct SchachtZeile {
    QVariant bookmark;
    QString name;
    int32_t untersuchungId = 0;
    SchachtDaten daten;
};

// Where a row lies: its table and its bookmark in the table's shared recordset.
enum class Tabelle { UHaltung, Inspektion, USchacht, InspektionSchacht, Liegenschaft, Auswahl };

class ZeilenQuelle {
public:
    virtual ~ZeilenQuelle() = default;
    // lID 0: every property.
    virtual std::vector<LiegenschaftZeile> liegenschaften(int32_t lID) = 0;
    // lID 0: every survey; parent: the surveys of property lID; else survey lID.
    virtual std::vector<UntersuchungZeile> untersuchungen(int32_t lID, bool parent) = 0;
    // The version of a survey (1, 2, 3 or 0; -1 when there is no such survey).
    virtual int32_t version(int32_t untersuchungId) = 0;
    // lID 0 and no bookmarks: every section; bookmarks: those rows of the section recordset;
    // parent: the sections of survey lID (of Anlagentyp atAnlTyp unless -1); else section lID.
    virtual std::vector<HaltungZeile> haltungen(const QVariantList& bookmarks, int32_t lID, bool parent,
                                                int32_t atAnlTyp) = 0;
    // The observations of every inspection run of a section, by run and then in the order of the
    // observation recordset; with their bookmarks. unterLaengen receives the runs' UnterLaenge.
    virtual std::vector<Beobachtung> beobachtungen(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                                   std::vector<QVariant>& unterLaengen) = 0;
    virtual std::vector<SchachtZeile> schaechte(int32_t lID, bool parent) = 0;
    virtual std::vector<SchachtBeobachtung> schachtBeobachtungen(int32_t schachtId,
                                                                 std::vector<QVariant>& bookmarks) = 0;
    // The bookmark of the row with that ID (Null when there is none).
    virtual QVariant finde(Tabelle t, int32_t id) = 0;
    // The section ids of a selection, in the order of its AuswahlHaltung rows.
    virtual std::vector<int32_t> auswahlHaltungen(int32_t auswahlId) = 0;
    // The bookmarks of sections by id (ids no longer there are left out).
    virtual QVariantList haltungBookmarks(const std::vector<int32_t>& ids) = 0;
};

// Collects changes of rows and writes them in batches.
class ZeilenSchreiber {
public:
    virtual ~ZeilenSchreiber() = default;
    // The values are taken over: a caller that hands its own list moves it in.
    virtual void aendern(Tabelle t, const QVariant& bookmark, Spaltenwerte werte) = 0;
    // Writes what is pending; a failing write raises the data layer's error.
    virtual void schreiben() = 0;
};

// Both over the shared recordsets of the data environment (DE), which must be open.
// The ISYBAU 2006 classifiers read further columns through a derived class (gruppen()).
class GemeinsameZeilen : public ZeilenQuelle, public ZeilenSchreiber {
public:
    // Begins the run's transaction on the open project connection; one that is open already is
    // another routine's, and the data layer's refusal to begin a second one is raised (the run
    // frame refuses such a run before, with a message: LaufHilfen.h).
    GemeinsameZeilen();
    // A run whose transaction is still open (not committed) is rolled back (verwerfen).
    ~GemeinsameZeilen() override;

    std::vector<LiegenschaftZeile> liegenschaften(int32_t lID) override;
    std::vector<UntersuchungZeile> untersuchungen(int32_t lID, bool parent) override;
    int32_t version(int32_t untersuchungId) override;
    std::vector<HaltungZeile> haltungen(const QVariantList& bookmarks, int32_t lID, bool parent,
                                        int32_t atAnlTyp) override;
    std::vector<Beobachtung> beobachtungen(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                           std::vector<QVariant>& unterLaengen) override;
    std::vector<SchachtZeile> schaechte(int32_t lID, bool parent) override;
    std::vector<SchachtBeobachtung> schachtBeobachtungen(int32_t schachtId,
                                                         std::vector<QVariant>& bookmarks) override;
    QVariant finde(Tabelle t, int32_t id) override;
    std::vector<int32_t> auswahlHaltungen(int32_t auswahlId) override;
    QVariantList haltungBookmarks(const std::vector<int32_t>& ids) override;

    void aendern(Tabelle t, const QVariant& bookmark, Spaltenwerte werte) override;
    // As aendern, the columns given by their positions in the table's writer (spalte): the many rows
    // of a table that change the same few columns need not look the names up row by row.
    void aendern(Tabelle t, QVariant bookmark, std::vector<std::pair<int, QVariant>> werte);
    // The position of a column in the writer of a table (an unknown column raises the data layer's
    // error).
    int spalte(Tabelle t, const QString& name);
    // Writes what is pending, the kept error-log rows with it, into the run's transaction.
    void schreiben() override;
    // Writes what is pending and commits the run's transaction: the run is stored. A commit that
    // fails (another program reading the file beyond the busy time-out, a full disk) is rolled back
    // as verwerfen does, and its error raised.
    void festschreiben();
    // Rolls the run back: nothing pending is written, the run's transaction is rolled back, and the
    // shared recordsets it changed are read again (their filters, sorts and current rows kept).
    void verwerfen();
    // Notes a shared recordset (by its name in the data environment) that a step of the run changes
    // besides the rows written through aendern, so that verwerfen reads it again.
    void geaendert(const QString& recordset);

    // The number of rows collected before a batch is written.
    static constexpr size_t kBatch = 2000;
    // The engine's page cache while a run lives, in KiB: the pages a run writes into at a time
    // (the rows of a whole project of 200,000 observations and their error-log rows) without
    // reading or writing any again.
    static constexpr int kPageCacheKib = 24576;

protected:
    // The rows of a shared recordset (by its name in the data environment) grouped by one of its
    // columns, each group in the order of the recordset's sort as it was at the first call.
    const ado::RowGroups& gruppen(const QString& name, const QString& key);
    // The ids of the runs of a section or manhole (parentColumn = parentId, in the order of the
    // run recordset); extra receives each run's extraColumn when given.
    std::vector<int32_t> laeufe(const QString& recordset, const QString& parentColumn, int32_t parentId,
                                const QString& extraColumn, std::vector<QVariant>* extra);
    // The observations of runs, one item for each of their rows: the runs in ascending id order
    // (the order of the observation recordset, which is ordered by its run first), each run's rows
    // in the order of their group. fill(item, row, runId) reads a row into its item, which is made
    // in place in the list; bookmarks receives the rows' bookmarks in the same order.
    template <class T, class Fill>
    static std::vector<T> beobachtungsZeilen(const ado::RowGroups& observations, std::vector<int32_t> runs,
                                             std::vector<QVariant>& bookmarks, Fill fill)
    {
        std::sort(runs.begin(), runs.end());
        std::vector<ado::RowGroup> groups;
        groups.reserve(runs.size());
        size_t count = 0;
        for (const int32_t run : runs) {
            groups.push_back(observations.of(run));
            count += groups.back().size();
        }
        std::vector<T> items;
        items.reserve(count);
        bookmarks.clear();
        bookmarks.reserve(count);
        for (size_t k = 0; k < runs.size(); ++k)
            for (const ado::RowView row : groups[k]) {
                fill(items.emplace_back(), row, runs[k]);
                bookmarks.push_back(row.bookmark());
            }
        return items;
    }
    // The section rows that haltungen() reads (as its arguments say), before the type test.
    ado::RowGroup haltungsZeilen(const QVariantList& bookmarks, int32_t lID, bool parent);

private:
    // A clone of a shared recordset that writes, with the positions of its columns by name.
    struct Clone {
        ado::RecordsetPtr rs;
        // The columns of the names asked for, by the address of the names' characters: the rules
        // give the same few names (shared copies of one text) for row after row. Each entry holds
        // its name, so the address stays that name's while the entry lives.
        std::unordered_map<const void*, std::pair<QString, int>> columns;
        int col(const QString& name);
    };
    Clone& writer(Tabelle t);
    std::map<QString, std::unique_ptr<ado::RowGroups>> m_gruppen;
    void schreibeBatch();
    // Raises TransactionEndedMessage when the engine has ended the run's transaction by itself:
    // what the run writes then would be stored row by row, without the rows before.
    void pruefeTransaktion() const;
    QHash<int, Clone> m_writers;
    QHash<int32_t, int32_t> m_versions;
    bool m_versionsRead = false;
    // A row to write, its columns already found in the table's writer.
    struct Pending {
        Tabelle table;
        ado::Recordset::RowChange change;
    };
    std::vector<Pending> m_pending;
    // Adds a row to the batch, and writes the batch when it is full.
    void einreihen(Pending&& p);
    bool m_ownTransaction = false;
    // The rows the connection had written when the run began (a run that wrote nothing needs no
    // recordset read again), and the recordsets its steps changed besides its writers.
    int64_t m_changesBefore = 0;
    QStringList m_geaendert;
    // The run's error-log rows name their records from maps of the name recordsets' rows, made once
    // per run, instead of a search of a name recordset per row.
    modDBUtil::FullNameMaps m_namen;
    // The run's error-log rows go into the table without being held by the log's shared recordset
    // while nothing reads its rows (it reads them when first needed); they are kept and written
    // with the batches of the run's rows.
    ErrorLogger::Unheld m_unheld;
    ErrorLogger::Batch m_logRows;
    // The run reads the rows of the file once, into the rows of the shared recordsets, and then
    // writes row after row: the engine's page cache holds the pages it writes, not the pages read.
    // The memory of the pages it lets go stays with the allocator for the rows the run makes.
    std::optional<ado::SmallPageCache> m_seiten;
};

} // namespace bewertung
