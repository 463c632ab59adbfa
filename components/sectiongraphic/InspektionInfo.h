#pragma once
// The observations of one drawn section: the list of their records, where each mark lies on the
// drawn section and where each text row starts, so that the texts follow their marks from top to
// bottom without overlapping.

#include "ado/Recordset.h"

#include <QList>
#include <QVariant>

#include <cstdint>

namespace hltg {

// One observation. The values are the columns as read, Null included.
struct RecordInfo {
    int32_t lYPos = 0;     // y of the station on the drawn section
    int32_t lYPosText = 0; // y of the middle of the text row's first line
    QVariant lId;
    QVariant strRichtung;
    QVariant strKuerzel;
    QVariant iSchadensklasse;
    QVariant lTmcStd;
    QVariant lTmcMin;
    QVariant lTmcSec;
    QVariant lTmcVollHalb;
    QVariant dStation;
    QVariant dNumZusatz1;
    QVariant dNumZusatz2;
    QVariant strLangtext;
    QVariant strStrechenschaden;
    QVariant iStreckenschadenNr;
    QVariant strBemerkung;
    QVariant lFarbe;
    QVariant bSteuer;
};

class InspektionInfo {
public:
    // Fills the list from rs: first the rows of the runs from the top ("O") in the recordset's
    // order, then those from the bottom ("U") by falling station. A recordset without rows empties
    // the list.
    void Init(ado::Recordset& rs);
    // Empties the list (a section without inspection runs).
    void Clear();
    // The index of the last entry; -1 when the list is empty.
    int Anzahl() const { return int(m_list.size()) - 1; }
    // Raises the subscript error outside 0 to Anzahl().
    RecordInfo Info(int index) const;
    int32_t YPosPA() const { return m_yPA; }
    int32_t YPosPE() const { return m_yPE; }
    double HLLaenge() const { return m_hl; }

    // Places the marks and text rows: dLaenge the section length in metres (the "HL" observation's
    // when not above 0), lHoehe the drawn length in pixels, lX0 the y of the top end, lFontHoehe the
    // height of a text line, reduced when the rows would not fit.
    void BerechnePosition(double dLaenge, int32_t lHoehe, int32_t lX0, int32_t& lFontHoehe);

    struct Group {
        int first = 0;
        int last = 0;
        int32_t top = 0;
        int32_t bottom = 0;
    };
    const QList<Group>& groups() const { return m_groups; }

private:
    int textLines(int index) const;
    int lineEstimate(const Group& g) const;

    QList<RecordInfo> m_list;
    QList<Group> m_groups;
    double m_hl = 0;
    double m_minStation = 0;
    int32_t m_yPA = -1;
    int32_t m_yPE = -1;
};

} // namespace hltg
