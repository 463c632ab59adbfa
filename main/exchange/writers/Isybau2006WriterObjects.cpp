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
    ++m_leftOut;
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
    ++m_leftOut;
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
        const QVariant anlagenTyp = h(QStringLiteral("AnlagenTyp"));

        m_xml.WriteBeginTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
        m_xml.WriteStringVal(QStringLiteral("Objektbezeichnung"), required(h(QStringLiteral("Name"))), 30);
        var("Anlagentyp", anlagenTyp, 1, 3, true);
        WriteLage(h);

        m_xml.WriteBeginTag(QStringLiteral("OptischeInspektion"));
        WriteUntersuchung(z, n, 2);

        m_xml.WriteBeginTag(QStringLiteral("Rohrleitung"));
        var("Rohrleitungstyp", basic::IsNull(anlagenTyp) ? QVariant() : QVariant(basic::CLng(anlagenTyp) - 1),
            1, 3, true);
        var("Inspektionsrichtung", z(QStringLiteral("InspRichtung")), 1, 3);
        var("BezugspunktLage", z(QStringLiteral("BezugspunktLage")), 1, 3);
        var("Inspektionslaenge", z(QStringLiteral("UnterLaenge")), 5, 2);
        var("Inspektionsart", z(QStringLiteral("Inspektionsart")), 1, 3);
        var("ArtVideoreferenz", z(QStringLiteral("ArtVideoAblReferenz")), 1, 3);

        m_xml.WriteBeginTag(QStringLiteral("RGrunddaten"));
        m_xml.WriteStringVal(QStringLiteral("KnotenZulauf"), required(h(QStringLiteral("SchachtOben"))), 30);
        var("KnotenZulaufTyp", h(QStringLiteral("KnotenZulaufTypId")), 1, 3);
        m_xml.WriteStringVal(QStringLiteral("KnotenAblauf"), required(h(QStringLiteral("SchachtUnten"))), 30);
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
        var("Material", gRefMaterial().GetKuerzel(h(QStringLiteral("MaterialID"))), 4, 3);
        var("Innenschutz", gRefInnenschutz().GetKuerzel(h(QStringLiteral("InnenschutzID"))), 7, 3);
        var("Regeleinzelrohrlaenge", h(QStringLiteral("RegEinzRohrLaenge")), 4, 2);
        var("ArtAuskleidung", h(QStringLiteral("AuskleidungId")), 1, 3);
        var("Kanalart", PublishedCode("Kanalart", gRefKanal().GetKuerzel(h(QStringLiteral("KanalartID")))), 2, 3);
        m_xml.WriteEndTag(QStringLiteral("RGrunddaten"));

        const ado::RecordsetPtr observations = m_inspektion.Recordset();
        if (!(observations->bof() && observations->eof()) && observations->recordCount() > 0) {
            m_xml.WriteBeginTag(QStringLiteral("Inspektionsdaten"));
            guarded(QStringLiteral("Fehler in WriteInspZustHalt()!") + kCrLf, [&] { WriteInspZustHalt(); });
            m_xml.WriteEndTag(QStringLiteral("Inspektionsdaten"));
        }

        WriteBewertung(h, "vorlaufigeHzahl", "endgultigeHzahl", "HklasseA", "HKlasseM");
        m_xml.WriteEndTag(QStringLiteral("Rohrleitung"));
        m_xml.WriteEndTag(QStringLiteral("OptischeInspektion"));
        m_xml.WriteEndTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
    });
}

void Isybau2006Writer::WriteLage(const Value& object)
{
    m_xml.WriteBeginTag(QStringLiteral("Lage"));
    m_xml.WriteVarValEx(QStringLiteral("Strassenschluessel"), object(QStringLiteral("StrasseKey")), false, 5,
                        3);
    m_xml.WriteVarValEx(QStringLiteral("Strassenname"), object(QStringLiteral("Strasse")), false, 40, 3);
    m_xml.WriteVarValEx(QStringLiteral("Ortsteilschluessel"), object(QStringLiteral("OrtsteilKey")), false, 5,
                        3);
    m_xml.WriteVarValEx(QStringLiteral("Ortsteilname"), object(QStringLiteral("Ortsteil")), false, 40, 3);
    m_xml.WriteEndTag(QStringLiteral("Lage"));
}

void Isybau2006Writer::WriteUntersuchung(const Value& run, int32_t n, int codeMax)
{
    auto var = [&](const char* tag, const char* field, int max) {
        m_xml.WriteVarValEx(QLatin1String(tag), run(QLatin1String(field)), false, max, 3);
    };
    m_xml.WriteStringVal(QStringLiteral("Auftragskennung"), QString::number(n), 6);
    m_xml.WriteDate(QStringLiteral("Inspektionsdatum"),
                    GetUntersuchungstagDatum(run(QStringLiteral("UntersuchungstagID"))), false);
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

void Isybau2006Writer::WriteBewertung(const Value& object, const char* zahlVorlaeufig,
                                      const char* zahlEndgueltig, const char* klasseAutomatisch,
                                      const char* klasseManuell)
{
    auto var = [&](const char* tag, const char* field, int max, int dec) {
        m_xml.WriteVarValEx(QLatin1String(tag), object(QLatin1String(field)), false, max, dec);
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
    auto var = [&](const char* tag, const QVariant& v, int max, int dec) {
        m_xml.WriteVarValEx(QLatin1String(tag), v, false, max, dec);
    };
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        m_xml.WriteBeginTag(QStringLiteral("RZustand"));
        var("Station", i(QStringLiteral("Stationierung")), 5, 2); // the two decimals the format holds
        WritePosition(i);
        QVariant mainCode, char1;
        WriteCode(i(QStringLiteral("KuerzelID")), i(QStringLiteral("Bemerkung")), false, mainCode, char1);
        const bool codes06 = m_kodierung == 2 || m_kodierung == 7;
        if (codes06)
            var("Verbindung", asBool(i(QStringLiteral("Verbindung"))), -1, 3);
        var("Quantifizierung1Numerisch", i(QStringLiteral("NumZusatz1")), 6, 2);
        var("Quantifizierung1Text", i(QStringLiteral("TextZusatz1")), 30, 3);
        var("Quantifizierung2Numerisch", i(QStringLiteral("NumZusatz2")), 6, 2);
        var("Quantifizierung2Text", i(QStringLiteral("TextZusatz2")), 30, 3);
        var("Streckenschaden", i(QStringLiteral("Streckenschaden")), 1, 3);
        var("StreckenschadenLfdNr", i(QStringLiteral("StreckenschadenNr")), 2, 3);
        var("PositionVon", i(QStringLiteral("PositionVon")), 2, 3);
        var("PositionBis", i(QStringLiteral("PositionBis")), 2, 3);
        var("GrundAbbruch", i(QStringLiteral("GrundAbbruch")), 2, 3);
        if (codes06) {
            const QVariant bez = i(QStringLiteral("BezSanierung"));
            if (!basic::IsNull(bez))
                m_xml.WriteStringVal(QStringLiteral("BezeichnungSanierung"), basic::CStr(bez), 5);
            const bool bakz = isCode(mainCode, char1, "BAK", "Z");
            const bool balz = isCode(mainCode, char1, "BAL", "Z");
            if (bakz)
                var("BAKZustandSanierung", i(QStringLiteral("BAKZustandSanierung")), 1, 3);
            else if (balz)
                var("BALZustandSanierung", i(QStringLiteral("BALZustandSanierung")), 1, 3);
            if (bakz || balz)
                var("QZustandSanierung", i(QStringLiteral("QZustandSanierung")), 4, 3);
            if (isCode(mainCode, char1, "BCB", "Z"))
                var("RVerfahrenSanierung", i(QStringLiteral("RVerfahrenSanierung")), 1, 3);
        }
        var("Fotodatei", i(QStringLiteral("BildDatei")), 255, 3);
        var("FotoSpeichermedium", i(QStringLiteral("BildMedium")), 5, 3);
        var("Fotonummer", i(QStringLiteral("BildNummer")), 20, 3);
        var("Kommentar", isybau::FileComment(i(QStringLiteral("KuerzelID")), i(QStringLiteral("Bemerkung")), false),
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
        m_xml.WriteBeginTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
        m_xml.WriteStringVal(QStringLiteral("Objektbezeichnung"), required(s(QStringLiteral("Name"))), 30);
        var("Anlagentyp", 3, 1, 3, true);
        WriteLage(s);

        m_xml.WriteBeginTag(QStringLiteral("OptischeInspektion"));
        WriteUntersuchung(z, n, 1);

        m_xml.WriteBeginTag(QStringLiteral("Knoten"));
        var("BezugspunktVertikal", z(QStringLiteral("BezugspunktVertikal")), 1, 3);
        var("BezugspunktHorizontal", z(QStringLiteral("BezugspunktHorizontal")), 1, 3);
        var("ArtVideoreferenz", z(QStringLiteral("ArtVideoAblReferenz")), 1, 3);
        m_xml.WriteBeginTag(QStringLiteral("KGrunddaten"));
        var("Innenschutz", gRefInnenschutz().GetKuerzel(s(QStringLiteral("InnenschutzID"))), 7, 3);
        var("ArtAuskleidung", s(QStringLiteral("AuskleidungId")), 1, 3);
        m_xml.WriteEndTag(QStringLiteral("KGrunddaten"));

        const ado::RecordsetPtr observations = m_inspektionSchacht.Recordset();
        if (!(observations->bof() && observations->eof()) && observations->recordCount() > 0) {
            m_xml.WriteBeginTag(QStringLiteral("Inspektionsdaten"));
            WriteInspZustSchacht();
            m_xml.WriteEndTag(QStringLiteral("Inspektionsdaten"));
        }

        WriteBewertung(s, "vorlaufigeSZahl", "endgultigeSzahl", "SklasseA", "SKlasseM");
        m_xml.WriteEndTag(QStringLiteral("Knoten"));
        m_xml.WriteEndTag(QStringLiteral("OptischeInspektion"));
        m_xml.WriteEndTag(QStringLiteral("InspizierteAbwassertechnischeAnlage"));
    });
}

void Isybau2006Writer::WriteInspZustSchacht()
{
    const ado::RecordsetPtr rs = m_inspektionSchacht.Recordset();
    const Value i = [&](const QString& f) { return m_inspektionSchacht.Value(f); };
    auto var = [&](const char* tag, const QVariant& v, int max, int dec) {
        m_xml.WriteVarValEx(QLatin1String(tag), v, false, max, dec);
    };
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        m_xml.WriteBeginTag(QStringLiteral("KZustand"));
        var("VertikaleLage", i(QStringLiteral("Stationierung")), 6, 2);
        WritePosition(i);
        QVariant mainCode, char1;
        WriteCode(i(QStringLiteral("Kuerzel_SchachtID")), i(QStringLiteral("Bemerkung")), true, mainCode,
                  char1);
        // Both formats carry a manhole observation's connection and area.
        const bool codes06 = m_kodierung == 2 || m_kodierung == 7;
        if (codes06)
            var("Verbindung", asBool(i(QStringLiteral("Verbindung"))), -1, 3);
        var("Quantifizierung1Numerisch", i(QStringLiteral("NumZusatz")), 6, 2);
        var("Quantifizierung1Text", i(QStringLiteral("TextZusatz1")), 30, 3);
        var("Quantifizierung2Numerisch", i(QStringLiteral("TextzusatzID")), 6, 2);
        var("Quantifizierung2Text", i(QStringLiteral("TextZusatz2")), 30, 3);
        var("Streckenschaden", i(QStringLiteral("Streckenschaden")), -1, 3);
        var("StreckenschadenLfdNr", i(QStringLiteral("StreckenschadenNr")), 2, 3);
        if (codes06)
            var("Schachtbereich", i(QStringLiteral("Schachtbereich")), 1, 3);
        var("PositionVon", i(QStringLiteral("PositionVon")), 2, 3);
        var("PositionBis", i(QStringLiteral("PositionBis")), 2, 3);
        if (codes06) {
            var("BezeichnungSanierung", i(QStringLiteral("BezSanierung")), 5, 3);
            const bool dakz = isCode(mainCode, char1, "DAK", "Z");
            const bool dalz = isCode(mainCode, char1, "DAL", "Z");
            if (dakz)
                var("DAKZustandSanierung", i(QStringLiteral("DAKZustandSanierung")), 2, 3);
            if (dalz)
                var("DALZustandSanierung", i(QStringLiteral("DALZustandSanierung")), 2, 3);
            if (dakz || dalz)
                var("QZustandSanierung", i(QStringLiteral("QZustandSanierung")), 4, 3);
            if (isCode(mainCode, char1, "DCB", "Z"))
                var("KVerfahrenSanierung", PublishedRepairMethod(i(QStringLiteral("KVerfahrenSanierung"))), -1, 3);
        }
        var("Fotodatei", i(QStringLiteral("BildDatei")), 255, 3);
        var("FotoSpeichermedium", i(QStringLiteral("BildMedium")), -1, 3);
        var("Fotonummer", i(QStringLiteral("BildNummer")), 20, 3);
        var("Kommentar",
            isybau::FileComment(i(QStringLiteral("Kuerzel_SchachtID")), i(QStringLiteral("Bemerkung")), true), -1,
            3);
        WriteKlassifizierung(i);
        m_xml.WriteEndTag(QStringLiteral("KZustand"));
    }
}

void Isybau2006Writer::WritePosition(const Value& value)
{
    const QVariant art = value(QStringLiteral("ArtPosition"));
    const QVariant std = value(QStringLiteral("TmcStd"));
    const QVariant min = value(QStringLiteral("TmcMin"));
    const QVariant sec = value(QStringLiteral("TmcSec"));
    const QVariant frames = value(QStringLiteral("TmcVollHalb"));
    const QString timecode = modIsyXmlUtil::FormatTimecode(std, min, sec, frames);
    if (basic::IsNull(art)) {
        if (basic::IsNull(min) && basic::IsNull(sec) && basic::IsNull(frames))
            m_xml.WriteVarValEx(QStringLiteral("Timecode"), std, false, 8, 0);
        else
            m_xml.WriteVarValEx(QStringLiteral("Timecode"), timecode, false, 8, 0);
        return;
    }
    switch (basic::CLng(art)) {
    case 1:
        m_xml.WriteVarValEx(QStringLiteral("Timecode"), timecode, false, 8, 0);
        break;
    case 2:
        m_xml.WriteVarValEx(QStringLiteral("Frame"), std, false, 10, 0);
        break;
    case 3:
        m_xml.WriteVarValEx(QStringLiteral("Videozaehler"), std, false, 5, 0);
        break;
    default:
        break;
    }
}

void Isybau2006Writer::WriteCode(const QVariant& codeId, const QVariant& remark, bool manhole,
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
        return;
    }
    QString code = undefined;
    if (code.isEmpty() && m_kodierung == 4)
        code = manhole ? KuerzelSchacht01Tab().GetKuerzel(codeId) : KuerzelTab01().GetKuerzel(codeId);
    else if (code.isEmpty())
        code = manhole ? KuerzelSchachtTab().GetKuerzel(codeId) : KuerzelTab().GetKuerzel(codeId);
    m_xml.WriteVarValEx(QStringLiteral("InspektionsKode"), code, false, 10, 3);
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
