/*
 * Manages which sections belong to a selection and keeps the selection to one survey version.
 * GetHaltungRecordset comes first: it opens m_members and derives m_typ from the stored rows, and
 * the Add methods call it themselves before they test anything. AddZustand and AddUntersuchung
 * check the version at their own level, then resolve to section ids and pass these to AddHaltung,
 * which tests and writes a single row. AddHaltungen does the same work in bulk, with a set in
 * memory and one transaction. m_typ is shared by all these paths and is set for a new selection
 * only after the rows are written.
 */
#include "TabAuswahl.h"

#include "TabUHaltung.h"
#include "TabZustand.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"

#include "ado/Statement.h"
#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <QSet>

namespace {

// Ends right after the equals sign, so the id is appended and nothing else is needed. The join is
// there because VersionsNr belongs to the survey, not to the section.
const QString kVersionHaltung = QStringLiteral("SELECT UHaltung.ID, Untersuchung.VersionsNr FROM Untersuchung INNER JOIN "
                                               "UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID WHERE UHaltung.ID = ");
// Climbs from the run over its section to the survey. The text stops with two parentheses still
// open, which the caller has to close after the id.
const QString kVersionZustand = QStringLiteral(
    "SELECT Untersuchung.VersionsNr, Zustand.ID FROM (Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = "
    "UHaltung.UntersuchungID) INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE (((Zustand.ID)=");
// Needs no join, as the id is the survey's own; two parentheses are left open here as well.
const QString kVersionUntersuchung =
    QStringLiteral("SELECT Untersuchung.ID, Untersuchung.VersionsNr From Untersuchung WHERE (((Untersuchung.ID)=");

// The type of a survey version: "0601" 2, "2006" 3, anything else 1.
int32_t typOf(const QVariant& version)
{
    const QString v = basic::IsNull(version) ? QString() : version.toString();
    if (v == QLatin1String("0601"))
        return 2;
    if (v == QLatin1String("2006"))
        return 3;
    // Null and unknown texts end here along with "0196". matches() is stricter and accepts only
    // "0196" for type 1.
    return 1;
}

// Whether a version belongs to a type already fixed: type 3 with "2006" is true, type 3 with
// "0601" false. Type 0 matches nothing, so callers must deal with a selection without type before
// they ask.
bool matches(int32_t typ, const QVariant& version)
{
    const QString v = basic::IsNull(version) ? QString() : version.toString();
    return (typ == 2 && v == QLatin1String("0601")) || (typ == 1 && v == QLatin1String("0196")) ||
           (typ == 3 && v == QLatin1String("2006"));
}

// Opens a query to be read once from front to back; the caller closes it.
ado::RecordsetPtr readOnly(const QString& sql)
{
    const ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(sql, catalogue().connFQ(), ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdText);
    return rs;
}

void refuse(const QString& text)
{
    forms::MsgBox(text, forms::vbCritical, QStringLiteral("Fehler"));
}

} // namespace

// The recordset object exists from the start but stays closed until GetHaltungRecordset opens it.
TabAuswahl::TabAuswahl() : m_members(ado::Recordset::create()) {}

TabAuswahl::~TabAuswahl()
{
    try {
        if (m_members->isOpen())
            m_members->close();
    } catch (...) {
        // a destructor lets nothing out; the recordset goes with the object in any case
    }
}

bool TabAuswahl::GetHaltungRecordset(int32_t lAuswahlID)
{
    if (m_opened)
        return true;
    try {
        // A static cursor can be moved back to its first row, which the repeated searches need,
        // and optimistic locking lets AddHaltung write through the same recordset.
        m_members->open(QStringLiteral("SELECT * FROM AuswahlHaltung WHERE AuswahlID=") + QString::number(lAuswahlID),
                        catalogue().connFQ(), ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
        // In ADO this property asks for a local index on the field, which helps the search by
        // HaltungID in ExistHaltung.
        m_members->field(QStringLiteral("HaltungID")).setDynamicProperty(QStringLiteral("Optimize"), true);
        m_opened = true;
        GetAuswahlTyp();
        return true;
    } catch (...) {
        ErrorLogger::instance().ShowDBError(false, RuntimeError::Current());
        return false;
    }
}

void TabAuswahl::GetAuswahlTyp()
{
    if (m_typ != 0)
        return;
    ado::Recordset& members = *m_members;
    // Both flags set means there are no rows; moveFirst needs at least one, so the type stays 0.
    if (members.bof() && members.eof())
        return;
    // The first member whose section still exists gives the type; a member left behind by a
    // deleted section decides nothing.
    for (members.moveFirst(); !members.eof(); members.moveNext()) {
        const QVariant haltung = members.value(QStringLiteral("HaltungID"));
        if (basic::IsNull(haltung))
            continue;
        // Costs one query per member until one finds a row. With members 12 (section deleted) and
        // 15 (survey "2006"), the first query is empty and the second sets type 3.
        const ado::RecordsetPtr q = readOnly(kVersionHaltung + QString::number(basic::CLng(haltung)));
        if (!(q->bof() && q->eof())) {
            m_typ = typOf(q->value(QStringLiteral("VersionsNr")));
            q->close();
            break;
        }
        q->close();
    }
    // The loop may have run past the last row, so the cursor is put back on an existing one.
    members.moveFirst();
}

bool TabAuswahl::ExistHaltung(int32_t lHaltungId)
{
    ado::Recordset& members = *m_members;
    if (members.bof() && members.eof())
        return false;
    // find searches onward from the current row, so without this step earlier members would be
    // missed.
    members.moveFirst();
    members.find(QStringLiteral("HaltungID = ") + QString::number(lHaltungId));
    return !members.eof();
}

bool TabAuswahl::fits(const QString& query, int32_t /*lID*/)
{
    if (m_typ == 0)
        return true; // no type yet: the first section added fixes it
    const ado::RecordsetPtr q = readOnly(query);
    const QVariant version = q->value(QStringLiteral("VersionsNr")); // no row: the data layer's error
    const bool result = matches(m_typ, version);
    q->close();
    return result;
}

bool TabAuswahl::IstRichtigeVersionHaltung(int32_t lID)
{
    return fits(kVersionHaltung + QString::number(lID), lID);
}

bool TabAuswahl::IstRichtigeVersionZustand(int32_t lID)
{
    return fits(kVersionZustand + QString::number(lID) + QStringLiteral("));"), lID);
}

bool TabAuswahl::IstRichtigeVersionUntersuchung(int32_t lID)
{
    return fits(kVersionUntersuchung + QString::number(lID) + QStringLiteral("))"), lID);
}

int16_t TabAuswahl::AddHaltung(int32_t lAuswahlID, int32_t lHaltungId)
{
    // The order matters: ExistHaltung reads the recordset that the first call opens. A section
    // already present is reported before its version is looked at.
    if (!GetHaltungRecordset(lAuswahlID) || ExistHaltung(lHaltungId))
        return 1;
    if (!IstRichtigeVersionHaltung(lHaltungId)) {
        refuse(QStringLiteral(
            "Sie können einer Auswahl des Typs (0601, 0196 oder 2006) keine Haltung/Leitung des anderen Typs zufügen"));
        return 0;
    }
    // Worked out in a local variable and stored after update() succeeds, so a failed save does not
    // fix the type of a selection that is still empty.
    int32_t typ = m_typ;
    if (typ == 0) {
        // The first member of a selection without type fixes its type.
        const ado::RecordsetPtr q = readOnly(kVersionHaltung + QString::number(lHaltungId));
        typ = typOf(q->value(QStringLiteral("VersionsNr")));
        q->close();
    }
    ado::Recordset& members = *m_members;
    members.addNew();
    members.setValue(QStringLiteral("AuswahlId"), lAuswahlID);
    members.setValue(QStringLiteral("HaltungId"), lHaltungId);
    members.update();
    m_typ = typ;
    return 0;
}

int16_t TabAuswahl::AddHaltungen(int32_t lAuswahlID, const QList<int32_t>& ids, const QVariant& version)
{
    if (!GetHaltungRecordset(lAuswahlID))
        return 1;
    // One pass collects the section ids, so the tests below need neither a find nor a query per
    // id.
    QSet<int32_t> members;
    ado::Recordset& rs = *m_members;
    if (!(rs.bof() && rs.eof())) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QVariant haltung = rs.value(QStringLiteral("HaltungID"));
            if (!basic::IsNull(haltung))
                members.insert(basic::CLng(haltung));
        }
    }
    int16_t sum = 0;
    int refused = 0;
    QList<int32_t> added;
    int32_t typ = m_typ;
    for (int32_t id : ids) {
        // Ids accepted earlier in this call are in the set too, so a repeated id counts as
        // present. With 7 already a member and a matching version, the ids 5, 7, 5 add 5 once and
        // give the sum 2.
        if (members.contains(id)) {
            sum = static_cast<int16_t>(sum + 1);
            continue;
        }
        if (typ != 0 && !matches(typ, version)) {
            ++refused;
            continue;
        }
        if (typ == 0)
            typ = typOf(version);
        members.insert(id);
        added << id;
    }
    if (!added.isEmpty()) {
        const ado::ConnectionPtr conn = catalogue().connFQ();
        const ado::StatementPtr insert =
            ado::prepare(conn, QStringLiteral("INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (?, ?)"));
        conn->beginTrans();
        try {
            for (int32_t id : added)
                insert->execute({lAuswahlID, id});
            conn->commitTrans();
        } catch (...) {
            // The failure may have come from the commit itself, so the rollback runs only while a
            // transaction is still open.
            if (conn->inTransaction())
                conn->rollbackTrans();
            throw;
        }
        // Reached only after the commit; on an error the exception leaves first and the old type
        // stays.
        m_typ = typ;
        // The rows were inserted past the open recordset, whose static cursor does not show them.
        // Without the requery a later ExistHaltung would miss them.
        m_members->requery();
    }
    for (int i = 0; i < refused; ++i)
        refuse(QStringLiteral(
            "Sie können einer Auswahl des Typs (0601, 0196 oder 2006) keine Haltung/Leitung des anderen Typs zufügen"));
    return sum;
}

int16_t TabAuswahl::AddZustand(int32_t lAuswahlID, int32_t lZustandId)
{
    // Opening comes first because it sets m_typ, which the version check below depends on.
    if (!GetHaltungRecordset(lAuswahlID))
        return 1;
    if (!IstRichtigeVersionZustand(lZustandId)) {
        refuse(QStringLiteral(
            "Sie können einer Auswahl dieses Typs (0601, 0196 oder 2006) keine Haltung/Leitung des anderen Typs zufügen"));
        return 0;
    }
    TabZustand zustand;
    if (!zustand.FindById(lZustandId))
        return 1;
    // AddHaltung tests the version again at section level and returns 1 if the run's section is
    // already a member.
    return AddHaltung(lAuswahlID, basic::CLng(zustand.Value(QStringLiteral("UHaltungID"))));
}

int16_t TabAuswahl::AddUntersuchung(int32_t lAuswahlID, int32_t lUntersuchungId)
{
    if (!GetHaltungRecordset(lAuswahlID))
        return 0;
    if (!IstRichtigeVersionUntersuchung(lUntersuchungId)) {
        refuse(QStringLiteral(
            "Sie können einer Auswahl dieses Typs (0601, 0196 oder 2006) keine Untersuchung des anderen Typs zufügen"));
        return 0;
    }
    TabUHaltung haltung;
    haltung.setParentId(lUntersuchungId);
    ado::Recordset& sections = *haltung.Recordset();
    int16_t sum = 0;
    if (sections.bof() && sections.eof())
        return 0;
    // The sum counts sections that were already members, not those added: three sections of which
    // one is present give 1. AddHaltung works on other recordsets, so this cursor keeps its place.
    for (sections.moveFirst(); !sections.eof(); sections.moveNext())
        sum += AddHaltung(lAuswahlID, basic::CLng(sections.value(QStringLiteral("Id"))));
    return sum;
}
