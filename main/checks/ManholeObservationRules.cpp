#include "checks/ManholeObservationRules.h"
#include "checks/CheckSwitches.h"
#include "checks/SectionRecordRules.h"
#include "checks/WholeNumber.h"

#include "codes/CodeIdScope.h"
#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/FqFehlercode.h"
#include "records/RecordFrame.h"

#include "basic/Basic.h"

#include <cmath>
#include <optional>
#include <utility>

namespace checks::manhole {

namespace {

const QString cRun = QStringLiteral("Zustand_SchachtID");
const QString cCode = QStringLiteral("Kuerzel_SchachtID");
const QString cNum = QStringLiteral("NumZusatz");
const QString cText = QStringLiteral("TextzusatzID");
const QString cRemark = QStringLiteral("Bemerkung");

// Runs a rule that traps its own errors: an error ends it with what it had decided before.
template <class Body> int32_t trapped(Body&& body)
{
    int32_t decided = 0;
    try {
        body(decided);
    } catch (...) {
        // a rule that cannot read what it needs leaves the observation passed
    }
    return decided;
}

// Closes a recordset of a rule's own on every path.
struct CloseOnExit {
    ado::RecordsetPtr rs;
    ~CloseOnExit()
    {
        if (rs && rs->isOpen())
            rs->close();
    }
};

// The rows of a query with bound values, read-only, on the project connection.
ado::RecordsetPtr query(const QString& sql, const QVariantList& values)
{
    return catalogue().connFQ()->execute(sql, values);
}

bool textLengthAboveZero(const QVariant& v)
{
    if (isNull(v))
        return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true; // a number is never written as an empty text
    case QMetaType::QString:
        return !v.value<QString>().isEmpty();
    default:
        return !v.toString().isEmpty();
    }
}

// Numeric supplement steps 2 to 4, common to the ISYBAU 96/2001 and the 2006 rules.
int32_t numZusatzByFlag(const Row& row, const Context& ctx)
{
    const bool flag = GetNumZusatzFlag(row.value(cCode), ctx.version);
    const bool given = !isNull(row.value(cNum));
    if (flag && !given)
        return fqErrSchNumZusatzErforderlich;
    if (!flag && given)
        return ctx.on(fqErrSchNumZusatzUngueltig) ? fqErrSchNumZusatzUngueltig : 0;
    return 0;
}

// DAK-Z / DAL-Z: the supplement in its table and the quantification it needs or forbids.
int32_t ergaenzung(const Row& row, const Context& ctx, const QString& column, int32_t missing,
                   RefTabErgaezung& lookup)
{
    const QVariant supplement = row.value(column);
    if (isBlank(supplement))
        return ctx.on(missing) ? missing : 0;
    if (!lookup.FindKuerzel(supplement.toString()))
        return 0;
    const bool quantGiven = !isNull(row.value(QStringLiteral("QZustandSanierung")));
    if (lookup.IsQuantRequOfCurr())
        return !quantGiven && ctx.on(fqErrErgDAXZfehlt) ? fqErrErgDAXZfehlt : 0;
    return quantGiven && ctx.on(fqErrErgDAXZzuviel) ? fqErrErgDAXZzuviel : 0;
}

bool sameId(const QVariant& codeId, int32_t id)
{
    return id > 0 && !isNull(codeId) && wholeNumber(codeId) == id;
}

} // namespace

bool Context::on(int32_t number) const
{
    return pruefStatus ? pruefStatus(number) : checkSwitchOn(number);
}

// ---- Helpers -------------------------------------------------------------------------------------

bool isNull(const QVariant& v)
{
    return basic::IsNull(v);
}

bool isBlank(const QVariant& v)
{
    return isNull(v) || basic::Trim(v.toString()).isEmpty();
}

bool IsUndefKuerzel(const QVariant& codeId)
{
    if (isNull(codeId))
        return true;
    const int32_t id = wholeNumber(codeId);
    return id == kUndefId96 || id == kUndefId01 || id == kUndefId06;
}

namespace {

// The manhole code catalogue of one ISYBAU version, as the rules look codes up in it. A version
// other than 1, 2 or 3 has no ids of its own: its codes are looked up in the ISYBAU 2006 catalogue
// and a Null code stands for the ISYBAU 96 undefined code.
class ManholeCatalogue {
public:
    virtual ~ManholeCatalogue() = default;
    virtual int32_t undefinedId() const = 0;
    virtual int32_t id(const QString& strKuerzel) const = 0;
    virtual bool numZusatz(int32_t id) const = 0;
    virtual bool txtZusatz(int32_t id) const = 0;
    virtual QString text(const QVariant& id) const = 0;
};

template <class Tab, int32_t Undefined> class CatalogueOf9601 final : public ManholeCatalogue {
public:
    int32_t undefinedId() const override { return Undefined; }
    int32_t id(const QString& strKuerzel) const override { return Tab().Id(strKuerzel); }
    bool numZusatz(int32_t id) const override { return Tab().GetNumZusatzById(id); }
    bool txtZusatz(int32_t id) const override { return Tab().GetTxtZusatzById(id); }
    QString text(const QVariant& id) const override { return Tab().GetKuerzel(id); }
};

class CatalogueOf06 : public ManholeCatalogue {
public:
    int32_t undefinedId() const override { return kUndefId06; }
    int32_t id(const QString& strKuerzel) const override { return KuerzelSchacht06Tab().IdA(strKuerzel); }
    bool numZusatz(int32_t id) const override { return KuerzelSchacht06Tab().GetNumZusatzById(id); }
    bool txtZusatz(int32_t id) const override { return KuerzelSchacht06Tab().GetTxtZusatzById(id); }
    QString text(const QVariant& id) const override { return KuerzelSchacht06Tab().GetKuerzel(id); }
};

class CatalogueOfNoVersion final : public CatalogueOf06 {
public:
    int32_t undefinedId() const override { return kUndefId96; }
    int32_t id(const QString&) const override { return 0; }
};

const ManholeCatalogue& catalogueOf(int32_t version)
{
    static const CatalogueOf9601<KuerzelSchachtTab, kUndefId96> c96;
    static const CatalogueOf9601<KuerzelSchacht01Tab, kUndefId01> c01;
    static const CatalogueOf06 c06;
    static const CatalogueOfNoVersion none;
    switch (version) {
    case 1:
        return c96;
    case 2:
        return c01;
    case 3:
        return c06;
    default:
        return none;
    }
}

} // namespace

int32_t GetUndefKuerzelId(int32_t version)
{
    return catalogueOf(version).undefinedId();
}

int32_t lookupId(const QVariant& codeId, int32_t version)
{
    return isNull(codeId) ? GetUndefKuerzelId(version) : basic::CLng(codeId);
}

int32_t GetKuerzelId(const QString& strKuerzel, int32_t version)
{
    // The manhole catalogues are told apart from the section catalogues by their numbers.
    const ManholeCatalogue& c = catalogueOf(version);
    return codes::CachedCodeId(100 + version, strKuerzel, [&] { return c.id(strKuerzel); });
}

// The facts of a manhole code looked up once per catalogue and code while a check runs
// (codes::CodeIdScope); the manhole catalogues are numbered apart from the section catalogues.
enum ManholeCodeFact {
    kNumZusatz = 1,
    kTxtZusatz,
    kText,
    kMainCode,
    kNumZusatz2,
    kRemarkNeeded,
    kValueList,   // the numeric supplements of the code's list ([Info-NumZusatzSchacht])
    kValueRemarks // the values of the list with their remark flags, in the order the table gives them
};

// The rows of a query of one code of the value list, each as the list of its values, read once per
// code while a check runs (the list does not change meanwhile).
QVariantList valueListRows(int fact, int32_t code, const QString& sql)
{
    return codes::CachedCodeFact(102, fact, code,
                                 [&] {
                                     QVariantList rows;
                                     const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql, {code});
                                     for (; !rs->eof(); rs->moveNext()) {
                                         QVariantList values;
                                         for (int c = 0; c < rs->fields().count(); ++c)
                                             values.append(rs->value(c));
                                         rows.append(QVariant(values));
                                     }
                                     rs->close();
                                     return QVariant(rows);
                                 })
        .toList();
}

// Whether a value the table holds equals a number as the engine compares them (a column of whole
// numbers with a number bound): numbers alike, a text or Null never.
bool equalsAsTheEngine(const QVariant& held, double wanted)
{
    switch (held.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong n = held.toLongLong();
        return std::trunc(wanted) == wanted && wanted >= -9.2e18 && wanted <= 9.2e18 &&
               qlonglong(wanted) == n;
    }
    case QMetaType::Double:
        return held.value<double>() == wanted;
    default:
        return false;
    }
}

QString GetKode06(const QVariant& codeId)
{
    if (isNull(codeId))
        return QString();
    return codes::CachedCodeFact(103, kMainCode, codeId,
                                 [&] {
                                     QVariant kode, char1, char2;
                                     KuerzelSchacht06Tab().GetKuerzelEx(codeId, kode, char1, char2);
                                     return isNull(kode) ? QVariant(QString()) : QVariant(kode.toString());
                                 })
        .toString();
}

bool GetNumZusatzFlag(const QVariant& codeId, int32_t version)
{
    const int32_t id = lookupId(codeId, version);
    return codes::CachedCodeFact(100 + version, kNumZusatz, id,
                                 [&] { return QVariant(catalogueOf(version).numZusatz(id)); })
        .toBool();
}

bool GetTxtZusatzFlag(const QVariant& codeId, int32_t version)
{
    const int32_t id = lookupId(codeId, version);
    return codes::CachedCodeFact(100 + version, kTxtZusatz, id,
                                 [&] { return QVariant(catalogueOf(version).txtZusatz(id)); })
        .toBool();
}

QString GetKuerzelText(const QVariant& codeId, int32_t version)
{
    const int32_t id = lookupId(codeId, version);
    return codes::CachedCodeFact(100 + version, kText, id,
                                 [&] { return QVariant(catalogueOf(version).text(id)); })
        .toString();
}

// The readers of both kinds of observations leave an unknown code in the remark alike.
QString undefTextOf(const QVariant& bemerkung)
{
    return sectionrecord::UndefKuerzelTextOf(bemerkung);
}

QString GetUndefKuerzelText(int32_t lId)
{
    const ado::RecordsetPtr rs =
        query(QStringLiteral("SELECT Bemerkung FROM Inspektion_Schacht WHERE ID = ?"), {lId});
    const QString text = rs->eof() ? QString() : undefTextOf(rs->value(0));
    rs->close();
    return text;
}

// ---- Code and supplement rules -------------------------------------------------------------------

int32_t CheckKuerzel(const Row& row)
{
    return trapped([&](int32_t& result) {
        const QVariant code = row.value(cCode);
        if (isNull(code))
            result = fqErrSchKuerzelFehlt; // reported as missing; the row is left as it is
        else if (IsUndefKuerzel(code) || basic::CLng(code) == 0)
            result = fqErrSchKuerzelGibtsNicht;
    });
}

int32_t CheckNumZusatz(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        if (IsUndefKuerzel(row.value(cCode)))
            return;
        result = numZusatzByFlag(row, ctx);
    });
}

int32_t CheckNumZusatz06(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        const QVariant code = row.value(cCode);
        if (IsUndefKuerzel(code))
            return;
        if (GetKode06(code) == QLatin1String("DDF")) {
            // DDF needs one of its two supplements, either one.
            if (isNull(row.value(cNum)) && isNull(row.value(cText)) && ctx.on(fqErrSchNumZusatzErforderlich))
                result = fqErrSchNumZusatzErforderlich;
            return;
        }
        result = numZusatzByFlag(row, ctx);
    });
}

int32_t checkDcoValues(const QVariant& numZusatz, const QVariant& numZusatz2)
{
    if (isNull(numZusatz) || isNull(numZusatz2))
        return 0;
    return std::fabs(basic::CDbl(numZusatz) - basic::CDbl(numZusatz2)) < 0.001 ? fqErrSchNumZusatz2Ungueltig
                                                                               : 0;
}

int32_t CheckNumZusatz2(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        const QVariant code = row.value(cCode);
        if (IsUndefKuerzel(code))
            return;
        const QString kode = GetKode06(code);
        if (kode == QLatin1String("DDF"))
            return;
        if (kode == QLatin1String("DCO")) {
            // DCO takes two different values.
            result = checkDcoValues(row.value(cNum), row.value(cText));
            return;
        }
        const int32_t id = basic::CLng(code);
        const bool flag = codes::CachedCodeFact(103, kNumZusatz2, id, [&] {
                              return QVariant(KuerzelSchacht06Tab().GetNumZusatz2ById(id));
                          }).toBool();
        const bool given = !isNull(row.value(cText));
        if (flag && !given)
            result = fqErrSchNumZusatz2Erforderlich;
        else if (!flag && given && ctx.on(fqErrSchNumZusatz2Ungueltig))
            result = fqErrSchNumZusatz2Ungueltig;
    });
}

int32_t CheckTextzusatz(const Row& row, const Context& ctx)
{
    if (ctx.version != 2)
        return 0;
    const QVariant code = row.value(cCode);
    if (isNull(code))
        return 0; // CheckKuerzel reports the missing code
    const bool flag = GetTxtZusatzFlag(code, ctx.version);
    if (GetKuerzelText(code, ctx.version) == QLatin1String("????"))
        return 0;
    const bool given = !isNull(row.value(cText));
    if (flag && !given)
        return fqErrSchTextzusatzFehlt;
    if (!flag && given)
        return ctx.on(fqErrTextzusatzUngueltig) ? fqErrTextzusatzUngueltig : 0;
    return 0;
}

int32_t CheckNumZusatzWert(const Row& row)
{
    return trapped([&](int32_t& result) {
        const QVariant code = row.value(cCode);
        const QVariant value = row.value(cNum);
        if (isNull(code) || !basic::IsNumeric(value))
            return;
        const QVariantList list = valueListRows(
            kValueList, basic::CLng(code),
            QStringLiteral("SELECT NumZusatz FROM [Info-NumZusatzSchacht] WHERE KuerzelId = ?"));
        if (list.isEmpty())
            return; // the code has no value list
        result = fqErrUngultigerNumZusatz;
        const double wanted = basic::CDbl(value);
        for (const QVariant& entry : list) {
            const QVariant allowed = entry.toList().value(0);
            if (!basic::IsNumeric(allowed)) {
                result = 0; // such a list accepts every value
                continue;
            }
            if (basic::CDbl(allowed) == wanted) {
                result = 0;
                break;
            }
        }
    });
}

int32_t CheckBemerkung(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        if (!ctx.on(fqErrBemNotwendig))
            return;
        const QVariant code = row.value(cCode);
        if (isNull(code))
            return; // CheckKuerzel reports the missing code
        const QVariant remark = row.value(cRemark);
        const bool remarkMissing = isNull(remark) || remark.toString().isEmpty(); // blanks count as a remark
        const int32_t id = basic::CLng(code);
        if (codes::CachedCodeFact(102, kRemarkNeeded, id, [&] {
                return QVariant(KuerzelSchacht01Tab().BemerkungRequ(id));
            }).toBool()) {
            if (remarkMissing)
                result = fqErrBemNotwendig;
            return;
        }
        const QVariant value = row.value(cNum);
        if (!basic::IsNumeric(value))
            return; // no value of the list can match
        // the first row of the code's list with that value (the list's rows of the code in the order
        // its index gives them, as the table gives the rows of a code and a value)
        const double wanted = basic::CDbl(value);
        QVariant flag;
        bool found = false;
        for (const QVariant& entry : valueListRows(
                 kValueRemarks, id,
                 QStringLiteral(
                     "SELECT NumZusatz, Bemerkung FROM [Info-NumZusatzSchacht] WHERE KuerzelId = ?"))) {
            const QVariantList values = entry.toList();
            if (equalsAsTheEngine(values.value(0), wanted)) {
                flag = values.value(1);
                found = true;
                break;
            }
        }
        const bool needs = found && !isNull(flag) && basic::CBool(flag);
        if (needs && remarkMissing)
            result = fqErrBemNotwendig;
    });
}

// ---- Photo, position, time code and remediation rules ---------------------------------------------

int32_t CheckErgDAXZ(const Row& row, const Context& ctx)
{
    const int32_t idDAK = GetKuerzelId(QStringLiteral("DAK-Z"), ctx.version);
    const int32_t idDAL = GetKuerzelId(QStringLiteral("DAL-Z"), ctx.version);
    const QVariant code = row.value(cCode);
    if (sameId(code, idDAK))
        return ergaenzung(row, ctx, QStringLiteral("DAKZustandSanierung"), fqErrErgDAKZfehlt,
                          gRefFeststellungDAKZ());
    if (sameId(code, idDAL))
        return ergaenzung(row, ctx, QStringLiteral("DALZustandSanierung"), fqErrErgDALZfehlt,
                          gRefFeststellungDALZ());
    return 0;
}

int32_t CheckBildMedium(const Row& row, const Context& ctx)
{
    if (!ctx.on(fqErrFotoMedNotExist))
        return 0;
    const QVariant medium = row.value(QStringLiteral("BildMedium"));
    if (isBlank(medium))
        return 0;
    const QString m = medium.toString();
    if (m == QLatin1String("DAT") || m == QLatin1String("DIS") || m == QLatin1String("MOD") ||
        m == QLatin1String("CDR"))
        return 0;
    if (basic::UCase(basic::Left(m, 3)) == QLatin1String("XXX") && basic::IsNumeric(basic::Mid(m, 4)))
        return 0;
    return fqErrFotoMedNotExist;
}

int32_t CheckBildMedium06(const Row& row, const Context& ctx)
{
    if (!ctx.on(fqErrFotoMedNotExist))
        return 0;
    const QVariant medium = row.value(QStringLiteral("BildMedium"));
    if (isBlank(medium))
        return 0;
    static const QStringList allowed = {QStringLiteral("DVD"), QStringLiteral("DIS"), QStringLiteral("DAT"),
                                        QStringLiteral("MOD"), QStringLiteral("CDR"), QStringLiteral("WDT")};
    return allowed.contains(medium.toString(), Qt::CaseSensitive) ? 0 : fqErrFotoMedNotExist;
}

int32_t CheckBildDatei(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        if (ctx.version == 3 || !ctx.on(fqErrSchachtBildZulang))
            return;
        const QVariant file = row.value(QStringLiteral("BildDatei"));
        if (!isNull(file) && basic::CharCount(file.toString()) > 12) // characters, as the formats count them
            result = fqErrSchachtBildZulang;
    });
}

int32_t CheckStationierung(const Row& row, const Context& ctx)
{
    return ctx.version == 3 && isNull(row.value(QStringLiteral("Stationierung"))) ? fqErrSchInspStationFehlt
                                                                                  : 0;
}

int32_t CheckSchachtbereich(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        if (ctx.on(fqErrSchInspBereichFehlt) && isNull(row.value(QStringLiteral("Schachtbereich"))))
            result = fqErrSchInspBereichFehlt;
    });
}

int32_t checkTimecodeFor(const Row& row, const QVariant& artVideoAblReferenz, const Context& ctx)
{
    if (!ctx.on(fqErrTmcungueltig) || !ctx.on(fqErrTmcVorhSchacht) || isNull(artVideoAblReferenz))
        return 0;
    const QVariant hours = row.value(QStringLiteral("TmcStd"));
    const QVariant min = row.value(QStringLiteral("TmcMin"));
    const QVariant sec = row.value(QStringLiteral("TmcSec"));
    const QVariant half = row.value(QStringLiteral("TmcVollHalb"));
    switch (basic::CLng(artVideoAblReferenz)) {
    case 2:
    case 3: // counters use TmcStd alone
        return textLengthAboveZero(min) || textLengthAboveZero(sec) || textLengthAboveZero(half)
                   ? fqErrTmcungueltig
                   : 0;
    case 1: // time code: all four parts
        return textLengthAboveZero(hours) && textLengthAboveZero(min) && textLengthAboveZero(sec) &&
                       textLengthAboveZero(half)
                   ? 0
                   : fqErrTmcVorhSchacht;
    default:
        return 0;
    }
}

namespace {

// The run of the active RunVideoReference and, once read, its saved kind of video reference
// (nothing: the run has no row).
struct VideoReferenceOfRun {
    bool active = false;
    int32_t runId = 0;
    bool read = false;
    std::optional<QVariant> kind;
};
VideoReferenceOfRun g_videoReference;

// The saved kind of video reference of a run; nothing when the run has no row.
std::optional<QVariant> videoReferenceOf(int32_t runId)
{
    VideoReferenceOfRun& known = g_videoReference;
    if (known.active && known.read && known.runId == runId)
        return known.kind;
    const ado::RecordsetPtr rs =
        query(QStringLiteral("SELECT ArtVideoAblReferenz FROM Zustand_Schacht WHERE ID = ?"), {runId});
    const CloseOnExit closer{rs};
    std::optional<QVariant> kind;
    if (!rs->eof())
        kind = rs->value(0);
    if (known.active && known.runId == runId) {
        known.read = true;
        known.kind = kind;
    }
    return kind;
}

} // namespace

RunVideoReference::RunVideoReference(int32_t runId)
{
    g_videoReference = VideoReferenceOfRun{true, runId, false, std::nullopt};
}

RunVideoReference::~RunVideoReference()
{
    g_videoReference = VideoReferenceOfRun{};
}

int32_t CheckTimecode(const Row& row, const Context& ctx)
{
    return trapped([&](int32_t& result) {
        if (!ctx.on(fqErrTmcungueltig) || !ctx.on(fqErrTmcVorhSchacht))
            return;
        const QVariant run = row.value(cRun);
        if (isNull(run))
            return;
        const std::optional<QVariant> kind = videoReferenceOf(basic::CLng(run));
        if (!kind)
            return;
        result = checkTimecodeFor(row, *kind, ctx);
    });
}

} // namespace checks::manhole
