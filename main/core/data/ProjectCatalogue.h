#pragma once
// What the project life cycle needs of the data environment: the connection connFQ to the open
// project file and the named recordsets of the command catalogue over it. The open routine
// (OpenProjectDb) drives it step by step: open the connection on the file, run the upgrades, bind
// the commands, open the recordsets one by one (so that it can show each in its progress window
// and reset its filter, sort and update criteria), and the close routine closes it again.
//
// The program uses one catalogue (catalogue()): the data environment DE (DECatalogue) unless
// another is installed with setCatalogue.
//
// All on the user-interface thread.

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/project/Upgrades.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProjectCatalogue {
public:
    virtual ~ProjectCatalogue() = default;

    // The connection connFQ; the same object for the life of the catalogue, open or closed.
    virtual ado::ConnectionPtr connFQ() const = 0;
    bool isOpen() const { return connFQ()->isOpen(); }
    // The connection string as the data layer reports it ("Data Source=<path>"); empty when closed.
    QString connectionString() const { return isOpen() ? connFQ()->connectionString() : QString(); }

    // Opens connFQ on the file (which must exist); for reading only when readOnly (the data layer
    // refuses every save then).
    virtual void openConnection(const QString& path, bool readOnly = false) = 0;
    // The schema and reference-data upgrades of the open file: what is to be said once the project
    // is open (UpgradeNotice). A write that the file or its disk refuses raises UpgradeNotWritten.
    virtual UpgradeOutcome runUpgrades() = 0;
    // Binds every command to connFQ.
    virtual void bindCommands() = 0;

    // The recordset members ("rsLiegenschaft", ...) in catalogue order.
    virtual QStringList recordsetNames() const = 0;
    // The name of the command of a recordset member ("Liegenschaft" for "rsLiegenschaft").
    virtual QString commandName(const QString& recordsetName) const = 0;
    // The shared recordset of a member, open or not; nullptr when there is no such member. Names
    // compare without regard to case.
    virtual ado::RecordsetPtr recordset(const QString& name) const = 0;
    // Reports of openRecordsets: opening before a recordset opens (also when it is open already),
    // opened after; index counts from 0 in catalogue order.
    struct OpenProgress {
        std::function<void(int index, const QString& commandName)> opening;
        std::function<void(int index, const QString& commandName)> opened;
    };
    // Opens every recordset that is not open, in catalogue order, with its own source, connection,
    // cursor, lock type and options, then clears its filter, sets its sort to "" and its "Update
    // Criteria" to 0. A recordset that cannot be opened raises its error.
    virtual void openRecordsets(const OpenProgress& progress) = 0;
    // A command by name (parameters can be set on it); nullptr when there is no such command.
    virtual ado::CommandPtr command(const QString& name) const = 0;

    // Closes connFQ and with it every recordset of the catalogue.
    virtual void close() = 0;
    // Closes the recordsets whose rows have not been read yet (the project is closing: nobody sees
    // them again, and the counters written then would read them first).
    virtual void discardPendingRows() {}

    // The open recordsets in catalogue order.
    QList<ado::RecordsetPtr> openRecordsets() const;
    // The recordset of a member, which must exist (com::ComError 3265 otherwise).
    ado::RecordsetPtr rs(const QString& name) const;
};

// The program's data environment DE as the catalogue, with the upgrades of every open.
class DECatalogue : public ProjectCatalogue {
public:
    ado::ConnectionPtr connFQ() const override;
    void openConnection(const QString& path, bool readOnly) override;
    UpgradeOutcome runUpgrades() override;
    void bindCommands() override;
    QStringList recordsetNames() const override;
    QString commandName(const QString& recordsetName) const override;
    ado::RecordsetPtr recordset(const QString& name) const override;
    void openRecordsets(const OpenProgress& progress) override;
    ado::CommandPtr command(const QString& name) const override;
    void close() override;
    void discardPendingRows() override;
};

// The program's catalogue (made on first use).
ProjectCatalogue& catalogue();
// Installs a catalogue (nullptr: the program's own again) and returns the one installed before.
std::shared_ptr<ProjectCatalogue> setCatalogue(std::shared_ptr<ProjectCatalogue> catalogue);
