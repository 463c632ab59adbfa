#pragma once
// A copy of the template project with the catalogue recordsets of the code catalogues and the
// reference lookups opened the way the application core opens them (the statements of the command
// catalogue, client-side cursor, no filter, no sort), and the catalogues and lookups pointed at them.

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CodesProject {
public:
    // prepare runs on the copy's connection before any recordset opens (to change catalogue rows).
    explicit CodesProject(const std::function<void(ado::Connection&)>& prepare = {});
    ~CodesProject();
    CodesProject(const CodesProject&) = delete;
    CodesProject& operator=(const CodesProject&) = delete;

    // The shared recordset of that name (nullptr when not opened).
    ado::RecordsetPtr recordset(const QString& name) const;
    ado::Connection& connection() const { return *m_conn; }
    // One value of a query on the copy.
    QVariant scalar(const QString& sql) const;

    // The names of the recordsets opened.
    static QStringList recordsetNames();

private:
    ado::ConnectionPtr m_conn;
    QHash<QString, ado::RecordsetPtr> m_recordsets;
};
