// The ISYBAU 2001 rules on how an observation is documented together with the observation that
// follows it in its run: a recurring defect at the joints ("R") needs the pipe length PL next,
// certain codes need a remark line II next, and a longitudinal crack (RL..) must be documented as a
// continuous defect.
#include "checks/SectionRecordRules.h"

#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

namespace checks::sectionrecord {

namespace {

const QString kSectionRuleNeighbours01KuerzelID = QStringLiteral("KuerzelID");

using Position = FollowingObservation::Position;

// The next observation carries the code: true when its code id equals codeId or is Null.
bool nextHasCode(const FollowingObservation& next, int32_t codeId)
{
    return basic::IsNull(next.kuerzelId) || basic::CLng(next.kuerzelId) == codeId;
}

// The codes that must be followed by a remark line II.
bool needsRemarkLine(const QString& code)
{
    if (code.size() < 3)
        return false;
    const QString first3 = code.left(3);
    const QString first2 = code.left(2);
    if (first3 == QLatin1String("S-D") || first3 == QLatin1String("A-D"))
        return true;
    if (first2 == QLatin1String("H-") || first2 == QLatin1String("AN") || first2 == QLatin1String("HE"))
        return true;
    return code.startsWith(QLatin1Char('K')) && first3 != QLatin1String("K--");
}

} // namespace

int16_t CheckKommentarNachKuerzel(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrKeinKommentarNachKuerzel))
        return 0;
    try {
        const QVariant kuerzelId = obs.value(kSectionRuleNeighbours01KuerzelID);
        if (!basic::IsNull(kuerzelId) && basic::CLng(kuerzelId) == kUndefKuerzel01)
            return 0;
        const int32_t iiId = obs.codeId(QStringLiteral("II"));
        // The ISYBAU 2001 catalogue whatever the stored version.
        if (!needsRemarkLine(obs.codeText01(kuerzelId)))
            return 0;
        const FollowingObservation next = obs.following();
        switch (next.position) {
        case Position::NoRows:
        case Position::Last:
            return fqErrKeinKommentarNachKuerzel;
        case Position::NotFound:
            return 0;
        case Position::HasNext:
            return nextHasCode(next, iiId) ? int16_t(0) : int16_t(fqErrKeinKommentarNachKuerzel);
        }
        return 0;
    } catch (...) {
        // A failing lookup leaves the rule passed.
        return 0;
    }
}

int16_t CheckRissStrSchaden(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrRissKeinStrSchaden))
        return 0;
    const QVariant kuerzelId = obs.value(kSectionRuleNeighbours01KuerzelID);
    if (!basic::IsNull(kuerzelId) && basic::CLng(kuerzelId) == kUndefKuerzel01)
        return 0;
    if (obs.codeText(kuerzelId).left(2) != QLatin1String("RL"))
        return 0;
    // Any mark counts as documented.
    return obs.isNull(QStringLiteral("Streckenschaden")) ? int16_t(fqErrRissKeinStrSchaden) : int16_t(0);
}

int16_t CheckPlNachStrschadenR(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrKeinPlNachStrschadenR))
        return 0;
    const QVariant mark = obs.value(QStringLiteral("Streckenschaden"));
    if (basic::IsNull(mark) || mark.toString() != QLatin1String("R"))
        return 0;
    const int32_t plId = obs.codeId(QStringLiteral("PL"));
    const FollowingObservation next = obs.following();
    if (next.position != Position::HasNext)
        return fqErrKeinPlNachStrschadenR;
    return nextHasCode(next, plId) ? int16_t(0) : int16_t(fqErrKeinPlNachStrschadenR);
}

} // namespace checks::sectionrecord
