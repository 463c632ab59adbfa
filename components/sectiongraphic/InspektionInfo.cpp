/*
 * Reads a run's observations from a recordset and works out where their marks and texts stand on
 * the vertical axis of the graphic. Init fills the list, the smallest station and the fallback
 * length, so it must run before BerechnePosition, which scales stations to mark positions. Marks
 * too close for separate lines form groups, and each group's texts are stacked around its marks. A
 * final pass shifts groups when the last one overruns the end; the marks themselves stay where
 * they are.
 */
#include "sectiongraphic/InspektionInfo.h"
#include "sectiongraphic/Values.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <algorithm>

namespace hltg {

namespace {

QString joined(const QVariant& value, const QString& unit)
{
    return text(value) + QLatin1Char(' ') + unit;
}

} // namespace

void InspektionInfo::Clear()
{
    m_list.clear();
    m_groups.clear();
}

void InspektionInfo::Init(ado::Recordset& rs)
{
    m_list.clear();
    m_groups.clear();
    m_hl = 0;
    if (rs.recordCount() < 1)
        return;
    bool first = true;
    const auto pass = [&](const QString& filter, const QString& sort) {
        rs.setFilter(filter);
        if (!sort.isEmpty())
            rs.setSort(sort);
        if (rs.recordCount() < 1)
            return;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            RecordInfo e;
            e.lId = rs.value(QStringLiteral("Id"));
            e.strRichtung = rs.value(QStringLiteral("InspRichtung"));
            e.strKuerzel = rs.value(QStringLiteral("Kuerzel"));
            e.iSchadensklasse = rs.value(QStringLiteral("Schadensklasse"));
            e.lTmcStd = rs.value(QStringLiteral("TmcStd"));
            e.lTmcMin = rs.value(QStringLiteral("TmcMin"));
            e.lTmcSec = rs.value(QStringLiteral("TmcSec"));
            e.lTmcVollHalb = rs.value(QStringLiteral("TmcVollHalb"));
            e.dStation = rs.value(QStringLiteral("Stationierung"));
            e.strLangtext = rs.value(QStringLiteral("Langtext"));
            e.strStrechenschaden = rs.value(QStringLiteral("Streckenschaden"));
            e.iStreckenschadenNr = rs.value(QStringLiteral("StreckenschadenNr"));
            e.strBemerkung = rs.value(QStringLiteral("Bemerkung"));
            e.lFarbe = rs.value(QStringLiteral("Farbe"));
            e.bSteuer = rs.value(QStringLiteral("Steuer"));
            const QString d1 = text(rs.value(QStringLiteral("Dim1")));
            const QString d2 = text(rs.value(QStringLiteral("Dim2")));
            const QVariant n1 = rs.value(QStringLiteral("NumZusatz1"));
            const QVariant n2 = rs.value(QStringLiteral("NumZusatz2"));
            // With equal units only the second value carries the unit: 100 and 200 in mm give 100
            // and "200 mm". With different units each value has its own.
            if (d1 != d2) {
                e.dNumZusatz1 = joined(n1, d1);
                e.dNumZusatz2 = joined(n2, d2);
            } else {
                e.dNumZusatz1 = n1;
                e.dNumZusatz2 = joined(n2, d1);
            }
            if (text(e.strKuerzel) == QLatin1String("HL"))
                m_hl = basic::IsNull(n1) ? 0.0 : basic::CDbl(n1);
            if (first) {
                // A Null station in the first row sets the minimum to 0; in later rows Null is
                // skipped.
                m_minStation = basic::IsNull(e.dStation) ? 0.0 : basic::CDbl(e.dStation);
                first = false;
            } else if (!basic::IsNull(e.dStation)) {
                m_minStation = std::min(m_minStation, basic::CDbl(e.dStation));
            }
            m_list.append(e);
        }
    };
    pass(QStringLiteral("InspRichtung='O'"), QString());
    // These marks are measured up from the lower end, so falling stations give growing y
    // positions, the order the grouping relies on.
    pass(QStringLiteral("InspRichtung='U'"), QStringLiteral("Stationierung DESC"));
}

RecordInfo InspektionInfo::Info(int index) const
{
    if (index < 0 || index >= m_list.size())
        throw com::ComError(9, QStringLiteral("Index außerhalb des gültigen Bereichs"),
                            QStringLiteral("InspektionInfo"));
    return m_list.at(index);
}

int InspektionInfo::textLines(int index) const
{
    // A line is reckoned as 60 characters: 20 characters give one line, 100 give 1 + 2 = 3.
    return 1 + rnd(text(m_list.at(index).strLangtext).size() / 60.0);
}

int InspektionInfo::lineEstimate(const Group& g) const
{
    // The average number of lines the long texts of the group's own entries need.
    int lines = 0;
    for (int k = g.first; k <= g.last; ++k)
        lines += textLines(k);
    return std::max(1, rnd(double(lines) / (g.last - g.first + 1)));
}

void InspektionInfo::BerechnePosition(double dLaenge, int32_t lHoehe, int32_t lX0, int32_t& lFontHoehe)
{
    const int n = Anzahl();
    // Written as a negation so that NaN also falls back to the length from the HL row.
    if (!(dLaenge > 0))
        dLaenge = m_hl;
    m_yPA = m_yPE = -1;
    m_groups.clear();
    // n serves as the index of the last entry, not as a count: further down, k + 1 and g.last
    // reach n.
    if (!(dLaenge > 0) || n < 0)
        return;
    const double s = lHoehe / dLaenge;
    // The reduced height goes back to the caller through the reference: a height of 500 with n =
    // 50 turns 20 into 10.
    if (n > 0 && double(lHoehe) / n < lFontHoehe)
        lFontHoehe = rnd(double(lHoehe) / n);
    const int32_t F = lFontHoehe;

    for (RecordInfo& e : m_list) {
        const double v = basic::IsNull(e.dStation) ? m_minStation : basic::CDbl(e.dStation) - m_minStation;
        const int32_t p = rnd(s * v);
        // With a height of 1000 and a length of 50, a station 10 above the smallest lies at lX0 +
        // 200 for "O" and at lX0 + 800 otherwise.
        e.lYPos = text(e.strRichtung) == QLatin1String("O") ? lX0 + p : lX0 + lHoehe - p;
        const QString code = text(e.strKuerzel);
        if (code == QLatin1String("PA")) {
            if (m_yPA == -1)
                m_yPA = e.lYPos;
            else
                m_yPE = e.lYPos;
        } else if (code == QLatin1String("PE")) {
            m_yPE = e.lYPos;
        }
    }

    Group g;
    g.first = 0;
    for (int k = 0; k < n; ++k) {
        // With F = 10, marks at 100, 106 and 130 give the groups {100, 106} and {130}.
        if (m_list[k].lYPos + F < m_list[k + 1].lYPos) {
            g.last = k;
            m_groups.append(g);
            g = Group{};
            g.first = k + 1;
        }
    }
    g.last = n;
    m_groups.append(g);

    const int32_t y0 = rnd(lX0 - F / 2.0);
    const int32_t limit = y0 + lHoehe + F;
    int32_t cursor = y0;
    for (Group& grp : m_groups) {
        const int32_t L = lineEstimate(grp);
        const int32_t est = (grp.last - grp.first) * F * L;
        // Centres the stacked texts on the group's marks: for 100 and 106 with F = 10 and one line
        // each, est is 10 and the texts start at 98 and 108.
        const int32_t h = rnd((m_list[grp.first].lYPos + m_list[grp.last].lYPos - est) / 2.0);
        if (h < cursor) {
            grp.top = cursor;
        } else {
            // Keeps room for the entries of later groups, judged by this group's average line
            // count.
            const int32_t reserve = (n - grp.last) * F * L;
            grp.top = h + est > limit - reserve ? std::max(cursor, limit - reserve - est) : h;
        }
        cursor = grp.top;
        for (int k = grp.first; k <= grp.last; ++k) {
            m_list[k].lYPosText = cursor;
            // Advances by each text's own line count, not the average, so the stack can end lower
            // than estimated.
            cursor += textLines(k) * F;
        }
        grp.bottom = cursor;
    }

    // Moves texts up where the last ones ran past the limit.
    Group& lastGroup = m_groups.last();
    if (lastGroup.bottom > limit) {
        const int32_t shift = lastGroup.bottom - limit - F;
        for (int k = lastGroup.first; k <= lastGroup.last; ++k)
            m_list[k].lYPosText -= shift;
        lastGroup.top -= shift;
        lastGroup.bottom -= shift;
        for (int gi = int(m_groups.size()) - 2; gi >= 0; --gi) {
            Group& cur = m_groups[gi];
            const Group& next = m_groups[gi + 1];
            if (cur.bottom <= next.top)
                continue;
            const int32_t d = cur.bottom - next.top;
            // The walk stops before a group would start more than one line height above y0; it and
            // the groups above keep their places.
            if (cur.top - d + F < y0)
                break;
            for (int k = cur.first; k <= cur.last; ++k)
                m_list[k].lYPosText -= d;
            cur.top -= d;
            cur.bottom -= d;
        }
    }
}

} // namespace hltg
