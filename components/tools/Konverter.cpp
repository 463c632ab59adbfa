/*
 * Converts nothing: the one invokable method ignores both objects and reports failure.
 */
#include "Konverter.h"

namespace tools {

Konverter::Konverter(QObject* parent) : QObject(parent) {}

bool Konverter::KonvertDB(QObject*, QObject*)
{
    return false;
}

} // namespace tools
