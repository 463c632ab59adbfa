// The rules of the numeric supplements an observation's code needs (in the catalogue of the stored
// version) and of its continuous-defect mark.
#include "checks/SectionRecordRules.h"

#include "codes/KuerzelTab06.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

namespace checks::sectionrecord {

namespace {

const QString kSectionRuleSupplementsKuerzelID = QStringLiteral("KuerzelID");

// The number when its switch is on, else 0.
int16_t switched(SectionObservationView& obs, int32_t number)
{
    return obs.switchOn(number) ? int16_t(number) : int16_t(0);
}

bool given(SectionObservationView& obs, const QString& column)
{
    return !obs.isNull(column);
}

// The first supplement against the flag of the code in the stored version's catalogue (ISYBAU 96,
// and ISYBAU 2006 apart from its exceptions).
int16_t numZusatz1ByFlag(SectionObservationView& obs, const QVariant& kuerzelId)
{
    const bool needed = obs.needsNumZusatz1(basic::CLng(kuerzelId));
    const bool has = given(obs, QStringLiteral("NumZusatz1"));
    if (has == needed)
        return 0;
    return switched(obs, has ? fqErrNumZusatz1Extra : fqErrNumZusatz1);
}

} // namespace

QString GetKode06(const QVariant& varId)
{
    if (basic::IsNull(varId))
        return QString();
    QVariant kode, char1, char2;
    KuerzelTab06().GetKuerzelEx(varId, kode, char1, char2);
    return basic::IsNull(kode) ? QString() : kode.toString();
}

int16_t CheckNumZusatz(SectionObservationView& obs)
{
    const QVariant kuerzelId = obs.value(kSectionRuleSupplementsKuerzelID);
    if (IsUndefKuerzel(kuerzelId))
        return 0;
    return numZusatz1ByFlag(obs, kuerzelId);
}

int16_t CheckNumZusatz01(SectionObservationView& obs)
{
    const QVariant kuerzelId = obs.value(kSectionRuleSupplementsKuerzelID);
    if (IsUndefKuerzel(kuerzelId))
        return 0;
    const bool has = given(obs, QStringLiteral("NumZusatz1"));
    if (obs.needsNumZusatz1(basic::CLng(kuerzelId))) {
        // A code whose two supplements share one unit is not tested.
        const QString unit1 = obs.unitNumZusatz1(kuerzelId);
        const QString unit2 = obs.unitNumZusatz2(kuerzelId);
        if (unit1 == unit2 && !unit2.isEmpty())
            return 0;
        return has ? int16_t(0) : int16_t(fqErrNumZusatz1);
    }
    return has ? int16_t(fqErrNumZusatz1Extra) : int16_t(0);
}

int16_t CheckNumZusatz06(SectionObservationView& obs)
{
    const QVariant kuerzelId = obs.value(kSectionRuleSupplementsKuerzelID);
    if (IsUndefKuerzel(kuerzelId))
        return 0;
    const QString kode = obs.mainCode06(kuerzelId);
    if (kode == QLatin1String("AEC"))
        return 0;
    if (kode == QLatin1String("BDF")) {
        // Either of the two supplements will do.
        if (!given(obs, QStringLiteral("NumZusatz1")) && !given(obs, QStringLiteral("NumZusatz2")))
            return switched(obs, fqErrNumZusatz1);
        return 0;
    }
    return numZusatz1ByFlag(obs, kuerzelId);
}

int16_t CheckNumZusatz2(SectionObservationView& obs)
{
    const QVariant kuerzelId = obs.value(kSectionRuleSupplementsKuerzelID);
    if (IsUndefKuerzel(kuerzelId))
        return 0;
    const QString kode = obs.mainCode06(kuerzelId);
    if (kode == QLatin1String("BDF") || kode == QLatin1String("AEC"))
        return 0;
    const bool needed = obs.needsNumZusatz2(basic::CLng(kuerzelId));
    const bool has = given(obs, QStringLiteral("NumZusatz2"));
    if (has == needed)
        return 0;
    return switched(obs, has ? fqErrNumZusatz2Extra : fqErrNumZusatz2);
}

int16_t CheckStreckenschaden(SectionObservationView& obs)
{
    const QVariant kuerzelId = obs.value(kSectionRuleSupplementsKuerzelID);
    const QVariant mark = obs.value(QStringLiteral("Streckenschaden"));
    if (IsUndefKuerzel(kuerzelId) || basic::IsNull(mark))
        return 0;
    const QString m = mark.toString();
    // ISYBAU 2006 closes a defect with "B", the older codings with "E"; the other coding's end mark
    // is wrong.
    const bool v06 = obs.version() == 3;
    const QString ende = v06 ? QStringLiteral("B") : QStringLiteral("E");
    const QString fremd = v06 ? QStringLiteral("E") : QStringLiteral("B");
    if (m == fremd)
        return fqErrStrSchVorh;
    if (m != QLatin1String("A") && m != ende)
        return 0;
    if (obs.isNull(QStringLiteral("StreckenschadenNr")))
        return switched(obs, fqErrStrSchZul);
    return 0;
}

} // namespace checks::sectionrecord
