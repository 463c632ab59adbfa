#pragma once
// The read-only view engine behind every automation view of the project data: one query text (with
// the values of its parameters) and one static, read-only recordset opened with it on the project
// connection connFQ. It offers the cursor (first row, next row, row count), the current row's Id
// and Name, and a search by id and by name. Every view owns one engine and hands the members of
// its ITabelle interface to it unchanged; clients never create an engine.
//
// Failures: only OpenRecordset handles its own. It reports the failure through the program's error
// report (services::ErrorLogger().ShowError, written to the project's error log FehlerLog when a
// project is open that can be written; in server mode no window is shown and the report is
// recorded in the message-box log) and returns False, leaving the recordset closed. Every other
// member passes the data layer's ComError to its caller: a closed recordset (ado::err::ObjectClosed),
// no current row (ado::err::NoCurrentRecord), a missing column (ado::err::ItemNotFound), a Null
// read as number or text (error 94).
//
// Each successful OpenRecordset reads a fresh snapshot of the rows; it stands on the first row, or
// past the end when there is none. Views that open the same query with the same values on the
// same state of the project (nothing written to it between their opens) share the rows: an open
// takes the rows another view read then, with a cursor of its own, instead of reading them again.
//
// The rows go with the project: closing it (or opening another) closes the recordset of every
// engine, and a member used afterwards fails with ado::err::ObjectClosed and a text that says so,
// until the next OpenRecordset reads the project open then.

#include "com/ClassTable.h"

#include "ado/Recordset.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

class ITabelle : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{500FFC78-E949-40A0-B966-02B5ED4A9457}")
    Q_CLASSINFO("InterfaceId", "{3C948338-B6AF-41ED-8EC2-74B04A2FFB53}")
    Q_CLASSINFO("ProgId", "FQ03.ITabelle")
    Q_PROPERTY(com::ObjectPtr Recordset READ Recordset)
    Q_PROPERTY(int Id READ Id)
    Q_PROPERTY(QVariant Name READ Name)

public:
    explicit ITabelle(QObject* parent = nullptr);
    // Closes the recordset when it is open.
    ~ITabelle() override;

    // The recordset in its present state, handed to a client as a snapshot: a read-only copy of
    // the rows held, standing on the current row, that no later open or close of the engine
    // changes (a closed snapshot when the engine's recordset is closed).
    com::ObjectPtr Recordset() const;
    // The engine's recordset (closed until the first successful open; each open puts a recordset
    // of its own in its place, a copy of another view's cursor when it shares that view's rows).
    const ado::RecordsetPtr& recordset() const { return m_rs; }

    // 0 past the last row; else the current row's Id column as a 32-bit whole number.
    int32_t Id() const;
    // "" past the last row; else the current row's Name column as text, or Null when it holds Null
    // (a section without a name: a client reads it and walks on).
    QVariant Name() const;
    // The same as text, Null failing as a text getter does (error 94).
    QString NameText() const;

    // Stores the query text and the values of its parameters (by position); the recordset is not
    // touched until the next OpenRecordset.
    void setQuery(const QString& text, const QVariantList& parameters = {});
    const QString& query() const { return m_query; }
    const QVariantList& parameters() const { return m_parameters; }

    // Opens (or re-opens) the recordset on the stored query; False after a reported failure.
    Q_INVOKABLE bool OpenRecordset();
    // Moves to the first row; False when there is none.
    Q_INVOKABLE bool MoveFirst();
    // Moves to the next row; False when that went past the last row.
    Q_INVOKABLE bool MoveNext();
    Q_INVOKABLE int Recordcount();
    // Positions on the first row whose ID equals lID; False (past the last row) when there is none.
    Q_INVOKABLE bool FindById(int lID);
    // Positions on the first row whose Name equals strName (the whole text is the value compared);
    // False (past the last row) when there is none.
    Q_INVOKABLE bool FindByName(const QString& strName);

    // The value of a column of the current row as stored (Null an invalid QVariant).
    QVariant value(const QString& column) const;

private:
    bool find(const QString& criteria);
    // The recordset, open (ObjectClosed when it is not, saying so when the project's close closed it).
    ado::Recordset& rows() const;

    ado::RecordsetPtr m_rs;
    QString m_query;
    QVariantList m_parameters;
    bool m_opened = false; // the last open succeeded
};
