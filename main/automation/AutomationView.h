#pragma once
// What the read-only automation views share: each owns its view engine (ITabelle) with the view's
// base query, reaches it as its ITabelle interface (Tabelle()), and reads the columns of the
// current row through typed getters. A view is made by the data root IDaten, unopened; clients
// cannot create one themselves.
//
// The typed getters read the named column of the current row without checking for the end of the
// rows and convert it as VB does: a whole number (Null: error 94), a text (Null: error 94), a
// Boolean (Null: error 94), or the value as stored. Past the last row or before an open they fail
// with the data layer's errors (no current row, closed object).

#include "automation/ITabelle.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class AutomationView : public QObject {
    Q_OBJECT

public:
    ~AutomationView() override;

    // The view's ITabelle interface: its engine, to which every member of the interface goes
    // unchanged.
    ITabelle& Tabelle() const { return *m_engine; }

    // Opens the observations (or rows) of a parent: a parent id other than 0 sets the engine's
    // query to the base query with the parent condition (bound to the id); 0 keeps the query of
    // the last open (the base query on a view never opened with a parent). Then the engine's open.
    bool openWithParent(int32_t lParentID);
    // The same, with the parent condition set for any id (also 0).
    bool openParent(int32_t lParentID);

protected:
    // baseQuery: the query of a new view; parentQuery: the query with one parameter, the parent
    // id (empty when the view has no parent).
    AutomationView(const QString& baseQuery, const QString& parentQuery);

    // The source of the errors of the view's own members (its ProgID).
    QString source() const;

    QVariant variantColumn(const QString& column) const;
    int32_t wholeColumn(const QString& column) const;
    QString textColumn(const QString& column) const;
    bool booleanColumn(const QString& column) const;
    // MoveFirst of the views that trap its failures: reported as a database error, then False.
    bool trappedMoveFirst();
    // The text of a FindById argument as the id it names (error 13 for a text that is no number).
    int32_t idOf(const QString& strName) const;

private:
    std::unique_ptr<ITabelle> m_engine;
    QString m_parentQuery;
};

// The views whose rows have an id and a name (properties, surveys, sections, manholes and the
// observations of both): Recordset, Id and Name are the engine's; MoveFirst, MoveNext, FindByName
// and FindById (the id written as text, error 13 when it is no number) position through the engine
// and then give the result of afterPositioning, which a view may extend (the observation fetch).
class NamedView : public AutomationView {
    Q_OBJECT
    Q_PROPERTY(com::ObjectPtr Recordset READ Recordset)
    Q_PROPERTY(int Id READ Id)
    Q_PROPERTY(QVariant Name READ Name)

public:
    ~NamedView() override;

    com::ObjectPtr Recordset() const { return Tabelle().Recordset(); }
    int Id() const { return Tabelle().Id(); }
    QVariant Name() const { return Tabelle().Name(); }
    Q_INVOKABLE bool MoveFirst() { return afterPositioning(firstRow()); }
    Q_INVOKABLE bool MoveNext() { return afterPositioning(Tabelle().MoveNext()); }
    Q_INVOKABLE int Recordcount() { return Tabelle().Recordcount(); }
    Q_INVOKABLE bool FindByName(const QString& strName)
    {
        return afterPositioning(Tabelle().FindByName(strName));
    }
    Q_INVOKABLE bool FindById(const QString& strName)
    {
        return afterPositioning(Tabelle().FindById(idOf(strName)));
    }

protected:
    NamedView(const QString& baseQuery, const QString& parentQuery) : AutomationView(baseQuery, parentQuery)
    {
    }
    // The move to the first row (the engine's; a view may trap its failures).
    virtual bool firstRow() { return Tabelle().MoveFirst(); }
    // What a move or search gives: its own result unless a view adds to it.
    virtual bool afterPositioning(bool positioned) { return positioned; }
};

// A view with the observation view of its current row (the sections and the manholes): while the
// fetch flag is set, every successful positioning re-opens the one observation view it holds on
// the observations of the new current row, so a client that holds Inspektion sees it follow. With
// no current row (a parent without rows, or the flag set past the last row) the observation view
// is opened on no row at all: it is empty.
class ObservationParentView : public NamedView {
    Q_OBJECT
    Q_PROPERTY(bool FetchInspektion READ FetchInspektion WRITE setFetchInspektion)
    Q_PROPERTY(com::ObjectPtr Inspektion READ Inspektion)

public:
    ~ObservationParentView() override;

    // The fetch flag; True runs the fetch for the current row, False releases the observation view.
    bool FetchInspektion() const { return m_fetch; }
    void setFetchInspektion(bool on);
    // The observation view held (Nothing when none).
    com::ObjectPtr Inspektion() const { return m_observations; }

protected:
    ObservationParentView(const QString& baseQuery, const QString& parentQuery)
        : NamedView(baseQuery, parentQuery)
    {
    }
    // A new observation view of the right kind.
    virtual std::shared_ptr<AutomationView> makeObservations() const = 0;

    // OpenRecordset(lParentID, bGetInspektion) of the views (each declares its own, as ISchacht
    // traps its failures): the rows of the parent (see openWithParent) and the fetch flag stored;
    // with the flag the result of the observation fetch (False when the open failed), without it
    // the observation view released and the open's result.
    bool openWithObservations(int32_t lParentID, bool bGetInspektion);
    // After a successful move or search: the observation fetch; else False.
    bool afterPositioning(bool positioned) override;
    // Opens the observation view on the current row (True and nothing else while the flag is off).
    bool fetch();

private:
    bool m_fetch = false;
    std::shared_ptr<AutomationView> m_observations;
};

// The damage code views of sections and manholes: OpenRecordset(Version) always opens the codes of
// the given version (text, default "1"), converted to a whole number and bound as the query's
// parameter; a version that is no whole number makes the open fail (reported, False). Id, Kuerzel,
// Langtext and Steuer read the current row; MoveFirst traps its failures.
class CodeView : public AutomationView {
    Q_OBJECT
    Q_PROPERTY(com::ObjectPtr Recordset READ Recordset)
    Q_PROPERTY(int Id READ Id)
    Q_PROPERTY(QString Kuerzel READ Kuerzel)
    Q_PROPERTY(QString Langtext READ Langtext)
    Q_PROPERTY(QString Steuer READ Steuer)

public:
    ~CodeView() override;

    Q_INVOKABLE bool OpenRecordset(const QString& Version = QStringLiteral("1"))
    {
        return openVersion(Version);
    }
    com::ObjectPtr Recordset() const { return Tabelle().Recordset(); }
    int Id() const { return Tabelle().Id(); }
    QString Kuerzel() const { return textColumn(QStringLiteral("Kuerzel")); }
    QString Langtext() const { return textColumn(QStringLiteral("Langtext")); }
    QString Steuer() const { return textColumn(QStringLiteral("Steuer")); }
    Q_INVOKABLE bool MoveFirst() { return trappedMoveFirst(); }
    Q_INVOKABLE bool MoveNext() { return Tabelle().MoveNext(); }
    Q_INVOKABLE int Recordcount() { return Tabelle().Recordcount(); }

protected:
    // The query with the one parameter, the version (without it the view cannot be opened).
    explicit CodeView(const QString& query) : AutomationView(query, query) {}

private:
    bool openVersion(const QString& version);
};
