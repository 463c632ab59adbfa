#pragma once
// The way into the implementation behind a Connection or a Recordset, for the data layer's own
// code (and its white-box tests); the public classes keep their implementation private.

#include "ado/Connection.h"
#include "ado/Recordset.h"

namespace ado::detail {

class ConnectionImpl;
class RecordsetImpl;

struct Access {
    static ConnectionImpl& impl(const Connection& connection) { return connection.impl(); }
    static RecordsetImpl& impl(const Recordset& recordset) { return recordset.impl(); }
};

inline ConnectionImpl& implOf(const Connection& connection)
{
    return Access::impl(connection);
}
inline RecordsetImpl& implOf(const Recordset& recordset)
{
    return Access::impl(recordset);
}

} // namespace ado::detail
