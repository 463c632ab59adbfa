#pragma once
// The bare twin's read of a prepared statement: every column of every row touched once, as cheaply
// as SQLite allows (whole numbers and reals as they are, a text by its length and first byte). The
// sum keeps the compiler from leaving the reads out.

#include <sqlite3.h>

#include <cstdint>

namespace benchsupport {

inline int64_t stepAndTouch(sqlite3_stmt* st)
{
    int64_t sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sum += int64_t(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(st, c) + sqlite3_column_text(st, c)[0];
                break;
            default:
                break;
            }
        }
    }
    return sum;
}

} // namespace benchsupport
