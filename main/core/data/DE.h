#pragma once
// The data environment of the main program: the connection to the open project file (connFQ) and
// the catalogue of named commands over it. 103 of the 105 commands carry a shared recordset named
// "rs" followed by the command's name. Commands and recordsets are reached by name (without regard
// to case) and by member identifier; the identifiers are part of the catalogue's interface.
//
// Statements are written in the Jet SQL dialect; the data layer translates them when it opens them.
//
// The catalogue itself (names, identifiers, sources, parameters) is static data. The data
// environment is one program-wide object, DE::instance(), created on first use and living until the
// program ends: it holds connFQ, one command object per command and one shared recordset object per
// recordset member. The objects stay the same for the life of the program; the connection is opened
// and closed with each project, and the recordsets are opened once per project (openRecordsets)
// and close with the connection. Whoever holds a recordset holds the shared object; users never
// close it.

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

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

    // ---- The catalogue ---------------------------------------------------------------------------

    // All commands in catalogue order.
    static const QList<DECommand>& commands();

    // Lookups; nullptr when there is no such member. Names compare without regard to case.
    static const DECommand* commandByName(const QString& name);
    static const DECommand* commandById(int id);
    static const DECommand* commandByRecordsetName(const QString& name);
    static const DECommand* commandByRecordsetId(int id);

    // ---- The program-wide data environment --------------------------------------------------------

    // The single data environment of the program.
    static DE& instance();

    DE(const DE&) = delete;
    DE& operator=(const DE&) = delete;

    // The connection connFQ (always the same object; open while a project is open).
    const ado::ConnectionPtr& connFQ() const { return m_conn; }
    // connFQ by member name (without regard to case: "Connfq") or by identifier 1001; nullptr for
    // any other name or identifier.
    ado::ConnectionPtr connection(const QString& name) const;
    ado::ConnectionPtr connection(int id) const;

    // Opens connFQ on a project file (read-write, or for reading only when readOnly or the file is
    // write-protected: modDBUtil::IsWriteProtected; the file must exist). Raises the data layer's
    // error when the file cannot be opened, and ado::err::ObjectOpen when connFQ is open already
    // (the project that is open is closed first, with everything that closing involves).
    void openConnection(const QString& path, bool readOnly = false);
    bool isOpen() const { return m_conn->isOpen(); }
    // Attaches every command of the catalogue to connFQ.
    void bindCommands();

    // Reports of openRecordsets: opening is called with the command before its recordset opens
    // (also when it is open already), opened after it is open; index counts from 0 in catalogue
    // order up to recordsetCount() - 1.
    struct OpenProgress {
        std::function<void(int index, const DECommand& command)> opening;
        std::function<void(int index, const DECommand& command)> opened;
    };
    // Opens every recordset that is not open, in catalogue order, on its own command with the
    // command's defaults (so that the commands with parameters hold no rows), as a client-side
    // updatable recordset with optimistic locking; then clears its filter, sets its sort to "" and
    // its "Update Criteria" to 0 (updates locate a row by its key columns alone). A recordset that
    // cannot be opened raises its error; those opened before it stay open until connFQ closes.
    void openRecordsets(const OpenProgress& progress = {});
    // The recordsets read their rows when a window or a caller first needs them (or before the
    // first change of the database), never of their own accord: a large project held open costs
    // the memory of what is shown. Reads the rows still pending for about the given milliseconds,
    // in catalogue order; false when none are left.
    bool readPendingRows(int milliseconds);
    // Sets the properties a shared recordset keeps after every open and re-read: "Update Criteria" 0.
    static void setSharedProperties(const ado::RecordsetPtr& rs);
    // Closes connFQ; the recordsets close with it. A transaction still open is rolled back first.
    // Nothing happens when it is closed.
    void close();

    // The number of recordsets of the catalogue (103).
    int recordsetCount() const { return int(m_recordsets.size()); }
    // The number of commands (105).
    int commandCount() const { return int(m_commands.size()); }

    // A shared recordset by member name ("rsUHaltung", without regard to case) or by identifier;
    // nullptr when there is no such member.
    ado::RecordsetPtr recordset(const QString& name) const;
    ado::RecordsetPtr recordset(int id) const;
    // A command object by command name (without regard to case) or by identifier; nullptr when
    // there is none. Callers that set its parameters by position open recordsets of their own on it.
    ado::CommandPtr command(const QString& name) const;
    ado::CommandPtr command(int id) const;

    // The collection of all recordsets (identifier 11) and of all commands (identifier 20), in
    // catalogue order.
    const QList<ado::RecordsetPtr>& recordsets() const { return m_recordsetList; }
    const QList<ado::CommandPtr>& commandObjects() const { return m_commandList; }

private:
    DE();

    struct Entry {
        const DECommand* command = nullptr;
        ado::CommandPtr object;
        ado::RecordsetPtr recordset; // nullptr for the commands without one
    };
    ado::ConnectionPtr m_conn;
    std::vector<Entry> m_commands;    // catalogue order
    std::vector<size_t> m_recordsets; // indexes into m_commands of the commands with a recordset
    QList<ado::RecordsetPtr> m_recordsetList;
    QList<ado::CommandPtr> m_commandList;
};
