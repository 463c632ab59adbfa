#pragma once
// A small project for the section graphic: the tables it reads, filled from
// tests/fixtures/sectiongraphic/sections.sql, in a temporary file, with the shared recordsets of
// the sections and the observations open on it.

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "forms/MsgBoxRecorder.h"
#include "registry/RegistryStore.h"

#include <QString>

#include <memory>

class ZephRegistry;

namespace graphictest {

struct SampleProject {
    SampleProject();
    ~SampleProject();
    ado::ConnectionPtr conn;
    ado::RecordsetPtr rsUHaltung;
    ado::RecordsetPtr rsInspektion;
    std::unique_ptr<registry::DirectoryOverride> registryDir;
    std::shared_ptr<ZephRegistry> registry;
    forms::MsgBoxRecorder boxes;
    QString file;

    void exec(const QString& sql);
    // Statements the program's dialect does not take (CREATE, DROP), straight to SQLite.
    void ddl(const QByteArray& sql);
    // A recordset of the rows of a statement.
    ado::RecordsetPtr rows(const QString& sql);
};

// The folder the screenshots of the graphic go to (FQ_SHOTS_DIR), empty when not set.
QString shotsDir();

} // namespace graphictest
