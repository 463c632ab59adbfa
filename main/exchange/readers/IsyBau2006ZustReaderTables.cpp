// The reading tables of the ISYBAU 2006/2013 condition-data reader: which element goes into which
// column, how, and under which name the reports give it.
#include "readers/IsyBau2006ZustReader.h"

#include "xml/XsdLexical.h"

#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <string_view>

namespace zustand {

namespace {

// Both ends belong to the list: numbers(0, 2) holds 0, 1 and 2. With from greater than to the loop
// does not run and the list is empty. The entries are QVariants of int, whereas texts() makes
// QVariants of QString.
QVariantList numbers(int from, int to)
{
    QVariantList list;
    for (int i = from; i <= to; ++i)
        list.append(i);
    return list;
}

// The entries keep the order and letter case written in the table. They are read as Latin-1, so a
// value outside ASCII would have to be written in that encoding here.
QVariantList texts(std::initializer_list<const char*> values)
{
    QVariantList list;
    for (const char* v : values)
        list.append(QString::fromLatin1(v));
    return list;
}

// path is relative to the element the rules are read from, with a slash between nested elements;
// Compile splits it at the first slash. length is the fourth member of the rule, which the other
// helpers leave at 0.
FieldRule text(const char* path, const char* column, int length, const char* label)
{
    return {QString::fromLatin1(path), QString::fromLatin1(column), Take::Text, length, {},
            QString::fromLatin1(label)};
}

// Differs from smallNumber only in the Take. Neither has a length or a list of values, so those
// two members stay 0 and empty. The order of the braces is the order of FieldRule's members, so a
// member inserted there shifts the arguments of all these helpers.
FieldRule number(const char* path, const char* column, const char* label)
{
    return {QString::fromLatin1(path), QString::fromLatin1(column), Take::Number, 0, {},
            QString::fromLatin1(label)};
}

FieldRule smallNumber(const char* path, const char* column, const char* label)
{
    return {QString::fromLatin1(path), QString::fromLatin1(column), Take::SmallNumber, 0, {},
            QString::fromLatin1(label)};
}

// values is taken by value and moved into the rule, so the temporary list from numbers() or
// texts() is not copied on the way.
FieldRule list(const char* path, const char* column, QVariantList values, const char* label)
{
    return {QString::fromLatin1(path), QString::fromLatin1(column), Take::List, 0,
            std::move(values),         QString::fromLatin1(label)};
}

// For the kinds that need neither a length nor a list of values. Without a label argument the rule
// carries an empty label, as the rules for SchachtOben and MaxSchaden do.
FieldRule take(Take how, const char* path, const char* column, const char* label = "")
{
    return {QString::fromLatin1(path), QString::fromLatin1(column), how, 0, {}, QString::fromLatin1(label)};
}

// A rule of a text of another published type than xsd:string.
FieldRule typed(FieldRule rule, Lexical lexical)
{
    // The helpers above do not set lexical, so a rule that does not pass through typed() keeps the
    // default of FieldRule. The rule comes in by value, which lets typed() wrap any helper within
    // a table.
    rule.lexical = lexical;
    return rule;
}

} // namespace

// Like the other tables here, the list is built on the first call and then lives, unchanged, until
// the program ends. Callers may therefore keep the reference, and Compile may keep pointers to the
// single rules.
const QList<FieldRule>& PropertyRules()
{
    static const QList<FieldRule> rules = {
        text("Liegenschaftsnummer", "LiegenschaftNr", 20, "Liegenschaftsnummer"),
        text("Objektnummer", "LKennummer", 4, "Objektnummer"),
        text("LiegenschaftsPLZ", "plz", 5, "LiegenschaftsPLZ"),
        text("Liegenschaftsort", "Ort", 40, "Liegenschaftsort"),
        typed(take(Take::WhenPresent, "Liegenschaftsnutzung", "LiegenschaftsNutzung"), Lexical::Token),
        text("Liegenschaftsstrasse", "Strasse", 40, "Liegenschaftsstrasse"),
    };
    return rules;
}

// Element and column names cross here: the element Zustaendigkeit goes to the column Nutzer_2006,
// while the column Zustaendigkeit is filled from the element Zustaendigkeitsbereich. Matching the
// two by name when editing would swap their contents.
const QList<FieldRule>& AdministrationRules()
{
    static const QList<FieldRule> rules = {
        list("Zustaendigkeit", "Nutzer_2006", numbers(1, 5), "Zustaendigkeit"),
        text("DienststelleVerwaltend", "DienststelleVerwaltend", 40, "DienststelleVerwaltend"),
        text("DienststelleHausverwaltend", "Bearbeitung", 40, "DienststelleHausverwaltend"),
        text("DienststelleBauaufsicht", "TAM", 40, "DienststelleBauaufsicht"),
        text("DienststelleBaudurchfuehrung", "Dienststelle", 40, "DienststelleBaudurchfuehrung"),
        text("NummerDienststelleBaudurchfuehrung", "BauamtsNr", 5, "NummerDienststelleBaudurchfuehrung"),
        text("Zustaendigkeitsbereich", "Zustaendigkeit", 10, "Zustaendigkeitsbereich"),
        text("Aktenzeichen", "Aktenzeichen", 15, "Aktenzeichen"),
        typed(take(Take::WhenPresent, "Kommentar", "Bemerkung"), Lexical::Token),
        list("Abwasserbeseitigungspflicht", "AbwBesPflicht", numbers(1, 2), "Abwasserbeseitigungspflicht"),
        text("Wasserbehoerde", "Wasserbehoerde", 40, "Wasserbehoerde"),
        take(Take::Date, "AblaufEinleitungsgenehmigung", "EinlGenehmigung", "AblaufEinleitungsgenehmigung"),
    };
    return rules;
}

// All four elements lie below Lage. ManholeRules hands out this same list, so a rule added or
// changed here applies to manholes too.
const QList<FieldRule>& SectionRules()
{
    static const QList<FieldRule> rules = {
        text("Lage/Strassenname", "Strasse", 40, "Strassenname"),
        take(Take::NumberText, "Lage/Strassenschluessel", "StrasseKey", "Strassenschluessel"),
        text("Lage/Ortsteilname", "Ortsteil", 40, "Ortsteilname"),
        take(Take::NumberText, "Lage/Ortsteilschluessel", "OrtsteilKey", "Ortsteilschluessel"),
    };
    return rules;
}

// The inflow node goes to SchachtOben and the outflow node to SchachtUnten. The two node types and
// ArtAuskleidung count from 0, the origin lists from 1, so 0 is a listed value only for the
// former.
const QList<FieldRule>& SectionBasicRules()
{
    static const QList<FieldRule> rules = {
        take(Take::NodeText, "KnotenZulauf", "SchachtOben"),
        take(Take::NodeText, "KnotenAblauf", "SchachtUnten"),
        list("KnotenZulaufTyp", "KnotenZulaufTypId", numbers(0, 2), "KnotenZulaufTyp"),
        list("KnotenAblaufTyp", "KnotenAblaufTypId", numbers(0, 2), "KnotenAblaufTyp"),
        number("Profilhoehe", "Profilhoehe", "Profilhoehe"),
        number("Profilbreite", "Profilbreite", "Profilbreite"),
        // Profilart, Material, Innenschutz and Kanalart are looked up in their reference tables.
        list("HerkunftProfilmasse", "HerkunftProfilId", numbers(1, 4), "HerkunftProfilmasse"),
        list("HerkunftMaterial", "Herkunftmaterialid", numbers(1, 3), "HerkunftMaterial"),
        number("Regeleinzelrohrlaenge", "RegEinzRohrLaenge", "Regeleinzelrohrlaenge"),
        list("ArtAuskleidung", "AuskleidungId", numbers(0, 9), "ArtAuskleidung"), // 0: none
    };
    return rules;
}

// ManholeRatingRules is the counterpart below Knoten. Both use the columns BewertDatum,
// MaxSchaden, MaxQuantifizierung and SummeZpunkte, but the two scores and the two classes have
// column names of their own, so a change to one table usually needs its twin in the other.
const QList<FieldRule>& SectionRatingRules()
{
    static const QList<FieldRule> rules = {
        take(Take::Date, "Rohrleitung/Bewertung/Bewertungsdatum", "BewertDatum", "Bewertungsdatum"),
        take(Take::AsIs, "Rohrleitung/Bewertung/MassgebenderSchaden", "MaxSchaden"),
        number("Rohrleitung/Bewertung/MassgebendeQuantifizierung", "MaxQuantifizierung",
               "MassgebendeQuantifizierung"),
        number("Rohrleitung/Bewertung/ZahlVorlaeufig", "vorlaufigeHzahl", "ZahlVorlaeufig"),
        number("Rohrleitung/Bewertung/Zusatzpunkte", "SummeZpunkte", "Zusatzpunkte"),
        number("Rohrleitung/Bewertung/ZahlEndgueltig", "endgultigeHzahl", "ZahlEndgueltig"),
        smallNumber("Rohrleitung/Bewertung/KlasseAutomatisch", "HklasseA", "KlasseAutomatisch"),
        smallNumber("Rohrleitung/Bewertung/KlasseManuell", "HKlasseM", "KlasseManuell"),
    };
    return rules;
}

// The general elements stand directly below the element read, those of a pipe below Rohrleitung. A
// label need not equal the path: the element is VideoSpeichermedium, its label
// VideoSpeicherMedium, and only the path decides what is found in the file.
const QList<FieldRule>& SectionRunRules()
{
    static const QList<FieldRule> rules = {
        take(Take::Method, "Inspektionsverfahren", "UnterArt", "Inspektionsverfahren"),
        text("Videoablagereferenz", "VKassetteNr", 30, "Videoablagereferenz"),
        text("NameUntersucher", "Untersucher", 40, "NameUntersucher"),
        take(Take::Time, "Uhrzeit", "Uhrzeit", "Uhrzeit"),
        list("Wetter", "WetterId", numbers(1, 3), "Wetter"),
        number("Temperatur", "Temperatur", "Temperatur"),
        take(Take::Boolean, "Reinigung", "Reinigung", "Reinigung"),
        list("VideoSpeichermedium", "VideoSpeicherMediumId", numbers(1, 6), "VideoSpeicherMedium"),
        list("Wasserhaltung", "WasserhaltungId", numbers(1, 6), "Wasserhaltung"),
        typed(take(Take::AsIs, "Bemerkung", "Bemerkung"), Lexical::Token),
        list("Rohrleitung/ArtVideoreferenz", "ArtVideoAblReferenz", numbers(1, 5), "ArtVideoreferenz"),
        list("Rohrleitung/BezugspunktLage", "BezugspunktLage", numbers(1, 4), "BezugspunktLage"),
        number("Rohrleitung/Inspektionslaenge", "UnterLaenge", "Inspektionslaenge"),
        list("Rohrleitung/Inspektionsart", "Inspektionsart", numbers(0, 3), "Inspektionsart"),
    };
    return rules;
}

// Returns the very list of SectionRules, not a copy. A rule meant for manholes alone needs a list
// of its own here, or it would also be applied to sections.
const QList<FieldRule>& ManholeRules()
{
    return SectionRules(); // the same location elements into the same columns
}

// Only the lining is read by rule; the range 0 to 9 and the column are the same as in
// SectionBasicRules.
const QList<FieldRule>& ManholeBasicRules()
{
    static const QList<FieldRule> rules = {
        list("ArtAuskleidung", "AuskleidungId", numbers(0, 9), "ArtAuskleidung")};
    return rules;
}

// Mirrors SectionRatingRules with Knoten in place of Rohrleitung. The columns that differ are
// vorlaufigeSZahl, endgultigeSzahl, SklasseA and SKlasseM.
const QList<FieldRule>& ManholeRatingRules()
{
    static const QList<FieldRule> rules = {
        take(Take::Date, "Knoten/Bewertung/Bewertungsdatum", "BewertDatum", "Bewertungsdatum"),
        take(Take::AsIs, "Knoten/Bewertung/MassgebenderSchaden", "MaxSchaden"),
        number("Knoten/Bewertung/MassgebendeQuantifizierung", "MaxQuantifizierung",
               "MassgebendeQuantifizierung"),
        number("Knoten/Bewertung/ZahlVorlaeufig", "vorlaufigeSZahl", "ZahlVorlaeufig"),
        number("Knoten/Bewertung/Zusatzpunkte", "SummeZpunkte", "Zusatzpunkte"),
        number("Knoten/Bewertung/ZahlEndgueltig", "endgultigeSzahl", "ZahlEndgueltig"),
        smallNumber("Knoten/Bewertung/KlasseAutomatisch", "SklasseA", "KlasseAutomatisch"),
        smallNumber("Knoten/Bewertung/KlasseManuell", "SKlasseM", "KlasseManuell"),
    };
    return rules;
}

// Close to SectionRunRules but not equal to it: NameUntersucher is taken as it is, where sections
// limit it to 40 characters, and the two reference points of a manhole are taken as they are,
// where sections check BezugspunktLage against a list.
const QList<FieldRule>& ManholeRunRules()
{
    static const QList<FieldRule> rules = {
        typed(take(Take::AsIs, "Bemerkung", "Bemerkung"), Lexical::Token),
        list("Wetter", "WetterId", numbers(1, 3), "Wetter"),
        number("Temperatur", "Temperatur", "Temperatur"),
        take(Take::Method, "Inspektionsverfahren", "UnterArt", "Inspektionsverfahren"),
        text("Videoablagereferenz", "VKassetteNr", 30, "Videoablagereferenz"),
        take(Take::AsIs, "NameUntersucher", "Untersucher"),
        take(Take::Time, "Uhrzeit", "Uhrzeit", "Uhrzeit"),
        take(Take::Boolean, "Reinigung", "Reinigung", "Reinigung"),
        list("VideoSpeichermedium", "VideoSpeicherMediumId", numbers(1, 6), "VideoSpeicherMedium"),
        list("Wasserhaltung", "WasserhaltungId", numbers(1, 6), "Wasserhaltung"),
        take(Take::AsIs, "Knoten/BezugspunktVertikal", "BezugspunktVertikal"),
        take(Take::AsIs, "Knoten/BezugspunktHorizontal", "BezugspunktHorizontal"),
        list("Knoten/ArtVideoreferenz", "ArtVideoAblReferenz", numbers(1, 5), "ArtVideoreferenz"),
    };
    return rules;
}

// observationTable appends the column of each rule to its INSERT, so a rule added here also adds a
// column to that statement and the table Inspektion must have it. The twelve fixed columns take
// the slots 0 to 11; the first rule, Stationierung, gets slot 12, and the classification columns
// follow the last rule.
const QList<FieldRule>& SectionObservationRules()
{
    static const QList<FieldRule> rules = {
        number("Station", "Stationierung", "Station"),
        number("Quantifizierung1Numerisch", "NumZusatz1", "Quantifizierung1Numerisch"),
        number("Quantifizierung2Numerisch", "NumZusatz2", "Quantifizierung2Numerisch"),
        text("Quantifizierung1Text", "TextZusatz1", 30, "Quantifizierung1Text"),
        text("Quantifizierung2Text", "TextZusatz2", 30, "Quantifizierung2Text"),
        list("Streckenschaden", "Streckenschaden", texts({"A", "B", "G", "E", "R"}), "Streckenschaden"),
        list("FotoSpeichermedium", "BildMedium", texts({"DIS", "DAT", "MOD", "CDR", "DVD", "WDT"}),
             "FotoSpeichermedium"),
        text("Fotonummer", "BildNummer", 20, "Fotonummer"),
        number("PositionVon", "PositionVon", "PositionVon"),
        number("PositionBis", "PositionBis", "PositionBis"),
        list("GrundAbbruch", "GrundAbbruch", texts({"GE", "GN", "IN", "AV", "ZE"}), "GrundAbbruch"),
        typed(text("QZustandSanierung", "QZustandSanierung", 4, "QZustandSanierung"), Lexical::Integer),
        text("BezeichnungSanierung", "BezSanierung", 5, "BezeichnungSanierung"),
        list("RVerfahrenSanierung", "RVerfahrenSanierung",
             texts({"A", "B", "C", "D", "E", "F", "G", "H", "I", "Z"}), "RVerfahrenSanierung"),
        text("Fotodatei", "BildDatei", 255, "Fotodatei"),
        take(Take::NumberText, "StreckenschadenLfdNr", "StreckenschadenNr", "StreckenschadenLfdNr"),
    };
    return rules;
}

// The manhole twin of SectionObservationRules, for the table Inspektion_Schacht. The columns
// differ in places: the two numeric quantities go to NumZusatz and TextzusatzID, not to NumZusatz1
// and NumZusatz2, and the two text quantities have a length of 5 where sections have 30.
const QList<FieldRule>& ManholeObservationRules()
{
    static const QList<FieldRule> rules = {
        number("VertikaleLage", "Stationierung", "VertikaleLage"),
        number("Quantifizierung1Numerisch", "NumZusatz", "Quantifizierung1Numerisch"),
        number("Quantifizierung2Numerisch", "TextzusatzID", "Quantifizierung2Numerisch"),
        text("Quantifizierung1Text", "Textzusatz1", 5, "Quantifizierung1Text"),
        text("Quantifizierung2Text", "TextZusatz2", 5, "Quantifizierung2Text"),
        list("Streckenschaden", "Streckenschaden", texts({"A", "B", "E", "G", "R"}), "Streckenschaden"),
        take(Take::NumberText, "StreckenschadenLfdNr", "StreckenschadenNr", "StreckenschadenLfdNr"),
        list("Schachtbereich", "Schachtbereich", texts({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}),
             "Schachtbereich"),
        number("PositionVon", "PositionVon", "PositionVon"),
        number("PositionBis", "PositionBis", "PositionBis"),
        text("BezeichnungSanierung", "BezSanierung", 5, "BezeichnungSanierung"),
        take(Take::NumberText, "QZustandSanierung", "QZustandSanierung", "QZustandSanierung"),
        list("KVerfahrenSanierung", "KVerfahrenSanierung",
             texts({"A", "B", "C", "D", "E", "F", "G", "H", "I", "Z"}), "KVerfahrenSanierung"),
        text("Fotodatei", "BildDatei", 255, "Fotodatei"),
        list("FotoSpeichermedium", "BildMedium", texts({"DIS", "DAT", "MOD", "CDR", "DVD", "WDT"}),
             "FotoSpeichermedium"),
        text("Fotonummer", "BildNummer", 20, "Fotonummer"),
    };
    return rules;
}

// The paths are relative to the Klassifizierung element, not to the observation. observationTable
// appends these columns to the INSERT of sections and of manholes alike, so both tables need them.
const QList<FieldRule>& ClassificationRules()
{
    // A lambda called on the spot builds the list, so that the static can be const although its
    // rules are appended in a loop.
    static const QList<FieldRule> rules = [] {
        QList<FieldRule> r = {smallNumber("MaxSKeAuto", "Schadensklasse", "MaxSKeAuto"),
                              number("MaxSZeAuto", "Schadenszahl", "MaxSZeAuto")};
        // The letter is the part of the element names that tells the groups apart; it must belong
        // to the group name beside it, since the path is put together from both.
        const std::pair<const char*, char> groups[] = {
            {"Dichtheit", 'D'}, {"Standsicherheit", 'S'}, {"Betriebssicherheit", 'B'}};
        for (const auto& [group, letter] : groups) {
            // Five patterns for each of three groups give 15 rules, 17 with the two above.
            for (const char* pattern : {"SK%1vAuto", "SK%1vManu", "SZ%1vAuto", "SZ%1eAuto", "SK%1eAuto"}) {
                // For Dichtheit and the first pattern this gives SKDvAuto: the path is
                // Dichtheit/SKDvAuto, and SKDvAuto serves as column and label as well. The prefix
                // SK then makes it a SmallNumber, while SZDvAuto becomes a Number.
                const QString column = QString::fromLatin1(pattern).arg(QLatin1Char(letter));
                // the classes (SK...) are 16-bit whole numbers, the numbers (SZ...) decimals
                r.append({QString::fromLatin1(group) + QLatin1Char('/') + column,
                          column,
                          column.startsWith(QLatin1String("SK")) ? Take::SmallNumber : Take::Number,
                          0,
                          {},
                          column});
            }
        }
        return r;
    }();
    return rules;
}

// Prepares rules for reading an element's children by position instead of by name. Each rule gets
// the index of its first path step in names, the rest of its path and the slot of its column. The
// result points into rules, so that list must outlive it and must not change; the static tables
// above meet this, a temporary list would not.
CompiledRules Compile(const QList<FieldRule>& rules, const QStringList& extraNames,
                      const QStringList& columns)
{
    CompiledRules compiled;
    // The extra names come first and keep their order, so their positions equal the values of an
    // enum such as Child. With the 13 names of an observation, Station, the first rule's element,
    // gets position 13.
    QStringList names = extraNames;
    compiled.rules.reserve(size_t(rules.size()));
    for (const FieldRule& rule : rules) {
        // Only the first slash cuts: Rohrleitung/Bewertung/Zusatzpunkte becomes the child
        // Rohrleitung and the rest Bewertung/Zusatzpunkte. A path without a slash is the child
        // itself.
        const qsizetype cut = rule.path.indexOf(QLatin1Char('/'));
        const QString first = cut < 0 ? rule.path : rule.path.left(cut);
        // Rules with the same first step share one position. In ClassificationRules the five rules
        // of Dichtheit all get position 2, after MaxSKeAuto and MaxSZeAuto at 0 and 1. A first
        // step that is also an extra name reuses the position of that name.
        qsizetype position = names.indexOf(first);
        if (position < 0) {
            names.append(first);
            position = names.size() - 1;
        }
        CompiledRule r;
        // The address of the element within the caller's list, which is why the loop variable has
        // to be a reference.
        r.rule = &rule;
        r.first = int(position);
        // For a path of one step the rest stays as CompiledRule sets it up by default.
        if (cut >= 0)
            r.rest = xml::ChildPath(rule.path.mid(cut + 1));
        // The slot is -1 when the column is not among columns. Target writes such a value through
        // its field or value function and not into the row of values.
        r.slot = int(columns.indexOf(rule.column));
        compiled.rules.push_back(std::move(r));
    }
    // Only now is the list complete, because the loop appends names to it.
    compiled.names = xml::ChildNames(names);
    return compiled;
}

namespace {

// The blanks QStringView::trimmed takes off, as far as they are ASCII.
bool isAsciiBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Narrower than QChar::isDigit on purpose of use: twoDigits subtracts u'0', which gives the right
// number for these ten characters only.
bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// An ASCII text without the blanks around it; nothing when it holds another character (such a
// text goes the general way).
template <class Char> std::optional<std::basic_string_view<Char>> asciiTrimmed(std::basic_string_view<Char> t)
{
    // The whole text is checked before anything is cut off, so even a no-break space at the end
    // gives nothing. A byte of 0x80 or more is also caught where char is signed: it widens to a
    // value far above 0x80.
    for (const Char c : t)
        if (char16_t(c) >= 0x80)
            return std::nullopt;
    // A text of blanks alone ends as an empty view, which is a result and not the same as nothing.
    while (!t.empty() && isAsciiBlank(char16_t(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && isAsciiBlank(char16_t(t.back())))
        t.remove_suffix(1);
    // The view points into the caller's text and is valid only as long as that text.
    return t;
}

// Two ASCII digits as a number.
int32_t twoDigits(const char16_t* p)
{
    // Does no check of its own: the caller must know that p[0] and p[1] are both digits.
    return int32_t(p[0] - u'0') * 10 + int32_t(p[1] - u'0');
}

// The time code of an ASCII text without the blanks around it: what ParseTimecode says.
std::optional<Timecode> asciiTimecode(std::u16string_view t)
{
    // The lines below read t[0], so an empty text has to leave here.
    if (t.empty())
        return std::nullopt;
    // An integer, as the format types the time code: its value's eight digits, the parts of a
    // negative one negative. A digit string beyond eight digits is read by its digits as written.
    const size_t sign = t[0] == u'+' || t[0] == u'-' ? 1 : 0;
    // A sign alone leaves this empty and a signed clock time leaves colons in it. Both fall
    // through to the clock form, which wants a digit first and gives nothing.
    const std::u16string_view digitsOf = t.substr(sign);
    if (!digitsOf.empty() && std::all_of(digitsOf.begin(), digitsOf.end(), isAsciiDigit)) {
        // The sign goes to each part, so that -12345 gives 0 hours, -1 minute, -23 seconds and -45
        // frames.
        const int32_t factor = t[0] == u'-' ? -1 : 1;
        size_t lead = 0;
        while (lead < digitsOf.size() && digitsOf[lead] == u'0')
            ++lead;
        // Leading zeros do not count towards the eight digits: 0012345678 has eight significant
        // ones and is read as 12, 34, 56 and 78. A text of zeros only has none and gives 0 in each
        // part.
        const std::u16string_view significant = digitsOf.substr(lead);
        char16_t d[18];
        // The number of digits placed in d. The frames are read from the last two of them, at d +
        // n - 2, so n must follow whatever is copied.
        size_t n = 8;
        // Fewer digits are filled up on the left: 12345 becomes 00012345, that is 0 hours, 1
        // minute, 23 seconds and 45 frames.
        if (significant.size() <= 8) {
            std::fill_n(d, 8 - significant.size(), u'0');
            std::copy(significant.begin(), significant.end(), d + (8 - significant.size()));
        } else if (digitsOf.size() <= 18) {
            // the first six and the last two digits of a longer one
            n = digitsOf.size();
            // Copies the digits with their leading zeros, unlike the shorter case: 0123456789
            // gives 1 hour, 23 minutes, 45 seconds and 89 frames, and the digits 67 between them
            // are passed over.
            std::copy(digitsOf.begin(), digitsOf.end(), d);
        } else {
            // More than 18 digits with more than eight significant ones would not fit into d.
            return std::nullopt;
        }
        // The parts of a digit string are not held against 59; that limit applies to the clock
        // form below.
        return Timecode{factor * twoDigits(d), factor * twoDigits(d + 2), factor * twoDigits(d + 4),
                        factor * twoDigits(d + n - 2)};
    }
    // h:mm:ss or hh:mm:ss, with :ff after it or not
    const size_t h = t.size() > 1 && isAsciiDigit(t[1]) ? 2 : 1;
    // Checks the bounds itself, so it can be asked about any position, even one past the end.
    const auto digitsAt = [&](size_t at) {
        return at + 1 < t.size() && isAsciiDigit(t[at]) && isAsciiDigit(t[at + 1]);
    };
    // h is the number of hour digits, 1 or 2. The length test must stand before t[h] and t[h + 3],
    // which it keeps within the text: the shortest form is h + 6 characters, 7 for 1:02:03 and 8
    // for 10:02:03.
    if (!isAsciiDigit(t[0]) || t.size() < h + 6 || t[h] != u':' || !digitsAt(h + 1) || t[h + 3] != u':' ||
        !digitsAt(h + 4))
        return std::nullopt;
    Timecode tc;
    tc.hours = h == 2 ? twoDigits(t.data()) : int32_t(t[0] - u'0');
    tc.minutes = twoDigits(t.data() + h + 1);
    tc.seconds = twoDigits(t.data() + h + 4);
    // Frames need exactly three more characters, a colon and two digits. Any other length gives
    // nothing, as for 10:02:03:4 or 10:02:03.5; without frames the member keeps its default.
    if (t.size() == h + 9 && t[h + 6] == u':' && digitsAt(h + 7))
        tc.frames = twoDigits(t.data() + h + 7);
    else if (t.size() != h + 6)
        return std::nullopt;
    // Hours and frames are limited by their two digits alone, so 99:59:59:99 is accepted and
    // 10:60:00 is not.
    if (tc.minutes > 59 || tc.seconds > 59)
        return std::nullopt;
    return tc;
}

} // namespace

std::optional<double> ParseDecimal(const QString& text)
{
    return xsd::parseDecimal(QStringView(text));
}

std::optional<double> ParseDecimalUtf8(QByteArrayView text)
{
    // Reads the bytes directly, which spares the caller a QString for each number.
    return xsd::parseDecimal(text);
}

std::optional<Timecode> ParseTimecode(const QString& text)
{
    // An ASCII text is read by hand (after the blanks around it, of any kind); any other by the
    // patterns (whose digits are those of Unicode).
    const QStringView trimmed = QStringView(text).trimmed();
    // For an ASCII text the answer of asciiTimecode is final, also when it is nothing; the
    // patterns are not tried after it. The view points into text, which outlives the call.
    if (const std::optional<std::u16string_view> t = asciiTrimmed(
            std::u16string_view(reinterpret_cast<const char16_t*>(trimmed.utf16()), size_t(trimmed.size()))))
        return asciiTimecode(*t);
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?::(\\d{2}))?$"));
    const QString t = trimmed.toString();
    if (digits.match(t).hasMatch()) {
        const QString d = t.rightJustified(8, QLatin1Char('0'));
        Timecode tc;
        tc.hours = d.mid(0, 2).toInt();
        tc.minutes = d.mid(2, 2).toInt();
        tc.seconds = d.mid(4, 2).toInt();
        tc.frames = d.right(2).toInt();
        return tc;
    }
    const QRegularExpressionMatch m = clock.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    Timecode tc;
    tc.hours = m.captured(1).toInt();
    tc.minutes = m.captured(2).toInt();
    tc.seconds = m.captured(3).toInt();
    tc.frames = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    if (tc.minutes > 59 || tc.seconds > 59)
        return std::nullopt;
    return tc;
}

std::optional<Timecode> ParseTimecodeUtf8(QByteArrayView text)
{
    // An ASCII text is read from its bytes (widened, as ParseTimecode reads its characters); any
    // other goes through QString.
    const std::optional<std::string_view> t =
        asciiTrimmed(std::string_view(text.data(), size_t(text.size())));
    // 64 is the size of the buffer below. A longer ASCII text, such as one with many leading
    // zeros, is still read correctly by ParseTimecode, which needs no buffer. A text with a
    // no-break space around it also goes there, and is read as ASCII once that blank is trimmed.
    if (!t || t->size() > 64)
        return ParseTimecode(QString::fromUtf8(text));
    char16_t wide[64];
    // Each byte is below 0x80 here, so widening it keeps its value and gives the same character in
    // UTF-16.
    std::copy(t->begin(), t->end(), wide);
    // The length is passed along because only the first t->size() elements of wide are set.
    return asciiTimecode(std::u16string_view(wide, t->size()));
}

} // namespace zustand
