#pragma once
// The members of one selection (Auswahl: a named list of sections classified, printed or exported
// together): the rows of AuswahlHaltung, each a selection id and a section id. A selection holds
// sections of one ISYBAU version only; its type (0 none yet, 1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU
// 2006) is taken from its first member whose section still exists, or, for a selection without
// such a member, from the first section added, and from then on a section of another version is
// refused.
//
// Unlike the other record classes it opens a recordset of its own on the project connection, once
// per instance: a caller makes one instance per command and passes the same selection id to every
// call.

#include "ado/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

class TabAuswahl {
public:
    TabAuswahl();
    ~TabAuswahl();
    TabAuswahl(const TabAuswahl&) = delete;
    TabAuswahl& operator=(const TabAuswahl&) = delete;

    // Opens the members of the selection (once per instance: later calls return True and keep the
    // first selection's members). A failure is shown (ShowDBError) and gives False.
    bool GetHaltungRecordset(int32_t lAuswahlID);
    // Whether the open members hold the section (that row is then current).
    bool ExistHaltung(int32_t lHaltungId);
    // Whether a section, an inspection run or a survey may join under the one-version rule: always
    // while the selection has no type, else when its survey's VersionsNr matches the type. An id
    // without a row raises the data layer's error.
    bool IstRichtigeVersionHaltung(int32_t lID);
    bool IstRichtigeVersionZustand(int32_t lID);
    bool IstRichtigeVersionUntersuchung(int32_t lID);
    // 1 when the selection cannot be opened or holds the section already; else 0: added (and saved
    // at once; the first section added to a selection without type fixes the type), or refused
    // with "Sie können einer Auswahl des Typs (0601, 0196 oder 2006) keine Haltung/Leitung des
    // anderen Typs zufügen" (title "Fehler").
    int16_t AddHaltung(int32_t lAuswahlID, int32_t lHaltungId);
    // AddHaltung for many sections whose surveys share one VersionsNr (version), with the same
    // results: sections already in the selection are skipped, a section of another version than
    // the selection's is refused with AddHaltung's message, and the first section added to a
    // selection without type fixes it. The rows are written in one transaction, without a query
    // per section; the refusals are shown after it. The sum of the AddHaltung results; 1 when the
    // selection cannot be opened.
    int16_t AddHaltungen(int32_t lAuswahlID, const QList<int32_t>& ids, const QVariant& version);
    // Adds the section of an inspection run (found in the shared rsZustand within its filter): 1
    // when the selection cannot be opened or the run is not found, else AddHaltung's result (0 after
    // a refusal "Sie können einer Auswahl dieses Typs (0601, 0196 oder 2006) keine Haltung/Leitung
    // des anderen Typs zufügen").
    int16_t AddZustand(int32_t lAuswahlID, int32_t lZustandId);
    // Adds every section of a survey (rsUHaltung is left filtered to it); the sum of the AddHaltung
    // results. 0 when the selection cannot be opened or the survey is refused ("Sie können einer
    // Auswahl dieses Typs (0601, 0196 oder 2006) keine Untersuchung des anderen Typs zufügen").
    int16_t AddUntersuchung(int32_t lAuswahlID, int32_t lUntersuchungId);

    // The selection's type (0 while none is fixed).
    int32_t AuswahlTyp() const { return m_typ; }
    // The members recordset.
    const ado::RecordsetPtr& Recordset() const { return m_members; }

private:
    void GetAuswahlTyp();
    bool fits(const QString& query, int32_t lID);

    ado::RecordsetPtr m_members;
    bool m_opened = false;
    int32_t m_typ = 0;
};
