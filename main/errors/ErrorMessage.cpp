/*
 * Builds the error catalogue in memory from the compiled-in rows of errcat and hands out copies of
 * them by number. The GetErrorMsg overloads all end in fill, which looks the row up through find
 * and, when parameters are given, has FillPlaceholders put their texts into the description. Table
 * numbers are turned into names from a fixed list, and record ids through an EntityNames source
 * that all catalogue objects share. That source has to be set before FullEntityName is asked about
 * tables 1 to 10; the other lookups work without it.
 */
#include "errors/ErrorMessage.h"

#include "basic/Basic.h"
#include "CatalogueData.h"
#include "com/ComError.h"

#include <QSequentialIterable>

namespace {

constexpr int32_t kSubscriptOutOfRange = 9;   // "Index außerhalb des gültigen Bereichs"
constexpr int32_t kObjectVariableNotSet = 91; // "Objektvariable oder With-Blockvariable nicht festgelegt"
const QString kErrorSource = QStringLiteral("Fq");

// Not owned and not cleared here: whoever sets it must replace it or set nullptr before the object
// goes away, or FullEntityName would follow a dangling pointer.
EntityNames* g_entityNames = nullptr;

// Whether a parameter is an array of parameters rather than one value.
bool isArray(const QVariant& v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList)
        return true;
    // Text and bytes count as one value, so "abc" fills %1 as a whole and is not taken apart into
    // characters. An invalid variant is a single value too.
    if (id == QMetaType::QString || id == QMetaType::QByteArray || !v.isValid())
        return false;
    return v.canView<QSequentialIterable>();
}

// The text form of one parameter (CStr: numbers with the decimal comma, Booleans "Wahr"/"Falsch",
// dates "dd.mm.yyyy"); std::nullopt when the value has none (an array, an object).
std::optional<QString> parameterText(const QVariant& v)
{
    if (isArray(v) || v.metaType().id() == QMetaType::QVariantMap ||
        v.metaType().id() == QMetaType::QVariantHash)
        return std::nullopt;
    // Only a ComError means "no text form"; any other exception passes through to the caller.
    try {
        return basic::CStr(v);
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

QVariantList toList(const QVariant& v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::QVariantList)
        return v.toList();
    if (id == QMetaType::QStringList) {
        QVariantList list;
        for (const QString& s : v.toStringList())
            list.append(s);
        return list;
    }
    // Relies on isArray having accepted the value, since only then is it known to offer a sequence
    // view.
    QVariantList list;
    const QSequentialIterable iterable = v.value<QSequentialIterable>();
    for (const QVariant& element : iterable)
        list.append(element);
    return list;
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

QString PruefGruppeLabel(int32_t gruppe)
{
    switch (gruppe) {
    case fqPGruppe_1_Allgemein:
        return QStringLiteral("Allgemein");
    case fqPGruppe_2_StammHaltung:
        return QStringLiteral("Stammdaten");
    case fqPGruppe_3_InspDatenHaltung:
        return QStringLiteral("Inspektionsdaten Haltung allgemein");
    case fqPGruppe_4_InspHaltung:
        return QStringLiteral("Inspektion Haltungen/Leitungen 96/01");
    case fqPGruppe_5_InspDatenSchacht:
        return QStringLiteral("Inspektiondaten Schächte allgemein");
    case fqPGruppe_6_IsyBau0601:
        return QStringLiteral("Inspektionsdaten nur ISYBAU 2001");
    case fqpGruppe_7_Alle:
        // In a Qt button or menu text the "&" makes the z the shortcut letter; a place that shows
        // plain text would print it.
        return QStringLiteral("Alle an&zeigen");
    case fqPGruppe_8_IsyBau2006:
        return QStringLiteral("Inspektionsdaten nur ISYBAU 2006");
    default:
        return QString();
    }
}

ErrorMessage::ErrorMessage(QObject* parent) : QObject(parent)
{
    // The position in this list is the table number, so the order must stay that of the enum
    // TabNr.
    m_tabNames = {QStringLiteral("???"),
                  QStringLiteral("Liegenschaft"),
                  QStringLiteral("Untersuchung"),
                  QStringLiteral("UHaltung"),
                  QStringLiteral("Zustand"),
                  QStringLiteral("Inspektion"),
                  QStringLiteral("Untersuchungstag"),
                  QStringLiteral("Auswahl"),
                  QStringLiteral("USchacht"),
                  QStringLiteral("Zustand_Schacht"),
                  QStringLiteral("Inspektion_Schacht")};
    // Padding to kTabNames entries lets TabName index the list after checking only against that
    // constant.
    while (m_tabNames.size() < kTabNames)
        m_tabNames.append(QString());

    m_rows.reserve(errcat::kRowCount);
    for (int i = 0; i < errcat::kRowCount; ++i) {
        const errcat::RowData& d = errcat::kRows[i];
        ErrorType row;
        row.Number = d.number;
        row.Description = utf8(d.description);
        row.TabNr = d.tabNr;
        row.Feld = utf8(d.feld);
        row.HelpContext = d.helpContext;
        row.ImmerAktiv = d.immerAktiv;
        row.Kurz = utf8(d.kurz);
        row.Gruppe = d.gruppe;
        row.ToolTip = utf8(d.toolTip);
        // The slot is the list size before the append below, so the insertion has to come first;
        // after it, the number would point one row too far.
        if (!m_slotOf.contains(row.Number)) // a number given twice keeps its first row
            m_slotOf.insert(row.Number, m_rows.size());
        m_rows.append(std::move(row));
    }
}

ErrorMessage::~ErrorMessage() = default;

ErrorMessage& ErrorMessage::instance()
{
    static ErrorMessage catalogue;
    return catalogue;
}

// The pointer leads into m_rows and stays valid because the list does not change after the
// constructor.
const ErrorType* ErrorMessage::find(int Id) const
{
    const auto it = m_slotOf.constFind(Id);
    return it == m_slotOf.constEnd() ? nullptr : &m_rows.at(it.value());
}

ErrorType ErrorMessage::fill(int Id, const QVariantList* parameters) const
{
    const ErrorType* row = find(Id);
    // An unknown number gives the first row, so the caller gets back a Number other than the one
    // asked for. The catalogue data must hold at least one row, with the fallback in front.
    if (!row)
        return m_rows.front(); // the row 9999; parameters are not used
    ErrorType copy = *row;
    if (parameters) {
        // One entry per parameter, unset ones included, so that positions keep matching the
        // placeholder numbers: 5, Null and a map become "5", "<FEHLT>" and an unset entry, and %3
        // stays in the text.
        QList<std::optional<QString>> texts;
        texts.reserve(parameters->size());
        for (const QVariant& p : *parameters)
            texts.append(basic::IsNull(p) ? std::optional<QString>(QStringLiteral("<FEHLT>"))
                                          : parameterText(p));
        copy.Description = FillPlaceholders(copy.Description, texts);
    }
    return copy;
}

ErrorType ErrorMessage::GetErrorMsg(int Id) const
{
    return fill(Id, nullptr);
}

ErrorType ErrorMessage::GetErrorMsg(int Id, const QVariant& vParameter) const
{
    // A single value becomes a list of one, so 7 fills %1 only, while a list of 7 and 8 fills %1
    // and %2.
    const QVariantList parameters = isArray(vParameter) ? toList(vParameter) : QVariantList{vParameter};
    return fill(Id, &parameters);
}

ErrorType ErrorMessage::GetErrorMsg(int Id, const QVariantList& vParameter) const
{
    return fill(Id, &vParameter);
}

QString ErrorMessage::FillPlaceholders(const QString& text, const QList<std::optional<QString>>& parameters)
{
    // Nine digits at most keep the number within int: 999999999 still fits, ten digits might not.
    constexpr int kMaxDigits = 9;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A percent sign not followed by 1 to 9 is ordinary text, so "100 %" and "%0" are copied
        // unchanged.
        if (c != QLatin1Char('%') || i + 1 >= n || text.at(i + 1) < QLatin1Char('1') ||
            text.at(i + 1) > QLatin1Char('9')) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && end - (i + 1) < kMaxDigits && text.at(end).isDigit() &&
               text.at(end).unicode() < 128)
            ++end;
        // The longest run of digits that names a given parameter; so with fewer than ten parameters
        // "%12" is parameter 1 followed by "2".
        bool replaced = false;
        // With the parameters "a" and "b", "%12" is first tried as 12, which is beyond the two
        // given, then as 1; "a" is written and i stops at the "2", giving "a2". An unset parameter
        // is passed over in the same way as a missing one.
        for (qsizetype stop = end; stop > i + 1; --stop) {
            const int number = text.mid(i + 1, stop - (i + 1)).toInt();
            if (number >= 1 && number <= parameters.size() && parameters.at(number - 1)) {
                out.append(*parameters.at(number - 1));
                i = stop;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Only the percent sign is copied here; the digits after it follow as ordinary
            // characters in the next passes.
            out.append(c);
            ++i;
        }
    }
    return out;
}

QString ErrorMessage::TabName(int iTabNr) const
{
    if (iTabNr < 0 || iTabNr >= kTabNames)
        throw com::ComError(kSubscriptOutOfRange, kErrorSource,
                            QStringLiteral("Index außerhalb des gültigen Bereichs"));
    return m_tabNames.at(iTabNr);
}

QString ErrorMessage::FullEntityName(int iTabNr, int lID) const
{
    // Table 0 and unknown numbers are answered before the name source is needed, so they give a
    // text even with no project open.
    if (iTabNr == 0)
        return QStringLiteral("???");
    if (iTabNr < 1 || iTabNr > 10)
        return QStringLiteral("<unbekannte Tabellennr. (%1; ID=%2)").arg(iTabNr).arg(lID);
    if (!g_entityNames)
        throw com::ComError(kObjectVariableNotSet, kErrorSource,
                            QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
    // Selections have their own lookup and get a prefix; the other tables share FullName.
    if (iTabNr == static_cast<int>(TabNr::Auswahl))
        return QStringLiteral("Auswahl: ") + g_entityNames->AuswahlName(lID);
    return g_entityNames->FullName(static_cast<int16_t>(iTabNr), lID);
}

int ErrorMessage::Count() const
{
    return static_cast<int>(m_rows.size());
}

bool ErrorMessage::Exists(int Id) const
{
    return find(Id) != nullptr;
}

bool ErrorMessage::IsSwitchable(const ErrorType& row)
{
    return row.Number >= kCheckFirst && row.Number <= kCheckLast && !row.ImmerAktiv && row.Gruppe > 0;
}

QList<int> ErrorMessage::SwitchableChecks() const
{
    QList<int> numbers;
    for (const ErrorType& row : m_rows)
        if (IsSwitchable(row))
            numbers.append(row.Number);
    // The rows stand in catalogue order, which need not be ascending.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QStringList ErrorMessage::FehlercodeNames()
{
    QStringList names;
    names.reserve(errcat::kCodeNameCount);
    for (int i = 0; i < errcat::kCodeNameCount; ++i)
        names.append(QLatin1String(errcat::kCodeNames[i].name));
    return names;
}

// Compares case-sensitively and takes the first match. The optional keeps a member whose number is
// 0 apart from an unknown name.
std::optional<int32_t> ErrorMessage::FehlercodeValue(const QString& name)
{
    for (int i = 0; i < errcat::kCodeNameCount; ++i)
        if (name == QLatin1String(errcat::kCodeNames[i].name))
            return errcat::kCodeNames[i].number;
    return std::nullopt;
}

// Returning the old source lets a caller install another for a while and then put the first one
// back.
EntityNames* ErrorMessage::SetEntityNames(EntityNames* names)
{
    EntityNames* previous = g_entityNames;
    g_entityNames = names;
    return previous;
}

EntityNames* ErrorMessage::CurrentEntityNames()
{
    return g_entityNames;
}
