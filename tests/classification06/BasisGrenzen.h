#pragma once
// The class a quantity gets by a rule of the basis tables the ISYBAU 2006 matrices were converted
// from (data/template/reference/source/basis): their limits are the inclusive lower bounds of the
// classes 1 to 5, "-inf" for the lowest class, ">x" for a strict bound, empty for a class the rule
// does not give.

#include <QString>

#include <array>

namespace basistest {

// The highest class whose lower bound the quantity reaches (or passes, for a strict bound); 0
// below every bound.
inline int klasseNachUntergrenzen(const std::array<QString, 5>& grenzen, double q)
{
    int klasse = 0;
    for (int k = 0; k < 5; ++k) {
        const QString& v = grenzen[size_t(k)];
        if (v.isEmpty())
            continue;
        if (v == QLatin1String("-inf") || (v.startsWith(u'>') ? q > v.mid(1).toDouble() : q >= v.toDouble()))
            klasse = k + 1;
    }
    return klasse;
}

} // namespace basistest
