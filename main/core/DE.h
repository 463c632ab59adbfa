#pragma once
// The data environment of the main program: the connection to the open project file (connFQ) and
// the catalogue of named commands over it. 103 of the 105 commands carry a shared recordset named
// "rs" followed by the command's name. Commands and recordsets are reached by name (without regard
// to case) and by member identifier; the identifiers are part of the catalogue's interface.
//
// Statements are written in the Jet SQL dialect; the data layer translates them when it opens them.

#include <QList>
#include <QString>

#include <optional>

struct DEParameter {
    enum class Type { Long, Text };
    QString name;                        // parameter word of the statement (without a leading '@')
    Type type = Type::Text;              // text parameters receive record keys as decimal text
    std::optional<QString> defaultValue; // value used when the command opens without arguments
};

struct DECommand {
    enum class Source { Table, Statement };
    QString name;        // command name
    int id = 0;          // member identifier of the command
    QString recordset;   // "rs" + name; empty for the two commands without a recordset
    int recordsetId = 0; // member identifier of the recordset; 0 when there is none
    Source source = Source::Table;
    QString text;                  // table name or Jet statement
    QList<DEParameter> parameters; // by position

    bool hasRecordset() const { return !recordset.isEmpty(); }
    // The statement that opens the command: the Jet statement, or "SELECT * FROM [table]".
    QString statement() const;
};

class DE {
public:
    static constexpr int ConnFQId = 1001;   // the connection connFQ
    static constexpr int RecordsetsId = 11; // the collection of all recordsets
    static constexpr int CommandsId = 20;   // the collection of all commands
    static inline const QString ConnFQName = QStringLiteral("connFQ");

    // All commands in catalogue order.
    static const QList<DECommand>& commands();

    // Lookups; nullptr when there is no such member. Names compare without regard to case.
    static const DECommand* commandByName(const QString& name);
    static const DECommand* commandById(int id);
    static const DECommand* commandByRecordsetName(const QString& name);
    static const DECommand* commandByRecordsetId(int id);
};
