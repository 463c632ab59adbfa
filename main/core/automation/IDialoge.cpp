/*
 * Looks up a record in one of two recordsets shared through DE and, when it is found, has the
 * dialog manager or the graphic show it. The id is not passed on to them, so the lookup must come
 * first and make the record the current row. The constructor saves the state of each recordset
 * that is open, and the destructor restores it, at once or after a foreign operation has ended.
 */
#include "core/automation/IDialoge.h"

#include "core/app/CoreServices.h"
#include "core/app/Operations.h"
#include "core/data/DE.h"

#include "com/ComError.h"

#include <QWidget>

#include <limits>
#include <utility>

namespace {

const QString kDialogeSource = QStringLiteral("FQ03.IDialoge");

QString quoted(const QString& text)
{
    // Works on a copy because replace changes the string in place. Inner quotes are doubled so
    // that the name stays one literal in the criteria: Weg 5'a becomes 'Weg 5''a'.
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

IDialoge::IDialoge(QObject* parent) : QObject(parent)
{
    DE& de = DE::instance();
    m_rsUHaltung = de.recordset(QStringLiteral("rsUHaltung"));
    m_rsUSchacht = de.recordset(QStringLiteral("rsUSchacht"));
    if (m_rsUHaltung && m_rsUHaltung->isOpen())
        m_haltungState.Save(m_rsUHaltung);
    if (m_rsUSchacht && m_rsUSchacht->isOpen())
        m_schachtState.Save(m_rsUSchacht);
}

IDialoge::~IDialoge()
{
    // The closure owns copies of the recordset pointers and the saved states, because it may run
    // after this object is gone. It checks isOpen only when it runs, since a recordset may have
    // been closed by then.
    auto restore = [h = m_rsUHaltung, s = m_rsUSchacht, hState = m_haltungState,
                    sState = m_schachtState]() mutable {
        if (h && h->isOpen())
            hState.Restore(h);
        if (s && s->isOpen())
            sState.Restore(s);
    };
    // An operation of the releasing caller itself does not delay the restore.
    if (!mainprogram::foreignOperation()) {
        restore();
        return;
    }
    // Released while an operation of another caller works on the shared recordsets (the import of
    // another client): they are put back when no operation runs any more.
    mainprogram::whenIdle(std::move(restore));
}

void IDialoge::setUntersuchungId(int v)
{
    mainprogram::RefuseWhileBusy(kDialogeSource);
    m_untersuchungId = v;
    // The number 0, not a text, removes the filter; v = 7 gives the filter UntersuchungID=7.
    const QVariant filter =
        v != 0 ? QVariant(QStringLiteral("UntersuchungID=") + QString::number(v)) : QVariant(0);
    for (const ado::RecordsetPtr& rs : {m_rsUHaltung, m_rsUSchacht})
        if (rs)
            rs->setFilter(filter);
}

// Writes to id only when the answer is ById; in the other cases the caller's value stays as it
// was.
IDialoge::Lookup IDialoge::lookupOf(const QVariant& vId, int32_t* id)
{
    if (!vId.isValid() || vId.isNull())
        return Lookup::Refused;
    switch (vId.typeId()) {
    case QMetaType::QString:
        return Lookup::ByName;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char: {
        // Wide unsigned values are read as unsigned, because a signed reading would turn
        // 18446744073709551615 into -1, which passes the range check; read this way it exceeds
        // 2147483647 and is refused.
        const bool isUnsigned = vId.typeId() == QMetaType::ULongLong || vId.typeId() == QMetaType::ULong;
        bool ok = false;
        qlonglong value = 0;
        if (isUnsigned) {
            const qulonglong u = vId.toULongLong(&ok);
            ok = ok && u <= qulonglong(std::numeric_limits<int32_t>::max());
            value = qlonglong(u);
        } else {
            value = vId.toLongLong(&ok);
            ok = ok && value >= std::numeric_limits<int32_t>::min() &&
                 value <= std::numeric_limits<int32_t>::max();
        }
        if (!ok)
            return Lookup::Refused;
        if (id)
            *id = int32_t(value);
        return Lookup::ById;
    }
    default:
        return Lookup::Refused;
    }
}

bool IDialoge::find(const ado::RecordsetPtr& rs, const QVariant& vId)
{
    int32_t id = 0;
    const Lookup lookup = lookupOf(vId, &id);
    if (lookup == Lookup::Refused || !rs)
        return false;
    // Both ends at once mean that the recordset has no rows, and there moveFirst would fail.
    if (rs->bof() && rs->eof())
        return false;
    // A lookup that finds nothing leaves the current row where it was.
    QVariant bookmark;
    // Only an actual row can be marked. Without a bookmark a failed search leaves the recordset at
    // its end.
    if (!rs->bof() && !rs->eof())
        bookmark = rs->bookmark();
    const QString criteria = lookup == Lookup::ById ? QStringLiteral("ID = ") + QString::number(id)
                                                    : QStringLiteral("Name = ") + quoted(vId.toString());
    // The search runs forward from the current row, so it has to start at the first one to reach
    // rows before it. Of several rows with the same name the first in the current order is taken.
    rs->moveFirst();
    rs->find(criteria);
    if (!rs->eof())
        return true;
    if (bookmark.isValid())
        rs->setBookmark(bookmark);
    return false;
}

bool IDialoge::Haltung(const QVariant& vId)
{
    mainprogram::RefuseWhileBusy(kDialogeSource);
    const bool found = find(m_rsUHaltung, vId);
    if (found)
        services::DialogManager().Show(DialogKind::UHaltung, -1, true, QString(), QString(), 0);
    return found;
}

bool IDialoge::Schacht(const QVariant& vId)
{
    mainprogram::RefuseWhileBusy(kDialogeSource);
    const bool found = find(m_rsUSchacht, vId);
    if (found)
        services::DialogManager().Show(DialogKind::USchacht, -1, true, QString(), QString(), 0);
    return found;
}

int IDialoge::SchachtDialog(const QVariant& vId)
{
    // Schacht does the busy check, the lookup and the showing. So -1 stands for a record not
    // found, while a dialog without a window after a successful lookup raises error 91.
    if (!Schacht(vId))
        return -1;
    QWidget* window = services::DialogManager().FormWindow(DialogKind::USchacht);
    if (!window)
        throw com::ComError(91, QStringLiteral("IDialoge"),
                            QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
    return int(window->winId());
}

// Moves the same recordset as Haltung, so the last successful call of either decides its current
// row.
bool IDialoge::Haltungsgrafik(const QVariant& vId)
{
    mainprogram::RefuseWhileBusy(kDialogeSource);
    const bool found = find(m_rsUHaltung, vId);
    if (found) {
        services::Grafik().Show(0, false);
        services::Grafik().BringToFront();
    }
    return found;
}
