// The error catalogue: its rows, the lookup with parameters, the table names and the record names.
#include "errors/ErrorMessage.h"

#include "com/ComError.h"
#include "com/Dispatch.h"

#include <QDate>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

// Compile-time checks pin selected error numbers, and the tests compare the catalogue with fixed
// texts, numbers and table names. Most tests read one shared catalogue through two small helpers;
// a lookup hands back a row whose text may have had its placeholders filled, and the stored row
// has to stay as it was. Naming a record also depends on a name source installed for the whole
// program, so the test that needs one puts a fake in place for its own scope. The automation test
// calls the same methods by name on a catalogue of its own.
static_assert(fqErrUnknown == 9999);
static_assert(fqErrerrorTest == 6666);
static_assert(fqErrUpdateFailed == 1);
static_assert(fqErrRecordNummer == 108);
static_assert(fqErrSchKuerzelGibtsNichtIn01 == 301);
// Two members share the number 136, so a number does not always lead back to a single name. This
// is also why there is one more member than there are distinct values.
static_assert(fqErrUnterschWerteObj == 136 && fqErrRecordVersion01FalschDatei == 136);
static_assert(fqErrBew06StrSchaStationFehltSch == 1406);
static_assert(kFqFehlercodeMemberCount == 219);

namespace {

const ErrorMessage& cat()
{
    return ErrorMessage::instance();
}

// Looks a row up without the parameter argument, so its text keeps %1, %2 and so on. A number that
// has no row gives the 9999 row instead of an error, so a mistyped number shows up only in the
// compared fields.
ErrorType row(int number)
{
    return cat().GetErrorMsg(number);
}

} // namespace

// The totals depend on one another: 208 rows plus 10 members without a row make 218 distinct
// numbers, and the second name for 136 brings the members to 219. Adding a row, a member or a
// switchable check means updating the matching totals here and in the tests below.
TEST(Catalogue, CountsRowsMembersAndSwitchableChecks)
{
    EXPECT_EQ(cat().Count(), 208);
    EXPECT_LE(cat().Count(), ErrorMessage::kSlots);
    EXPECT_EQ(ErrorMessage::FehlercodeNames().size(), 219);
    EXPECT_EQ(cat().SwitchableChecks().size(), 62);
}

// The comparison covers order as well as content, so the list has to be built in ascending order.
// The single values and ranges add up to the 62 counted in the test above.
TEST(Catalogue, SwitchableChecksAreExactlyTheseNumbers)
{
    QList<int> expected = {200, 201, 202, 208, 209, 215};
    // Both ends are included: range(221, 228) appends eight numbers.
    auto range = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            expected.append(n);
    };
    range(221, 228);
    range(230, 235);
    expected << 237 << 238 << 241 << 244 << 246 << 247;
    range(250, 259);
    expected << 263 << 264;
    range(268, 277);
    expected << 281 << 283;
    range(288, 292);
    expected << 296 << 298;
    range(303, 306);
    expected << 309;
    EXPECT_EQ(cat().SwitchableChecks(), expected);
}

// Checks the link between rows and members in both directions. Each row number must belong to a
// member, while a member may lack a row, in which case its lookup has to give 9999.
TEST(Catalogue, NumbersAreUniqueAndEveryRowHasAMember)
{
    QSet<int> numbers;
    for (const ErrorType& r : cat().Rows()) {
        EXPECT_FALSE(numbers.contains(r.Number)) << r.Number;
        numbers.insert(r.Number);
    }
    EXPECT_EQ(numbers.size(), cat().Count());

    // Values and names are collected in separate sets because only names have to be unique. 136 is
    // inserted twice here without a failure.
    QSet<int> named;
    QSet<QString> names;
    for (const QString& name : ErrorMessage::FehlercodeNames()) {
        EXPECT_TRUE(name.startsWith(QLatin1String("fqErr"))) << name.toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        // The dereference relies on the lookup finding each name that FehlercodeNames lists; an
        // unknown name gives an empty optional, as the last check of this test shows.
        named.insert(*ErrorMessage::FehlercodeValue(name));
    }
    for (int n : numbers)
        EXPECT_TRUE(named.contains(n)) << n;
    // Ten members have no row of their own.
    EXPECT_EQ((named - numbers).size(), 10);
    for (int n : named - numbers)
        EXPECT_EQ(row(n).Number, 9999) << n;
    EXPECT_EQ(ErrorMessage::FehlercodeValue(QStringLiteral("fqErrRecordVersion01FalschDatei")), 136);
    EXPECT_EQ(ErrorMessage::FehlercodeValue(QStringLiteral("fqErrBezBildDatei")), 262);
    // Member names are matched with case, unlike the method names in the automation test, where
    // geterrormsg is accepted.
    EXPECT_FALSE(ErrorMessage::FehlercodeValue(QStringLiteral("fqerrbezbilddatei")).has_value());
}

TEST(Catalogue, SlotZeroIsTheUnknownRow)
{
    // Slot zero holds number 9999, not 0, so position and number differ for this row. The fields
    // not set below must match their defaults as far as the comparison covers them.
    const ErrorType& first = cat().Rows().front();
    ErrorType expected;
    expected.Number = 9999;
    expected.Description = QStringLiteral("Unbekannter Fehler");
    EXPECT_EQ(first, expected);
}

TEST(Catalogue, NumbersWithoutARowGiveTheUnknownRowAndIgnoreParameters)
{
    // The list mixes numbers that have a member but no row, such as 108 and 301, with numbers far
    // outside the catalogue, -1 and 100000. 0 belongs here too: it is the position of the unknown
    // row, not its number, so Exists(0) is false while Exists(9999) is true.
    for (int number : {0, 108, 121, 149, 260, 280, 301, -1, 100000}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(row(number), cat().Rows().front());
        EXPECT_EQ(cat().GetErrorMsg(number, QVariantList{"a", "b"}).Description,
                  QStringLiteral("Unbekannter Fehler"));
        EXPECT_FALSE(cat().Exists(number));
    }
    EXPECT_TRUE(cat().Exists(9999));
}

TEST(Catalogue, TestRowFillsItsPlaceholdersInOrder)
{
    // %1 occurs twice in this text, and both places receive the first parameter.
    EXPECT_EQ(cat().GetErrorMsg(6666, {"a", "b", "c"}).Description,
              QStringLiteral("Testfehlermeldung: Par1=a Par2=b Par3=c a !"));
    // The same through a variant holding an array, as automation passes it.
    EXPECT_EQ(cat().GetErrorMsg(6666, QVariant(QStringList{"a", "b", "c"})).Description,
              QStringLiteral("Testfehlermeldung: Par1=a Par2=b Par3=c a !"));
    // Without parameters the text stays as stored.
    EXPECT_EQ(row(6666).Description, QStringLiteral("Testfehlermeldung: Par1=%1 Par2=%2 Par3=%3 %1 !"));
}

// Each case gives a row number, one variant and the resulting text. A variant that holds a list
// supplies one value per placeholder, and any other variant counts as the single value for %1.
TEST(Catalogue, PlaceholderFilling)
{
    struct Case {
        const char* name;
        int number;
        // An empty QVariant here is a parameter that was passed and is Null, so it becomes
        // <FEHLT>. That differs from leaving the argument out, which keeps %1 in the text.
        QVariant parameter;
        QString expected;
    };
    // The cases with %2 or %3 inside a parameter need the text to be filled in one pass. Replacing
    // one placeholder after the other with "%2", "%3", "%1" would turn Par1 from %1 to %2, then to
    // %3 and back to %1, where %2 is wanted.
    const Case cases[] = {
        {"single value fills only %1", 111, QVariant(QStringLiteral("X")),
         QStringLiteral("Schachtbezeichnung in Record 'SI 3' passt nicht zu der Bezeichnung in Record 'SI 2'."
                        "(Gelesen: 'X', Gesetzt auf :'%2')!")},
        {"Null becomes <FEHLT>", 1, QVariant(),
         QStringLiteral("Der Datensatz konnte nicht zugefügt werden! <FEHLT>")},
        {"Null element of an array", 6666, QVariantList{QVariant(), "b", "c"},
         QStringLiteral("Testfehlermeldung: Par1=<FEHLT> Par2=b Par3=c <FEHLT> !")},
        {"one-element array", 1301, QVariantList{"Material"},
         QStringLiteral("Fehler: Der Wert in Feld Material ist nicht numerisch!")},
        {"missing parameters leave their placeholders", 6666, QVariantList{"a"},
         QStringLiteral("Testfehlermeldung: Par1=a Par2=%2 Par3=%3 a !")},
        {"surplus parameters are ignored", 1, QVariantList{"a", "b"},
         QStringLiteral("Der Datensatz konnte nicht zugefügt werden! a")},
        {"empty array changes nothing", 6666, QVariantList{},
         QStringLiteral("Testfehlermeldung: Par1=%1 Par2=%2 Par3=%3 %1 !")},
        {"a parameter holding %2 stays as it is", 111, QVariantList{"%2", "Y"},
         QStringLiteral("Schachtbezeichnung in Record 'SI 3' passt nicht zu der Bezeichnung in Record 'SI 2'."
                        "(Gelesen: '%2', Gesetzt auf :'Y')!")},
        {"parameters naming other placeholders are not filled again", 6666, QVariantList{"%2", "%3", "%1"},
         QStringLiteral("Testfehlermeldung: Par1=%2 Par2=%3 Par3=%1 %2 !")},
        {"a parameter without a text form leaves its placeholder", 6666,
         QVariantList{QVariant(QVariantList{1, 2}), "b", "c"},
         QStringLiteral("Testfehlermeldung: Par1=%1 Par2=b Par3=c %1 !")},
        {"numbers with the decimal comma, Booleans and dates", 6666,
         QVariantList{12.5, true, QDate(2024, 3, 1)},
         QStringLiteral("Testfehlermeldung: Par1=12,5 Par2=Wahr Par3=01.03.2024 12,5 !")},
        {"whole numbers", 130, QVariantList{1, -2, qlonglong(3), false, "E"},
         QStringLiteral("Unzulässige Recordkennung. Zulässig sind:'1','-2','3','Falsch','E'. "
                        "Die Zeile wurde nicht importiert!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ErrorType r = cat().GetErrorMsg(c.number, c.parameter);
        EXPECT_EQ(r.Description, c.expected);
        // Only the text is filled; the other fields are those of the row.
        ErrorType rest = r;
        // Putting the unfilled text back lets one comparison cover the remaining fields.
        rest.Description = row(c.number).Description;
        EXPECT_EQ(rest, row(c.number));
    }
    // The catalogue itself is not changed by a lookup.
    EXPECT_EQ(row(1).Description, QStringLiteral("Der Datensatz konnte nicht zugefügt werden! %1"));
}

// Calls the filling step directly, since the two-digit cases need more control over text and
// parameter count than the stored rows give.
TEST(Catalogue, FillPlaceholdersWithTwoDigitNumbers)
{
    QList<std::optional<QString>> one{QStringLiteral("a")};
    // With one parameter there is no twelfth, so %12 is read as %1 followed by the character 2 and
    // gives "a2". %0 and a lone percent sign are not placeholders and stay.
    EXPECT_EQ(ErrorMessage::FillPlaceholders(QStringLiteral("%12 %1% %0 %"), one),
              QStringLiteral("a2 a% %0 %"));
    QList<std::optional<QString>> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral("p%1").arg(i));
    // With twelve parameters the longer number wins: %12 gives p12, not p1 followed by 2.
    EXPECT_EQ(ErrorMessage::FillPlaceholders(QStringLiteral("%12/%1/%10"), twelve),
              QStringLiteral("p12/p1/p10"));
    // An empty optional is a parameter without a text form. Its placeholder stays, and the later
    // ones keep their numbers, so %3 still takes "c". Null is a different case and becomes <FEHLT>
    // in the lookup test.
    QList<std::optional<QString>> gap{QStringLiteral("a"), std::nullopt, QStringLiteral("c")};
    EXPECT_EQ(ErrorMessage::FillPlaceholders(QStringLiteral("%1%2%3"), gap), QStringLiteral("a%2c"));
}

// These texts are compared character by character, so tidying up blanks or wording in the
// catalogue breaks the test.
TEST(Catalogue, RowsKeepTheirTextsExactly)
{
    // A trailing blank, a leading blank, double blanks and a backslash are part of the texts.
    EXPECT_TRUE(row(161).Description.endsWith(QStringLiteral("nicht importiert! ")));
    EXPECT_EQ(row(201).Kurz, QStringLiteral(" Untersuchungseinheit: Datum"));
    EXPECT_EQ(row(208).Kurz, QStringLiteral("Name Zulaufschacht\\Haltung/Leitung konform?"));
    EXPECT_EQ(row(253).Kurz, QStringLiteral("Material  vorhanden?"));
    EXPECT_EQ(row(912).Description, QStringLiteral("Fehler: Der Name der  Bilddatei ist zu lang!"));
    EXPECT_EQ(row(912).Kurz, row(912).Description);
    EXPECT_EQ(row(1307).Description, QStringLiteral("Fehler: Der Name  ist zu lang, kein Import möglich!"));
    EXPECT_EQ(row(136).Description,
              QStringLiteral("Hinweis: Der Wert für das Feld '%1' der '%2' '%3' wurde geändert!"));

    ErrorType r201;
    // Compares a complete row. Source and ImmerAktiv are left at their defaults, which suits a row
    // that is in the switchable list.
    r201.Number = 201;
    r201.Description =
        QStringLiteral("Für die Untersuchungseinheit wurde kein oder ein zu frühes( < 1.1.1900 )/spätes "
                       "(> heute) Untersuchungsdatum eingetragen!");
    r201.TabNr = 6;
    r201.Feld = QStringLiteral("UtagDatum");
    r201.HelpContext = 4220;
    r201.Kurz = QStringLiteral(" Untersuchungseinheit: Datum");
    r201.Gruppe = fqPGruppe_1_Allgemein;
    r201.ToolTip = QStringLiteral("Fehlendes oder falsches Datum bei Untersuchungseinheit?");
    EXPECT_EQ(row(201), r201);

    // Rows 214 and 299 are marked always active, and accordingly neither number is in the list of
    // switchable checks.
    const ErrorType r214 = row(214);
    EXPECT_TRUE(r214.Kurz.isEmpty());
    EXPECT_TRUE(r214.ToolTip.isEmpty());
    EXPECT_EQ(r214.HelpContext, 0);
    EXPECT_TRUE(r214.ImmerAktiv);

    const ErrorType r282 = row(282); // tooltip copies the short name
    EXPECT_EQ(r282.ToolTip, r282.Kurz);
    const ErrorType r290 = row(290); // short name and tooltip copy the text
    EXPECT_EQ(r290.Kurz, r290.Description);
    EXPECT_EQ(r290.ToolTip, r290.Description);
    const ErrorType r299 = row(299);
    EXPECT_TRUE(r299.ImmerAktiv);
    EXPECT_EQ(r299.Gruppe, 0);
    EXPECT_EQ(r299.Kurz, QStringLiteral("Keine Auftragsart angegeben!"));
    EXPECT_TRUE(r299.ToolTip.isEmpty());
    for (const ErrorType& r : cat().Rows())
        EXPECT_TRUE(r.Source.isEmpty()) << r.Number;
    // Rows outside the check range are never always-on and have no group.
    for (int n : {1, 105, 911, 1000, 1406, 6666})
        EXPECT_TRUE(!row(n).ImmerAktiv && row(n).Gruppe == 0) << n;
}

// Pins the table number and field name stored with each row, addressed by member name so that a
// failure points to the check concerned. The trace prints the number because several cases share
// table and field.
TEST(Catalogue, RowsNameTheTableOfTheRecordTheirCallersLog)
{
    struct Case {
        int number;
        TabNr table;
        const char* field;
    };
    const Case cases[] = {
        {fqErrHKlasseMUnzulaessig, TabNr::UHaltung, "HKlasseM"},
        {fqErrFotoMedNotExist, TabNr::Inspektion, "BildMedium"},
        {fqErrErgDAKZfehlt, TabNr::Inspektion_Schacht, "DAKZustandSanierung"},
        {fqErrErgDALZfehlt, TabNr::Inspektion_Schacht, "DALZustandSanierung"},
        {fqErrErgDAXZfehlt, TabNr::Inspektion_Schacht, "QZustandSanierung"},
        {fqErrErgDAXZzuviel, TabNr::Inspektion_Schacht, "QZustandSanierung"},
        {fqErrSchInspStationFehlt, TabNr::Inspektion_Schacht, "Stationierung"},
        // Rows around them keep their tables.
        {fqErrSKlasseMUnzulaessig, TabNr::USchacht, "SKlasseM"},
        {fqErrTmcungueltig, TabNr::Inspektion, "ArtPosition"},
        {fqErrSchachttiefeFehlt, TabNr::USchacht, "Schachttiefe"},
        {fqErrSchInspBereichFehlt, TabNr::Inspektion_Schacht, "Schachtbereich"},
        {fqErrUDat, TabNr::Untersuchungstag, "UtagDatum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const ErrorType r = row(c.number);
        // The row stores its table as a plain 16-bit number, while the cases use the enum of the
        // same name, hence the cast.
        EXPECT_EQ(r.TabNr, static_cast<int16_t>(c.table));
        EXPECT_EQ(r.Feld, QLatin1String(c.field));
    }
    EXPECT_EQ(cat().TabName(row(247).TabNr), QStringLiteral("UHaltung"));
    EXPECT_EQ(cat().TabName(row(297).TabNr), QStringLiteral("Inspektion_Schacht"));
}

// Numbers within the range that are absent from the map must give an empty name without an error.
// Only numbers outside the range, here 16 and -1, raise one.
TEST(Catalogue, TableNames)
{
    const std::map<int, QString> expected = {
        {0, "???"},      {1, "Liegenschaft"},    {2, "Untersuchung"},       {3, "UHaltung"},
        {4, "Zustand"},  {5, "Inspektion"},      {6, "Untersuchungstag"},   {7, "Auswahl"},
        {8, "USchacht"}, {9, "Zustand_Schacht"}, {10, "Inspektion_Schacht"}};
    for (int i = 0; i < ErrorMessage::kTabNames; ++i) {
        const auto it = expected.find(i);
        EXPECT_EQ(cat().TabName(i), it == expected.end() ? QString() : it->second) << i;
    }
    EXPECT_EQ(cat().TabName(TabNr::Auswahl), QStringLiteral("Auswahl"));
    for (int bad : {16, -1}) {
        try {
            cat().TabName(bad);
            // Without this line a call that returns normally would let the test pass. The catch
            // block is used in place of EXPECT_THROW because the error number is checked too.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
}

namespace {

// Stands in for the names of an open project. FullName builds its answer from both arguments, so a
// result such as T3/42 proves that table and id arrived in the right order.
class FakeNames : public EntityNames {
public:
    QString FullName(int16_t tabNr, int32_t id) override
    {
        return QStringLiteral("T%1/%2").arg(tabNr).arg(id);
    }
    QString AuswahlName(int32_t id) override
    {
        // Only id 3 has a name. Other ids raise an error, which lets the test check that
        // FullEntityName passes it on to its caller.
        if (id != 3)
            throw com::ComError(3021, QStringLiteral("ado"), QStringLiteral("Kein aktueller Datensatz."));
        return QStringLiteral("Nordstadt");
    }
};

// Installs a name source for one test and restores the previous one.
class NamesScope {
public:
    // SetEntityNames returns the source it replaces, and the destructor puts that one back even if
    // the test leaves early. The source is held by plain pointer, so it has to outlive this
    // object.
    explicit NamesScope(EntityNames* names) : m_previous(ErrorMessage::SetEntityNames(names)) {}
    ~NamesScope() { ErrorMessage::SetEntityNames(m_previous); }

private:
    EntityNames* m_previous;
};

} // namespace

// A table number of 0 or one that is unknown yields a text and needs no name source. Even -3 is
// reported in the text, whereas TabName raises an error for -1.
TEST(Catalogue, FullEntityName)
{
    EXPECT_EQ(cat().FullEntityName(0, 5), QStringLiteral("???"));
    EXPECT_EQ(cat().FullEntityName(12, 5), QStringLiteral("<unbekannte Tabellennr. (12; ID=5)"));
    EXPECT_EQ(cat().FullEntityName(-3, -7), QStringLiteral("<unbekannte Tabellennr. (-3; ID=-7)"));
    // No project open: the record tables cannot be named.
    EXPECT_THROW(cat().FullEntityName(3, 42), com::ComError);

    FakeNames names;
    // Installed only after the check above, which needs the state without a source. Because names
    // is declared first, it is destroyed after the scope has removed it.
    NamesScope scope(&names);
    EXPECT_EQ(cat().FullEntityName(3, 42), QStringLiteral("T3/42"));
    EXPECT_EQ(cat().FullEntityName(10, 1), QStringLiteral("T10/1"));
    // Table 7 takes its own path through AuswahlName with a fixed prefix; through FullName the
    // result would be T7/3.
    EXPECT_EQ(cat().FullEntityName(7, 3), QStringLiteral("Auswahl: Nordstadt"));
    EXPECT_THROW(cat().FullEntityName(7, 4), com::ComError);
}

// Calls go through Dispatch by method name with a list of variants, so this covers name matching,
// argument conversion, optional arguments and errors, none of which the direct calls reach.
TEST(Catalogue, ReachableByAutomation)
{
    ErrorMessage own; // an automation client's own catalogue
    com::Dispatch d(&own);
    // The lower-case name is deliberate: methods are found regardless of case. The record comes
    // back inside a variant and is unpacked to its own type.
    const ErrorType filled =
        d.call(QStringLiteral("geterrormsg"), {6666, QVariantList{"a", "b", "c"}}).value<ErrorType>();
    EXPECT_EQ(filled.Description, QStringLiteral("Testfehlermeldung: Par1=a Par2=b Par3=c a !"));
    EXPECT_EQ(filled.Number, 6666);
    // Without the optional argument the text stays as stored; a Null argument is filled in.
    EXPECT_EQ(d.call(QStringLiteral("GetErrorMsg"), {1}).value<ErrorType>().Description,
              QStringLiteral("Der Datensatz konnte nicht zugefügt werden! %1"));
    // A Null argument counts as given, so only the length of the argument list tells this call
    // from the one before it.
    EXPECT_EQ(d.call(QStringLiteral("GetErrorMsg"), {1, QVariant()}).value<ErrorType>().Description,
              QStringLiteral("Der Datensatz konnte nicht zugefügt werden! <FEHLT>"));
    // The table number arrives as text and has to be converted to 8 before the lookup.
    EXPECT_EQ(d.call(QStringLiteral("TabName"), {QStringLiteral("8")}).toString(),
              QStringLiteral("USchacht"));
    EXPECT_EQ(d.call(QStringLiteral("FullEntityName"), {12, 5}).toString(),
              QStringLiteral("<unbekannte Tabellennr. (12; ID=5)"));
    try {
        // An error raised inside the called method must reach the caller with its number
        // unchanged, the same 9 as in a direct call.
        d.call(QStringLiteral("TabName"), {16});
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    // The record's fields are reachable by name as well.
    const QVariant boxed = QVariant::fromValue(filled);
    const QMetaObject& mo = ErrorType::staticMetaObject;
    // Reads the field through the type's property table from the record held in the variant, so
    // boxed must stay alive during the read. Row 6666 has no help context, hence 0.
    EXPECT_EQ(mo.property(mo.indexOfProperty("HelpContext")).readOnGadget(boxed.constData()).toInt(), 0);
    EXPECT_EQ(mo.property(mo.indexOfProperty("Description")).readOnGadget(boxed.constData()).toString(),
              filled.Description);
}

TEST(Catalogue, GroupLabels)
{
    EXPECT_EQ(PruefGruppeLabel(fqPGruppe_1_Allgemein), QStringLiteral("Allgemein"));
    EXPECT_EQ(PruefGruppeLabel(fqPGruppe_5_InspDatenSchacht),
              QStringLiteral("Inspektiondaten Schächte allgemein"));
    // The ampersand belongs to the returned label; Qt widgets use it to mark the shortcut key.
    EXPECT_EQ(PruefGruppeLabel(fqpGruppe_7_Alle), QStringLiteral("Alle an&zeigen"));
    EXPECT_TRUE(PruefGruppeLabel(fqpGruppe_0_UnDef).isEmpty());
    // Ties the catalogue to the labels: a switchable row must have a group that has a label. Group
    // 0 has none, so a row such as 299 with group 0 would fail here if it became switchable.
    for (const ErrorType& r : cat().Rows())
        if (ErrorMessage::IsSwitchable(r)) {
            EXPECT_FALSE(PruefGruppeLabel(r.Gruppe).isEmpty()) << r.Number;
        }
}
