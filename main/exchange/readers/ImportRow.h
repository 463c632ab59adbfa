#pragma once
// The row of table Import that every import run writes: Id from counter slot 6, the file's path and
// the time of the import. Returns the row's Id; a database error reaches the caller.
#include <QString>

#include <cstdint>

namespace exchange {

int32_t AddImportRow(const QString& datei);

} // namespace exchange
