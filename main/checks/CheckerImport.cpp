/*
 * Decides whether a faulty record may be deleted after an import, by comparing ids with the
 * counters saved before the import and, for sections and manholes, the stored ImportID as well.
 * MayDelete picks the rule for the table, and the private tests count older or foreign rows
 * beneath the record; one such row is enough to refuse. The counters have to be captured before
 * the import writes, because rows written earlier count as old. Without counters only sections and
 * manholes can pass. The counts are queried afresh at each call, so they reflect earlier
 * deletions.
 */
#include "checks/CheckerImport.h"

#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

namespace checks {

namespace {

// The counter slots of the tables.
constexpr int kSlotLiegenschaft = 0;
// The numbers index both the TabellenID entries and firstIds, so a wrong one would compare ids
// with another table's counter.
constexpr int kSlotUntersuchung = 1;
constexpr int kSlotUntersuchungstag = 2;
constexpr int kSlotUHaltung = 3;
constexpr int kSlotZustand = 4;
constexpr int kSlotInspektion = 5;
constexpr int kSlotUSchacht = 7;
constexpr int kSlotZustandSchacht = 8;
constexpr int kSlotInspektionSchacht = 9;
constexpr int kSlotFilm = 12;
constexpr int kSlotFilmObjekt = 13;
constexpr int kSlotFilmOffset = 14;

int32_t count(const QString& sql, const QVariantList& parameters)
{
    // Values are bound to the question marks by position, so the list must follow their order in
    // the SQL text.
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql, parameters);
    return rs->eof() ? 0 : basic::CLng(rs->value(0));
}

// The first value of a one-row query; Null when there is no row.
QVariant first(const QString& sql, const QVariantList& parameters)
{
    // A missing row and a Null column look the same to the caller; the ownership tests answer no
    // to both.
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql, parameters);
    return rs->eof() ? QVariant() : rs->value(0);
}

} // namespace

ImportStart ImportStart::capture()
{
    ImportStart start;
    TabellenID& ids = TabellenID::instance();
    // Slot n goes to element n, which relies on kSlots not exceeding the 15 elements of firstIds.
    for (int slot = 0; slot < TabellenID::kSlots; ++slot)
        start.firstIds[static_cast<size_t>(slot)] = ids.entry(slot).NextId;
    return start;
}

// The names are the same as those in the SQL texts below. There is no default branch, so a
// compiler can warn when a new table is left out.
QString tableName(CheckTable table)
{
    switch (table) {
    case CheckTable::Liegenschaft:
        return QStringLiteral("Liegenschaft");
    case CheckTable::Untersuchung:
        return QStringLiteral("Untersuchung");
    case CheckTable::Untersuchungstag:
        return QStringLiteral("Untersuchungstag");
    case CheckTable::UHaltung:
        return QStringLiteral("UHaltung");
    case CheckTable::USchacht:
        return QStringLiteral("USchacht");
    case CheckTable::Zustand:
        return QStringLiteral("Zustand");
    case CheckTable::Zustand_Schacht:
        return QStringLiteral("Zustand_Schacht");
    case CheckTable::Inspektion:
        return QStringLiteral("Inspektion");
    case CheckTable::Inspektion_Schacht:
        return QStringLiteral("Inspektion_Schacht");
    }
    return QString();
}

ImportOwnership::ImportOwnership(int32_t lImportID, std::optional<ImportStart> start)
    : m_importId(lImportID), m_start(start)
{
}

// NextId is the first id not yet handed out, hence the comparison includes equality: with a
// counter of 500, row 499 is old and row 500 is new. Without counters the answer is no for every
// slot, which also keeps callers that test this first from dereferencing an empty m_start.
bool ImportOwnership::created(int slot, int32_t lId) const
{
    return m_start && lId >= m_start->firstIds[static_cast<size_t>(slot)];
}

// Example with import 12 and counters 300 for sections and 900 for runs: section 310 carrying
// ImportID 12 passes the first two tests, but a run 880 below it makes oldRuns 1 and the section
// is not owned.
bool ImportOwnership::sectionOwned(int32_t lId) const
{
    const QVariant importId = first(QStringLiteral("SELECT ImportID FROM UHaltung WHERE ID = ?"), {lId});
    if (basic::IsNull(importId) || basic::CLng(importId) != m_importId)
        return false;
    if (!m_start)
        return true; // the runs of a section of this import are its own (an import replaces the
                     // runs of a section that another import wrote)
    if (!created(kSlotUHaltung, lId))
        return false;
    const int32_t oldRuns =
        count(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = ? AND ID < ?"),
              {lId, m_start->firstIds[kSlotZustand]});
    // Observations are counted apart from the runs, since an old observation may hang on a run
    // whose id is new.
    const int32_t oldObservations =
        count(QStringLiteral("SELECT COUNT(*) FROM Inspektion INNER JOIN Zustand ON Inspektion.ZustandID = "
                             "Zustand.ID WHERE Zustand.UHaltungID = ? AND Inspektion.ID < ?"),
              {lId, m_start->firstIds[kSlotInspektion]});
    return oldRuns == 0 && oldObservations == 0;
}

// Follows the same steps as sectionOwned, with the manhole tables and their own counters.
bool ImportOwnership::manholeOwned(int32_t lId) const
{
    const QVariant importId = first(QStringLiteral("SELECT ImportID FROM USchacht WHERE ID = ?"), {lId});
    if (basic::IsNull(importId) || basic::CLng(importId) != m_importId)
        return false;
    if (!m_start)
        return true; // the runs of a manhole of this import are its own
    if (!created(kSlotUSchacht, lId))
        return false;
    const int32_t oldRuns =
        count(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE USchachtID = ? AND ID < ?"),
              {lId, m_start->firstIds[kSlotZustandSchacht]});
    const int32_t oldObservations = count(
        QStringLiteral(
            "SELECT COUNT(*) FROM Inspektion_Schacht INNER JOIN Zustand_Schacht ON "
            "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID WHERE Zustand_Schacht.USchachtID = ? "
            "AND Inspektion_Schacht.ID < ?"),
        {lId, m_start->firstIds[kSlotInspektionSchacht]});
    return oldRuns == 0 && oldObservations == 0;
}

// The condition completes "UntersuchungID " and holds one question mark for lId: a survey id with
// "= ?", a property id with the IN subquery. Requires known counters, as m_start is dereferenced
// unchecked; MayDelete ensures this by testing created first.
bool ImportOwnership::surveysClean(const QString& surveyCondition, int32_t lId) const
{
    const auto& f = m_start->firstIds;
    // Rows directly below the surveys: "<table> WHERE <table>.UntersuchungID" + condition.
    const QString sections = QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UHaltung.UntersuchungID ") +
                             surveyCondition +
                             QStringLiteral(" AND (UHaltung.ImportID IS NULL OR UHaltung.ImportID <> ? OR "
                                            "UHaltung.ID < ?)");
    // The Null test in the query is needed because a comparison of Null with <> is not true in
    // SQL, so rows without an ImportID would otherwise escape the count.
    if (count(sections, {lId, m_importId, f[kSlotUHaltung]}) > 0)
        return false;
    const QString manholes = QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE USchacht.UntersuchungID ") +
                             surveyCondition +
                             QStringLiteral(" AND (USchacht.ImportID IS NULL OR USchacht.ImportID <> ? OR "
                                            "USchacht.ID < ?)");
    if (count(manholes, {lId, m_importId, f[kSlotUSchacht]}) > 0)
        return false;
    struct Below {
        const char* sql;
        int slot;
    };
    // These tables are judged by id alone. In every text %1 stands before the id comparison, so
    // lId is bound first and the counter second.
    static const Below below[] = {
        {"SELECT COUNT(*) FROM Untersuchungstag WHERE Untersuchungstag.UntersuchungID %1 AND "
         "Untersuchungstag.ID < ?",
         kSlotUntersuchungstag},
        {"SELECT COUNT(*) FROM Film WHERE Film.UntersuchungID %1 AND Film.ID < ?", kSlotFilm},
        {"SELECT COUNT(*) FROM FilmObjekt INNER JOIN Film ON FilmObjekt.FilmId = Film.ID WHERE "
         "Film.UntersuchungID "
         "%1 AND FilmObjekt.ID < ?",
         kSlotFilmObjekt},
        {"SELECT COUNT(*) FROM FilmOffsets INNER JOIN Film ON FilmOffsets.FilmId = Film.ID WHERE "
         "Film.UntersuchungID %1 AND FilmOffsets.ID < ?",
         kSlotFilmOffset},
        {"SELECT COUNT(*) FROM Zustand INNER JOIN UHaltung ON Zustand.UHaltungID = UHaltung.ID WHERE "
         "UHaltung.UntersuchungID %1 AND Zustand.ID < ?",
         kSlotZustand},
        {"SELECT COUNT(*) FROM (Inspektion INNER JOIN Zustand ON Inspektion.ZustandID = Zustand.ID) INNER "
         "JOIN "
         "UHaltung ON Zustand.UHaltungID = UHaltung.ID WHERE UHaltung.UntersuchungID %1 AND Inspektion.ID < "
         "?",
         kSlotInspektion},
        {"SELECT COUNT(*) FROM Zustand_Schacht INNER JOIN USchacht ON Zustand_Schacht.USchachtID = "
         "USchacht.ID "
         "WHERE USchacht.UntersuchungID %1 AND Zustand_Schacht.ID < ?",
         kSlotZustandSchacht},
        {"SELECT COUNT(*) FROM (Inspektion_Schacht INNER JOIN Zustand_Schacht ON "
         "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID) INNER JOIN USchacht ON "
         "Zustand_Schacht.USchachtID = USchacht.ID WHERE USchacht.UntersuchungID %1 AND "
         "Inspektion_Schacht.ID < ?",
         kSlotInspektionSchacht},
    };
    // Stops at the first table that holds an older row. The condition is inserted as text, while
    // its id stays a bound parameter.
    for (const Below& b : below) {
        if (count(QString::fromLatin1(b.sql).arg(surveyCondition), {lId, f[static_cast<size_t>(b.slot)]}) > 0)
            return false;
    }
    return true;
}

bool ImportOwnership::MayDelete(CheckTable table, int32_t lId) const
{
    switch (table) {
    case CheckTable::UHaltung:
        return sectionOwned(lId);
    case CheckTable::USchacht:
        return manholeOwned(lId);
    case CheckTable::Untersuchungstag:
        return created(kSlotUntersuchungstag, lId);
    case CheckTable::Untersuchung:
        // The order matters: created is false without counters, and the short circuit then keeps
        // surveysClean from running.
        return created(kSlotUntersuchung, lId) && surveysClean(QStringLiteral("= ?"), lId);
    case CheckTable::Liegenschaft: {
        if (!created(kSlotLiegenschaft, lId))
            return false;
        // The surveys themselves are counted here because surveysClean looks only at rows below
        // them.
        const int32_t oldSurveys =
            count(QStringLiteral("SELECT COUNT(*) FROM Untersuchung WHERE LiegenID = ? AND ID < ?"),
                  {lId, m_start->firstIds[kSlotUntersuchung]});
        return oldSurveys == 0 &&
               surveysClean(QStringLiteral("IN (SELECT ID FROM Untersuchung WHERE LiegenID = ?)"), lId);
    }
    // A run can be deleted only when its whole section is owned, so an old observation in a
    // sibling run also prevents it. Unlike a section, a run is refused outright when the counters
    // are unknown.
    case CheckTable::Zustand: {
        if (!m_start)
            return false;
        const QVariant section = first(QStringLiteral("SELECT UHaltungID FROM Zustand WHERE ID = ?"), {lId});
        return created(kSlotZustand, lId) && !basic::IsNull(section) && sectionOwned(basic::CLng(section));
    }
    case CheckTable::Zustand_Schacht: {
        if (!m_start)
            return false;
        const QVariant manhole =
            first(QStringLiteral("SELECT USchachtID FROM Zustand_Schacht WHERE ID = ?"), {lId});
        // A run that is gone or has no manhole gives Null and is refused before CLng sees the
        // value.
        return created(kSlotZustandSchacht, lId) && !basic::IsNull(manhole) &&
               manholeOwned(basic::CLng(manhole));
    }
    // For observations the id alone decides; the import id of the section or manhole above is not
    // consulted.
    case CheckTable::Inspektion:
        return created(kSlotInspektion, lId);
    case CheckTable::Inspektion_Schacht:
        return created(kSlotInspektionSchacht, lId);
    }
    // Reached only by a value outside the enumerators, which is refused.
    return false;
}

} // namespace checks
