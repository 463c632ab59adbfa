/*
 * Remembers check switches while a CheckSwitchScope lives, so a number in the table's range is
 * read from records::PruefStatus once per scope and a later change to it goes unseen until the
 * scope ends. Without a scope each call asks PruefStatus.
 */
#include "checks/CheckSwitches.h"

#include "records/RecordFrame.h"

#include <array>

namespace checks {

namespace {

// The switches lie at the numbers 200 to 320; -1: not read yet.
constexpr int32_t kFirst = 200;
struct Switches {
    bool active = false;
    std::array<int8_t, 121> states;
};
Switches g_switches;

} // namespace

bool checkSwitchOn(int32_t number)
{
    // 200 gives index 0 and 320 index 120, the last; 199 (-1) and 321 (121) fall outside and are
    // not remembered.
    const int32_t at = number - kFirst;
    if (!g_switches.active || at < 0 || at >= int32_t(g_switches.states.size()))
        return records::PruefStatus(number);
    int8_t& state = g_switches.states[size_t(at)];
    if (state < 0)
        state = records::PruefStatus(number) ? 1 : 0;
    return state == 1;
}

// Only the outermost scope clears the table and ends the remembering; a nested one leaves both
// alone.
CheckSwitchScope::CheckSwitchScope() : m_owner(!g_switches.active)
{
    if (!m_owner)
        return;
    g_switches.states.fill(-1);
    g_switches.active = true;
}

CheckSwitchScope::~CheckSwitchScope()
{
    if (m_owner)
        g_switches.active = false;
}

} // namespace checks
