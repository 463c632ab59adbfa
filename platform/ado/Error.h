#pragma once
// Errors of the data layer. Every failure reaches the caller as com::ComError with an HRESULT-style
// number; failures of the database engine are also kept in the connection's Errors collection with
// their native error number and SQL state, as the error display of the system reads them.

#include "com/ComError.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace ado {

// The numbers the layer raises.
namespace err {
constexpr int32_t NoCurrentRecord = int32_t(0x800A0BCD);     // 3021
constexpr int32_t InvalidArgument = int32_t(0x800A0BB9);     // 3001
constexpr int32_t IllegalOperation = int32_t(0x800A0C93);    // 3219
constexpr int32_t FeatureNotAvailable = int32_t(0x800A0CB3); // 3251: read-only or not supported
constexpr int32_t ItemNotFound = int32_t(0x800A0CC1);        // 3265: no field or parameter of that name
constexpr int32_t ObjectClosed = int32_t(0x800A0E78);        // 3704
constexpr int32_t ObjectOpen = int32_t(0x800A0E79);          // 3705
constexpr int32_t InvalidConnection = int32_t(0x800A0E7D);   // 3709
constexpr int32_t ParameterMissing = int32_t(0x80040E10);    // no value for a required parameter
constexpr int32_t BadBookmark = int32_t(0x80040E0E);
constexpr int32_t SyntaxError = int32_t(0x80040E14);    // errors in the command text
constexpr int32_t ErrorsOccurred = int32_t(0x80040E21); // a value cannot be converted or stored
constexpr int32_t DeletedRow = int32_t(0x80040E23);     // the current row has been deleted
constexpr int32_t NoSuchTable = int32_t(0x80040E37);
constexpr int32_t RowNotLocated = int32_t(0x80040E38); // row cannot be located for updating
constexpr int32_t Cancelled = int32_t(0x80040E4E);     // an event handler cancelled the operation
constexpr int32_t NoTransaction = int32_t(0x8004D00E);
constexpr int32_t Fail = int32_t(0x80004005); // engine failures, among them key violations
// Native error of a violated unique index or primary key (with Fail as the number, SQL state "3022").
constexpr int32_t NativeDuplicateKey = int32_t(0xF9BBF9BB);
} // namespace err

// One error of the Errors collection.
struct Error {
    Error() = default;
    Error(int32_t number, QString source, QString description, QString sqlState = QString(),
          int32_t nativeError = 0)
        : number(number), source(std::move(source)), description(std::move(description)),
          sqlState(std::move(sqlState)), nativeError(nativeError)
    {
    }
    int32_t number = 0;
    QString source;
    QString description;
    QString sqlState;
    int32_t nativeError = 0;
    QString helpFile;
    int32_t helpContext = 0;
};

// The errors of the last failed operation on a connection (cleared when the next operation starts).
class Errors {
public:
    int count() const { return int(m_items.size()); }
    const Error& item(int index) const { return m_items.at(index); }
    const Error& operator[](int index) const { return m_items.at(index); }
    void clear() { m_items.clear(); }
    void append(const Error& e) { m_items.append(e); }
    QList<Error>::const_iterator begin() const { return m_items.begin(); }
    QList<Error>::const_iterator end() const { return m_items.end(); }

private:
    QList<Error> m_items;
};

// Whether an error of the collection says that another connection holds the file locked (the
// engine's busy code, with or without its extended part).
inline bool isLockedError(const Error& e)
{
    return (e.nativeError & 0xff) == 5;
}

// Raises com::ComError with the given number; the German standard text of the number is used when
// description is empty.
[[noreturn]] void raise(int32_t number, const QString& source, const QString& description = QString());

// The German standard text of a layer error number.
QString errorText(int32_t number);

} // namespace ado
