#pragma once
// The check switches as the rules read them: records::PruefStatus of a number. While a
// CheckSwitchScope lives (one check of the checker), each switch is read from the settings once:
// the rules of every record ask for them, and they do not change while a check runs.

#include <cstdint>

namespace checks {

bool checkSwitchOn(int32_t number);

class CheckSwitchScope {
public:
    CheckSwitchScope();
    ~CheckSwitchScope();
    CheckSwitchScope(const CheckSwitchScope&) = delete;
    CheckSwitchScope& operator=(const CheckSwitchScope&) = delete;

private:
    bool m_owner;
};

} // namespace checks
