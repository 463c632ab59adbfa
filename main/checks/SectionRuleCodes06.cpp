// The ISYBAU 2006 codes that carry a required supplement in a column of their own: BDC-Z (abandoned
// inspection) needs a reason, BCB-Z (rehabilitation) the name of the rehabilitation, BAK-Z and
// BAL-Z a supplement code of their reference table, which says whether a quantification is needed.
#include "checks/SectionRecordRules.h"

#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

#include <array>
#include <optional>

namespace checks::sectionrecord {

namespace {

const QString kSectionRuleCodes06KuerzelID = QStringLiteral("KuerzelID");

// The observation carries the code: its KuerzelID equals the code's id (a Null id never does).
bool hasCode(SectionObservationView& obs, const QVariant& kuerzelId, const QString& code)
{
    return !basic::IsNull(kuerzelId) && basic::CLng(kuerzelId) == obs.codeId(code);
}

// BAK-Z and BAL-Z: where the supplement is kept and which table lists the supplements.
struct SupplementLine {
    QString column;
    QString table; // a fixed name of this list, never taken from the data
    int32_t missing;
};

const SupplementLine& bakz()
{
    static const SupplementLine line{QStringLiteral("BAKZustandSanierung"),
                                     QStringLiteral("Art_FeststellungBAKZ"), fqErrErgBAKZfehlt};
    return line;
}

const SupplementLine& balz()
{
    static const SupplementLine line{QStringLiteral("BALZustandSanierung"),
                                     QStringLiteral("Art_FeststellungBALZ"), fqErrErgBALZfehlt};
    return line;
}

} // namespace

int16_t CheckGrundAbbruch(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrBdczOhneGrundAbbruch))
        return 0;
    if (!hasCode(obs, obs.value(kSectionRuleCodes06KuerzelID), QStringLiteral("BDC-Z")))
        return 0;
    const QVariant grund = obs.value(QStringLiteral("GrundAbbruch"));
    if (basic::IsNull(grund))
        return fqErrBdczOhneGrundAbbruch;
    static const std::array<QString, 5> allowed{QStringLiteral("GE"), QStringLiteral("IN"),
                                                QStringLiteral("GN"), QStringLiteral("AV"),
                                                QStringLiteral("ZE")};
    const QString reason = basic::Trim(grund.toString());
    for (const QString& a : allowed)
        if (reason == a) // exact: "ge" is no reason
            return 0;
    return fqErrBdczOhneGrundAbbruch;
}

int16_t CheckErgBAXZ(SectionObservationView& obs)
{
    const QVariant kuerzelId = obs.value(kSectionRuleCodes06KuerzelID);
    const SupplementLine* line = nullptr;
    if (hasCode(obs, kuerzelId, QStringLiteral("BAK-Z")))
        line = &bakz();
    else if (hasCode(obs, kuerzelId, QStringLiteral("BAL-Z")))
        line = &balz();
    else
        return 0;

    const QVariant supplement = obs.value(line->column);
    if (obs.switchOn(line->missing) &&
        (basic::IsNull(supplement) || basic::Trim(supplement.toString()).isEmpty()))
        return int16_t(line->missing);
    if (!obs.switchOn(fqErrErgBAKoderL_ZQuanti))
        return 0;

    const std::optional<bool> needed = obs.quantificationNeeded(line->table, supplement);
    if (!needed)
        return 0; // a supplement the table does not list is not judged here
    const bool quantified = !obs.isNull(QStringLiteral("QZustandSanierung"));
    if (*needed && !quantified)
        return fqErrErgBAKoderL_ZQuanti;
    if (!*needed && quantified)
        return obs.switchOn(fqErrErgBAKoderL_ZQuantiUberflussig)
                   ? int16_t(fqErrErgBAKoderL_ZQuantiUberflussig)
                   : int16_t(0);
    return 0;
}

int16_t CheckBezSanierung(SectionObservationView& obs)
{
    try {
        if (!obs.switchOn(fqErrBCBZSanierFehlt) || obs.version() != 3)
            return 0;
        const QVariant kuerzelId = obs.value(kSectionRuleCodes06KuerzelID);
        if (hasCode(obs, kuerzelId, QStringLiteral("BCB-Z")) && obs.isNull(QStringLiteral("BezSanierung")))
            return fqErrBCBZSanierFehlt;
        return 0;
    } catch (...) {
        return 0;
    }
}

} // namespace checks::sectionrecord
