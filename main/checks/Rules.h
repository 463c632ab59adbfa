#pragma once
// Installation of the observation rules into the observation record classes.

namespace checks {

// Installs the rule sets of section and manhole observations (once at program start; tests call it
// before they check). Calling it again replaces them by fresh instances.
void installRules();

// Whether the installed rule set of section observations is this library's own (its record check
// can then run over rows without the record class).
bool sectionRulesInstalled();
// The same for the rule set of manhole observations.
bool manholeRulesInstalled();

} // namespace checks
