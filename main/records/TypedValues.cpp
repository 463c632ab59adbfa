/*
 * Stores, looks up and removes typed texts in the table Handeingabe, by table name, row id and
 * column. The functions that touch the database first ask typedConnection, which gives the
 * project's connection only when the table can be read; otherwise they do nothing or answer that
 * there is no value. NoteTyped and IsTypedValue both turn values into text through typedText, so a
 * stored text can be compared with the column later.
 */
#include "TypedValues.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <memory>

namespace records {

namespace {

// Whether the connection's file has the table, asked once per connection.
struct TypedTable {
    // Weak, so that the cache does not keep a closed project's connection alive; an expired
    // pointer locks to null and differs from any open connection.
    std::weak_ptr<ado::Connection> on;
    bool present = false;
};

TypedTable& typedTable()
{
    static TypedTable table;
    return table;
}

ado::ConnectionPtr typedConnection()
{
    try {
        const ado::ConnectionPtr conn = catalogue().connFQ();
        if (!conn)
            return nullptr;
        TypedTable& t = typedTable();
        // The answer is kept for as long as the connection stays the same, so the table must exist
        // before the first question.
        if (t.on.lock() != conn) {
            t.on = conn;
            try {
                // WHERE False fetches no row: the statement only succeeds or raises, and that is
                // the answer.
                conn->execute(QStringLiteral("SELECT Tabelle FROM Handeingabe WHERE False"));
                t.present = true;
            } catch (const com::ComError&) {
                t.present = false;
            }
        }
        return t.present ? conn : nullptr;
    } catch (const com::ComError&) {
        return nullptr;
    }
}

QString typedText(const QVariant& value)
{
    return basic::IsNull(value) ? QString() : value.toString();
}

} // namespace

bool KeepsTyped()
{
    return typedConnection() != nullptr;
}

void NoteTyped(const QString& table, int32_t id, const QString& column, const QVariant& value)
{
    const ado::ConnectionPtr conn = typedConnection();
    if (!conn || id == 0)
        return;
    try {
        // Deleting first replaces an earlier note, and lets a Null or empty value clear it, since
        // the insert is then skipped.
        conn->execute(QStringLiteral("DELETE FROM Handeingabe WHERE Tabelle = ? AND DatensatzID = ? AND Feld = ?"),
                      {table, id, column});
        const QString text = typedText(value);
        if (!text.isEmpty())
            conn->execute(
                QStringLiteral("INSERT INTO Handeingabe (Tabelle, DatensatzID, Feld, Wert) VALUES (?, ?, ?, ?)"),
                {table, id, column, text});
    } catch (const com::ComError&) {
        // what was typed goes unnoted
    }
}

std::optional<QString> TypedValue(const QString& table, int32_t id, const QString& column)
{
    const ado::ConnectionPtr conn = typedConnection();
    if (!conn)
        return std::nullopt;
    try {
        const std::optional<QVariant> v = conn->firstValue(
            QStringLiteral("SELECT Wert FROM Handeingabe WHERE Tabelle = ? AND DatensatzID = ? AND Feld = ?"),
            {table, id, column});
        if (!v || basic::IsNull(*v))
            return std::nullopt;
        return v->toString();
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

bool IsTypedValue(const std::optional<QString>& typed, const QVariant& value)
{
    // An empty note does not match; otherwise a Null column, whose text is empty too, would count
    // as typed.
    return typed && !typed->isEmpty() && *typed == typedText(value);
}

void ForgetTyped(const QString& table, int32_t id, const QString& column)
{
    const ado::ConnectionPtr conn = typedConnection();
    if (!conn)
        return;
    try {
        conn->execute(QStringLiteral("DELETE FROM Handeingabe WHERE Tabelle = ? AND DatensatzID = ? AND Feld = ?"),
                      {table, id, column});
    } catch (const com::ComError&) {
        // an orphan value names nothing: its row is gone
    }
}

} // namespace records
