// The element of one inspected section or manhole run ("InspizierteAbwassertechnischeAnlage") and
// its observations, of the condition-data writer.
#include "writers/Isybau2006Writer.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "codes/Kuerzel06.h"
#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "codes/RefTabs.h"

#include "basic/Basic.h"

#include <tuple>

namespace {

using isybau::kCrLf;

// A BOOLEAN column as a Boolean (the file wants 1 and 0), Null kept.
QVariant asBool(const QVariant& v)
{
    // Any nonzero number counts as true, so 1 and -1 both give true and 0 gives false. Null is
    // tested first so that an unset flag stays apart from a false one.
    return basic::IsNull(v) ? QVariant() : QVariant(basic::CLng(v) != 0);
}

// The text of a value that must be present (a Null fails, as a name without text cannot be written).
QString required(const QVariant& v)
{
    return basic::CStr(v);
}

// True when both parts are present and match exactly, case included. A Null in either part gives
// false, so callers can pass the outputs of WriteCode without testing them. The observation
// writers use it to decide which repair elements belong to a row.
bool isCode(const QVariant& mainCode, const QVariant& char1, const char* main, const char* characterisation)
{
    return !basic::IsNull(mainCode) && mainCode.toString() == QLatin1String(main) && !basic::IsNull(char1) &&
           char1.toString() == QLatin1String(characterisation);
}

// An observation as a logged row names it: "der Zustandsbeobachtung bei Station 12,5 " (the
// station's shortest decimal text with a comma) or "der Zustandsbeobachtung ohne Station ", then the
// words for its object.
QString observationText(const QVariant& station, const QString& object)
{
    if (basic::IsNull(station))
        return QStringLiteral("der Zustandsbeobachtung ohne Station ") + object;
    // Both texts go into one arg() call, which fills the places in a single pass. With two chained
    // calls, a "%1" inside an object's name would itself be taken for a place to fill.
    return QStringLiteral("der Zustandsbeobachtung bei Station %1 %2")
        .arg(IsyXMLFile::NumberText(basic::CDbl(station), 2).replace(QLatin1Char('.'), QLatin1Char(',')),
             object);
}

// The 8-digit time code (modIsyXmlUtil::FormatTimecode): parts that are whole numbers of 0 to 99 or
// Null are put together here, any other by FormatTimecode.
QString timecodeText(const QVariant& hours, const QVariant& minutes, const QVariant& seconds,
                     const QVariant& frames)
{
    // Exactly eight characters and no terminating zero, which is why the length is passed when the
    // string is built.
    char digits[8];
    int k = 0;
    // The order of the parts is the order of the digit pairs. Hours 1, minutes 2, seconds 3 and
    // Null frames give "01020300".
    for (const QVariant* part : {&hours, &minutes, &seconds, &frames}) {
        int n = 0;
        if (!basic::IsNull(*part)) {
            // Only a variant that holds an int is put together here. A decimal, a text or a 64-bit
            // number sends all four parts to FormatTimecode, and the digits gathered so far are
            // dropped.
            if (part->typeId() != QMetaType::Int)
                return modIsyXmlUtil::FormatTimecode(hours, minutes, seconds, frames);
            n = part->toInt();
            // Two digits hold no more than 99. A larger or negative value would turn into
            // characters that are not digits in the two lines below.
            if (n < 0 || n > 99)
                return modIsyXmlUtil::FormatTimecode(hours, minutes, seconds, frames);
        }
        // Tens first, then units: 7 becomes "07" and 42 becomes "42".
        digits[k++] = char('0' + n / 10);
        digits[k++] = char('0' + n % 10);
    }
    return QString::fromLatin1(digits, 8);
}

} // namespace

// The words that log messages use for the place of a value. The station is read only when the
// observation flag is set, so an origin for a section, manhole or run can leave it unset.
QString Isybau2006Writer::Origin::text() const
{
    return observation ? observationText(station, what) : what;
}

// Passes a profile or sewer type code through if the format's list knows it, and otherwise gives
// Null, so that the element gets no value outside the list. Format 1 takes codes as they are. A
// field name other than "Profilart" is checked against the sewer types, so a further field needs a
// branch of its own. A refused code is logged and counted in m_problems.
QVariant Isybau2006Writer::PublishedCode(const char* field, const QVariant& code)
{
    if (m_format == 1 || basic::IsNull(code))
        return code;
    const QString text = basic::CStr(code);
    const bool profile = qstrcmp(field, "Profilart") == 0;
    if (profile) {
        bool whole = false;
        // toInt gives 0 for text that is no number, and 0 is a valid code here. The flag is
        // therefore tested together with the range: "13" passes, while "14" and "x" are refused.
        const int number = text.toInt(&whole);
        if (whole && number >= 0 && number <= 13)
            return code;
    } else {
        static const QStringList kKanalart = {QStringLiteral("KR"), QStringLiteral("KS"), QStringLiteral("KM"),
                                              QStringLiteral("KW"), QStringLiteral("DR"), QStringLiteral("DS"),
                                              QStringLiteral("DM"), QStringLiteral("GR"), QStringLiteral("GS"),
                                              QStringLiteral("GM"), QStringLiteral("GW")};
        if (kKanalart.contains(text))
            return code;
        // "--" turns into Null without a log entry and without raising m_problems, unlike other
        // texts outside the list.
        if (text == QLatin1String("--"))
            return QVariant();
    }
    // The ID and name come from the row m_sections stands on, so this method must be called while
    // that section is being written.
    m_log.Check(914, basic::CLng(m_sections("ID")),
                QVariant(QVariantList{QString::fromLatin1(field), basic::CStr(m_sections("Name")), text}));
    ++m_problems;
    return QVariant();
}

// Lets through the lining ids 0 to 9, which fit the one digit of ArtAuskleidung, and gives Null
// for others. It does not look at m_format, so the limit holds for both formats. Sections and
// manholes share it, which is why the origin is passed in and not read from a row set.
QVariant Isybau2006Writer::PublishedLining(const Origin& origin, const QVariant& id)
{
    if (basic::IsNull(id))
        return id;
    bool whole = false;
    // Read as 64 bits, so that a large id still counts as a number and fails on the range. Text
    // that is no number fails on the flag.
    const qlonglong number = basic::CStr(id).toLongLong(&whole);
    if (whole && number >= 0 && number <= 9)
        return id;
    LogOnce(QStringLiteral("ohne Kode"), origin, QStringLiteral("AuskleidungId"),
            QStringLiteral("Die Auskleidung '%1' %2 hat keinen Kode der Referenzliste des Formats und wurde "
                           "nicht exportiert!")
                .arg(basic::CStr(gRefAuskleidung().GetKuerzel(id)), origin.text()));
    return QVariant();
}

// The counterpart of PublishedCode for the repair method of a manhole observation. Format 1 and
// Null pass unchanged. The comparison is exact, so "A" is kept, while "a" or "A " gives Null, a
// log entry and one more in m_problems.
QVariant Isybau2006Writer::PublishedRepairMethod(const QVariant& method)
{
    if (m_format == 1 || basic::IsNull(method))
        return method;
    static const QStringList kPublished = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                           QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                           QStringLiteral("G"), QStringLiteral("Z")};
    const QString text = basic::CStr(method);
    if (kPublished.contains(text))
        return method;
    // The entry takes its ID from the current observation and its name from the current manhole,
    // so both row sets must stand on the rows being written.
    m_log.Check(
        915, basic::CLng(m_manholeObservations("ID")),
        QVariant(QVariantList{QStringLiteral("KVerfahrenSanierung"), basic::CStr(m_manholes("Name")), text}));
    ++m_problems;
    return QVariant();
}

// The rating method follows from the coding system: 5 gives "3", 4 gives "2", and all others,
// among them 2 and 7, give "1".
QString Isybau2006Writer::Bewertungsverfahren() const
{
    switch (m_kodierung) {
    case 5:
        return QStringLiteral("3");
    case 4:
        return QStringLiteral("2");
    default:
        return QStringLiteral("1");
    }
}

// Writes one inspection run of one section as a complete element. It reads the current rows of
// m_sections and m_sectionRuns without moving them, so the caller must have placed both and filled
// m_sectionObservations for this run. The number n goes into the file as the run's
// Auftragskennung. Elements come out in the order of the calls, so moving a line moves its element
// in the file.
void Isybau2006Writer::WriteHaltZustand(int32_t n)
{
    guarded(QStringLiteral("Fehler in WriteHaltZustand()!") + kCrLf, [&] {
        const SurveyRows& h = m_sections;
        const SurveyRows& z = m_sectionRuns;
        // The order of arguments differs from WriteVarValEx, where the flag stands before the
        // length and decimals. Here it comes last so that it can be left out.
        auto var = [&](const char* tag, const QVariant& v, int max, int dec, bool empty = false) {
            m_xml.WriteVarValEx(tag, v, empty, max, dec);
        };
        // Two origins, because the element mixes columns of two tables. A value read from h is
        // logged against the section and one read from z against the run; a wrong pairing would
        // send the reader of the log to the wrong row.
        const Origin section = SectionOrigin();
        const Origin run{TabNr::Zustand, basic::CLng(z("ID")),
                         QStringLiteral("der Inspektion ") + section.what};
        const QVariant anlagenTyp = h("AnlagenTyp");

        m_xml.WriteBeginTag("InspizierteAbwassertechnischeAnlage");
        Text(section, "Name", "Objektbezeichnung", required(h("Name")), 30);
        Present(section, "AnlagenTyp", "Anlagentyp", anlagenTyp, true);
        var("Anlagentyp", anlagenTyp, 1, 3, true);
        WriteLage(h, section);

        m_xml.WriteBeginTag("OptischeInspektion");
        WriteUntersuchung(z, run, n, 2);

        m_xml.WriteBeginTag("Rohrleitung");
        // The pipe type is the object type less one, so type 1 is written as 0 and type 2 as 1. A
        // Null type is handed on as Null and does not reach the subtraction.
        var("Rohrleitungstyp", basic::IsNull(anlagenTyp) ? QVariant() : QVariant(basic::CLng(anlagenTyp) - 1),
            1, 3, true);
        const QVariant richtung = z("InspRichtung");
        Present(run, "InspRichtung", "Inspektionsrichtung", richtung, true);
        Text(run, "InspRichtung", "Inspektionsrichtung", richtung, 1);
        var("BezugspunktLage", z("BezugspunktLage"), 1, 3);
        var("Inspektionslaenge", z("UnterLaenge"), 5, 2);
        var("Inspektionsart", z("Inspektionsart"), 1, 3);
        var("ArtVideoreferenz", z("ArtVideoAblReferenz"), 1, 3);

        m_xml.WriteBeginTag("RGrunddaten");
        // A section without a node name (as a section file with blank node columns leaves it) is
        // written without it, and listed.
        const QVariant oben = h("SchachtOben");
        Present(section, "SchachtOben", "KnotenZulauf", oben, true);
        Text(section, "SchachtOben", "KnotenZulauf", oben, 30);
        Present(section, "KnotenZulaufTypId", "KnotenZulaufTyp", h("KnotenZulaufTypId"));
        var("KnotenZulaufTyp", h("KnotenZulaufTypId"), 1, 3);
        const QVariant unten = h("SchachtUnten");
        Present(section, "SchachtUnten", "KnotenAblauf", unten, true);
        Text(section, "SchachtUnten", "KnotenAblauf", unten, 30);
        Present(section, "KnotenAblaufTypId", "KnotenAblaufTyp", h("KnotenAblaufTypId"));
        var("KnotenAblaufTyp", h("KnotenAblaufTypId"), 1, 3);
        var("HerkunftProfilmasse", h("HerkunftProfilId"), 1, 3);
        // The 2013-02 format holds the profile in whole millimetres.
        const int profileDecimals = m_format == 2 ? 0 : 3;
        var("Profilhoehe", h("Profilhoehe"), 4, profileDecimals);
        var("Profilbreite", h("Profilbreite"), 4, profileDecimals);
        const QVariant profilart = h("ProfilartId");
        // A section without a profile type gets no Profilart element from here. Otherwise the code
        // that GetIsybauID gives for the stored id is checked and written, not the id itself.
        if (!basic::IsNull(profilart))
            var("Profilart", PublishedCode("Profilart", GetIsybauID(profilart)), 5, 3);
        var("HerkunftMaterial", h("HerkunftMaterialId"), 1, 3);
        // The tables' short codes are written for material, inner protection and sewer type; the
        // ids mean something in the database only.
        Text(section, "MaterialID", "Material", gRefMaterial().GetKuerzel(h("MaterialID")), 4);
        Text(section, "InnenschutzID", "Innenschutz", gRefInnenschutz().GetKuerzel(h("InnenschutzID")), 7);
        var("Regeleinzelrohrlaenge", h("RegEinzRohrLaenge"), 4, 2);
        var("ArtAuskleidung", PublishedLining(section, h("AuskleidungId")), 1, 3);
        // The code is looked up first and checked second, since PublishedCode compares texts such
        // as "KR" and not ids.
        Text(section, "KanalartID", "Kanalart",
             PublishedCode("Kanalart", gRefKanal().GetKuerzel(h("KanalartID"))), 2);
        m_xml.WriteEndTag("RGrunddaten");

        // Without observations the Inspektionsdaten element is left out altogether rather than
        // written empty.
        if (m_sectionObservations.count() > 0) {
            m_xml.WriteBeginTag("Inspektionsdaten");
            guarded(QStringLiteral("Fehler in WriteInspZustHalt()!") + kCrLf, [&] { WriteInspZustHalt(); });
            m_xml.WriteEndTag("Inspektionsdaten");
        }

        // The rating is read from the section's row and not from the run's, so several runs of one
        // section carry the same rating. The column names are passed exactly as the section's row
        // set has them, uneven capitals included.
        WriteBewertung(h, section, "vorlaufigeHzahl", "endgultigeHzahl", "HklasseA", "HKlasseM");
        m_xml.WriteEndTag("Rohrleitung");
        m_xml.WriteEndTag("OptischeInspektion");
        m_xml.WriteEndTag("InspizierteAbwassertechnischeAnlage");
    });
}

// Street and district, alike for sections and manholes. Keys are held to 5 characters and names to
// 40. The order of the list is the order of the elements, and the origin names the object when a
// text is logged.
void Isybau2006Writer::WriteLage(const SurveyRows& object, const Origin& origin)
{
    m_xml.WriteBeginTag("Lage");
    for (const auto& [tag, field, max] :
         {std::tuple{"Strassenschluessel", "StrasseKey", 5}, std::tuple{"Strassenname", "Strasse", 40},
          std::tuple{"Ortsteilschluessel", "OrtsteilKey", 5}, std::tuple{"Ortsteilname", "Ortsteil", 40}})
        Text(origin, field, tag, object(field), max);
    m_xml.WriteEndTag("Lage");
}

// The part of a run that sections and manholes have in common. The caller passes 2 (sections) or 1
// (manholes) as codeMax, which limits the codes for inspection method, weather and video medium.
// It opens no element of its own, so the caller must already be inside OptischeInspektion.
void Isybau2006Writer::WriteUntersuchung(const SurveyRows& run, const Origin& origin, int32_t n, int codeMax)
{
    auto var = [&](const char* tag, const char* field, int max) {
        Text(origin, field, tag, run(field), max);
    };
    m_xml.WriteStringVal("Auftragskennung", QString::number(n), 6);
    // A run without the date of a survey day keeps the day of the export, and is listed.
    const std::optional<QDateTime> day = dayOf(run("UntersuchungstagID"));
    if (!day)
        LogOnce(
            QStringLiteral("ohne Datum"), origin, QStringLiteral("UntersuchungstagID"),
            QStringLiteral("Im Feld UntersuchungstagID %1 fehlt der Untersuchungstag mit seinem Datum; als "
                           "Inspektionsdatum wurde der Tag des Exports geschrieben!")
                .arg(origin.text()));
    m_xml.WriteDate("Inspektionsdatum", day.value_or(basic::Now()), false);
    // The project's inspection method in the codes of the format.
    m_xml.WriteVarValEx("Inspektionsverfahren",
                        isybau::InspektionsverfahrenToFormat(run("UnterArt"), m_format), false, codeMax, 3);
    var("NameUntersucher", "Untersucher", 40);
    m_xml.WriteTime("Uhrzeit", run("Uhrzeit"), false);
    var("Wetter", "WetterId", codeMax);
    // The 2013-02 format holds the temperature in whole degrees (an integer of two digits): a
    // temperature with decimals is rounded, halves to even, and listed with what the file holds,
    // as a text cut is.
    const QVariant temperatur = run("Temperatur");
    const int temperaturDecimals = m_format == 2 ? 0 : 3;
    m_xml.WriteVarValEx("Temperatur", temperatur, false, 2, temperaturDecimals);
    // Only floating-point values can carry decimals that get lost here, so integers and texts skip
    // the check. In the other format three decimals are allowed and nothing is listed.
    if (temperaturDecimals == 0 &&
        (temperatur.typeId() == QMetaType::Double || temperatur.typeId() == QMetaType::Float)) {
        const double value = temperatur.toDouble();
        // Compared with its own rounding, 12.5 becomes 12 and is listed, while 12.0 is unchanged
        // and is not.
        if (basic::Round(value, 0) != value)
            LogOnce(
                QStringLiteral("gerundet"), origin, QStringLiteral("Temperatur"),
                QStringLiteral("Der Wert %1 im Feld Temperatur %2 hat Nachkommastellen, die das Element "
                               "Temperatur im Format %3 nicht hält, und wurde gerundet als %4 exportiert!")
                    .arg(basic::CStr(value), origin.text(), m_version, IsyXMLFile::NumberText(value, 0)));
    }
    m_xml.WriteVarValEx("Reinigung", asBool(run("Reinigung")), false, -1, 3);
    var("Wasserhaltung", "WasserhaltungId", 1);
    var("VideoSpeichermedium", "VideoSpeicherMediumId", codeMax);
    var("Videoablagereferenz", "VKassetteNr", 30);
    var("Bemerkung", "Bemerkung", -1);
}

// Shared by sections and manholes. The caller names the four columns that are called differently
// in the two tables; the rest have the same name in both. The object must be the row of the
// section or manhole that the origin describes.
void Isybau2006Writer::WriteBewertung(const SurveyRows& object, const Origin& origin,
                                      const char* zahlVorlaeufig, const char* zahlEndgueltig,
                                      const char* klasseAutomatisch, const char* klasseManuell)
{
    // Takes the tag before the field, while Text wants the field before the tag; both are plain
    // strings, so the compiler would not notice a swap.
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        Text(origin, field, tag, object(field), max, dec);
    };
    m_xml.WriteBeginTag("Bewertung");
    m_xml.WriteStringVal("Bewertungsverfahren", Bewertungsverfahren(), 1);
    m_xml.WriteDate("Bewertungsdatum", object("BewertDatum"), false);
    var("MassgebenderSchaden", "MaxSchaden", 10, 3);
    var("MassgebendeQuantifizierung", "MaxQuantifizierung", 6, 2);
    var("ZahlVorlaeufig", zahlVorlaeufig, 3, 3);
    var("Zusatzpunkte", "SummeZpunkte", 3, 3);
    var("ZahlEndgueltig", zahlEndgueltig, 3, 3);
    var("KlasseAutomatisch", klasseAutomatisch, 1, 3);
    var("KlasseManuell", klasseManuell, 1, 3);
    m_xml.WriteEndTag("Bewertung");
}

// Writes one RZustand per row of m_sectionObservations, from the first row on, and leaves the row
// set at its end. The name i is a read-only view of the same row set, so each lookup sees the row
// the loop stands on.
void Isybau2006Writer::WriteInspZustHalt()
{
    SurveyRows& rows = m_sectionObservations;
    const SurveyRows& i = rows;
    // One origin serves the whole loop. The table and the section's words stay, while id and
    // station are set anew for each row before anything can be logged; otherwise a message would
    // name the row before.
    Origin observation;
    observation.tab = TabNr::Inspektion;
    observation.what = SectionOrigin().what;
    observation.observation = true;
    // A field of the observation, cut to its element's length (logged).
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        Text(observation, field, tag, i(field), max, dec);
    };
    for (rows.first(); !rows.atEnd(); rows.next()) {
        const QVariant station = i("Stationierung");
        observation.id = basic::CLng(i("ID"));
        observation.station = station;
        m_xml.WriteBeginTag("RZustand");
        Present(observation, "Stationierung", "Station", station, true);
        var("Station", "Stationierung", 5, 2); // the two decimals the format holds
        // WritePosition picks among three elements, so there is no single column to test. Its
        // false result is turned into an explicit Null, which lists the position as absent.
        if (!WritePosition(i))
            Present(observation, "TmcStd", "Timecode, Frame oder Videozaehler", QVariant());
        // Filled by WriteCode for the codings 2 and 7. In the other codings they stay Null, and
        // the repair elements below are not reached.
        QVariant mainCode, char1;
        if (!WriteCode(i("KuerzelID"), i("Bemerkung"), false, mainCode, char1))
            Present(observation, "KuerzelID", "InspektionsKode", QVariant(), true);
        const bool codes06 = m_kodierung == 2 || m_kodierung == 7;
        if (codes06)
            m_xml.WriteVarValEx("Verbindung", asBool(i("Verbindung")), false, -1, 3);
        var("Quantifizierung1Numerisch", "NumZusatz1", 6, 2);
        var("Quantifizierung1Text", "TextZusatz1", 30, 3);
        var("Quantifizierung2Numerisch", "NumZusatz2", 6, 2);
        var("Quantifizierung2Text", "TextZusatz2", 30, 3);
        var("Streckenschaden", "Streckenschaden", 1, 3);
        var("StreckenschadenLfdNr", "StreckenschadenNr", 2, 3);
        var("PositionVon", "PositionVon", 2, 3);
        var("PositionBis", "PositionBis", 2, 3);
        var("GrundAbbruch", "GrundAbbruch", 2, 3);
        if (codes06) {
            // Tested before CStr, because converting a Null to text fails.
            const QVariant bez = i("BezSanierung");
            if (!basic::IsNull(bez))
                Text(observation, "BezSanierung", "BezeichnungSanierung", basic::CStr(bez), 5);
            // A main code is either BAK or BAL, so at most one of the two flags is set. The state
            // element is named after the code, while QZustandSanierung follows either of them.
            const bool bakz = isCode(mainCode, char1, "BAK", "Z");
            const bool balz = isCode(mainCode, char1, "BAL", "Z");
            if (bakz)
                var("BAKZustandSanierung", "BAKZustandSanierung", 1, 3);
            else if (balz)
                var("BALZustandSanierung", "BALZustandSanierung", 1, 3);
            if (bakz || balz)
                var("QZustandSanierung", "QZustandSanierung", 4, 3);
            // The repair method of a section belongs to the code BCB with the characterisation Z
            // alone.
            if (isCode(mainCode, char1, "BCB", "Z"))
                var("RVerfahrenSanierung", "RVerfahrenSanierung", 1, 3);
        }
        var("Fotodatei", "BildDatei", 255, 3);
        var("FotoSpeichermedium", "BildMedium", 5, 3);
        var("Fotonummer", "BildNummer", 20, 3);
        m_xml.WriteVarValEx("Kommentar", isybau::FileComment(i("KuerzelID"), i("Bemerkung"), false), false,
                            -1, 3);
        WriteKlassifizierung(i);
        m_xml.WriteEndTag("RZustand");
    }
}

// The manhole counterpart of WriteHaltZustand, with Knoten in place of Rohrleitung. It needs
// m_manholes and m_manholeRuns on their current rows and m_manholeObservations filled for this
// run.
void Isybau2006Writer::WriteSchachtZustand(int32_t n)
{
    guarded(QString(), [&] {
        const SurveyRows& s = m_manholes;
        const SurveyRows& z = m_manholeRuns;
        auto var = [&](const char* tag, const QVariant& v, int max, int dec, bool empty = false) {
            m_xml.WriteVarValEx(tag, v, empty, max, dec);
        };
        const Origin manhole = ManholeOrigin();
        const Origin run{TabNr::Zustand_Schacht, basic::CLng(z("ID")),
                         QStringLiteral("der Inspektion ") + manhole.what};
        m_xml.WriteBeginTag("InspizierteAbwassertechnischeAnlage");
        Text(manhole, "Name", "Objektbezeichnung", required(s("Name")), 30);
        // The object type is the constant 3 for a manhole and is not read from a column, whereas a
        // section takes it from AnlagenTyp.
        var("Anlagentyp", 3, 1, 3, true);
        WriteLage(s, manhole);

        m_xml.WriteBeginTag("OptischeInspektion");
        WriteUntersuchung(z, run, n, 1);

        m_xml.WriteBeginTag("Knoten");
        var("BezugspunktVertikal", z("BezugspunktVertikal"), 1, 3);
        var("BezugspunktHorizontal", z("BezugspunktHorizontal"), 1, 3);
        var("ArtVideoreferenz", z("ArtVideoAblReferenz"), 1, 3);
        m_xml.WriteBeginTag("KGrunddaten");
        Text(manhole, "InnenschutzID", "Innenschutz", gRefInnenschutz().GetKuerzel(s("InnenschutzID")), 7);
        var("ArtAuskleidung", PublishedLining(manhole, s("AuskleidungId")), 1, 3);
        m_xml.WriteEndTag("KGrunddaten");

        if (m_manholeObservations.count() > 0) {
            m_xml.WriteBeginTag("Inspektionsdaten");
            // Runs under the guard of the whole element; the observation loop of a section has a
            // further one of its own.
            WriteInspZustSchacht();
            m_xml.WriteEndTag("Inspektionsdaten");
        }

        WriteBewertung(s, manhole, "vorlaufigeSZahl", "endgultigeSzahl", "SklasseA", "SKlasseM");
        m_xml.WriteEndTag("Knoten");
        m_xml.WriteEndTag("OptischeInspektion");
        m_xml.WriteEndTag("InspizierteAbwassertechnischeAnlage");
    });
}

// Writes one KZustand per manhole observation and moves m_manholeObservations to its end. It is
// built like WriteInspZustHalt, but some columns, lengths and elements differ, so a change to one
// loop cannot simply be copied into the other.
void Isybau2006Writer::WriteInspZustSchacht()
{
    SurveyRows& rows = m_manholeObservations;
    const SurveyRows& i = rows;
    Origin observation;
    observation.tab = TabNr::Inspektion_Schacht;
    observation.what = ManholeOrigin().what;
    observation.observation = true;
    // A field of the observation, cut to its element's length (logged).
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        Text(observation, field, tag, i(field), max, dec);
    };
    for (rows.first(); !rows.atEnd(); rows.next()) {
        observation.id = basic::CLng(i("ID"));
        observation.station = i("Stationierung");
        m_xml.WriteBeginTag("KZustand");
        var("VertikaleLage", "Stationierung", 6, 2);
        // The result is not used: in contrast to a section's observation, a missing video position
        // is not listed for a manhole.
        WritePosition(i);
        QVariant mainCode, char1;
        if (!WriteCode(i("Kuerzel_SchachtID"), i("Bemerkung"), true, mainCode, char1))
            Present(observation, "Kuerzel_SchachtID", "InspektionsKode", QVariant(), true);
        // Both formats carry a manhole observation's connection and area.
        const bool codes06 = m_kodierung == 2 || m_kodierung == 7;
        if (codes06)
            m_xml.WriteVarValEx("Verbindung", asBool(i("Verbindung")), false, -1, 3);
        var("Quantifizierung1Numerisch", "NumZusatz", 6, 2);
        var("Quantifizierung1Text", "TextZusatz1", 30, 3);
        var("Quantifizierung2Numerisch", "TextzusatzID", 6, 2);
        var("Quantifizierung2Text", "TextZusatz2", 30, 3);
        var("Streckenschaden", "Streckenschaden", -1, 3);
        var("StreckenschadenLfdNr", "StreckenschadenNr", 2, 3);
        if (codes06)
            var("Schachtbereich", "Schachtbereich", 1, 3);
        var("PositionVon", "PositionVon", 2, 3);
        var("PositionBis", "PositionBis", 2, 3);
        if (codes06) {
            var("BezeichnungSanierung", "BezSanierung", 5, 3);
            // The manhole codes DAK, DAL and DCB take the place of BAK, BAL and BCB. Each state
            // element goes up to two characters here, against one for sections.
            const bool dakz = isCode(mainCode, char1, "DAK", "Z");
            const bool dalz = isCode(mainCode, char1, "DAL", "Z");
            if (dakz)
                var("DAKZustandSanierung", "DAKZustandSanierung", 2, 3);
            if (dalz)
                var("DALZustandSanierung", "DALZustandSanierung", 2, 3);
            if (dakz || dalz)
                var("QZustandSanierung", "QZustandSanierung", 4, 3);
            // PublishedRepairMethod logs against the current row of m_manholeObservations, which
            // is the row this loop stands on.
            if (isCode(mainCode, char1, "DCB", "Z"))
                m_xml.WriteVarValEx("KVerfahrenSanierung", PublishedRepairMethod(i("KVerfahrenSanierung")),
                                    false, -1, 3);
        }
        var("Fotodatei", "BildDatei", 255, 3);
        var("FotoSpeichermedium", "BildMedium", -1, 3);
        var("Fotonummer", "BildNummer", 20, 3);
        m_xml.WriteVarValEx("Kommentar", isybau::FileComment(i("Kuerzel_SchachtID"), i("Bemerkung"), true),
                            false, -1, 3);
        WriteKlassifizierung(i);
        m_xml.WriteEndTag("KZustand");
    }
}

// Writes where on the video the observation lies, as one of Timecode, Frame or Videozaehler,
// chosen by ArtPosition. The column TmcStd changes its meaning with that choice: hours, a complete
// timecode, a frame number or a counter reading. The result tells the caller whether there was a
// position to write.
bool Isybau2006Writer::WritePosition(const SurveyRows& value)
{
    const QVariant art = value("ArtPosition");
    const QVariant std = value("TmcStd");
    const QVariant min = value("TmcMin");
    const QVariant sec = value("TmcSec");
    const QVariant frames = value("TmcVollHalb");
    const auto timecode = [&] { return timecodeText(std, min, sec, frames); };
    // TmcStd is left out on purpose: the question is whether it stands alone.
    const bool partsNull = basic::IsNull(min) && basic::IsNull(sec) && basic::IsNull(frames);
    if (basic::IsNull(art)) {
        // With no type and no other parts, TmcStd is taken as the complete timecode and written as
        // it is. As soon as one other part is set, it counts as hours: 1 with minutes 2 gives
        // "01020000".
        if (partsNull) {
            m_xml.WriteVarValEx("Timecode", std, false, 8, 0);
            return !basic::IsNull(std);
        }
        m_xml.WriteVarValEx("Timecode", timecode(), false, 8, 0);
        return true;
    }
    switch (basic::CLng(art)) {
    case 1:
        m_xml.WriteVarValEx("Timecode", timecode(), false, 8, 0);
        return true;
    case 2:
        m_xml.WriteVarValEx("Frame", std, false, 10, 0);
        return !basic::IsNull(std);
    case 3:
        m_xml.WriteVarValEx("Videozaehler", std, false, 5, 0);
        return !basic::IsNull(std);
    // An unknown type writes no element at all and is reported as no position.
    default:
        return false;
    }
}

// Writes the observation's code and tells whether there was one. In the codings 2 and 7 it goes
// into three elements, and the first two parts are handed back for the tests with isCode. In the
// other codings the whole code goes into InspektionsKode.
bool Isybau2006Writer::WriteCode(const QVariant& codeId, const QVariant& remark, bool manhole,
                                 QVariant& mainCode, QVariant& char1)
{
    // Cleared first, so that the outputs are Null on the path that does not split the code and
    // never hold a former row's values.
    mainCode = QVariant();
    char1 = QVariant();
    // An undefined code (a placeholder id) is written as the code the import met: its remark names
    // it ("Nicht definiertes Kürzel: X"), so that it comes back as it was.
    const QString undefined = isybau::UndefinedCodeOf(codeId, remark, manhole);
    if (m_kodierung == 2 || m_kodierung == 7) {
        QVariant char2;
        codes::SplitKuerzel06(undefined.isEmpty() ? CodeText(codeId, manhole) : undefined, mainCode, char1,
                              char2);
        m_xml.WriteVarValEx("InspektionsKode", mainCode, false, 10, 3);
        m_xml.WriteVarValEx("Charakterisierung1", char1, false, 10, 3);
        m_xml.WriteVarValEx("Charakterisierung2", char2, false, 10, 3);
        // An empty main code that is not Null still counts as present for a section, but as
        // missing for a manhole, where the caller then lists it.
        return !basic::IsNull(mainCode) && !(manhole && basic::CStr(mainCode).isEmpty());
    }
    const QString code = undefined.isEmpty() ? CodeText(codeId, manhole) : undefined;
    m_xml.WriteVarValEx("InspektionsKode", code, false, 10, 3);
    // An unknown code is written empty (the format takes that of a section's observation only); the
    // import of the file knows no observation of an empty code.
    return !code.isEmpty();
}

// Looks up the text of a code id in the table of the coding system and keeps it in m_codeTexts,
// since the same codes recur over many observations. The key does not include m_kodierung, so the
// kept texts hold only as long as the coding stays the same. A Null id gives an empty text.
QString Isybau2006Writer::CodeText(const QVariant& codeId, bool manhole)
{
    if (basic::IsNull(codeId))
        return QString();
    // Section and manhole tables may use the same ids, so the lowest bit tells them apart: id 5
    // has key 10 for a section and 11 for a manhole. Widening to 64 bits before the shift keeps
    // the top bit of a large id.
    const qint64 key = (qint64(basic::CLng(codeId)) << 1) | (manhole ? 1 : 0);
    const auto found = m_codeTexts.constFind(key);
    if (found != m_codeTexts.constEnd())
        return *found;
    QString code;
    if (m_kodierung == 2 || m_kodierung == 7)
        code = manhole ? KuerzelSchacht06Tab().GetKuerzel(codeId) : KuerzelTab06().GetKuerzel(codeId);
    else if (m_kodierung == 4)
        code = manhole ? KuerzelSchacht01Tab().GetKuerzel(codeId) : KuerzelTab01().GetKuerzel(codeId);
    else
        code = manhole ? KuerzelSchachtTab().GetKuerzel(codeId) : KuerzelTab().GetKuerzel(codeId);
    // Empty results are kept too, so an id the table does not know is looked up once and not for
    // each observation.
    m_codeTexts.insert(key, code);
    return code;
}

// Writes the classes and points of one observation, for a section or a manhole alike, so both row
// sets must have the columns named here. The groups by protection goal exist in the codings 2 and
// 7; the two maxima at the end are written in every coding.
void Isybau2006Writer::WriteKlassifizierung(const SurveyRows& value)
{
    m_xml.WriteBeginTag("Klassifizierung");
    if (m_kodierung == 2 || m_kodierung == 7) {
        // One group per protection goal, when its automatic values are all there: SK.vAuto,
        // SK.vManu, SZ.vAuto, SZ.eAuto and SK.eAuto of the goal's letter, written in this order.
        static const struct {
            const char* group;
            // The names serve both as columns to read and as tags to write. Their positions
            // matter: maxima and the Null test below go by index, so a change of order must be
            // made in all three places.
            const char* fields[5];
        } goals[] = {{"Dichtheit", {"SKDvAuto", "SKDvManu", "SZDvAuto", "SZDeAuto", "SKDeAuto"}},
                     {"Standsicherheit", {"SKSvAuto", "SKSvManu", "SZSvAuto", "SZSeAuto", "SKSeAuto"}},
                     {"Betriebssicherheit", {"SKBvAuto", "SKBvManu", "SZBvAuto", "SZBeAuto", "SKBeAuto"}}};
        // Lengths by position: one digit for the classes at 0, 1 and 4, three for the points at 2
        // and 3.
        static const int maxima[5] = {1, 1, 3, 3, 1};
        for (const auto& goal : goals) {
            QVariant v[5];
            for (int k = 0; k < 5; ++k)
                v[k] = value(goal.fields[k]);
            // Index 1, the manual class, is missing from the test on purpose: a group without it
            // is still written. If one of the other four is Null, the whole group is skipped and
            // the next goal is tried.
            if (basic::IsNull(v[4]) || basic::IsNull(v[3]) || basic::IsNull(v[2]) || basic::IsNull(v[0]))
                continue;
            m_xml.WriteBeginTag(goal.group);
            for (int k = 0; k < 5; ++k)
                m_xml.WriteVarValEx(goal.fields[k], v[k], false, maxima[k], 3);
            m_xml.WriteEndTag(goal.group);
        }
    }
    m_xml.WriteVarValEx("MaxSZeAuto", value("Schadenszahl"), false, 3, 3);
    m_xml.WriteVarValEx("MaxSKeAuto", value("Schadensklasse"), false, 1, 3);
    m_xml.WriteEndTag("Klassifizierung");
}
