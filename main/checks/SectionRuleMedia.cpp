// The rules of an observation's video reference (time code or counter reading against the kind of
// video reference of its run), its photo medium and its photo file name.
#include "checks/SectionRecordRules.h"

#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

#include <array>

namespace checks::sectionrecord {

namespace {

const std::array<QString, 4> kTmcColumns{QStringLiteral("TmcStd"), QStringLiteral("TmcMin"),
                                         QStringLiteral("TmcSec"), QStringLiteral("TmcVollHalb")};

// Whether a time-code part is filled in its text form: -1 for Null (neither empty nor filled), 0
// for an empty text, 1 for a filled one. The text of a number is never empty, so a number is not
// turned into one (this is asked of the four parts of every observation checked).
int partState(const QVariant& v)
{
    if (basic::IsNull(v))
        return -1;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return 1;
    default:
        return basic::CStr(v).isEmpty() ? 0 : 1;
    }
}

} // namespace

int16_t CheckTmcVorhanden(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrTmcVorh))
        return 0;
    if (IsUndefKuerzel(obs.value(QStringLiteral("KuerzelID"))))
        return 0;
    std::array<bool, 4> null{};
    for (size_t i = 0; i < kTmcColumns.size(); ++i)
        null[i] = obs.isNull(kTmcColumns[i]);
    // A counter reading alone.
    if (!null[0] && null[1] && null[2] && null[3])
        return 0;
    for (bool n : null)
        if (n)
            return fqErrTmcVorh;
    return 0;
}

int16_t CheckTimecode(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrTmcungueltig) || !obs.switchOn(fqErrTmcVorh))
        return 0;
    try {
        const QVariant kind = obs.videoReference();
        if (basic::IsNull(kind))
            return 0;
        std::array<int, 4> state{};
        for (size_t i = 0; i < kTmcColumns.size(); ++i)
            state[i] = partState(obs.value(kTmcColumns[i]));
        switch (basic::CLng(kind)) {
        case 2:
        case 3:
            // A single number: only TmcStd may be filled.
            return (state[1] > 0 || state[2] > 0 || state[3] > 0) ? int16_t(fqErrTmcungueltig) : int16_t(0);
        case 1:
            // A time code needs all four parts.
            for (int l : state)
                if (l <= 0)
                    return fqErrTmcVorh;
            return 0;
        default:
            return 0;
        }
    } catch (...) {
        // A run that cannot be read leaves the rule passed.
        return 0;
    }
}

int16_t CheckBildMedium(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrFotoMedNotExist))
        return 0;
    const QVariant value = obs.value(QStringLiteral("BildMedium"));
    if (basic::IsNull(value))
        return 0;
    const QString medium = value.toString();
    if (basic::Trim(medium).isEmpty())
        return 0;
    if (medium == QLatin1String("DAT") || medium == QLatin1String("DIS") || medium == QLatin1String("MOD") ||
        medium == QLatin1String("CDR"))
        return 0;
    // "XXX" in any case followed by a number.
    if (basic::UCase(basic::Left(medium, 3)) == QLatin1String("XXX") &&
        basic::IsNumeric(QVariant(basic::Mid(medium, 4))))
        return 0;
    return fqErrFotoMedNotExist;
}

int16_t CheckBildMedium06(SectionObservationView& obs)
{
    if (!obs.switchOn(fqErrFotoMedNotExist))
        return 0;
    const QVariant value = obs.value(QStringLiteral("BildMedium"));
    if (basic::IsNull(value))
        return 0;
    const QString medium = value.toString();
    if (basic::Trim(medium).isEmpty())
        return 0;
    static const std::array<QString, 6> allowed{QStringLiteral("DVD"), QStringLiteral("DIS"),
                                                QStringLiteral("DAT"), QStringLiteral("MOD"),
                                                QStringLiteral("CDR"), QStringLiteral("WDT")};
    for (const QString& name : allowed)
        if (medium == name)
            return 0;
    return fqErrFotoMedNotExist;
}

int16_t CheckBildDatei(SectionObservationView& obs)
{
    if (obs.version() == 3)
        return 0;
    if (!obs.switchOn(fqErrHaltBildZulang))
        return 0;
    const QVariant datei = obs.value(QStringLiteral("BildDatei"));
    // (characters counted as the exchange formats count them: one outside the Basic Multilingual
    // Plane is one)
    return (!basic::IsNull(datei) && basic::CharCount(datei.toString()) > 12) ? int16_t(fqErrHaltBildZulang)
                                                                              : int16_t(0);
}

} // namespace checks::sectionrecord
