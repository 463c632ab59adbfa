/*
 * Keeps one constant row of differences per record class and hands the rows out by reference. Data
 * flows one way: the arrays of recordset names are linked into the rows as spans, traits() picks a
 * row by the numeric value of its Klasse enumerator, and errorSource() builds a text from the
 * picked row. The row order must therefore equal the enumerator order, and a new class needs its
 * enumerator, its row at the same position and a higher kKlassen together. Nothing here changes at
 * run time, so a returned reference stays valid for the whole run.
 */
#include "RecordTraits.h"

#include "core/app/AppInfo.h"

namespace records {

namespace {

// The order counts, because the recordsets are requeried in it: a parent stands before the
// recordsets that filter on it. rsUHaltung, for instance, comes before rsZustand (parent column
// UHaltungID), which comes before rsInspektion (ZustandID). Keep that order when adding a name.
constexpr const char* kBelowLiegenschaft[] = {
    "rsUntersuchung", "rsUntersuchungstag", "rsUHaltung",    "rsUSchacht",
    "rsZustand",      "rsZustandSchacht",   "rsInspektion", "rsInspektionSchacht",
};
// The list above without rsUntersuchung, since a class does not name its own recordset among its
// children.
constexpr const char* kBelowUntersuchung[] = {
    "rsUntersuchungstag", "rsUHaltung",   "rsUSchacht",          "rsZustand",
    "rsZustandSchacht",   "rsInspektion", "rsInspektionSchacht",
};
// The section branch of the hierarchy. The manhole recordsets are left out because they hang on
// USchachtID and do not depend on the current section.
constexpr const char* kBelowUHaltung[] = {"rsZustand", "rsInspektion"};
constexpr const char* kBelowZustand[] = {"rsInspektion"};
// The manhole branch, built like the section branch: rsZustandSchacht filters on USchachtID,
// rsInspektionSchacht on Zustand_SchachtID.
constexpr const char* kBelowUSchacht[] = {"rsZustandSchacht", "rsInspektionSchacht"};
constexpr const char* kBelowZustandSchacht[] = {"rsInspektionSchacht"};

// An empty span makes hasRequery() return false, so a row with kNone counts as having nothing
// below it.
constexpr std::span<const char* const> kNone{};
// The dialog kind of a row whose detach or rebind names none.
constexpr DialogKind kUnused{};

// clang-format off
const std::array<RecordTraits, kKlassen> kTraits = {{
    // klasse, class, table, recordset, id, slot, name column, parent column,
    // SetNULL, null flag, AddNew, entity word, ".", fqNew found,
    // FindById, Update failure, detach, kind, children, rebind, kind, Delete requeries, check bound, check saves
    {Klasse::Liegenschaft, "TabLiegenschaft", "Liegenschaft", "rsLiegenschaft", 1191, 0, "Liegenschaft", nullptr,
     true, true, AddNewMode::ByImportMode, "Liegenschaft", false, true,
     FindByIdMode::Tolerant, UpdateFailure::Discard, DetachKind::All, kUnused, kBelowLiegenschaft, RebindKind::ChildControls, DialogKind::Liegenschaft, true, 3, true},
    {Klasse::Untersuchung, "TabUntersuchung", "Untersuchung", "rsUntersuchung", 1362, 1, "Name", "LiegenID",
     true, true, AddNewMode::ByImportMode, "Untersuchung", true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::All, kUnused, kBelowUntersuchung, RebindKind::ChildControls, DialogKind::Untersuchung, true, 3, false},
    {Klasse::Untersuchungstag, "TabUntersuchungstag", "Untersuchungstag", "rsUntersuchungstag", 1365, 2, "Firma",
     "UntersuchungID",
     true, true, AddNewMode::ByImportMode, "Untersuchungseinheit", false, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, 3, false},
    {Klasse::UHaltung, "TabUHaltung", "UHaltung", "rsUHaltung", 2227, 3, "Name", "UntersuchungID",
     true, true, AddNewMode::ByImportMode, "Haltung", true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::One, DialogKind::Inspektion, kBelowUHaltung, RebindKind::ChildControls, DialogKind::UHaltung, true, 13, false},
    {Klasse::Zustand, "TabZustand", "Zustand", "rsZustand", 1885, 4, nullptr, "UHaltungID",
     true, true, AddNewMode::AlwaysAdds, nullptr, true, false,
     FindByIdMode::TolerantByPos, UpdateFailure::Raise, DetachKind::One, DialogKind::Inspektion, kBelowZustand, RebindKind::Controls, DialogKind::Inspektion, true, 4, false},
    {Klasse::Inspektion, "TabInspektion", "Inspektion", "rsInspektion", 2063, 5, nullptr, "ZustandID",
     true, true, AddNewMode::AlwaysAdds, nullptr, true, false,
     FindByIdMode::Strict, UpdateFailure::Report, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, 14, false},
    {Klasse::USchacht, "TabUSchacht", "USchacht", "rsUSchacht", 2225, 7, "Name", "UntersuchungID",
     true, true, AddNewMode::ByImportMode, "Schacht", true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::One, DialogKind::USchacht, kBelowUSchacht, RebindKind::ChildControls, DialogKind::USchacht, true, 3, false},
    {Klasse::ZustandSchacht, "TabZustandSchacht", "Zustand_Schacht", "rsZustandSchacht", 1578, 8, nullptr,
     "USchachtID",
     true, true, AddNewMode::AlwaysAdds, nullptr, true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::None, kUnused, kBelowZustandSchacht, RebindKind::None, kUnused, true, 1, false},
    {Klasse::InspektionSchacht, "TabInspektionSchacht", "Inspektion_Schacht", "rsInspektionSchacht", 2209, 9,
     nullptr, "Zustand_SchachtID",
     true, true, AddNewMode::AlwaysAdds, nullptr, true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, 10, false},
    {Klasse::Film, "tabFilm", "Film", "rsFilm", 2047, 12, "FilmName", "UntersuchungID",
     true, false, AddNewMode::ByImportMode, "Film", true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, -1, false},
    {Klasse::FilmObjekt, "TabFilmObjekt", "FilmObjekt", "rsFilmObjekte", 2056, 13, "Name", "FilmID",
     false, true, AddNewMode::WhenNotFound, nullptr, true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, -1, false},
    {Klasse::FilmOffset, "TabFilmOffset", "FilmOffsets", "rsFilmOffset", 2062, 14, nullptr, "FilmID",
     false, true, AddNewMode::AlwaysAdds, nullptr, true, false,
     FindByIdMode::StayAtEnd, UpdateFailure::Raise, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, -1, false},
    {Klasse::Auswahl, "TabAuswahl", "AuswahlHaltung", nullptr, 0, -1, nullptr, nullptr,
     false, true, AddNewMode::None, nullptr, true, false,
     FindByIdMode::Strict, UpdateFailure::Raise, DetachKind::None, kUnused, kNone, RebindKind::None, kUnused, false, -1, false},
}};
// clang-format on

} // namespace

// The class name goes in exactly as the row spells it. With the product name "FQ", Film gives
// "FQ.tabFilm" with its small t, while Untersuchungstag, whose sourceWithDot is false, gives
// "FQTabUntersuchungstag".
QString RecordTraits::errorSource() const
{
    return app::ProductName() + (sourceWithDot ? QStringLiteral(".") : QString()) +
           QString::fromLatin1(className);
}

const RecordTraits& traits(Klasse klasse)
{
    // The lookup is a plain index without a search or a range check: UHaltung has the value 3 and
    // gets the fourth row. The argument must be a real enumerator. A row left out at the end of
    // the table would still compile, as a zeroed row with null names.
    return kTraits[size_t(klasse)];
}

const std::array<RecordTraits, kKlassen>& allTraits()
{
    // The position in this array equals size_t(row.klasse), so a loop over it may use its counter
    // as the class value.
    return kTraits;
}

} // namespace records
