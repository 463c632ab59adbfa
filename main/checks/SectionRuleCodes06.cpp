// The ISYBAU 2006 codes that carry a required supplement in a column of their own: BDC-Z (abandoned
// inspection) needs a reason, BCB-Z (rehabilitation) the name of the rehabilitation, BAK-Z and
// BAL-Z a supplement code of their reference table, which says whether a quantification is needed.
#include "checks/SectionRecordRules.h"

#include "core/ProjectCatalogue.h"
#include "errors/FqFehlercode.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

#include <array>
#include <optional>

namespace checks::sectionrecord {

namespace {

const QString kKuerzelID = QStringLiteral("KuerzelID");

// The observation carries the code: its KuerzelID equals the code's id (a Null id never does).
bool hasCode(TabInspektion& insp, const QVariant& kuerzelId, const QString& code)
{
    return !basic::IsNull(kuerzelId) && basic::CLng(kuerzelId) == insp.GetKuerzelId(code);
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

// QuantErfrdl of the reference row of the supplement; no value when the table does not list it.
// The supplement is bound as a parameter: it comes from an imported file.
std::optional<bool> quantificationNeeded(const SupplementLine& line, const QVariant& supplement)
{
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT QuantErfrdl FROM ") + line.table + QStringLiteral(" WHERE Kuerzel = ?"),
        QVariantList{supplement});
    std::optional<bool> needed;
    if (!(q->bof() && q->eof())) {
        const QVariant flag = q->value(QStringLiteral("QuantErfrdl"));
        needed = !basic::IsNull(flag) && basic::CBool(flag);
    }
    q->close();
    return needed;
}

} // namespace

int16_t CheckGrundAbbruch(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrBdczOhneGrundAbbruch))
        return 0;
    if (!hasCode(insp, insp.Value(kKuerzelID), QStringLiteral("BDC-Z")))
        return 0;
    const QVariant grund = insp.Value(QStringLiteral("GrundAbbruch"));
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

int16_t CheckErgBAXZ(TabInspektion& insp)
{
    const QVariant kuerzelId = insp.Value(kKuerzelID);
    const SupplementLine* line = nullptr;
    if (hasCode(insp, kuerzelId, QStringLiteral("BAK-Z")))
        line = &bakz();
    else if (hasCode(insp, kuerzelId, QStringLiteral("BAL-Z")))
        line = &balz();
    else
        return 0;

    const QVariant supplement = insp.Value(line->column);
    if (insp.PruefStatus(line->missing) &&
        (basic::IsNull(supplement) || basic::Trim(supplement.toString()).isEmpty()))
        return int16_t(line->missing);
    if (!insp.PruefStatus(fqErrErgBAKoderL_ZQuanti))
        return 0;

    const std::optional<bool> needed = quantificationNeeded(*line, supplement);
    if (!needed)
        return 0; // a supplement the table does not list is not judged here
    const bool quantified = !basic::IsNull(insp.Value(QStringLiteral("QZustandSanierung")));
    if (*needed && !quantified)
        return fqErrErgBAKoderL_ZQuanti;
    if (!*needed && quantified)
        return insp.PruefStatus(fqErrErgBAKoderL_ZQuantiUberflussig)
                   ? int16_t(fqErrErgBAKoderL_ZQuantiUberflussig)
                   : int16_t(0);
    return 0;
}

int16_t CheckBezSanierung(TabInspektion& insp)
{
    try {
        if (!insp.PruefStatus(fqErrBCBZSanierFehlt) || insp.IBVersion() != 3)
            return 0;
        const ado::RecordsetPtr rs = insp.Recordset();
        if (rs->bof() && rs->eof())
            return 0;
        const QVariant kuerzelId = insp.Value(kKuerzelID);
        if (hasCode(insp, kuerzelId, QStringLiteral("BCB-Z")) &&
            basic::IsNull(insp.Value(QStringLiteral("BezSanierung"))))
            return fqErrBCBZSanierFehlt;
        return 0;
    } catch (...) {
        return 0;
    }
}

} // namespace checks::sectionrecord
