#pragma once
// The check switches: which of the switchable data checks run. A check can be switched when its
// catalogue number lies in 200 to 319 and its catalogue row is not always on and has a group; every
// other check always runs. The states are kept per user in the registry, key "Pruefungen", one value
// per switch named by the number, "ja" (on) or "nein" (off). Every instance reads and writes the
// same values.

#include "zephregistry/ZephRegistry.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class EinstellungenPruefung : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "Fq.EinstellungenPruefung")

public:
    static constexpr int kEntries = 121; // entry i belongs to number 200 + i
    static constexpr int kFirstNumber = 200;

    // Builds the switch table from the program-wide catalogue and reads the states through the
    // per-user side of the registry object (the program's one instance, whose per-user base key is
    // the program key). The registry object must outlive this object.
    explicit EinstellungenPruefung(ZephRegistry& registry, QObject* parent = nullptr);
    ~EinstellungenPruefung() override;

    // The state of the switch of a number; True for every number without a switch.
    Q_INVOKABLE bool GetPruefStatus(int iErrNr) const;
    // Sets the state of the switch of a number, in memory only; a number without a switch is ignored.
    Q_INVOKABLE void SetPruefStaus(int iErrNr, bool bChecked);
    // Writes every switch to the registry. Returns False when the registry refused a value (the
    // other values are written all the same).
    Q_INVOKABLE bool Save();
    // Reads every switch from the registry again, dropping the states set since the last read.
    Q_INVOKABLE void ReReadFromRegistry();

    // The registry key of the switches, "Pruefungen".
    QString KeyName() const { return m_keyName; }
    // Whether a number has a switch.
    bool HasSwitch(int iErrNr) const;

private:
    struct Entry {
        int32_t number = 0; // 0: no switch
        bool state = false;
    };
    const Entry* entryOf(int iErrNr) const;
    Entry* entryOf(int iErrNr);

    ZephRegistry& m_registry;
    QString m_keyName;
    std::array<Entry, kEntries> m_entries{};
    // The places of the entries whose number lies outside the numbers of the places (a catalogue
    // row standing in for a number it lacks), in their order: the only ones a number outside the
    // places can find.
    std::vector<size_t> m_outside;
};
