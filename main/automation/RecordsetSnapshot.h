#pragma once
// The recordset of an automation view as a client receives it: a snapshot of the view's rows at
// the moment it was asked for, standing on the view's current row. It is a read-only copy that
// shares the rows read by the view's last open: the client moves it without moving the view, and a
// later open of the view does not change it. The rows go with the project: its close closes the
// snapshot, which then says so (ado::err::ObjectClosed with the text that the project was closed).
// A view whose recordset is closed gives a closed snapshot: State is 0 and every other member
// fails with the data layer's error for a closed object (ado::err::ObjectClosed).
//
// Members, by the names of the data access platform: EOF, BOF, RecordCount, AbsolutePosition,
// State, Source, Fields (Count, Item(index or name) with Name, Value, Type, DefinedSize), Collect
// (the value of a field by index or name), MoveFirst, MoveNext, MovePrevious, MoveLast, Move(n),
// Close.

#include "com/ClassTable.h"

#include "ado/Recordset.h"

#include <QObject>
#include <QString>
#include <QVariant>

class RecordsetSnapshot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "ADODB.Recordset")
    Q_CLASSINFO("DispId:Fields", "0")
    // (spelt Eof and Bof: EOF is a macro of the C library; clients call them EOF and BOF, as names
    // are matched without regard to case)
    Q_PROPERTY(bool Eof READ eof)
    Q_PROPERTY(bool Bof READ bof)
    Q_PROPERTY(int RecordCount READ recordCount)
    Q_PROPERTY(int AbsolutePosition READ absolutePosition)
    Q_PROPERTY(int State READ state)
    Q_PROPERTY(QString Source READ source)
    Q_PROPERTY(com::ObjectPtr Fields READ fields)

public:
    // A snapshot of rs at its current row (a closed one when rs is closed).
    explicit RecordsetSnapshot(const ado::RecordsetPtr& rs, QObject* parent = nullptr);
    ~RecordsetSnapshot() override;

    bool eof() const;
    bool bof() const;
    int recordCount() const;
    int absolutePosition() const;
    int state() const;
    QString source() const;
    com::ObjectPtr fields() const;

    Q_INVOKABLE QVariant Collect(const QVariant& index) const;
    Q_INVOKABLE void MoveFirst();
    Q_INVOKABLE void MoveNext();
    Q_INVOKABLE void MovePrevious();
    Q_INVOKABLE void MoveLast();
    Q_INVOKABLE void Move(int NumRecords);
    Q_INVOKABLE void Close();

    // The copy (nullptr while closed).
    const ado::RecordsetPtr& rows() const { return m_rows; }

private:
    const ado::Recordset& open() const;
    ado::Recordset& open();

    ado::RecordsetPtr m_rows;
};

// The fields of a snapshot, in column order.
class RecordsetSnapshotFields : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "ADODB.Fields")
    Q_CLASSINFO("DispId:Item", "0")
    Q_PROPERTY(int Count READ count)

public:
    explicit RecordsetSnapshotFields(ado::RecordsetPtr rows, QObject* parent = nullptr);
    int count() const;
    // A field by position (0-based) or by name (without regard to case).
    Q_INVOKABLE com::ObjectPtr Item(const QVariant& index) const;

private:
    ado::RecordsetPtr m_rows;
};

// One field of a snapshot; Value reads the snapshot's current row.
class RecordsetSnapshotField : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "ADODB.Field")
    Q_CLASSINFO("DispId:Value", "0")
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(QVariant Value READ value)
    Q_PROPERTY(int Type READ type)
    Q_PROPERTY(int DefinedSize READ definedSize)

public:
    RecordsetSnapshotField(ado::RecordsetPtr rows, int index, QObject* parent = nullptr);
    QString name() const;
    QVariant value() const;
    int type() const;
    int definedSize() const;

private:
    ado::RecordsetPtr m_rows;
    int m_index;
};
