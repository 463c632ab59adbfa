#pragma once
// For its lifetime, the ids of code texts that the rules name ("BDC-Z", "PL", ...) are looked up once
// per catalogue and then answered from memory: the catalogues do not change while a walk over the
// data checks them. Outside a scope every lookup searches its catalogue. One scope at a time; a
// nested scope leaves the outer one in charge.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace codes {

class CodeIdScope {
public:
    CodeIdScope();
    ~CodeIdScope();
    CodeIdScope(const CodeIdScope&) = delete;
    CodeIdScope& operator=(const CodeIdScope&) = delete;

private:
    bool m_owner = false;
};

// The id of text in the catalogue `catalogue` (a number the caller gives each catalogue): from the
// scope's memory when a scope is active and the text was looked up before, else from lookup.
int32_t CachedCodeId(int catalogue, const QString& text, const std::function<int32_t()>& lookup);

// A fact of the code with the id `id` in the catalogue `catalogue` (its text, whether it needs a
// numeric addition, a unit; `fact` is a number the caller gives each kind of fact): remembered as
// the ids are while a scope is active. An id that is no whole number (Null, a text) is always
// looked up.
QVariant CachedCodeFact(int catalogue, int fact, const QVariant& id, const std::function<QVariant()>& lookup);

} // namespace codes
