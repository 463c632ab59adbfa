#pragma once
// Where a record check shows its verdict: the record dialogs hand their status face (the smiley
// control) to the check members of the record classes, which only tell it whether the record
// passed. Record classes and checks see this interface, never the widget behind it.

namespace forms {

class VerdictSink {
public:
    virtual ~VerdictSink() = default;
    // True: the record passed its check; false: it has findings.
    virtual void setValue(bool ok) = 0;
};

} // namespace forms
