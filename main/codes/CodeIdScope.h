#pragma once
// For its lifetime, the ids of code texts that the rules name ("BDC-Z", "PL", ...) are looked up once
// per catalogue and then answered from memory: the catalogues do not change while a walk over the
// data checks them. Outside a scope every lookup searches its catalogue. One scope at a time; a
// nested scope leaves the outer one in charge.

#include <QString>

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

} // namespace codes
