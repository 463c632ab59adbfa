// The rules of an observation's video reference (time code or counter reading against the kind of
// video reference of its run), its photo medium and its photo file name.
#include "checks/SectionRecordRules.h"

#include "core/ProjectCatalogue.h"
#include "errors/FqFehlercode.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

#include <array>

namespace checks::sectionrecord {

namespace {

const std::array<QString, 4> kTmcColumns{QStringLiteral("TmcStd"), QStringLiteral("TmcMin"),
                                         QStringLiteral("TmcSec"), QStringLiteral("TmcVollHalb")};

// The length of a time-code part in its text form; -1 for Null (neither empty nor filled).
int partLength(const QVariant& v)
{
    return basic::IsNull(v) ? -1 : int(basic::CStr(v).size());
}

// The video reference kind of the observation's run: Null when the run has none, or when the run
// is not found. Read from the run recordset when it stands on the run without a pending edit (as
// the run check leaves it), else from the database.
QVariant videoReferenceOfRun(TabInspektion& insp, const QVariant& zustandId)
{
    const ado::RecordsetPtr& runs = insp.ZustandRecordset();
    if (runs && runs->isOpen() && !runs->bof() && !runs->eof() && runs->editMode() == ado::adEditNone &&
        !basic::IsNull(zustandId)) {
        const QVariant id = runs->value(QStringLiteral("ID"));
        if (!basic::IsNull(id) && basic::CLng(id) == basic::CLng(zustandId))
            return runs->value(QStringLiteral("ArtVideoAblReferenz"));
    }
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT ArtVideoAblReferenz FROM Zustand WHERE Id = ?"), QVariantList{zustandId});
    QVariant kind;
    if (!(q->bof() && q->eof()))
        kind = q->value(QStringLiteral("ArtVideoAblReferenz"));
    q->close();
    return kind;
}

} // namespace

int16_t CheckTmcVorhanden(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrTmcVorh))
        return 0;
    if (IsUndefKuerzel(insp.Value(QStringLiteral("KuerzelID"))))
        return 0;
    std::array<bool, 4> null{};
    for (size_t i = 0; i < kTmcColumns.size(); ++i)
        null[i] = basic::IsNull(insp.Value(kTmcColumns[i]));
    // A counter reading alone.
    if (!null[0] && null[1] && null[2] && null[3])
        return 0;
    for (bool n : null)
        if (n)
            return fqErrTmcVorh;
    return 0;
}

int16_t CheckTimecode(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrTmcungueltig) || !insp.PruefStatus(fqErrTmcVorh))
        return 0;
    try {
        const QVariant kind = videoReferenceOfRun(insp, insp.Value(QStringLiteral("ZustandID")));
        if (basic::IsNull(kind))
            return 0;
        std::array<int, 4> length{};
        for (size_t i = 0; i < kTmcColumns.size(); ++i)
            length[i] = partLength(insp.Value(kTmcColumns[i]));
        switch (basic::CLng(kind)) {
        case 2:
        case 3:
            // A single number: only TmcStd may be filled.
            return (length[1] > 0 || length[2] > 0 || length[3] > 0) ? int16_t(fqErrTmcungueltig)
                                                                     : int16_t(0);
        case 1:
            // A time code needs all four parts.
            for (int l : length)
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

int16_t CheckBildMedium(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrFotoMedNotExist))
        return 0;
    const QVariant value = insp.Value(QStringLiteral("BildMedium"));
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

int16_t CheckBildMedium06(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrFotoMedNotExist))
        return 0;
    const QVariant value = insp.Value(QStringLiteral("BildMedium"));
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

int16_t CheckBildDatei(TabInspektion& insp)
{
    if (insp.IBVersion() == 3)
        return 0;
    if (!insp.PruefStatus(fqErrHaltBildZulang))
        return 0;
    const QVariant datei = insp.Value(QStringLiteral("BildDatei"));
    return (!basic::IsNull(datei) && datei.toString().size() > 12) ? int16_t(fqErrHaltBildZulang)
                                                                   : int16_t(0);
}

} // namespace checks::sectionrecord
