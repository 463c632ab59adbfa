// The ISYBAU 2001 rules on how an observation is documented together with the observation that
// follows it in its run: a recurring defect at the joints ("R") needs the pipe length PL next,
// certain codes need a remark line II next, and a longitudinal crack (RL..) must be documented as a
// continuous defect.
#include "checks/SectionRecordRules.h"

#include "codes/KuerzelTab01.h"
#include "core/ProjectCatalogue.h"
#include "errors/FqFehlercode.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

namespace checks::sectionrecord {

namespace {

const QString kKuerzelID = QStringLiteral("KuerzelID");

// Where the checked observation stands in its run.
enum class Position {
    NoRows,   // the run has no observations
    NotFound, // the checked observation is not among them
    Last,     // it is the last one
    HasNext,  // another observation follows it
};

struct Neighbour {
    Position position = Position::NoRows;
    QVariant nextKuerzelId; // the code id of the following observation
};

// The observation that follows the checked one in its run, in the order of position, time code and
// code id, read from the database at every call.
Neighbour nextObservation(TabInspektion& insp)
{
    const QVariant zustandId = insp.Value(QStringLiteral("ZustandID"));
    const QVariant id = insp.Value(QStringLiteral("Id"));
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Id, KuerzelID FROM Inspektion WHERE ZustandId = ? ORDER BY Stationierung ASC, "
                       "TmcStd ASC, TmcMin ASC, TmcSec ASC, TmcVollHalb ASC, KuerzelID ASC"),
        QVariantList{zustandId});
    Neighbour result;
    if (q->bof() && q->eof()) {
        q->close();
        return result;
    }
    result.position = Position::NotFound;
    const int32_t own = basic::IsNull(id) ? 0 : basic::CLng(id);
    for (; !q->eof(); q->moveNext()) {
        const QVariant rowId = q->value(QStringLiteral("Id"));
        if (basic::IsNull(id) || basic::IsNull(rowId) || basic::CLng(rowId) != own)
            continue;
        q->moveNext();
        if (q->eof()) {
            result.position = Position::Last;
        } else {
            result.position = Position::HasNext;
            result.nextKuerzelId = q->value(kKuerzelID);
        }
        break;
    }
    q->close();
    return result;
}

// The next observation carries the code: true when its code id equals codeId or is Null.
bool nextHasCode(const Neighbour& next, int32_t codeId)
{
    return basic::IsNull(next.nextKuerzelId) || basic::CLng(next.nextKuerzelId) == codeId;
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

int16_t CheckKommentarNachKuerzel(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrKeinKommentarNachKuerzel))
        return 0;
    try {
        const QVariant kuerzelId = insp.Value(kKuerzelID);
        if (!basic::IsNull(kuerzelId) && basic::CLng(kuerzelId) == kUndefKuerzel01)
            return 0;
        const int32_t iiId = insp.GetKuerzelId(QStringLiteral("II"));
        // The ISYBAU 2001 catalogue whatever the stored version.
        if (!needsRemarkLine(KuerzelTab01().GetKuerzel(kuerzelId)))
            return 0;
        const Neighbour next = nextObservation(insp);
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

int16_t CheckRissStrSchaden(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrRissKeinStrSchaden))
        return 0;
    const QVariant kuerzelId = insp.Value(kKuerzelID);
    if (!basic::IsNull(kuerzelId) && basic::CLng(kuerzelId) == kUndefKuerzel01)
        return 0;
    if (insp.GetKuerzel(kuerzelId).left(2) != QLatin1String("RL"))
        return 0;
    // Any mark counts as documented.
    return basic::IsNull(insp.Value(QStringLiteral("Streckenschaden"))) ? int16_t(fqErrRissKeinStrSchaden)
                                                                        : int16_t(0);
}

int16_t CheckPlNachStrschadenR(TabInspektion& insp)
{
    if (!insp.PruefStatus(fqErrKeinPlNachStrschadenR))
        return 0;
    const QVariant mark = insp.Value(QStringLiteral("Streckenschaden"));
    if (basic::IsNull(mark) || mark.toString() != QLatin1String("R"))
        return 0;
    const int32_t plId = insp.GetKuerzelId(QStringLiteral("PL"));
    const Neighbour next = nextObservation(insp);
    if (next.position != Position::HasNext)
        return fqErrKeinPlNachStrschadenR;
    return nextHasCode(next, plId) ? int16_t(0) : int16_t(fqErrKeinPlNachStrschadenR);
}

} // namespace checks::sectionrecord
