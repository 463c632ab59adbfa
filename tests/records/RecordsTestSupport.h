#pragma once
// What the tests of the record classes add to the shared project scope (tests/projectsupport): the
// fixture of these tests, a recording dialog manager and a few small helpers.
#include "ProjectScope.h"

#include "core/app/DialogService.h"
#include "errors/ReaderPosition.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace rectest {

// The fixture of the record class tests (tests/fixtures/records/project.sql).
inline const QStringList kFixture = {QStringLiteral("records/project.sql")};

// The Id of a recordset's current row.
inline int currentId(const ado::RecordsetPtr& rs)
{
    return basic::CLng(rs->value(QStringLiteral("Id")));
}

// A project open on the fixture (and on further statements run after it).
class RecordsProject : public projtest::ProjectScope {
public:
    explicit RecordsProject(const QString& extraSql = QString()) : projtest::ProjectScope(kFixture, extraSql)
    {
    }
};

// A dialog manager that writes every notification into a log ("DetachRecordset(3)", ...), and,
// while it watches recordsets, every requery of them ("requery rsZustand"). Installed while it
// lives (the one installed before comes back at its end).
class RecordingDialogs : public DialogService {
public:
    RecordingDialogs();
    ~RecordingDialogs() override;
    void DeleteAll() override {}
    void DetachRecordset(DialogKind kind) override;
    void AttachRecordset(DialogKind kind) override;
    void DetachAllRecordsets() override;
    void AttachAllRecordsets() override;
    void RebindControls(DialogKind kind) override;
    void RebindChildControls(DialogKind kind) override;
    // Logs the requeries of the catalogue's recordsets of these names.
    void watch(const QStringList& recordsets);

    QStringList log;

private:
    std::unique_ptr<QObject> m_context;
};

// A section reader standing at a fixed position of its file.
class FakeReader : public QObject, public ReaderPosition {
    Q_OBJECT
    Q_INTERFACES(ReaderPosition)

public:
    int32_t AktZeile() const override { return 12; }
    int16_t AktSpalte() const override { return 3; }
    QString AktFeld() const override { return QStringLiteral("Kuerzel"); }
    QString AktTabelle() const override { return QStringLiteral("Inspektion"); }
    int32_t AktDatensatzID() const override { return 0; }
    int32_t ImportID() const override { return 42; }
    QString Datei() const override { return QStringLiteral("/daten/haltungen.txt"); }
};

// Installs a RecordingDialogs for the time of a test.
class DialogsScope {
public:
    DialogsScope();
    ~DialogsScope();
    DialogsScope(const DialogsScope&) = delete;
    DialogsScope& operator=(const DialogsScope&) = delete;
    RecordingDialogs& dialogs() { return *m_dialogs; }

private:
    std::shared_ptr<RecordingDialogs> m_dialogs;
    std::shared_ptr<DialogService> m_before;
};

// The number of rows of a table that satisfy a condition ("" for all).
int count(const QString& table, const QString& where = QString());
// A column of a row of a table, read from the database (not from the shared recordsets).
QVariant stored(const QString& table, int id, const QString& column);
// A list of fields of a recordset by their names, as the field-change event hands them over.
ado::FieldList fieldsOf(const ado::RecordsetPtr& rs, const QStringList& names);

} // namespace rectest
