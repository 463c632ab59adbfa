#pragma once
// The rows an export logs into the project's error log, kept while the export runs and written
// at its end together with its file: the rows go into the log in one transaction of the project's
// connection, in the order they were logged, and the file takes the target's place between their
// writing and the commit. So the rows of an export are in the log with its file, or not at all: an
// export that is killed, or whose file cannot be put in place, leaves none of them (the log as it
// was); an export whose rows cannot be stored puts no file in place. Only where the commit itself
// fails after the file was put in place is the file there without its rows (NotStored says so).
//
// Within a transaction that a caller holds already the rows are written into it, and the caller's
// commit stores them.
#include "errors/ErrorType.h"
#include "errors/RuntimeError.h"

#include "com/ComError.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ExportLog {
public:
    // The file was put in place, but its rows were not stored (the commit failed): "Die Datei
    // '<path>' ist geschrieben, ihre Einträge im Fehlerprotokoll konnten aber nicht gespeichert
    // werden: " and the reason.
    class NotStored : public com::ComError {
    public:
        using com::ComError::ComError;
    };

    // As ErrorLogger::LogCheckError (the table of the catalogue row, or the one given).
    void Check(int32_t number, int32_t recordId, const std::optional<QVariant>& parameter = std::nullopt);
    void Check(int32_t number, TabNr tab, int32_t recordId,
               const std::optional<QVariant>& parameter = std::nullopt);
    // As ErrorLogger::LogFileError.
    void File(int32_t number, const QString& datei, int32_t zeile, int32_t spalte,
              const std::optional<QVariant>& parameter = std::nullopt);
    // As ErrorLogger::LogError.
    void Error(const RuntimeError& error);

    bool empty() const { return m_rows.empty(); }
    size_t size() const { return m_rows.size(); }
    // Drops the rows kept.
    void Clear() { m_rows.clear(); }

    // Writes the rows kept (and forgets them), then runs place (when given), then commits. A
    // failure of the writing, of place or of the commit rolls the rows back (the shared recordset of
    // the log is read again), keeps them (a caller may write them again, with the reason of the
    // failure say) and reaches the caller; a commit that fails after place is NotStored, with datei
    // in its text.
    void Write(const QString& datei, const std::function<void()>& place = {});

private:
    struct Row {
        enum class Kind { Check, CheckOfTable, File, Error } kind = Kind::Check;
        int32_t number = 0;
        TabNr tab = TabNr::Unbekannt;
        int32_t recordId = 0;
        std::optional<QVariant> parameter;
        QString datei;
        int32_t zeile = 0;
        int32_t spalte = 0;
        RuntimeError error;
    };
    std::vector<Row> m_rows;
};
