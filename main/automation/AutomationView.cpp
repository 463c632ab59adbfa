/*
 * Connects the automation views to their engines: a view stores its queries, binds a parent id or
 * version, opens the engine and converts column values of the current row. Views with observations
 * also hold a second view, which is re-opened with the current row's id after a successful move.
 * Data layer errors pass through to the caller except where a method traps com::ComError and
 * reports it.
 */
#include "automation/AutomationView.h"

#include "automation/ViewErrors.h"

#include "com/Dispatch.h"

AutomationView::AutomationView(const QString& baseQuery, const QString& parentQuery)
    : m_engine(std::make_unique<ITabelle>()), m_parentQuery(parentQuery)
{
    m_engine->setQuery(baseQuery);
}

AutomationView::~AutomationView() = default;

QString AutomationView::source() const
{
    return com::sourceName(this);
}

bool AutomationView::openWithParent(int32_t lParentID)
{
    // After opening with 7, a call with 0 opens the rows of parent 7 again, because the engine
    // still has that query.
    if (lParentID != 0)
        m_engine->setQuery(m_parentQuery, {lParentID});
    return m_engine->OpenRecordset();
}

bool AutomationView::openParent(int32_t lParentID)
{
    m_engine->setQuery(m_parentQuery, {lParentID});
    return m_engine->OpenRecordset();
}

QVariant AutomationView::variantColumn(const QString& column) const
{
    return m_engine->value(column);
}

int32_t AutomationView::wholeColumn(const QString& column) const
{
    return com::convertArgument(variantColumn(column), QMetaType::fromType<int>(), source()).toInt();
}

QString AutomationView::textColumn(const QString& column) const
{
    return com::convertArgument(variantColumn(column), QMetaType::fromType<QString>(), source()).toString();
}

bool AutomationView::booleanColumn(const QString& column) const
{
    return com::convertArgument(variantColumn(column), QMetaType::fromType<bool>(), source()).toBool();
}

bool AutomationView::trappedMoveFirst()
{
    try {
        return m_engine->MoveFirst();
    } catch (const com::ComError&) {
        views::reportDbError();
        return false;
    }
}

// The version is converted before the engine is touched, so a bad text leaves the query as it was.
// Going through openParent binds version 0 as well.
bool CodeView::openVersion(const QString& version)
{
    int32_t number = 0;
    try {
        number = views::wholeNumberOf(version, source());
    } catch (const com::ComError&) {
        views::reportError();
        return false;
    }
    return openParent(number);
}

int32_t AutomationView::idOf(const QString& strName) const
{
    return views::wholeNumberOf(strName, source());
}

// ---- Views with observations -------------------------------------------------------------------

NamedView::~NamedView() = default;

ObservationParentView::~ObservationParentView() = default;

void ObservationParentView::setFetchInspektion(bool on)
{
    // The flag must be stored first, since fetch does nothing while it is off.
    m_fetch = on;
    if (on)
        fetch();
    else
        m_observations.reset();
}

bool ObservationParentView::openWithObservations(int32_t lParentID, bool bGetInspektion)
{
    const bool open = openWithParent(lParentID);
    m_fetch = bGetInspektion;
    if (!bGetInspektion) {
        m_observations.reset();
        return open;
    }
    // When the open fails, fetch is skipped, and an observation view already held keeps its
    // previous rows.
    return open && fetch();
}

bool ObservationParentView::afterPositioning(bool positioned)
{
    return positioned && fetch();
}

bool ObservationParentView::fetch()
{
    if (!m_fetch)
        return true;
    // Created once and then re-opened in place; a new object for each row would leave clients
    // holding the old one. openParent is needed because openWithParent would treat id 0 as "keep
    // the last query" and show the previous row's observations.
    if (!m_observations)
        m_observations = makeObservations();
    // Past the last row the engine's Id is 0: the observations of no row.
    return m_observations->openParent(Tabelle().Id());
}

CodeView::~CodeView() = default;
