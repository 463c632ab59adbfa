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
#include "errors/ErrorLogger.h"

#include "basic/Basic.h"

#include <tuple>

namespace {

using isybau::kCrLf;

using Value = std::function<QVariant(const QString&)>;

// A BOOLEAN column as a Boolean (the file wants 1 and 0), Null kept.
QVariant asBool(const QVariant& v)
{
    return basic::IsNull(v) ? QVariant() : QVariant(basic::CLng(v) != 0);
}

// The text of a value that must be present (a Null fails, as a name without text cannot be written).
QString required(const QVariant& v)
{
    return basic::CStr(v);
}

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
    return QStringLiteral("der Zustandsbeobachtung bei Station %1 %2")
        .arg(IsyXMLFile::NumberText(basic::CDbl(station), 2).replace(QLatin1Char('.'), QLatin1Char(',')),
             object);
}

} // namespace

QVariant Isybau2006Writer::PublishedCode(const char* field, const QVariant& code)
{
    if (m_format == 1 || basic::IsNull(code))
        return code;
    const QString text = basic::CStr(code);
    const bool profile = qstrcmp(field, "Profilart") == 0;
    if (profile) {
        bool whole = false;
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
        if (text == QLatin1String("--"))
            return QVariant();
    }
    ErrorLogger::instance().LogCheckError(
        914, basic::CLng(m_haltung.Value(QStringLiteral("ID"))),
        QVariant(QVariantList{QString::fromLatin1(field), basic::CStr(m_haltung.Value(QStringLiteral("Name"))), text}));
    ++m_problems;
    return QVariant();
}

QVariant Isybau2006Writer::PublishedLining(const Origin& origin, const QVariant& id)
{
    if (basic::IsNull(id))
        return id;
    bool whole = false;
    const qlonglong number = basic::CStr(id).toLongLong(&whole);
    if (whole && number >= 0 && number <= 9)
        return id;
    LogOnce(QStringLiteral("ohne Kode"), origin, QStringLiteral("AuskleidungId"),
            QStringLiteral("Die Auskleidung '%1' %2 hat keinen Kode der Referenzliste des Formats und wurde "
                           "nicht exportiert!")
                .arg(basic::CStr(gRefAuskleidung().GetKuerzel(id)), origin.what));
    return QVariant();
}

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
    ErrorLogger::instance().LogCheckError(
        915, basic::CLng(m_inspektionSchacht.Value(QStringLiteral("ID"))),
        QVariant(QVariantList{QStringLiteral("KVerfahrenSanierung"), basic::CStr(m_schacht.Value(QStringLiteral("Name"))),
                              text}));
    ++m_problems;
    return QVariant();
}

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

void Isybau2006Writer::WriteHaltZustand(int32_t n)
{
    guarded(QStringLiteral("Fehler in WriteHaltZustand()!") + kCrLf, [&] {
        const Value h = [&](const QString& f) { return m_haltung.Value(f); };
        const Value z = [&](const QString& f) { return m_zustand.Value(f); };
        auto var = [&](const char* tag, const QVariant& v, int max, int dec, bool empty = false) {
            m_xml.WriteVarValEx(QLatin1String(tag), v, empty, max, dec);
        };
        const Origin section = SectionOrigin();
        const Origin run{TabNr::Zustand, basic::CLng(z(QStringLiteral("ID"))),
                         QStringLiteral("der Inspektion ") + section.what};
        const QVariant anlagenTyp = h(QStringLiteral("AnlagenTyp"));

        m_xml.WriteBeginTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
        Text(section, QStringLiteral("Name"), QStringLiteral("Objektbezeichnung"),
             required(h(QStringLiteral("Name"))), 30);
        Present(section, QStringLiteral("AnlagenTyp"), QStringLiteral("Anlagentyp"), anlagenTyp, true);
        var("Anlagentyp", anlagenTyp, 1, 3, true);
        WriteLage(h, section);

        m_xml.WriteBeginTag(QStringLiteral("OptischeInspektion"));
        WriteUntersuchung(z, run, n, 2);

        m_xml.WriteBeginTag(QStringLiteral("Rohrleitung"));
        var("Rohrleitungstyp", basic::IsNull(anlagenTyp) ? QVariant() : QVariant(basic::CLng(anlagenTyp) - 1),
            1, 3, true);
        const QVariant richtung = z(QStringLiteral("InspRichtung"));
        Present(run, QStringLiteral("InspRichtung"), QStringLiteral("Inspektionsrichtung"), richtung, true);
        Text(run, QStringLiteral("InspRichtung"), QStringLiteral("Inspektionsrichtung"), richtung, 1);
        var("BezugspunktLage", z(QStringLiteral("BezugspunktLage")), 1, 3);
        var("Inspektionslaenge", z(QStringLiteral("UnterLaenge")), 5, 2);
        var("Inspektionsart", z(QStringLiteral("Inspektionsart")), 1, 3);
        var("ArtVideoreferenz", z(QStringLiteral("ArtVideoAblReferenz")), 1, 3);

        m_xml.WriteBeginTag(QStringLiteral("RGrunddaten"));
        // A section without a node name (as a section file with blank node columns leaves it) is
        // written without it, and listed.
        const QVariant oben = h(QStringLiteral("SchachtOben"));
        Present(section, QStringLiteral("SchachtOben"), QStringLiteral("KnotenZulauf"), oben, true);
        Text(section, QStringLiteral("SchachtOben"), QStringLiteral("KnotenZulauf"), oben, 30);
        Present(section, QStringLiteral("KnotenZulaufTypId"), QStringLiteral("KnotenZulaufTyp"),
                h(QStringLiteral("KnotenZulaufTypId")));
        var("KnotenZulaufTyp", h(QStringLiteral("KnotenZulaufTypId")), 1, 3);
        const QVariant unten = h(QStringLiteral("SchachtUnten"));
        Present(section, QStringLiteral("SchachtUnten"), QStringLiteral("KnotenAblauf"), unten, true);
        Text(section, QStringLiteral("SchachtUnten"), QStringLiteral("KnotenAblauf"), unten, 30);
        Present(section, QStringLiteral("KnotenAblaufTypId"), QStringLiteral("KnotenAblaufTyp"),
                h(QStringLiteral("KnotenAblaufTypId")));
        var("KnotenAblaufTyp", h(QStringLiteral("KnotenAblaufTypId")), 1, 3);
        var("HerkunftProfilmasse", h(QStringLiteral("HerkunftProfilId")), 1, 3);
        // The 2013-02 format holds the profile in whole millimetres.
        const int profileDecimals = m_format == 2 ? 0 : 3;
        var("Profilhoehe", h(QStringLiteral("Profilhoehe")), 4, profileDecimals);
        var("Profilbreite", h(QStringLiteral("Profilbreite")), 4, profileDecimals);
        const QVariant profilart = h(QStringLiteral("ProfilartId"));
        if (!basic::IsNull(profilart))
            var("Profilart", PublishedCode("Profilart", GetIsybauID(profilart)), 5, 3);
        var("HerkunftMaterial", h(QStringLiteral("HerkunftMaterialId")), 1, 3);
        Text(section, QStringLiteral("MaterialID"), QStringLiteral("Material"),
             gRefMaterial().GetKuerzel(h(QStringLiteral("MaterialID"))), 4);
        Text(section, QStringLiteral("InnenschutzID"), QStringLiteral("Innenschutz"),
             gRefInnenschutz().GetKuerzel(h(QStringLiteral("InnenschutzID"))), 7);
        var("Regeleinzelrohrlaenge", h(QStringLiteral("RegEinzRohrLaenge")), 4, 2);
        var("ArtAuskleidung", PublishedLining(section, h(QStringLiteral("AuskleidungId"))), 1, 3);
        Text(section, QStringLiteral("KanalartID"), QStringLiteral("Kanalart"),
             PublishedCode("Kanalart", gRefKanal().GetKuerzel(h(QStringLiteral("KanalartID")))), 2);
        m_xml.WriteEndTag(QStringLiteral("RGrunddaten"));

        const ado::RecordsetPtr observations = m_inspektion.Recordset();
        if (!(observations->bof() && observations->eof()) && observations->recordCount() > 0) {
            m_xml.WriteBeginTag(QStringLiteral("Inspektionsdaten"));
            guarded(QStringLiteral("Fehler in WriteInspZustHalt()!") + kCrLf, [&] { WriteInspZustHalt(); });
            m_xml.WriteEndTag(QStringLiteral("Inspektionsdaten"));
        }

        WriteBewertung(h, section, "vorlaufigeHzahl", "endgultigeHzahl", "HklasseA", "HKlasseM");
        m_xml.WriteEndTag(QStringLiteral("Rohrleitung"));
        m_xml.WriteEndTag(QStringLiteral("OptischeInspektion"));
        m_xml.WriteEndTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
    });
}

void Isybau2006Writer::WriteLage(const Value& object, const Origin& origin)
{
    m_xml.WriteBeginTag(QStringLiteral("Lage"));
    for (const auto& [tag, field, max] :
         {std::tuple{"Strassenschluessel", "StrasseKey", 5}, std::tuple{"Strassenname", "Strasse", 40},
          std::tuple{"Ortsteilschluessel", "OrtsteilKey", 5}, std::tuple{"Ortsteilname", "Ortsteil", 40}})
        Text(origin, QLatin1String(field), QLatin1String(tag), object(QLatin1String(field)), max);
    m_xml.WriteEndTag(QStringLiteral("Lage"));
}

void Isybau2006Writer::WriteUntersuchung(const Value& run, const Origin& origin, int32_t n, int codeMax)
{
    auto var = [&](const char* tag, const char* field, int max) {
        Text(origin, QLatin1String(field), QLatin1String(tag), run(QLatin1String(field)), max);
    };
    m_xml.WriteStringVal(QStringLiteral("Auftragskennung"), QString::number(n), 6);
    // A run without the date of a survey day keeps the day of the export, and is listed.
    const std::optional<QDateTime> day = DayDate(run(QStringLiteral("UntersuchungstagID")));
    if (!day)
        LogOnce(
            QStringLiteral("ohne Datum"), origin, QStringLiteral("UntersuchungstagID"),
            QStringLiteral("Im Feld UntersuchungstagID %1 fehlt der Untersuchungstag mit seinem Datum; als "
                           "Inspektionsdatum wurde der Tag des Exports geschrieben!")
                .arg(origin.what));
    m_xml.WriteDate(QStringLiteral("Inspektionsdatum"), day.value_or(basic::Now()), false);
    // The project's inspection method in the codes of the format.
    m_xml.WriteVarValEx(QStringLiteral("Inspektionsverfahren"),
                        isybau::InspektionsverfahrenToFormat(run(QStringLiteral("UnterArt")), m_format),
                        false, codeMax, 3);
    var("NameUntersucher", "Untersucher", 40);
    m_xml.WriteTime(QStringLiteral("Uhrzeit"), run(QStringLiteral("Uhrzeit")), false);
    var("Wetter", "WetterId", codeMax);
    // The 2013-02 format holds the temperature in whole degrees.
    m_xml.WriteVarValEx(QStringLiteral("Temperatur"), run(QStringLiteral("Temperatur")), false, 2,
                        m_format == 2 ? 0 : 3);
    m_xml.WriteVarValEx(QStringLiteral("Reinigung"), asBool(run(QStringLiteral("Reinigung"))), false, -1, 3);
    var("Wasserhaltung", "WasserhaltungId", 1);
    var("VideoSpeichermedium", "VideoSpeicherMediumId", codeMax);
    var("Videoablagereferenz", "VKassetteNr", 30);
    var("Bemerkung", "Bemerkung", -1);
}

void Isybau2006Writer::WriteBewertung(const Value& object, const Origin& origin, const char* zahlVorlaeufig,
                                      const char* zahlEndgueltig, const char* klasseAutomatisch,
                                      const char* klasseManuell)
{
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        Text(origin, QLatin1String(field), QLatin1String(tag), object(QLatin1String(field)), max, dec);
    };
    m_xml.WriteBeginTag(QStringLiteral("Bewertung"));
    m_xml.WriteStringVal(QStringLiteral("Bewertungsverfahren"), Bewertungsverfahren(), 1);
    m_xml.WriteDate(QStringLiteral("Bewertungsdatum"), object(QStringLiteral("BewertDatum")), false);
    var("MassgebenderSchaden", "MaxSchaden", 10, 3);
    var("MassgebendeQuantifizierung", "MaxQuantifizierung", 6, 2);
    var("ZahlVorlaeufig", zahlVorlaeufig, 3, 3);
    var("Zusatzpunkte", "SummeZpunkte", 3, 3);
    var("ZahlEndgueltig", zahlEndgueltig, 3, 3);
    var("KlasseAutomatisch", klasseAutomatisch, 1, 3);
    var("KlasseManuell", klasseManuell, 1, 3);
    m_xml.WriteEndTag(QStringLiteral("Bewertung"));
}

void Isybau2006Writer::WriteInspZustHalt()
{
    const ado::RecordsetPtr rs = m_inspektion.Recordset();
    const Value i = [&](const QString& f) { return m_inspektion.Value(f); };
    const QString section = SectionOrigin().what;
    Origin observation;
    // A field of the observation, cut to its element's length (logged).
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        Text(observation, QLatin1String(field), QLatin1String(tag), i(QLatin1String(field)), max, dec);
    };
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QVariant station = i(QStringLiteral("Stationierung"));
        observation = {TabNr::Inspektion, basic::CLng(i(QStringLiteral("ID"))),
                       observationText(station, section)};
        m_xml.WriteBeginTag(QStringLiteral("RZustand"));
        Present(observation, QStringLiteral("Stationierung"), QStringLiteral("Station"), station, true);
        var("Station", "Stationierung", 5, 2); // the two decimals the format holds
        if (!WritePosition(i))
            Present(observation, QStringLiteral("TmcStd"),
                    QStringLiteral("Timecode, Frame oder Videozaehler"), QVariant());
        QVariant mainCode, char1;
        if (!WriteCode(i(QStringLiteral("KuerzelID")), i(QStringLiteral("Bemerkung")), false, mainCode,
                       char1))
            Present(observation, QStringLiteral("KuerzelID"), QStringLiteral("InspektionsKode"), QVariant(),
                    true);
        const bool codes06 = m_kodierung == 2 || m_kodierung == 7;
        if (codes06)
            m_xml.WriteVarValEx(QStringLiteral("Verbindung"), asBool(i(QStringLiteral("Verbindung"))), false,
                                -1, 3);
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
            const QVariant bez = i(QStringLiteral("BezSanierung"));
            if (!basic::IsNull(bez))
                Text(observation, QStringLiteral("BezSanierung"), QStringLiteral("BezeichnungSanierung"),
                     basic::CStr(bez), 5);
            const bool bakz = isCode(mainCode, char1, "BAK", "Z");
            const bool balz = isCode(mainCode, char1, "BAL", "Z");
            if (bakz)
                var("BAKZustandSanierung", "BAKZustandSanierung", 1, 3);
            else if (balz)
                var("BALZustandSanierung", "BALZustandSanierung", 1, 3);
            if (bakz || balz)
                var("QZustandSanierung", "QZustandSanierung", 4, 3);
            if (isCode(mainCode, char1, "BCB", "Z"))
                var("RVerfahrenSanierung", "RVerfahrenSanierung", 1, 3);
        }
        var("Fotodatei", "BildDatei", 255, 3);
        var("FotoSpeichermedium", "BildMedium", 5, 3);
        var("Fotonummer", "BildNummer", 20, 3);
        m_xml.WriteVarValEx(
            QStringLiteral("Kommentar"),
            isybau::FileComment(i(QStringLiteral("KuerzelID")), i(QStringLiteral("Bemerkung")), false), false,
            -1, 3);
        WriteKlassifizierung(i);
        m_xml.WriteEndTag(QStringLiteral("RZustand"));
    }
}

void Isybau2006Writer::WriteSchachtZustand(int32_t n)
{
    guarded(QString(), [&] {
        const Value s = [&](const QString& f) { return m_schacht.Value(f); };
        const Value z = [&](const QString& f) { return m_zustandSchacht.Value(f); };
        auto var = [&](const char* tag, const QVariant& v, int max, int dec, bool empty = false) {
            m_xml.WriteVarValEx(QLatin1String(tag), v, empty, max, dec);
        };
        const Origin manhole = ManholeOrigin();
        const Origin run{TabNr::Zustand_Schacht, basic::CLng(z(QStringLiteral("ID"))),
                         QStringLiteral("der Inspektion ") + manhole.what};
        m_xml.WriteBeginTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
        Text(manhole, QStringLiteral("Name"), QStringLiteral("Objektbezeichnung"),
             required(s(QStringLiteral("Name"))), 30);
        var("Anlagentyp", 3, 1, 3, true);
        WriteLage(s, manhole);

        m_xml.WriteBeginTag(QStringLiteral("OptischeInspektion"));
        WriteUntersuchung(z, run, n, 1);

        m_xml.WriteBeginTag(QStringLiteral("Knoten"));
        var("BezugspunktVertikal", z(QStringLiteral("BezugspunktVertikal")), 1, 3);
        var("BezugspunktHorizontal", z(QStringLiteral("BezugspunktHorizontal")), 1, 3);
        var("ArtVideoreferenz", z(QStringLiteral("ArtVideoAblReferenz")), 1, 3);
        m_xml.WriteBeginTag(QStringLiteral("KGrunddaten"));
        Text(manhole, QStringLiteral("InnenschutzID"), QStringLiteral("Innenschutz"),
             gRefInnenschutz().GetKuerzel(s(QStringLiteral("InnenschutzID"))), 7);
        var("ArtAuskleidung", PublishedLining(manhole, s(QStringLiteral("AuskleidungId"))), 1, 3);
        m_xml.WriteEndTag(QStringLiteral("KGrunddaten"));

        const ado::RecordsetPtr observations = m_inspektionSchacht.Recordset();
        if (!(observations->bof() && observations->eof()) && observations->recordCount() > 0) {
            m_xml.WriteBeginTag(QStringLiteral("Inspektionsdaten"));
            WriteInspZustSchacht();
            m_xml.WriteEndTag(QStringLiteral("Inspektionsdaten"));
        }

        WriteBewertung(s, manhole, "vorlaufigeSZahl", "endgultigeSzahl", "SklasseA", "SKlasseM");
        m_xml.WriteEndTag(QStringLiteral("Knoten"));
        m_xml.WriteEndTag(QStringLiteral("OptischeInspektion"));
        m_xml.WriteEndTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
    });
}

void Isybau2006Writer::WriteInspZustSchacht()
{
    const ado::RecordsetPtr rs = m_inspektionSchacht.Recordset();
    const Value i = [&](const QString& f) { return m_inspektionSchacht.Value(f); };
    const QString manhole = ManholeOrigin().what;
    Origin observation;
    // A field of the observation, cut to its element's length (logged).
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        Text(observation, QLatin1String(field), QLatin1String(tag), i(QLatin1String(field)), max, dec);
    };
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        observation = {TabNr::Inspektion_Schacht, basic::CLng(i(QStringLiteral("ID"))),
                       observationText(i(QStringLiteral("Stationierung")), manhole)};
        m_xml.WriteBeginTag(QStringLiteral("KZustand"));
        var("VertikaleLage", "Stationierung", 6, 2);
        WritePosition(i);
        QVariant mainCode, char1;
        if (!WriteCode(i(QStringLiteral("Kuerzel_SchachtID")), i(QStringLiteral("Bemerkung")), true, mainCode,
                       char1))
            Present(observation, QStringLiteral("Kuerzel_SchachtID"), QStringLiteral("InspektionsKode"),
                    QVariant(), true);
        // Both formats carry a manhole observation's connection and area.
        const bool codes06 = m_kodierung == 2 || m_kodierung == 7;
        if (codes06)
            m_xml.WriteVarValEx(QStringLiteral("Verbindung"), asBool(i(QStringLiteral("Verbindung"))), false,
                                -1, 3);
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
            const bool dakz = isCode(mainCode, char1, "DAK", "Z");
            const bool dalz = isCode(mainCode, char1, "DAL", "Z");
            if (dakz)
                var("DAKZustandSanierung", "DAKZustandSanierung", 2, 3);
            if (dalz)
                var("DALZustandSanierung", "DALZustandSanierung", 2, 3);
            if (dakz || dalz)
                var("QZustandSanierung", "QZustandSanierung", 4, 3);
            if (isCode(mainCode, char1, "DCB", "Z"))
                m_xml.WriteVarValEx(QStringLiteral("KVerfahrenSanierung"),
                                    PublishedRepairMethod(i(QStringLiteral("KVerfahrenSanierung"))), false,
                                    -1, 3);
        }
        var("Fotodatei", "BildDatei", 255, 3);
        var("FotoSpeichermedium", "BildMedium", -1, 3);
        var("Fotonummer", "BildNummer", 20, 3);
        m_xml.WriteVarValEx(
            QStringLiteral("Kommentar"),
            isybau::FileComment(i(QStringLiteral("Kuerzel_SchachtID")), i(QStringLiteral("Bemerkung")), true),
            false, -1, 3);
        WriteKlassifizierung(i);
        m_xml.WriteEndTag(QStringLiteral("KZustand"));
    }
}

bool Isybau2006Writer::WritePosition(const Value& value)
{
    const QVariant art = value(QStringLiteral("ArtPosition"));
    const QVariant std = value(QStringLiteral("TmcStd"));
    const QVariant min = value(QStringLiteral("TmcMin"));
    const QVariant sec = value(QStringLiteral("TmcSec"));
    const QVariant frames = value(QStringLiteral("TmcVollHalb"));
    const QString timecode = modIsyXmlUtil::FormatTimecode(std, min, sec, frames);
    const bool partsNull = basic::IsNull(min) && basic::IsNull(sec) && basic::IsNull(frames);
    if (basic::IsNull(art)) {
        if (partsNull) {
            m_xml.WriteVarValEx(QStringLiteral("Timecode"), std, false, 8, 0);
            return !basic::IsNull(std);
        }
        m_xml.WriteVarValEx(QStringLiteral("Timecode"), timecode, false, 8, 0);
        return true;
    }
    switch (basic::CLng(art)) {
    case 1:
        m_xml.WriteVarValEx(QStringLiteral("Timecode"), timecode, false, 8, 0);
        return true;
    case 2:
        m_xml.WriteVarValEx(QStringLiteral("Frame"), std, false, 10, 0);
        return !basic::IsNull(std);
    case 3:
        m_xml.WriteVarValEx(QStringLiteral("Videozaehler"), std, false, 5, 0);
        return !basic::IsNull(std);
    default:
        return false;
    }
}

bool Isybau2006Writer::WriteCode(const QVariant& codeId, const QVariant& remark, bool manhole,
                                 QVariant& mainCode, QVariant& char1)
{
    mainCode = QVariant();
    char1 = QVariant();
    // An undefined code (a placeholder id) is written as the code the import met: its remark names
    // it ("Nicht definiertes Kürzel: X"), so that it comes back as it was.
    const QString undefined = isybau::UndefinedCodeOf(codeId, remark, manhole);
    if (m_kodierung == 2 || m_kodierung == 7) {
        QVariant char2;
        if (!undefined.isEmpty())
            codes::SplitKuerzel06(undefined, mainCode, char1, char2);
        else if (manhole)
            KuerzelSchacht06Tab().GetKuerzelEx(codeId, mainCode, char1, char2);
        else
            KuerzelTab06().GetKuerzelEx(codeId, mainCode, char1, char2);
        m_xml.WriteVarValEx(QStringLiteral("InspektionsKode"), mainCode, false, 10, 3);
        m_xml.WriteVarValEx(QStringLiteral("Charakterisierung1"), char1, false, 10, 3);
        m_xml.WriteVarValEx(QStringLiteral("Charakterisierung2"), char2, false, 10, 3);
        return !basic::IsNull(mainCode) && !(manhole && basic::CStr(mainCode).isEmpty());
    }
    QString code = undefined;
    if (code.isEmpty() && m_kodierung == 4)
        code = manhole ? KuerzelSchacht01Tab().GetKuerzel(codeId) : KuerzelTab01().GetKuerzel(codeId);
    else if (code.isEmpty())
        code = manhole ? KuerzelSchachtTab().GetKuerzel(codeId) : KuerzelTab().GetKuerzel(codeId);
    m_xml.WriteVarValEx(QStringLiteral("InspektionsKode"), code, false, 10, 3);
    // An unknown code is written empty (the format takes that of a section's observation only); the
    // import of the file knows no observation of an empty code.
    return !code.isEmpty();
}

void Isybau2006Writer::WriteKlassifizierung(const Value& value)
{
    m_xml.WriteBeginTag(QStringLiteral("Klassifizierung"));
    if (m_kodierung == 2 || m_kodierung == 7) {
        // One group per protection goal, when its automatic values are all there.
        const struct {
            const char* group;
            char letter;
        } goals[] = {{"Dichtheit", 'D'}, {"Standsicherheit", 'S'}, {"Betriebssicherheit", 'B'}};
        for (const auto& goal : goals) {
            const QChar c = QLatin1Char(goal.letter);
            const QString skv = QStringLiteral("SK%1vAuto").arg(c), skvm = QStringLiteral("SK%1vManu").arg(c),
                          szv = QStringLiteral("SZ%1vAuto").arg(c), sze = QStringLiteral("SZ%1eAuto").arg(c),
                          ske = QStringLiteral("SK%1eAuto").arg(c);
            if (basic::IsNull(value(ske)) || basic::IsNull(value(sze)) || basic::IsNull(value(szv)) ||
                basic::IsNull(value(skv)))
                continue;
            m_xml.WriteBeginTag(QLatin1String(goal.group));
            m_xml.WriteVarValEx(skv, value(skv), false, 1, 3);
            m_xml.WriteVarValEx(skvm, value(skvm), false, 1, 3);
            m_xml.WriteVarValEx(szv, value(szv), false, 3, 3);
            m_xml.WriteVarValEx(sze, value(sze), false, 3, 3);
            m_xml.WriteVarValEx(ske, value(ske), false, 1, 3);
            m_xml.WriteEndTag(QLatin1String(goal.group));
        }
    }
    m_xml.WriteVarValEx(QStringLiteral("MaxSZeAuto"), value(QStringLiteral("Schadenszahl")), false, 3, 3);
    m_xml.WriteVarValEx(QStringLiteral("MaxSKeAuto"), value(QStringLiteral("Schadensklasse")), false, 1, 3);
    m_xml.WriteEndTag(QStringLiteral("Klassifizierung"));
}
