/*
 * Builds one private, writable copy of the template project per object and binds the catalogues
 * and reference lookups to recordsets opened on it. The constructor copies, connects, lets the
 * caller change rows, opens the recordsets by name and only then binds; the destructor undoes this
 * in reverse. The bindings are not tied to one object: destroying a project releases them for any
 * other still alive, so tests hold one at a time.
 */
#include "CodesTestSupport.h"

#include "codes/KuerzelTabs.h"
#include "codes/RefTabs.h"
#include "core/data/DE.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

QStringList CodesProject::recordsetNames()
{
    return {QStringLiteral("rsKuerzel"),
            QStringLiteral("rsKuerzel01"),
            QStringLiteral("rsKuerzel06"),
            QStringLiteral("rsKuerzelSchacht"),
            QStringLiteral("rsKuerzelSchacht01"),
            QStringLiteral("rsKuerzelSchacht06"),
            QStringLiteral("rsArtProfil"),
            QStringLiteral("rsArtKanal"),
            QStringLiteral("rsArtMaterial"),
            QStringLiteral("rsArtInnenschutz"),
            QStringLiteral("rsArtMedium"),
            QStringLiteral("rsArtSchutzzone"),
            QStringLiteral("rsArtUntergrund"),
            QStringLiteral("rsArtGrundwasserstand"),
            QStringLiteral("rsTextZusatzSchacht"),
            QStringLiteral("rsArtHerkunftMaterial"),
            QStringLiteral("rsArtAuskleidung"),
            QStringLiteral("rsArtFeststellungDAKZ"),
            QStringLiteral("rsArtFeststellungDALZ"),
            QStringLiteral("rsArtFeststellungBAKZ"),
            QStringLiteral("rsArtFeststellungBALZ")};
}

CodesProject::CodesProject(const std::function<void(ado::Connection&)>& prepare)
{
    const QString source = QDir(testenv::programDir()).filePath(QStringLiteral("ZephFq2000.fq7"));
    const QString copy =
        QDir(testenv::tempDir())
            .filePath(QStringLiteral("codes-%1.fq7").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // ADD_FAILURE records the failure without throwing, so the object still comes into being, with
    // m_conn null and no recordsets. That is why the destructor tests m_conn.
    if (!QFile::copy(source, copy)) {
        ADD_FAILURE() << "cannot copy the template " << source.toStdString();
        return;
    }
    // A copied file takes over the permissions of its source, and a read-only template would make
    // the updates of prepare fail.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    m_conn = ado::Connection::create();
    m_conn->open(copy);
    if (prepare)
        prepare(*m_conn);
    for (const QString& name : recordsetNames()) {
        const DECommand* command = DE::commandByRecordsetName(name);
        if (!command) {
            ADD_FAILURE() << "no command for " << name.toStdString();
            continue;
        }
        auto rs = ado::Recordset::create();
        rs->open(command->statement(), m_conn, ado::adOpenStatic, ado::adLockOptimistic);
        m_recordsets.insert(name, rs);
    }
    const codes::RecordsetByName lookup = [this](const QString& name) { return recordset(name); };
    InitKuerzelTabs(lookup);
    InitRefTabs(lookup);
}

CodesProject::~CodesProject()
{
    ReleaseKuerzelTabs();
    ReleaseRefTabs();
    m_recordsets.clear();
    if (m_conn)
        m_conn->close();
}

ado::RecordsetPtr CodesProject::recordset(const QString& name) const
{
    return m_recordsets.value(name);
}

// No row gives an invalid QVariant, whose toInt() is 0; check isValid() where 0 could pass for an
// id.
QVariant CodesProject::scalar(const QString& sql) const
{
    ado::RecordsetPtr rs = m_conn->execute(sql);
    if (rs->eof())
        return QVariant();
    return rs->value(0);
}
