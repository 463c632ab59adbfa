#pragma once
// The table of the record classes: what each class wraps and how it differs from the others in the
// members they share (find, add by import mode, delete, requery of the tables below it, record
// check). The shared code of RecordFrame reads these traits instead of repeating the differences in
// every class, so the classes cannot drift apart where they are meant to agree, and every
// difference is written down here once.

#include "core/app/DialogService.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace records {

enum class Klasse {
    Liegenschaft,
    Untersuchung,
    Untersuchungstag,
    UHaltung,
    Zustand,
    Inspektion,
    USchacht,
    ZustandSchacht,
    InspektionSchacht,
    Film,
    FilmObjekt,
    FilmOffset,
    Auswahl,
};
inline constexpr int kKlassen = 13;

// How an instance finds a row by its Id.
enum class FindByIdMode {
    Strict,          // errors reach the caller; not found: back to the row current before
    Tolerant,        // every step with errors ignored; not found: back to the row current before
    TolerantByPos,   // as Tolerant, the former row remembered by its absolute position
    StayAtEnd,       // errors reach the caller; not found: the recordset stays after its last row
};

// What AddNew does with a record of that name (the import-mode classes).
enum class AddNewMode {
    AlwaysAdds,   // no import mode: every call starts a new row
    ByImportMode, // the import-mode table (fqNew, fqUpdate, fqNewOrUpdate)
    WhenNotFound, // a new row unless a row of that name is found
    None          // no AddNew
};

// What Update does when the database refuses the save.
enum class UpdateFailure {
    Raise,   // the error reaches the caller
    Discard, // the pending changes are discarded and the result is False
    Report,  // the changes stay pending and the result is False
};

// Which record dialogs a requery of the child recordsets detaches first.
enum class DetachKind { None, All, One };
// How the dialogs are rebound after the requery.
enum class RebindKind { None, ChildControls, Controls };

struct RecordTraits {
    Klasse klasse;
    const char* className;    // "TabUHaltung"; the source of the update error is built from it
    const char* table;        // the project table
    const char* recordset;    // the catalogue's shared recordset; nullptr: a recordset of its own
    int32_t recordsetId;      // its member identifier in the catalogue; 0 for none
    int32_t slot;             // the TabellenID counter of new rows; -1 for none
    const char* nameColumn;   // the column FindByName compares; nullptr for none
    const char* parentColumn; // the column ParentId filters on; nullptr for none
    bool hasSetNull;          // whether Value let honours the null flag (SetNULL)
    bool nullFlagAtStart;     // the null flag of a new instance
    AddNewMode addNew;
    // The update-only error of AddNew: the entity word of its text ("Kann Haltung '..."); nullptr
    // when the class raises none.
    const char* entityWord;
    bool sourceWithDot; // the error source joins product name and class name with "."
    // The result of AddNew(fqNew) when the record exists (nothing is added in either case).
    bool newFoundResult;
    FindByIdMode findById;
    UpdateFailure updateFailure;
    // Requery of the child recordsets (RequeryChilds and Delete): the dialogs detached, the
    // recordsets requeried in this order, the rebind.
    DetachKind detach;
    DialogKind detachKind; // the dialog kind for DetachKind::One
    std::span<const char* const> children;
    RebindKind rebind;
    DialogKind rebindKind;
    bool deleteRequeries; // Delete ends with RequeryChilds
    // The record check: the highest index of CheckRecord's findings array (-1: no record check),
    // and whether its verdict without a status control is saved at once.
    int16_t checkUpperBound;
    bool checkSavesVerdict;

    bool hasRequery() const { return !children.empty(); }
    // "FQ.TabUHaltung" (or "FQTabLiegenschaft") for the program's product name "FQ".
    QString errorSource() const;
};

// The traits of a class.
const RecordTraits& traits(Klasse klasse);
// All classes in the order of the enumeration.
const std::array<RecordTraits, kKlassen>& allTraits();

} // namespace records
