// The record checks of TabUHaltung: the rules a section or line row must satisfy and the check
// members over them.

#include "TabUHaltung.h"

#include "codes/RefTabs.h"
#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

using namespace records;

namespace {

// Lets the rules treat Null and non-numeric content alike as a missing number, and is asked before
// basic::CDbl converts a dimension or a kind.
bool isNumber(const QVariant& v)
{
    return !basic::IsNull(v) && basic::IsNumeric(v);
}

bool isNullOrEmpty(const QVariant& v)
{
    return basic::IsNull(v) || v.toString().isEmpty();
}

// Whether a profile kind has the value k (a Null kind has none).
bool isKind(const QVariant& kind, int k)
{
    return isNumber(kind) && basic::CDbl(kind) == k;
}

} // namespace

// The answer depends on the version stored by the last CheckRecord, CheckFields or checkTabelle
// call. A rule called directly before any of them sees version 0 and applies no length limit.
bool TabUHaltung::longNamesChecked() const
{
    return m_version == 1 || m_version == 2;
}

int16_t TabUHaltung::CheckLaenge()
{
    if (!PruefStatus(fqErrLaengeNicht))
        return 0;
    // Only a missing or empty length is a finding; a stored 0 has the text "0" and passes.
    if (m_version != 3 && isNullOrEmpty(Value(QStringLiteral("Laenge"))))
        return fqErrLaengeNicht;
    return 0;
}

int16_t TabUHaltung::CheckSchobenEquBezeichn()
{
    if (!PruefStatus(fqErrBezeichn))
        return 0;
    const QVariant oben = Value(QStringLiteral("SchachtOben"));
    const QVariant name = Value(QStringLiteral("Name"));
    // Null on either side counts as a difference, so a row lacking one of the two values is
    // reported too. The texts must match exactly, including case.
    if (basic::IsNull(oben) || basic::IsNull(name) || oben.toString() != name.toString())
        return fqErrBezeichn;
    return 0;
}

int16_t TabUHaltung::CheckHKlasseM()
{
    if (!PruefStatus(fqErrHKlasseMUnzulaessig))
        return 0;
    const QVariant v = Value(QStringLiteral("HKlasseM"));
    // The manual class is optional: a row without one passes.
    if (basic::IsNull(v))
        return 0;
    const double klasse = basic::CDbl(v);
    // m_version moves only the lower bound: 0 passes under version 3 and fails otherwise, while 5
    // passes and 6 fails under each version.
    const bool inRange = m_version == 3 ? (klasse >= 0 && klasse < 6) : (klasse > 0 && klasse < 6);
    return inRange ? 0 : int16_t(fqErrHKlasseMUnzulaessig);
}

int16_t TabUHaltung::CheckName()
{
    const QVariant v = Value(QStringLiteral("Name"));
    // A name of blanks only counts as empty. Unlike most rules here, this one and the two manhole
    // name rules do not ask PruefStatus first.
    if (basic::IsNull(v) || basic::LTrim(v.toString()).isEmpty())
        return fqErrHaltungsName;
    // The length is taken from the untrimmed text, so leading blanks count: 10 characters pass, 11
    // fail.
    if (longNamesChecked() && !isKind(Value(QStringLiteral("AnlagenTyp")), 2) && basic::CharCount(v.toString()) > 10)
        return fqErrHaltNameLength;
    return 0;
}

int16_t TabUHaltung::CheckSchachtoben()
{
    const QVariant v = Value(QStringLiteral("SchachtOben"));
    if (isNullOrEmpty(v))
        return fqErrSchOben;
    const QVariant knoten = Value(QStringLiteral("KnotenZulaufTypId"));
    // Null and 0 both mean that no node kind is set; with any other kind the length limit does not
    // apply.
    const bool noNode = basic::IsNull(knoten) || basic::CDbl(knoten) == 0;
    if (longNamesChecked() && noNode && !isKind(Value(QStringLiteral("AnlagenTyp")), 2) &&
        basic::CharCount(v.toString()) > 10)
        return fqErrZulKnotLength;
    return 0;
}

int16_t TabUHaltung::CheckSchachtUnten()
{
    const QVariant v = Value(QStringLiteral("SchachtUnten"));
    if (isNullOrEmpty(v))
        return fqErrSchUnten;
    const QVariant knoten = Value(QStringLiteral("KnotenAblaufTypId"));
    const bool noNode = basic::IsNull(knoten) || basic::CDbl(knoten) == 0;
    if (longNamesChecked() && noNode && !isKind(Value(QStringLiteral("AnlagenTyp")), 2) &&
        basic::CharCount(v.toString()) > 10)
        return fqErrAblKnotLength;
    return 0;
}

// Works in two steps: the finding is decided from the values as stored, then a missing dimension
// is filled in. A height that gets completed is therefore still reported by this call. The method
// writes to the current row, so calling it is not a pure check.
int16_t TabUHaltung::CheckProfilhoehe()
{
    ado::Recordset& r = rs();
    const QVariant kind = Value(QStringLiteral("ProfilartID"));
    QVariant hoehe = Value(QStringLiteral("Profilhoehe"));
    const QVariant breite = Value(QStringLiteral("Profilbreite"));

    int16_t result = 0;
    // PruefStatus suppresses only the finding; the completion below runs either way.
    if (!isNumber(hoehe)) {
        if (PruefStatus(fqErrProfilhoehe))
            result = fqErrProfilhoehe;
    } else if (!isNumber(breite) && !basic::IsNull(kind) && !isKind(kind, 1)) {
        if (PruefStatus(fqErrProfilbreite))
            result = fqErrProfilbreite;
    }

    // Completion: the missing dimension from the other where the shape fixes the proportion.
    if (!isNumber(hoehe) && isNumber(breite)) {
        // Examples for a width of 600: circle gives a height of 600, egg 900, mouth 498. Any other
        // kind leaves completed invalid and the row untouched.
        const double b = basic::CDbl(breite);
        QVariant completed;
        if (isKind(kind, 1))
            completed = b;
        else if (isKind(kind, 2))
            completed = b * 1.5;
        else if (isKind(kind, 3))
            completed = b * 0.83;
        if (completed.isValid()) {
            r.setValue(QStringLiteral("Profilhoehe"), completed);
            hoehe = completed;
        }
    }
    // The reverse direction: an egg of height 900 gets the width 600. With both dimensions
    // missing, neither block runs.
    if (!isNumber(breite) && isNumber(hoehe)) {
        const double h = basic::CDbl(hoehe);
        QVariant completed;
        if (isKind(kind, 1))
            completed = h;
        else if (isKind(kind, 2))
            completed = h / 1.5;
        else if (isKind(kind, 3))
            completed = h / 0.83;
        if (completed.isValid())
            r.setValue(QStringLiteral("Profilbreite"), completed);
    }
    return result;
}

int16_t TabUHaltung::CheckProfilartID()
{
    if (!PruefStatus(fqErrProfilartID))
        return 0;
    const QVariant v = Value(QStringLiteral("ProfilartID"));
    // The order matters: Null and 0 are settled before the reference table is asked for the kind's
    // short code.
    if (basic::IsNull(v) || basic::CDbl(v) == 0 || basic::IsNull(gRefProfil().GetKuerzel(v)))
        return fqErrProfilartID;
    return 0;
}

int16_t TabUHaltung::CheckMaterialID()
{
    if (!PruefStatus(fqErrMaterialFehlt))
        return 0;
    const QVariant v = Value(QStringLiteral("MaterialID"));
    if (basic::IsNull(v) || basic::IsNull(gRefMaterial().GetKuerzel(v)))
        return fqErrMaterialFehlt;
    return 0;
}

// Compares height and width for the three kinds with a fixed proportion; other kinds and a missing
// kind give no finding. PruefStatus is asked last because the error number is known only once the
// kind is.
int16_t TabUHaltung::CheckProfilVerhaeltnis()
{
    const QVariant kind = Value(QStringLiteral("ProfilartID"));
    const QVariant hoehe = Value(QStringLiteral("Profilhoehe"));
    const QVariant breite = Value(QStringLiteral("Profilbreite"));
    if (!isNumber(hoehe) || !isNumber(breite))
        return 0; // the comparison is unknown
    const double h = basic::CDbl(hoehe);
    const double b = basic::CDbl(breite);
    int16_t number = 0;
    if (isKind(kind, 1)) {
        if (b != h)
            number = fqErrFalscheProfilAusmKreis;
    } else if (isKind(kind, 2)) {
        // Height to width 3:2 written without a division: 900 by 600 gives 1800 on both sides.
        if (2 * h != 3 * b)
            number = fqErrFalscheProfilAusmEi;
    } else if (isKind(kind, 3)) {
        // Both sides are rounded, so small deviations pass: a width of 1000 asks for 830, and a
        // height of 830.3 still fits.
        if (basic::Round(h) != basic::Round(0.83 * b))
            number = fqErrFalscheProfilAusmMaul;
    }
    if (number != 0 && PruefStatus(number))
        return number;
    return 0;
}

int16_t TabUHaltung::CheckSchobenNeqSchunten()
{
    if (!PruefStatus(fqErrObenGlUnten))
        return 0;
    const QVariant oben = Value(QStringLiteral("SchachtOben"));
    const QVariant unten = Value(QStringLiteral("SchachtUnten"));
    // Two missing manholes do not count as the same one.
    if (!basic::IsNull(oben) && !basic::IsNull(unten) && oben.toString() == unten.toString())
        return fqErrObenGlUnten;
    return 0;
}

int16_t TabUHaltung::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                                 int32_t fqIBVersion)
{
    // Must be set before the rules run, since they read m_version rather than take the version as
    // a parameter.
    m_version = fqIBVersion;
    ResetFindings(iArrFehler);
    // Leaves before WriteVerdict, so no verdict is written without a valid row.
    if (rs().bof() || rs().eof() || basic::IsNull(Id()))
        return 0;
    const int32_t id = basic::CLng(Id());
    int16_t count = 0;
    int k = 1;
    const auto run = [&](int16_t result) {
        // The index advances for a passed rule too, which ties each entry to its rule. Reordering
        // the calls below changes what the entries mean to callers.
        iArrFehler[k++] = result;
        if (result > 0) {
            ++count;
            if (bLogRequ)
                ErrorLogger::instance().LogCheckError(result, id);
        }
    };
    // Leaving the rule out shifts the later entries down by one: the name comparison is entry 2
    // here, but entry 1 under version 3.
    if (fqIBVersion != 3)
        run(CheckLaenge());
    run(CheckSchobenEquBezeichn());
    run(CheckHKlasseM());
    run(CheckName());
    run(CheckSchachtoben());
    run(CheckSchachtUnten());
    // Has to run before CheckProfilVerhaeltnis, which then compares the completed dimensions.
    run(CheckProfilhoehe());
    run(CheckProfilartID());
    run(CheckMaterialID());
    run(CheckProfilVerhaeltnis());
    run(CheckSchobenNeqSchunten());
    WriteVerdict(count == 0, fqBool);
    return count;
}

int16_t TabUHaltung::CheckFields(int32_t /*cFields*/, const ado::FieldList& Fields, FehlerArray& Fehler,
                                 VerdictSink* fqBool, int32_t fqIBVersion)
{
    Fehler = FehlerArray(3, 0);
    m_version = fqIBVersion;
    if (Fields.isEmpty())
        return 0;
    const QString name = Fields[0].name();
    // -1 stays for a column that has no rule here.
    int16_t first = -1;
    int16_t second = 0;
    if (name == QLatin1String("Name")) {
        first = CheckName();
        // The rules are chained and stop at the first finding, because one entry holds one number.
        // A changed name also affects the comparison with SchachtOben.
        if (first == 0)
            first = CheckSchachtoben();
        if (first == 0)
            first = CheckSchobenEquBezeichn();
    } else if (name == QLatin1String("SchachtOben")) {
        first = CheckSchachtoben();
        if (first == 0)
            first = CheckSchobenEquBezeichn();
    } else if (name == QLatin1String("SchachtUnten")) {
        first = CheckSchachtUnten();
        if (first == 0)
            first = CheckSchobenNeqSchunten();
    } else if (name == QLatin1String("Profilhoehe")) {
        // This order lets the proportion rule see a width that the first call has just completed.
        first = CheckProfilhoehe();
        second = CheckProfilVerhaeltnis();
    } else if (name == QLatin1String("ProfilartID")) {
        first = CheckProfilartID();
    } else if (name == QLatin1String("Profilbreite")) {
        first = CheckProfilVerhaeltnis();
    } else if (name == QLatin1String("MaterialID")) {
        first = CheckMaterialID();
    } else if (name == QLatin1String("Laenge")) {
        first = CheckLaenge();
    } else if (name == QLatin1String("HKlasseM")) {
        first = CheckHKlasseM();
    }
    Fehler[0] = first;
    Fehler[1] = second;

    int16_t count = 0;
    // An entry that is not a finding hands the verdict to the whole record, since another column
    // may still fail. For columns other than Profilhoehe second stays 0, so the record check runs
    // at least once.
    for (int16_t entry : {first, second}) {
        if (entry > 0) {
            ++count;
        } else {
            FehlerArray own;
            CheckRecord(own, false, fqBool, fqIBVersion);
        }
    }
    // With two findings the loop never called CheckRecord, so the negative verdict is written
    // here.
    if (first > 0 && second > 0)
        WriteVerdict(false, fqBool);
    return count;
}

int16_t TabUHaltung::checkTabelle(int32_t fqIBVersion)
{
    m_version = fqIBVersion;
    if (isEmpty())
        return 0;
    // Reached only with rows in the filter; the empty case has returned 0 already.
    rs().moveFirst();
    FehlerArray findings;
    // The findings array is reused, as CheckRecord resets it for every row; only the counts are
    // passed on.
    return records::CheckCount16(
        CheckRows([&] { return int32_t(CheckRecord(findings, true, nullptr, fqIBVersion)); }));
}
