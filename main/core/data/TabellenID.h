#pragma once
// The ID counters: the program, not the database, gives every new record of the survey data its
// key. One counter per table (15 slots) is kept in memory, handed out by NextId and written back
// to the table TabellenID of the project (columns Id, Name, NextId; the rows in ascending Id order,
// the n-th row is slot n-1).
//
// Init, after every open, first repairs the stored counters against the data: each counter that
// is not above the highest ID of its table is raised to that ID + 1 and saved (for the template
// database in memory only: it is never given counters). The repair asks the
// table of the slot as this program knows it (slot 0 Liegenschaft ... 14 FilmOffsets), whatever
// the project file's row names, and quotes it; rows beyond the 15 slots are left alone. Then it
// loads the 15 rows into the slots.
//
// Slots: 0 Liegenschaft, 1 Untersuchung, 2 Untersuchungstag, 3 UHaltung, 4 Zustand, 5 Inspektion,
// 6 Import, 7 USchacht, 8 Zustand_Schacht, 9 Inspektion_Schacht, 10 FehlerLog (no user),
// 11 Auswahl, 12 Film, 13 FilmObjekt, 14 FilmOffsets.
//
// Errors go to the caller as com::ComError: a slot outside 0 to 14 or an unknown name (9, out of
// range), a counter overflow (6), a missing table or fewer than 15 rows (the data layer's error).
// One program-wide instance, made on first use; it works on the project connection of catalogue().

#include <QString>

#include <array>
#include <cstdint>

class TabellenID {
public:
    static constexpr int kSlots = 15;

    struct Entry {
        int32_t Id = 0;
        QString Name;
        int32_t NextId = 0;
    };

    static TabellenID& instance();

    // The table of a slot as the program knows it; empty outside 0 to 14.
    static QString SlotTable(int slot);

    // Repair, then load (see above).
    void Init();
    // The slot's next ID; the counter is advanced in memory only.
    int32_t NextId(int32_t TabId);
    // NextId of the first slot whose Name equals TabName exactly.
    int32_t NextIDName(const QString& TabName);
    // Writes the counters that changed into TabellenID. Nothing when no project connection is
    // open, when the counters were not loaded from the file that is open (they would belong to
    // another project), and for the template database (which new projects are copied from and so
    // must keep its counters).
    void SaveIds();
    // Writes the counters as the next open's repair would leave them: those that changed (SaveIds),
    // then each one that is not above the highest ID of its table raised above it (the counter of
    // the error log among them, whose rows the database numbers), also in memory. For a run that
    // writes records and rows of the error log (an import), so that the next open of the project
    // has nothing to write. Nothing for the template and a write-protected file; errors go to the
    // caller.
    void StoreForNextOpen();

    const Entry& entry(int slot) const;
    // The file the counters were loaded from; empty when none.
    const QString& loadedFrom() const { return m_loadedFrom; }
    // Forgets the loaded counters (all zero again).
    void reset();

private:
    TabellenID() = default;
    void Repair();
    void Load();

    std::array<Entry, kSlots> m_entries{};
    std::array<int32_t, kSlots> m_repaired{}; // the repaired counters of the last Repair (0: none)
    QString m_loadedFrom;
};
