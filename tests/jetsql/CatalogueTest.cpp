// Every statement of the command catalogue and the statements the program composes must translate
// and run on the project database; the commands with parameters open with their defaults ("0") and
// then hold no rows. A few are also run with real keys and their rows compared.
#include "JetSqlDb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One entry serves two purposes: it is a parameter of the CatalogueCommand tests, and the tests
// with real keys look it up by name through command(). The pointers refer to string literals, so
// entries can be copied freely and need no cleanup.
struct Command {
    // Must stay unique and non-empty, also after testName() has replaced its special characters,
    // because it becomes the test's name suffix and Google Test rejects duplicate or empty
    // suffixes. command() finds the entry by the exact spelling, case included.
    const char* name;
    // The Jet text as UTF-8 bytes, since the tests decode it with QString::fromUtf8 before
    // translating; umlauts in aliases and column names such as Länge or Geändert depend on this.
    const char* jet;
    // Names are given bare: DeleteZustand writes @ParentId and Alt_InspektionByZustandSchacht
    // writes [ParZustandID], yet the lists hold ParentId and ParZustandID. Case does not matter,
    // order does. An empty list is a check too: the translation must then report no parameter. In
    // TreeUntersuchung, ParentID is both a column alias and a parameter, and it must still be
    // reported as a parameter.
    std::vector<const char*> parameters; // the declared parameters, in order
};

// The catalogue: command name, source (a whole table as SELECT *), parameters.
// clang-format off
const Command kCatalogue[] = {
    {"Liegenschaft",
     "SELECT * FROM [Liegenschaft]",
     {}},
    {"Untersuchung",
     "SELECT * FROM [Untersuchung]",
     {}},
    {"Untersuchungstag",
     "SELECT * FROM [Untersuchungstag]",
     {}},
    {"UHaltung",
     "SELECT UHaltung.* FROM UHaltung ORDER BY UntersuchungID,AnlagenTyp, Name",
     {}},
    {"Zustand",
     "SELECT * FROM [Zustand]",
     {}},
    {"Inspektion",
     "SELECT Inspektion.* FROM Inspektion ORDER BY ZustandID, Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, KuerzelID",
     {}},
    {"USchacht",
     "SELECT USchacht.* FROM USchacht ORDER BY UntersuchungID, Name",
     {}},
    {"ZustandSchacht",
     "SELECT * FROM [Zustand_Schacht]",
     {}},
    {"InspektionSchacht",
     "SELECT Inspektion_Schacht.* FROM Inspektion_Schacht ORDER BY Zustand_SchachtID, Stationierung, TmcMin, TmcSec, TmcStd",
     {}},
    {"Import",
     "SELECT * FROM [Import]",
     {}},
    {"Auswahl",
     "SELECT * FROM [Auswahl]",
     {}},
    {"FehlerLog",
     "SELECT FehlerLog.* FROM FehlerLog",
     {}},
    {"Film",
     "SELECT * FROM [Film]",
     {}},
    {"FilmObjekte",
     "SELECT * FROM [FilmObjekt]",
     {}},
    {"FilmOffset",
     "SELECT * FROM [FilmOffsets]",
     {}},
    {"ZustandObenUnten",
     "SELECT ID, UHaltungID, UntersuchungstagID, InspRichtung, UnterArt, UnterLaenge, VKassetteNr, AenderungDatum, DatensatzOK, WasserhaltungId, WetterId, VideoSpeicherMediumId, Untersucher, Uhrzeit, Temperatur, Reinigung, Inspektionsart, BezugspunktLage, ArtVideoAblReferenz, Bemerkung FROM Zustand WHERE (UHaltungID = ParHaltungID) AND (InspRichtung = ParInspRichtung)",
     {"ParHaltungID", "ParInspRichtung"}},
    {"InspektionByZustand",
     "SELECT Inspektion.ID, Inspektion.KuerzelID, Inspektion.ZustandID, Kuerzel.Kuerzel AS Kürzel, Inspektion.Stationierung AS Station, Inspektion.NumZusatz1 AS Zusatz1, Kuerzel.DimNumZusatz1 AS Dim1, Inspektion.NumZusatz2 AS Zusatz2, Kuerzel.DimNumZusatz2 AS Dim2, Inspektion.Streckenschaden AS Strecke, Inspektion.StreckenschadenNr AS Nr, Inspektion.Schadenszahl AS SZ, Inspektion.Schadensklasse AS SK, Inspektion.PositionVon AS von, Inspektion.PositionBis AS bis, Inspektion.TmcStd AS Std, Inspektion.TmcMin AS [Min], Inspektion.TmcSec AS Sec, Inspektion.TmcVollHalb AS VollHalb, Inspektion.Bemerkung FROM Inspektion, Kuerzel WHERE (((Inspektion.KuerzelID)=[Kuerzel].[ID]) AND ((Inspektion.ZustandID)=ParZustandID)) ORDER BY  Inspektion.Stationierung, Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, Inspektion.TmcVollHalb,  Inspektion.KuerzelID",
     {"ParZustandID"}},
    {"InspektionByZustandSchacht",
     "SELECT Inspektion_Schacht.ID as Id, Kuerzel_Schacht.ID, Inspektion_Schacht.Zustand_SchachtID, Kuerzel_Schacht.Kuerzel, Inspektion_Schacht.Stationierung AS Station, Inspektion_Schacht.Schachtbereich AS Bereich, Inspektion_Schacht.NumZusatz AS Zusatz1, Kuerzel_Schacht.DimNumZusatz AS Dim1, Inspektion_Schacht.TextzusatzID AS Zusatz2, Kuerzel_Schacht.DimNumZusatz2 AS Dim2, Inspektion_Schacht.Streckenschaden AS Strecke, Inspektion_Schacht.StreckenschadenNr AS Nr, Inspektion_Schacht.Schadensklasse AS SK, Inspektion_Schacht.Schadenszahl AS SZ, Inspektion_Schacht.PositionVon AS von, Inspektion_Schacht.PositionBis AS bis, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, Inspektion_Schacht.TmcSec, Inspektion_Schacht.TmcVollHalb, Inspektion_Schacht.Bemerkung FROM Kuerzel_Schacht INNER JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID WHERE (((Inspektion_Schacht.Zustand_SchachtID)=ParParentId)) ORDER BY Inspektion_Schacht.Stationierung, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, Inspektion_Schacht.TmcSec,Kuerzel_Schacht.ID",
     {"ParParentId"}},
    {"Alt_InspektionByZustand",
     "SELECT Inspektion.ID, Inspektion.KuerzelID, Inspektion.ZustandID, Kuerzel.Kuerzel AS Kürzel, Inspektion.Stationierung AS Station, Inspektion.NumZusatz1 AS Zusatz1, Kuerzel.DimNumZusatz1 AS Dim1, Inspektion.NumZusatz2 AS Zusatz2, Kuerzel.DimNumZusatz2 AS Dim2, Inspektion.Rissbreite, Inspektion.Streckenschaden, Inspektion.StreckenschadenNr, Inspektion.PositionVon AS `Position von`, Inspektion.PositionBis AS `Position bis`, Inspektion.Verbindung, Inspektion.RVerfahrenSanierung, Inspektion.QZustandSanierung, Inspektion.BAKZustandSanierung, Inspektion.BALZustandSanierung, Inspektion.BezSanierung, Inspektion.GrundAbbruch, Inspektion.ArtPosition, Inspektion.Bemerkung, Inspektion.Schadensklasse, Inspektion.TmcStd AS Std, Inspektion.TmcMin AS `Min`, Inspektion.TmcSec AS Sec, Inspektion.TmcVollHalb AS VollHalb, Inspektion.BildDatei AS Bild, Inspektion.BildMedium AS Medium, Inspektion.AenderungDatum AS `Letzte Änderung`, Inspektion.DatensatzOK AS OK, Kuerzel.Langtext, Inspektion.Schadenszahl, Inspektion.SKBvAuto, Inspektion.SKBvManu, Inspektion.SKDvAuto, Inspektion.SKDvManu, Inspektion.SKSvAuto, Inspektion.SKSvManu FROM Inspektion, Kuerzel WHERE Inspektion.KuerzelID = Kuerzel.ID AND (Inspektion.ZustandID = ParZustandID) ORDER BY Inspektion.Stationierung, Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, Inspektion.TmcVollHalb, Inspektion.KuerzelID, Inspektion.AutoID",
     {"ParZustandID"}},
    {"Alt_InspektionByZustandSchacht",
     "SELECT Inspektion_Schacht.ID, Inspektion_Schacht.Kuerzel_SchachtID, Inspektion_Schacht.Zustand_SchachtID, Kuerzel_Schacht.Kuerzel AS Kürzel, Inspektion_Schacht.Stationierung AS Station, Inspektion_Schacht.Schachtbereich AS Bereich, Inspektion_Schacht.NumZusatz AS NumZusatz1, Kuerzel_Schacht.DimNumZusatz AS Dim1, Inspektion_Schacht.TextzusatzID AS NumZusatz2, Kuerzel_Schacht.DimNumZusatz2 AS Dim2, Inspektion_Schacht.PositionVon AS [Pos von], Inspektion_Schacht.PositionBis AS [Pos bis], Inspektion_Schacht.Verbindung, Inspektion_Schacht.KVerfahrenSanierung AS KVSan, Inspektion_Schacht.QZustandSanierung AS QZSan, Inspektion_Schacht.DAKZustandSanierung AS DAKZ, Inspektion_Schacht.DALZustandSanierung AS DALZ, Inspektion_Schacht.BezSanierung AS BezSan, Inspektion_Schacht.ArtPosition AS [Art Pos], Inspektion_Schacht.Bemerkung, Inspektion_Schacht.Schadensklasse AS SK, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, Inspektion_Schacht.TmcSec, Inspektion_Schacht.TmcVollHalb, Inspektion_Schacht.BildDatei AS Bild, Inspektion_Schacht.BildMedium AS Medium, Inspektion_Schacht.AenderungDatum AS Änder, Kuerzel_Schacht.Langtext, Inspektion_Schacht.Schadenszahl AS SZ, Inspektion_Schacht.SKBvAuto, Inspektion_Schacht.SKBvManu, Inspektion_Schacht.SKDvAuto, Inspektion_Schacht.SKDvManu, Inspektion_Schacht.SKSvAuto, Inspektion_Schacht.SKSvAuto, Inspektion_Schacht.SKSvManu FROM Kuerzel_Schacht INNER JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID WHERE (((Inspektion_Schacht.Zustand_SchachtID)=[ParZustandID])) ORDER BY Inspektion_Schacht.Stationierung, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, Inspektion_Schacht.TmcSec, Inspektion_Schacht.Kuerzel_SchachtID;",
     {"ParZustandID"}},
    {"DeleteZustand",
     "DELETE FROM Zustand WHERE (UHaltungID = @ParentId)",
     {"ParentId"}},
    {"DeleteZustandSchacht",
     "DELETE FROM Zustand_Schacht WHERE (USchachtID = @ParentId)",
     {"ParentId"}},
    {"AuswahlName",
     "SELECT ID, Name FROM Auswahl ORDER BY Name",
     {}},
    {"AuswahlObjVideoDialog",
     "SELECT UHaltung.UntersuchungID, UHaltung.ID as HaltungId, Zustand.ID as ZustandId, [UHaltung].[Name]+\" (\"+[Zustand].[InspRichtung]+\")\" AS Name, Art_Anlagentyp.Bezeichnung, Art_Anlagentyp.Id AS AnlagentypId, Zustand.InspRichtung FROM (Art_Anlagentyp INNER JOIN UHaltung ON Art_Anlagentyp.Id = UHaltung.Anlagentyp) INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID  ORDER BY [UHaltung].[Name]+\" (\"+[Zustand].[InspRichtung]+\")\";",
     {}},
    {"Kuerzel",
     "SELECT Bemerkung, Bewertbar, DimNumZusatz1, DimNumZusatz2, Farbe, Geändert, GruppeID, ID, Kuerzel, Langtext, Löschen, MassNumZusatz1, MassNumZusatz2, Neu, NumZusatz1, NumZusatz2, Steuer, Strecke, Version FROM Kuerzel WHERE (Version = 1) ORDER BY Kuerzel ASC",
     {}},
    {"Kuerzel01",
     "SELECT Bemerkung, Bewertbar, DimNumZusatz1, DimNumZusatz2, Farbe, Geändert, GruppeID, ID, Kuerzel, Langtext, Löschen, MassNumZusatz1, MassNumZusatz2, Neu, NumZusatz1, NumZusatz2, Steuer, Strecke, Version FROM Kuerzel WHERE (Version = 2) ORDER BY Kuerzel ASC",
     {}},
    {"Kuerzel06",
     "SELECT * FROM Kuerzel WHERE (Version = 3) ORDER BY Kuerzel ASC",
     {}},
    {"KuerzelSchacht",
     "SELECT Version AS Expr1, ID, DimNumZusatz, Bewertbar, Kuerzel, Langtext, NumZusatz, TextZusatz, Zusatzpunkte FROM Kuerzel_Schacht WHERE (Version = 1)  ORDER BY Kuerzel ASC",
     {}},
    {"KuerzelSchacht01",
     "SELECT Bemerkung, Bewertbar, DimNumZusatz, ID, Kuerzel, Langtext, NumZusatz, NumZusatzWert, TextBemerkung,  TextZusatz, Version, Zusatzpunkte FROM Kuerzel_Schacht WHERE (Version = 2) ORDER BY Kuerzel ASC",
     {}},
    {"KuerzelSchacht06",
     "SELECT * FROM Kuerzel_Schacht WHERE (Version = 3) ORDER BY Kuerzel ASC",
     {}},
    {"KuerzelInfo",
     "SELECT Zeichen, Stelle, Beschreibung FROM KuerzelInfo",
     {}},
    {"Streckenschaden",
     "SELECT Stelle, Zeichen, iif(IsNull(Zeichen), Beschreibung,Zeichen + ' - ' + Beschreibung) AS ListItem FROM KuerzelInfo WHERE (Stelle = 6)",
     {}},
    {"TextZusatzSchacht",
     "SELECT * FROM [Textzusatz_Schacht]",
     {}},
    {"Untersuchungsart",
     "SELECT * FROM Untersuchungsart WHERE Isybau2006 = false",
     {}},
    {"Untersuchungsart06",
     "SELECT * FROM [Untersuchungsart]",
     {}},
    {"Isybau96BewertungTypLaenge",
     "SELECT * FROM [Isybau96BewertungTypLaenge]",
     {}},
    {"ArtObjekt",
     "SELECT * FROM [Art_Objekt]",
     {}},
    {"ArtProfil",
     "SELECT * FROM [Art_Profil]",
     {}},
    {"ArtKanal",
     "SELECT * FROM [Art_Kanal]",
     {}},
    {"ArtMaterial",
     "SELECT * FROM [Art_Material]",
     {}},
    {"ArtInnenschutz",
     "SELECT * FROM [Art_Innenschutz]",
     {}},
    {"ArtMedium",
     "SELECT ID, Medium, Reihenfolge FROM Art_Medium ORDER BY ID",
     {}},
    {"ArtSchutzzone",
     "SELECT * FROM [Art_Schutzzone]",
     {}},
    {"ArtUntergrund",
     "SELECT * FROM [Art_Untergrund]",
     {}},
    {"ArtGrundwasserstand",
     "SELECT * FROM [Art_Grundwasserstand]",
     {}},
    {"ArtHerkunftMaterial",
     "SELECT * FROM [Art_HerkunftMaterial]",
     {}},
    {"ArtAuskleidung",
     "SELECT * FROM [Art_Auskleidung]",
     {}},
    {"ArtHerkunftProfil",
     "SELECT * FROM [Art_HerkunftProfil]",
     {}},
    {"ArtKnotenTyp",
     "SELECT * FROM [Art_KnotenTyp]",
     {}},
    {"ArtVidSpeicherMedium",
     "SELECT * FROM [Art_VideoSpeichermedium]",
     {}},
    {"ArtWasserhaltung",
     "SELECT * FROM [Art_Wasserhaltung]",
     {}},
    {"ArtWetter",
     "SELECT * FROM [Art_Wetter]",
     {}},
    {"ArtVideoAblReferenz",
     "SELECT * FROM [Art_VideoAblReferenz]",
     {}},
    {"ArtGrundAbbruch",
     "SELECT * FROM [Art_GrundAbbruch]",
     {}},
    {"ArtFeststellungBAKZ",
     "SELECT * FROM [Art_FeststellungBAKZ]",
     {}},
    {"ArtFeststellungBALZ",
     "SELECT * FROM [Art_FeststellungBALZ]",
     {}},
    {"ArtAnlagenTyp",
     "SELECT * FROM [Art_Anlagentyp]",
     {}},
    {"ArtAuftragsart",
     "SELECT * FROM [Art_Auftragsart]",
     {}},
    {"ArtInspektionszweck",
     "SELECT * FROM [Art_Inspektionszweck]",
     {}},
    {"ArtKodiersystem",
     "SELECT * FROM [Art_Kodiersystem]",
     {}},
    {"ArtFeststellungDAKZ",
     "SELECT * FROM [Art_FeststellungDAKZ]",
     {}},
    {"ArtFeststellungDALZ",
     "SELECT * FROM [Art_FeststellungDALZ]",
     {}},
    {"ArtRegelwerk",
     "SELECT * FROM [Art_Regelwerk]",
     {}},
    {"ArtProfil96",
     "SELECT ID, Name, IsybauID, HzuB, FQHID, `2006`, `96` FROM Art_Profil WHERE (`96` = True)",
     {}},
    {"ArtProfil06",
     "SELECT ID, Name, IsybauID, HzuB, FQHID, `2006`, `96` FROM Art_Profil WHERE (`2006` = True)",
     {}},
    {"ArtKanal96",
     "SELECT ID, Kuerzel, Bezeichnung, `96`, `2006` FROM Art_Kanal WHERE `96` = True",
     {}},
    {"ArtKanal06",
     "SELECT ID, Kuerzel, Bezeichnung, `96`, `2006` FROM Art_Kanal WHERE `2006` = True",
     {}},
    {"ArtMaterial96",
     "SELECT ID, Kuerzel, Bezeichnung, `96`, `2006` FROM Art_Material WHERE `96` = True",
     {}},
    {"ArtMaterial06",
     "SELECT ID, Kuerzel, Bezeichnung, `96`, `2006` FROM Art_Material WHERE `2006` = True",
     {}},
    {"ArtMedium96",
     "SELECT ID, Medium, `96`, `2006` FROM Art_Medium WHERE `96` = True",
     {}},
    {"ArtMedium06",
     "SELECT ID, Medium, `96`, `2006` FROM Art_Medium WHERE `2006` = True",
     {}},
    {"ArtSchachtbereich",
     "SELECT * FROM [Art_Schachtbereich]",
     {}},
    {"ArtBezugsptVert",
     "SELECT * FROM [Art_BezugspunktVertikal]",
     {}},
    {"ArtBezugsptHoriz",
     "SELECT * FROM [Art_BezugspunktHorizontal]",
     {}},
    {"ArtInspektionsart",
     "SELECT * FROM [Art_Inspektionsart]",
     {}},
    {"ArtBezugspLage",
     "SELECT * FROM [Art_BezugspunktLage]",
     {}},
    {"ArtAbwBesPflicht",
     "SELECT * FROM [Art_AbwBesPflicht]",
     {}},
    {"ArtZustaendigkeit",
     "SELECT * FROM [Art_Zustaendigkeit]",
     {}},
    {"ArtSchutzzone96",
     "SELECT Schutzzone, ID, `2006`, `96_01` FROM Art_Schutzzone WHERE (`96_01` = True)",
     {}},
    {"ArtSchutzzone06",
     "SELECT Schutzzone, ID, `2006`, `96_01` FROM Art_Schutzzone WHERE (`2006` = True)",
     {}},
    {"TreeLiegenschaft",
     "SELECT ID, Liegenschaft AS Name FROM Liegenschaft ORDER BY Liegenschaft",
     {}},
    {"TreeUntersuchung",
     "SELECT ID, LiegenID AS ParentID, Untersuchung.Name & \" \" &  IIF(IsNull(VersionsNr),\"\", IIF(VersionsNr = '0196', \"(01/96)\",  IIF(VersionsNr = '0601',\"(06/01)\", IIF(VersionsNr = '2006' AND Kodierung = 7,\"(2013-Kod. 7)\", IIF(VersionsNr = '2006',\"(2006)\",\"(unbek. Version)\"))))) as Name FROM Untersuchung WHERE (LiegenID = ParentID) ORDER BY Name",
     {"ParentID"}},
    {"TreeUHaltung",
     "SELECT Zustand.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name + ' (' + Zustand.InspRichtung + ')' AS Name, Anlagentyp FROM UHaltung, Zustand WHERE UHaltung.ID = Zustand.UHaltungID AND (UHaltung.UntersuchungID = ParParentID) AND UHaltung.Anlagentyp = 1 ORDER BY Name",
     {"ParParentID"}},
    {"TreeLeitungen",
     "SELECT Zustand.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name + ' (' + Zustand.InspRichtung + ')' AS Name, Anlagentyp FROM UHaltung, Zustand WHERE UHaltung.ID = Zustand.UHaltungID AND (UHaltung.UntersuchungID = ParParentID) AND UHaltung.Anlagentyp = 2 ORDER BY Name",
     {"ParParentID"}},
    {"TreeUSchacht",
     "SELECT USchacht.ID AS ID, USchacht.UntersuchungID AS ParentID, USchacht.Name AS Name FROM USchacht WHERE USchacht.UntersuchungID = ParParentID ORDER BY Name",
     {"ParParentID"}},
    {"TreeInspektion",
     "SELECT Inspektion.ID, Inspektion.ZustandID AS ParentID, Kuerzel.Kuerzel + ' (' + IIF(IsNull(Inspektion.Stationierung),\"<NULL>\",CStr(Inspektion.Stationierung)) + ')' AS Name FROM Inspektion, Kuerzel WHERE Inspektion.KuerzelID = Kuerzel.ID AND (Inspektion.ZustandID = ParParentID) ORDER BY Inspektion.Stationierung ASC, Inspektion.TmcStd ASC, Inspektion.TmcMin ASC, Inspektion.TmcSec ASC, Inspektion.TmcVollHalb ASC, Inspektion.KuerzelID ASC",
     {"ParParentID"}},
    {"TreeInspektionSchacht",
     "SELECT Inspektion_Schacht.ID, Zustand_Schacht.USchachtID AS ParentID, [Kuerzel_Schacht].[Kuerzel]+' ('+IIf(IsNull([Inspektion_Schacht].[Stationierung]),\"-\",CStr([Inspektion_Schacht].[Stationierung]))+')' AS Name, Inspektion_Schacht.Stationierung FROM Zustand_Schacht INNER JOIN (Kuerzel_Schacht INNER JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID WHERE (((Zustand_Schacht.USchachtID)=[ParParentID])) ORDER BY Zustand_Schacht.USchachtID, Inspektion_Schacht.Stationierung, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, Inspektion_Schacht.TmcSec, Inspektion_Schacht.Kuerzel_SchachtID;",
     {"ParParentID"}},
    {"GridLiegenschaft",
     "SELECT Liegenschaft.ID AS ID,0 AS ParentID,  Liegenschaft.Liegenschaft AS Name,Liegenschaft.LKennummer AS [Kennnummer], Liegenschaft.LiegenschaftNr AS Nummer, Liegenschaft.Nutzer AS Nutzer, Liegenschaft.AenderungDatum as [Letzte Änderung], Count(Untersuchung.ID) AS Untersuchungen FROM Liegenschaft LEFT JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID GROUP BY Liegenschaft.ID, Liegenschaft.LKennummer, Liegenschaft.Liegenschaft, Liegenschaft.LiegenschaftNr, Liegenschaft.Nutzer, Liegenschaft.AenderungDatum",
     {}},
    {"GridUntersuchung",
     "SELECT Untersuchung.ID, Untersuchung.LiegenID AS ParentID, Untersuchung.Name, Min(Untersuchungstag.UtagDatum) AS [Erster Untersuchungstag], Max(Untersuchungstag.UtagDatum) AS [Letzter Untersuchungstag], Untersuchung.Bemerkung, Untersuchung.Bildverzeichnis FROM ((Untersuchung LEFT JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) LEFT JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) LEFT JOIN Untersuchungstag ON Zustand.UntersuchungstagID = Untersuchungstag.ID GROUP BY Untersuchung.ID, Untersuchung.LiegenID, Untersuchung.Name, Untersuchung.Bemerkung, Untersuchung.Bildverzeichnis HAVING (((Untersuchung.LiegenID)=ParParentId));",
     {"ParParentId"}},
    {"GridUHaltung",
     "SELECT Zustand.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name, Zustand.InspRichtung AS Richtung, Count(Inspektion.KuerzelID) AS Inspektionstexte, UHaltung.Strasse, UHaltung.SchachtOben AS [Schacht Oben], UHaltung.SchachtUnten AS [Schacht Unten], Art_Kanal.Kuerzel AS Kanalart, UHaltung.Laenge AS Länge, Art_Profil.Name AS Profil, UHaltung.Profilhoehe AS Profilhöhe, UHaltung.Profilbreite, Art_Material.Kuerzel AS Material, UHaltung.HKlasseA AS [HKlasse auto], UHaltung.HKlasseM AS [HKlasse man], UHaltung.MaxSchaden AS [maßg Schaden], UHaltung.vorlaufigeHzahl, UHaltung.SchLaengeZpunkte, UHaltung.SchDichteZpunkte, UHaltung.GWStandZpunkte, UHaltung.UntergrundZpunkte, UHaltung.SchutzZoneZpunkte, UHaltung.MediumZpunkte, UHaltung.SummeZpunkte, UHaltung.endgultigeHzahl, UHaltung.BewertDatum FROM (Art_Profil RIGHT JOIN (Art_Material RIGHT JOIN (Art_Kanal RIGHT JOIN UHaltung ON Art_Kanal.ID = UHaltung.KanalartID) ON Art_Material.ID = UHaltung.MaterialID) ON Art_Profil.ID = UHaltung.ProfilartID) LEFT JOIN (Zustand LEFT JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID) ON UHaltung.ID = Zustand.UHaltungID GROUP BY Zustand.ID, UHaltung.UntersuchungID, UHaltung.Name, Zustand.InspRichtung, UHaltung.Strasse, UHaltung.SchachtOben, UHaltung.SchachtUnten, Art_Kanal.Kuerzel, UHaltung.Laenge, Art_Profil.Name, UHaltung.Profilhoehe, UHaltung.Profilbreite, Art_Material.Kuerzel, UHaltung.HKlasseA, UHaltung.HKlasseM, UHaltung.MaxSchaden, UHaltung.vorlaufigeHzahl, UHaltung.SchLaengeZpunkte, UHaltung.SchDichteZpunkte, UHaltung.GWStandZpunkte, UHaltung.UntergrundZpunkte, UHaltung.SchutzZoneZpunkte, UHaltung.MediumZpunkte, UHaltung.SummeZpunkte, UHaltung.endgultigeHzahl, UHaltung.BewertDatum, UHaltung.Anlagentyp HAVING (((UHaltung.UntersuchungID)=ParParentId) AND ((UHaltung.Anlagentyp)=1)) ORDER BY UHaltung.Name;",
     {"ParParentId"}},
    {"GridLeitung",
     "SELECT Zustand.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name, Zustand.InspRichtung AS Richtung, Count(Inspektion.KuerzelID) AS Inspektionstexte, UHaltung.Strasse, UHaltung.SchachtOben AS [Schacht Oben], UHaltung.SchachtUnten AS [Schacht Unten], Art_Kanal.Kuerzel AS Kanalart, UHaltung.Laenge AS Länge, Art_Profil.Name AS Profil, UHaltung.Profilhoehe AS Profilhöhe, UHaltung.Profilbreite, Art_Material.Kuerzel AS Material, UHaltung.HKlasseA AS [HKlasse auto], UHaltung.HKlasseM AS [HKlasse man], UHaltung.MaxSchaden, UHaltung.vorlaufigeHzahl, UHaltung.SchLaengeZpunkte, UHaltung.SchDichteZpunkte, UHaltung.GWStandZpunkte, UHaltung.UntergrundZpunkte, UHaltung.SchutzZoneZpunkte, UHaltung.MediumZpunkte, UHaltung.SummeZpunkte, UHaltung.endgultigeHzahl, UHaltung.BewertDatum, UHaltung.Anlagentyp FROM (Art_Profil RIGHT JOIN (Art_Material RIGHT JOIN (Art_Kanal RIGHT JOIN ((UHaltung LEFT JOIN Inspektion AS Inspektion_1 ON UHaltung.maxSchadenID = Inspektion_1.ID) LEFT JOIN Kuerzel ON Inspektion_1.KuerzelID = Kuerzel.ID) ON Art_Kanal.ID = UHaltung.KanalartID) ON Art_Material.ID = UHaltung.MaterialID) ON Art_Profil.ID = UHaltung.ProfilartID) LEFT JOIN (Zustand LEFT JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID) ON UHaltung.ID = Zustand.UHaltungID GROUP BY Zustand.ID, UHaltung.UntersuchungID, UHaltung.Name, Zustand.InspRichtung, UHaltung.Strasse, UHaltung.SchachtOben, UHaltung.SchachtUnten, Art_Kanal.Kuerzel, UHaltung.Laenge, Art_Profil.Name, UHaltung.Profilhoehe, UHaltung.Profilbreite, Art_Material.Kuerzel, UHaltung.HKlasseA, UHaltung.HKlasseM, UHaltung.MaxSchaden, UHaltung.vorlaufigeHzahl, UHaltung.SchLaengeZpunkte, UHaltung.SchDichteZpunkte, UHaltung.GWStandZpunkte, UHaltung.UntergrundZpunkte, UHaltung.SchutzZoneZpunkte, UHaltung.MediumZpunkte, UHaltung.SummeZpunkte, UHaltung.endgultigeHzahl, UHaltung.BewertDatum, UHaltung.Anlagentyp HAVING (((UHaltung.UntersuchungID)=ParParentId) AND ((UHaltung.Anlagentyp)=2)) ORDER BY UHaltung.Name;",
     {"ParParentId"}},
    {"GridUSchacht",
     "SELECT USchacht.ID, USchacht.UntersuchungID AS ParentID, USchacht.Name, Count(Inspektion_Schacht.Kuerzel_SchachtID) AS Inspektionstexte, USchacht.SKlasseA AS [Klasse auto], USchacht.SKlasseM AS [Klasse man], USchacht.MaxSchaden, USchacht.vorlaufigeSzahl, USchacht.SchadensanzahlZpunkte, USchacht.GWStandZpunkte, USchacht.UntergrundZpunkte, USchacht.SchutzZoneZpunkte, USchacht.MediumZpunkte, USchacht.SummeZpunkte, USchacht.endgultigeSzahl, USchacht.BewertDatum FROM USchacht LEFT JOIN (Zustand_Schacht LEFT JOIN Inspektion_Schacht ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID) ON USchacht.ID = Zustand_Schacht.USchachtID GROUP BY USchacht.ID, USchacht.UntersuchungID, USchacht.Name, USchacht.SKlasseA, USchacht.SKlasseM, USchacht.MaxSchaden, USchacht.vorlaufigeSzahl, USchacht.SchadensanzahlZpunkte, USchacht.GWStandZpunkte, USchacht.UntergrundZpunkte, USchacht.SchutzZoneZpunkte, USchacht.MediumZpunkte, USchacht.SummeZpunkte, USchacht.endgultigeSzahl, USchacht.BewertDatum HAVING (((USchacht.UntersuchungID)=ParParentId)) ORDER BY USchacht.Name;",
     {"ParParentId"}},
    {"GridInspektion",
     "SELECT Inspektion.ID AS ID, Inspektion.ZustandID AS ParentID, Kuerzel.Kuerzel AS Kürzel, Inspektion.Stationierung AS Station, Kuerzel.Langtext, Inspektion.NumZusatz1 AS Zusatz1, Kuerzel.DimNumZusatz1 AS Dim1, Inspektion.NumZusatz2 AS Zusatz2, Kuerzel.DimNumZusatz2 AS Dim2, Inspektion.Schadensklasse, Inspektion.Streckenschaden, Inspektion.StreckenschadenNr, Inspektion.BildDatei AS Bilddatei, Inspektion.Bemerkung FROM Kuerzel RIGHT JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID WHERE (((Inspektion.ZustandID)=ParParentId) AND ((Inspektion.KuerzelID)=[Kuerzel].[ID])) ORDER BY Inspektion.Stationierung, Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, Inspektion.TmcVollHalb, Inspektion.KuerzelID;",
     {"ParParentId"}},
    {"GridInspektionSchacht",
     "SELECT Inspektion_Schacht.ID, Zustand_Schacht.USchachtID AS ParentID, Kuerzel_Schacht.Kuerzel AS Kürzel, Inspektion_Schacht.Stationierung AS Station, Inspektion_Schacht.Schachtbereich AS Bereich, Kuerzel_Schacht.Langtext, Inspektion_Schacht.NumZusatz AS Zusatz1, Kuerzel_Schacht.DimNumZusatz AS Dim1, Inspektion_Schacht.TextzusatzID AS Zusatz2, Kuerzel_Schacht.DimNumZusatz2 AS Dim2, Inspektion_Schacht.Schadensklasse, Inspektion_Schacht.Streckenschaden, Inspektion_Schacht.StreckenschadenNr, Inspektion_Schacht.BildDatei AS Bilddatei, Inspektion_Schacht.Bemerkung FROM Zustand_Schacht INNER JOIN (Kuerzel_Schacht RIGHT JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID WHERE (((Zustand_Schacht.USchachtID)=ParParentId)) ORDER BY Inspektion_Schacht.Stationierung, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, Inspektion_Schacht.TmcSec, Inspektion_Schacht.Kuerzel_SchachtID;",
     {"ParParentId"}},
    {"GridAnzahlHaltungenSchächte",
     "SELECT 0 AS DummyID, AnzahlSchaechteProUntersuchung.ID, AnzahlHaltungenProUntersuchung.Anzahl AS Haltungen, AnzahlLeitungenProUntersuchung.Anzahl AS Leitungen, AnzahlSchaechteProUntersuchung.Anzahl AS Schächte FROM (AnzahlHaltungenProUntersuchung INNER JOIN AnzahlSchaechteProUntersuchung ON AnzahlHaltungenProUntersuchung.ID = AnzahlSchaechteProUntersuchung.ID) INNER JOIN AnzahlLeitungenProUntersuchung ON AnzahlSchaechteProUntersuchung.ID = AnzahlLeitungenProUntersuchung.ID WHERE (((AnzahlSchaechteProUntersuchung.ID)=ParUntersuchungID));",
     {"ParUntersuchungID"}},
    {"FullLiegenschaftName",
     "SELECT ID, Liegenschaft as FullName FROM Liegenschaft",
     {}},
    {"FullUntersuchungName",
     "SELECT Untersuchung.ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name AS FullName FROM Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID",
     {}},
    {"FullUntersuchungstagName",
     "SELECT Untersuchungstag.ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/'+Format( Untersuchungstag.UtagDatum,\"dd.mm.yyyy\")+' '+IIF(IsNull(Untersuchungstag.Firma), '<FEHLT>',Untersuchungstag.Firma) AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN Untersuchungstag ON Untersuchung.ID = Untersuchungstag.UntersuchungID",
     {}},
    {"FullHaltungName",
     "SELECT UHaltung.ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/Haltung:'+UHaltung.Name AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID",
     {}},
    {"FullZustandName",
     "SELECT Zustand.ID AS ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/'+UHaltung.Name+'/'+Zustand.InspRichtung AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) ON Untersuchung.ID = UHaltung.UntersuchungID",
     {}},
    {"FullInspektionstextName",
     "SELECT Inspektion.ID AS ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/'+UHaltung.Name+'/'+Zustand.InspRichtung+'/'+IIF(IsNull(Kuerzel.Kuerzel),\"<NULL>\",Kuerzel.Kuerzel)+' ('+IIF(IsNull(Inspektion.Stationierung),\"<NULL>\",CStr(Inspektion.Stationierung))+')' AS FullName FROM ((Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) ON Untersuchung.ID = UHaltung.UntersuchungID) INNER JOIN (Kuerzel RIGHT JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID) ON Zustand.ID = Inspektion.ZustandID",
     {}},
    {"FullSchachtName",
     "SELECT USchacht.ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/Schacht:'+USchacht.Name AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID",
     {}},
    {"FullZustand_SchachtName",
     "SELECT Zustand_Schacht.ID AS Id, Liegenschaft.Liegenschaft + '/' + Untersuchung.Name + '/' + USchacht.Name AS FullName FROM Liegenschaft INNER JOIN (Untersuchung INNER JOIN (USchacht INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) ON Untersuchung.ID = USchacht.UntersuchungID) ON Liegenschaft.ID = Untersuchung.LiegenID",
     {}},
    {"FullInspektionsText_SchachtName",
     "SELECT Inspektion_Schacht.ID, [Liegenschaft].[Liegenschaft]+'/'+[Untersuchung].[Name]+'/'+[USchacht].[Name]+'/'+IIf(IsNull([Kuerzel_Schacht].[Kuerzel]),\"<NULL>\",[Kuerzel_Schacht].[Kuerzel])+' ('+IIf(IsNull([Inspektion_Schacht].[Stationierung]),\"<NULL>\",CStr([Inspektion_Schacht].[Stationierung]))+')' AS FullName FROM (((Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID) INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) INNER JOIN (Kuerzel_Schacht RIGHT JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID;",
     {}},
    {"FullHaltungNameByAuswahl",
     "SELECT Auswahl.ID, UHaltung.ID AS HaltungID, Liegenschaft.Liegenschaft + '/' + Untersuchung.Name + '/' + UHaltung.Name AS FullName FROM ((Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) INNER JOIN (Auswahl INNER JOIN AuswahlHaltung ON Auswahl.ID = AuswahlHaltung.AuswahlID) ON UHaltung.ID = AuswahlHaltung.HaltungID WHERE Auswahl.ID = ParAuswahlID ORDER BY Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/'+UHaltung.Name",
     {"ParAuswahlID"}},
};

// Statements the program composes at run time, written with sample keys; the ones marked
// translateOnly name tables the fixture does not hold.
struct Composed {
    // Also UTF-8. There is no separate name, so this text identifies the case in the test name and
    // in failure output. Keys are written as literals, so the translation must find no parameters
    // in it.
    const char* jet;
    // When true, the test ends after translation and the parameter check, and nothing is executed.
    // The ALTER TABLE entry is marked although its table is there: other entries run against
    // Untersuchung read Kodierung, the column it would add. Entries written with the text alone
    // keep the default false and are run.
    bool translateOnly = false;
};

// The spelling varies between entries and the translation has to cope with it:
// IsyBau01BewertungsMatrix and Isybau01BewertungsMatrix, ID and Id, ZUstand, DELETE * FROM, & and
// + for joining text, Mid, chr and Cstr. The DELETE entries really change the data, which the
// rollback after each test undoes. Test names contain the position in this array, so inserting an
// entry renames the tests of all entries after it; appending does not.
const Composed kComposed[] = {
    {"SELECT * FROM Variablen WHERE Variable = 'DatenbankVersion'"},
    {"ALTER TABLE Untersuchung ADD Kodierung int", true},
    {"SELECT * FROM Untersuchung WHERE Kodierung is null"},
    {"SELECT * FROM Kuerzel WHERE Version = 1 and Bewertbar = true and Kuerzel LIKE 'SO-%'"},
    {"SELECT * FROM IsyBau01BewertungsMatrix WHERE Reihenfolge = 1180 AND Stelle1 = 'S' AND Stelle2 = 'N'"},
    {"SELECT * FROM Kuerzel WHERE Kuerzel like 'C%' AND Version = 2 AND NumZusatz1 = false"},
    {"SELECT * FROM IsyBau01BewertungsMatrix WHERE Reihenfolge = 850"},
    {"SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like 'VA%'"},
    {"SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like 'V-%'"},
    {"SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like 'VC%'"},
    {"SELECT * FROM [KuerzelInfo] WHERE Zeichen = 'R' AND Stelle = 7"},
    {"SELECT * FROM [KuerzelInfo] WHERE Zeichen = 'u' AND Stelle = 7"},
    {"SELECT * FROM Art_Medium Where ID=0"},
    {"SELECT * FROM Liegenschaft"},
    {"SELECT * from TabellenID ORDER BY ID"},
    {"SELECT MAX(ID) as MaxID FROM Liegenschaft"},
    {"SELECT * FROM UHaltung WHERE Id = 100"},
    {"DELETE * FROM AuswahlHaltung WHERE AuswahlID=1"},
    {"DELETE * FROM FilmOffsets WHERE FilmId =5 "},
    {"DELETE * FROM FehlerLog"},
    {"DELETE * FROM FehlerLog WHERE ImDateiID IS NULL"},
    {"SELECT * FROM AuswahlHaltung WHERE AuswahlID=1"},
    {"SELECT UHaltung.ID, Untersuchung.VersionsNr FROM Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID WHERE UHaltung.ID = 100"},
    {"SELECT Untersuchung.VersionsNr, Zustand.ID FROM (Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE (((Zustand.ID)=200));"},
    {"SELECT Untersuchung.ID, Untersuchung.VersionsNr From Untersuchung WHERE (((Untersuchung.ID)=10))"},
    {"SELECT ID FROM Zustand WHERE UHaltungID=100"},
    {"SELECT ID FROM Zustand_Schacht WHERE USchachtID=400"},
    {"SELECT * FROM Inspektion WHERE ZustandId = 200"},
    {"SELECT Zustand.ID, UHaltung.UntersuchungID FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE (((Zustand.ID)=200));"},
    {"SELECT Bemerkung FROM Inspektion WHERE Id =301"},
    {"SELECT * FROM Zustand WHERE Id = 200"},
    {"SELECT * FROM Inspektion WHERE ZustandId = 200 ORDER BY Stationierung ASC, TmcStd ASC, TmcMin ASC, TmcSec ASC,TmcVollHalb ASC, KuerzelID ASC"},
    {"SELECT * FROM [Info-NumZusatzSchacht] WHERE KuerzelId =700"},
    {"SELECT Bemerkung FROM Inspektion_Schacht WHERE Id =600"},
    {"SELECT DISTINCT Inspektion_Schacht.Zustand_SchachtID as ID From Inspektion_Schacht"},
    {"SELECT * FROM Zustand_Schacht WHERE Id = 500"},
    {"SELECT DISTINCT Inspektion.ZustandID as ID From Inspektion"},
    {"SELECT * FROM Zustand WHERE UHaltungId = 100"},
    {"SELECT * FROM Inspektion WHERE Streckenschaden = 'E' AND StreckenschadenNr = 1 AND ZustandId = 202"},
    {"SELECT * FROM Isybau96BewertungMatrix ORDER BY Reihenfolge", true},
    {"SELECT * FROM Isybau01BewertungsMatrix ORDER BY Reihenfolge"},
    {"SELECT * FROM Isbau96BewertungVorlHZahl", true},
    {"SELECT * FROM Isybau96BewertungEndglHZahl", true},
    {"SELECT * FROM Isybau96BewertungSchadenslaenge", true},
    {"SELECT * FROM Isybau96BewertungSchadensdichte ORDER BY Zusatzpunkte", true},
    {"SELECT * FROM Isybau96SBewertungMatrix", true},
    {"SELECT * FROM Isbau96SBewertungVorlSZahl", true},
    {"SELECT * FROM Isybau06BewertungsMatrixB ORDER BY Reihenfolge", true},
    {"SELECT * FROM Isybau06SBewertungsMatrixD ORDER BY Reihenfolge", true},
    {"SELECT Id, Kuerzel FROM Kuerzel WHERE Version = 3"},
    {"SELECT Id, Kuerzel FROM Kuerzel_Schacht WHERE Version = 3 ORDER BY Kuerzel ASC"},
    {"SELECT Untersuchung.ID,Untersuchung.ID, Count(USchacht.ID) AS Haltungen, Count(USchacht.ID) AS Leitungen, Count(USchacht.ID) AS Schächte FROM Untersuchung LEFT JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID GROUP BY Untersuchung.ID HAVING (((Untersuchung.ID)= 10))"},
    {"SELECT UHaltung.UntersuchungID, Count(UHaltung.ID) AS [Anzahl], UHaltung.Anlagentyp FROM Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID GROUP BY UHaltung.UntersuchungID, UHaltung.Anlagentyp HAVING (((UHaltung.UntersuchungID)=10) AND ((UHaltung.Anlagentyp)= 1))"},
    {"SELECT * FROM Untersuchung WHERE ID = 10"},
    {"SELECT UHaltung.UntersuchungID, Untersuchung.VersionsNr, Zustand.ID FROM (Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE (((Zustand.ID)= 200))"},
    {"SELECT USchacht.UntersuchungID, Untersuchung.VersionsNr, USchacht.ID FROM Untersuchung INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID WHERE (((USchacht.ID)= 400))"},
    {"SELECT ID, -1 AS ParentID, Liegenschaft AS Liegenschaftsname FROM Liegenschaft"},
    {"SELECT ID, LiegenID AS ParentID, Name AS Untersuchungsname FROM Untersuchung"},
    {"SELECT Zustand.ID AS ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name + ' ('+ZUstand.InspRichtung+')' AS Haltungsname, Anlagentyp FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID"},
    {"SELECT USchacht.ID AS ID, USchacht.UntersuchungID AS ParentID, USchacht.Name AS Schachtname FROM USchacht"},
    {"SELECT Inspektion.ID AS ID, Inspektion.ZustandID AS ParentID, Kuerzel.Kuerzel +' ('+ Cstr(Inspektion.Stationierung)+')' AS Kürzel FROM Kuerzel INNER JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID WHERE Inspektion.Stationierung IS NOT NULL"},
    {"SELECT Inspektion_Schacht.ID AS ID, Zustand_Schacht.USchachtID AS ParentID, Kuerzel_Schacht.Kuerzel AS Kürzel FROM Zustand_Schacht INNER JOIN (Kuerzel_Schacht INNER JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID"},
    {"DELETE * FROM AuswahlHaltung WHERE AuswahlID=1 AND HaltungID IN (100,101)"},
    {"SELECT Inspektion.ID AS ID, Inspektion.ZustandID AS ParentID, Kuerzel.Kuerzel AS Kürzel, Inspektion.Stationierung AS Stationierung, Inspektion.NumZusatz1 AS [numerischer Zusatz 1], Inspektion.NumZusatz2 AS [numerischer Zusatz 2], Inspektion.Schadensklasse AS Schadenklasse, Inspektion.Streckenschaden AS Strechenschaden, Inspektion.StreckenschadenNr AS Streckenschadensnummer, Inspektion.Rissbreite AS Rißbreite, Inspektion.PositionVon AS [Position von], Inspektion.PositionBis AS [Position bis], Inspektion.BildDatei AS Bilddatei, Inspektion.BildMedium AS Bildmedium, Inspektion.TmcStd AS [Timecode Stunde / Videozähler], Inspektion.TmcMin AS [Timecode Minute], Inspektion.TmcSec AS [Timecode Sekunde], Inspektion.TmcVollHalb AS [Timecode Voll/Halb], Inspektion.Bemerkung AS Bemerkung, Inspektion.AenderungDatum AS Änderungsdatum, Inspektion.DatensatzOK AS OK FROM Kuerzel INNER JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID"},
    {"SELECT Liegenschaft.ID AS ID, 0 AS ParentID, Liegenschaft.Liegenschaft AS Name, Liegenschaft.VersionsNr AS Nummer, Liegenschaft.Aktenzeichen AS Aktenzeichen, Liegenschaft.Zustaendigkeit AS Zuständigkeit, Liegenschaft.ErstDatum AS Erstellungsdatum, Liegenschaft.Nutzer AS Nutzer, Liegenschaft.LKennummer AS Kennnummer, Liegenschaft.Bearbeitung AS Bearbeitung, Liegenschaft.TAM AS TAM, Liegenschaft.Dienststelle AS Dienststelle, Liegenschaft.BauamtsNr AS Bauamtsnummer, Liegenschaft.Bemerkung AS Bemerkung, Liegenschaft.AenderungDatum AS Änderungsdatum, Liegenschaft.DatensatzOK AS OK FROM Liegenschaft"},
    {"SELECT Untersuchung.ID AS ID, Untersuchung.LiegenID AS ParentID, Untersuchung.Name AS Name, Untersuchung.Bemerkung AS Bemerkung, Untersuchung.Bildverzeichnis AS Bildverzeichnis, Untersuchung.DatensatzOK AS OK FROM Untersuchung"},
    {"SELECT DISTINCT Mid(Kuerzel.Kuerzel, 1, 1) AS Stelle FROM Kuerzel WHERE Kuerzel.Steuer=FALSE AND Kuerzel.ID <> 1 AND Kuerzel.ID <> 15001 AND Kuerzel.Version = 1"},
    {"SELECT ID, Name FROM KuerzelGruppe"},
    {"SELECT DISTINCT Mid(Kuerzel.Kuerzel,2, 1) AS Stelle FROM Kuerzel WHERE Kuerzel.Kuerzel like 'B%' AND Kuerzel.Steuer=FALSE AND Kuerzel.Version = 1"},
    {"SELECT Kuerzel.Id, Kuerzel.Kuerzel & chr(9) &  Kuerzel.Langtext AS Steuerkuerzel FROM Kuerzel WHERE Kuerzel.Steuer=TRUE AND Kuerzel.Version = 1 AND Kuerzel.GruppeID=1"},
    {"SELECT ID, Kuerzel, Langtext AS ListText FROM Kuerzel_Schacht WHERE (((Kuerzel_Schacht.ID)<100)) ORDER BY Kuerzel"},
    {"SELECT NumZusatz as Id, NumZusatz as Kuerzel, Beschreibung AS ListText FROM [Info-NumZusatzSchacht] WHERE KuerzelId = 700"},
    {"SELECT ID, ID AS Kuerzel, Beschreibung AS ListText FROM Textzusatz_Schacht ORDER BY ID"},
    {"SELECT * FROM Untersuchung WHERE Id = 10"},
    {"SELECT Name FROM UHaltung WHERE UntersuchungId = 10 UNION SELECT Name FROM USchacht WHERE UntersuchungId = 10"},
    {"SELECT * FROM Art_Profil"},
    {"SELECT Variable AS Name, Wert FROM Variablen"},
    {"SELECT * FROM Zustand WHERE UHaltungID=100"},
    {"SELECT * FROM Untersuchungstag WHERE ID=20 OR ID=21"},
    {"SELECT * FROM Liegenschaft WHERE ID=1"},
    {"SELECT Inspektion.ID AS ID, Zustand.InspRichtung, Kuerzel.Kuerzel AS Kuerzel, Inspektion.Schadensklasse AS Schadensklasse, Inspektion.TmcStd AS TmcStd, Inspektion.TmcMin AS TmcMin, Inspektion.TmcSec AS TmcSec, Inspektion.TmcVollHalb AS TmcVollHalb, Inspektion.Stationierung AS Stationierung, Inspektion.NumZusatz1 AS NumZusatz1, Inspektion.NumZusatz2 AS NumZusatz2,Kuerzel.DimNumZusatz1 as Dim1, Kuerzel.DimNumZusatz2 as Dim2,Kuerzel.Langtext AS Langtext, Inspektion.Streckenschaden, Inspektion.StreckenschadenNr, Kuerzel.Steuer AS Steuer, Kuerzel.Farbe AS Farbe, Inspektion.Bemerkung AS Bemerkung FROM Zustand INNER JOIN (Kuerzel INNER JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID) ON Zustand.ID = Inspektion.ZustandID WHERE ZustandID=200 OR ZustandID=201 ORDER BY Zustand.InspRichtung, Inspektion.Stationierung, Inspektion.KuerzelID"},
    {"SELECT ID,UnterLaenge,InspRichtung FROM Zustand WHERE UHaltungID=100"},
    {"SELECT Film.Id, Film.UntersuchungId as ParentId, Film.Filmname, Film.Filmpfad FROM Film"},
    {"SELECT COUNT(HaltungID) AS Anzahl FROM AuswahlHaltung WHERE AuswahlID=1"},
    {"SELECT UHaltung.Name, Inspektion.KuerzelID, Inspektion.NumZusatz1 FROM (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) INNER JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID WHERE (((Inspektion.KuerzelID)=12682))"},
    {"SELECT Import.Datei, Import.Datum, Count(FehlerLog.Nummer) AS [Anzahl], Import.ID FROM Import LEFT JOIN FehlerLog ON Import.ID = FehlerLog.ImDateiID GROUP BY Import.ID, Import.Datei, Import.Datum"},
};
// clang-format on

void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

// Google Test finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Composed. Without it the framework would print the struct as raw bytes in failure
// messages and test listings.
void PrintTo(const Composed& c, std::ostream* os)
{
    *os << c.jet;
}

// Turns free text into something Google Test accepts as a test name, which may hold only ASCII
// letters, digits and underscores. "SELECT * FROM Liegenschaft" becomes
// "SELECT___FROM_Liegenschaft": the blank, the star and the next blank give one underscore each.
// The mapping is not reversible and different texts can give the same name, so the caller must
// provide uniqueness.
std::string testName(const char* text)
{
    std::string out;
    // Reads up to the terminating zero, so the text must not be null; an empty text gives an empty
    // name, which Google Test would refuse.
    for (const char* p = text; *p; ++p) {
        // std::isalnum is defined only for values of unsigned char and EOF. Where char is signed,
        // the UTF-8 bytes of an umlaut would be negative, and passing them on directly would be
        // undefined behaviour.
        const unsigned char c = static_cast<unsigned char>(*p);
        // Works byte by byte, so a character of several bytes yields several underscores: in the C
        // locale the two bytes of ä turn GridAnzahlHaltungenSchächte into
        // GridAnzahlHaltungenSch__chte. The cast back to char keeps both branches of the
        // conditional the same type.
        out += std::isalnum(c) ? char(c) : '_';
    }
    return out;
}

// Gives tests a project database that is built once per suite and restored after every test. Its
// own TEST_F cases, CatalogueCommand and ComposedStatement are separate suites, so each one
// creates and destroys its own database through the same static pointer; that works because suites
// run one after the other. Tests inside a suite share the database, and only the savepoint around
// each test keeps a DELETE in one from changing the rows another expects.
class Project : public ::testing::Test {
protected:
    // Runs once before the first test of a suite, not per test, so the database is not rebuilt for
    // every catalogue entry. SetUp and all test bodies rely on the pointer being set here.
    static void SetUpTestSuite() { s_db = std::make_unique<JetSqlDb>(); }
    // Destroys the database at the end of the suite and leaves the pointer null for the next one.
    // Without the reset, the last database would live on until static destruction, after main has
    // returned.
    static void TearDownTestSuite() { s_db.reset(); }
    // Marks the state to return to. The name must match the one in TearDown, and everything a test
    // executes on this database lies inside the savepoint.
    void SetUp() override { s_db->exec("SAVEPOINT catalogue_case"); }
    // Google Test calls this also when an ASSERT has ended the test body early, so a failing case
    // does not leave its changes behind for the following ones.
    void TearDown() override
    {
        // Undoes the changes made since SetUp but keeps the savepoint itself open, which is why
        // the release has to follow.
        s_db->exec("ROLLBACK TO catalogue_case");
        // Removes the savepoint, which is empty by now. Without this, every test would leave one
        // more nested savepoint open. The order matters: releasing first would keep the changes
        // and leave the rollback without a savepoint to return to.
        s_db->exec("RELEASE catalogue_case");
    }
    // Static because the suite-level functions are static and because Google Test creates a new
    // fixture object for each test; a normal member would not survive from one test to the next.
    static std::unique_ptr<JetSqlDb> s_db;
};

// The declaration in the class needs this single definition. The pointer starts out null and is
// filled by SetUpTestSuite.
std::unique_ptr<JetSqlDb> Project::s_db;

// Takes only WithParamInterface in addition to Project. TestWithParam would bring in a second
// ::testing::Test base besides the one inherited through Project and make the fixture ambiguous.
class CatalogueCommand : public Project, public ::testing::WithParamInterface<Command> {};
// A class of its own, because GetParam() has a single type per fixture. It also makes the composed
// statements a separate suite, with a database of their own.
class ComposedStatement : public Project, public ::testing::WithParamInterface<Composed> {};

// Takes one catalogue entry through the whole path: translate the Jet text, compare the reported
// parameters with the declared ones, bind a default to each and run the result. A failed
// translation ends the test, whereas a difference in the parameters is recorded and the statement
// is still run, so one run can show both problems.
TEST_P(CatalogueCommand, TranslatesAndOpensWithItsDefaults)
{
    const Command& c = GetParam();
    // Declared outside the assertion, because the macro puts its statement into a block of its own
    // and the result is needed afterwards.
    jetsql::Translation t;
    // Fatal on purpose: after an exception the translation would still be default-constructed and
    // the checks below would only produce misleading follow-up failures. The source text is added
    // to the message.
    ASSERT_NO_THROW(t = s_db->translate(QString::fromUtf8(c.jet))) << c.jet;
    // Both name lists are case-folded before comparing, since Jet does not distinguish case in
    // names. ZustandObenUnten gives "parhaltungid,parinsprichtung" here, whatever spelling the
    // translation hands back.
    QStringList expected;
    for (const char* p : c.parameters)
        expected << QString::fromUtf8(p).toCaseFolded();
    QStringList names;
    for (const QString& n : t.parameterNames)
        names << n.toCaseFolded();
    // Comparing the joined lists checks number, names and order in one step and shows both lists
    // on failure. The order counts because values are supplied as a plain list without names: the
    // key must reach ParHaltungID and the direction ParInspRichtung. Commands without parameters
    // compare two empty strings.
    EXPECT_EQ(names.join(',').toStdString(), expected.join(',').toStdString()) << t.sql.toStdString();
    // Built from the names the translation reported, not from the declared ones, so the number of
    // values fits the translated SQL even if the comparison above has failed. ZustandObenUnten
    // gets two texts "0", a command without parameters an empty list.
    QVariantList defaults;
    for (int i = 0; i < t.parameterNames.size(); ++i)
        defaults << QStringLiteral("0");
    // Execution problems are recognised by content: a returned row that begins with ERROR counts
    // as a failure. A data row whose first column began with that word would therefore fail the
    // test as well.
    const QStringList rows = s_db->sqlRows(t.sql, defaults);
    for (const QString& row : rows)
        ASSERT_FALSE(row.startsWith(QLatin1String("ERROR"))) << row.toStdString() << "\n"
                                                             << t.sql.toStdString();
    // Commands with parameters hold no rows when opened with their defaults.
    if (!c.parameters.empty() && t.returnsRows) {
        // Checked only for statements that return rows, so the DELETE commands are left out. The
        // key 0 matches nothing in the project data, and the grid commands with Count stay empty
        // too, because they group their rows: without a matching row there is no group, so not
        // even a line with a count of 0 appears.
        EXPECT_TRUE(rows.isEmpty()) << rows.join('\n').toStdString();
    }
}

// Creates one test per array element, so a new catalogue entry is covered without further code.
// The full name has the form
// Jet/CatalogueCommand.TranslatesAndOpensWithItsDefaults/TreeUntersuchung, which lets a single
// command be selected with a test filter.
INSTANTIATE_TEST_SUITE_P(Jet, CatalogueCommand, ::testing::ValuesIn(kCatalogue),
                         [](const ::testing::TestParamInfo<Command>& info) {
                             // Uses the command name without an index, so names stay stable when
                             // entries are moved, but two entries whose names become equal after
                             // testName() would stop the test program at start.
                             return testName(info.param.name);
                         });

// Differs from the catalogue test in that no values are bound, since the keys are part of the
// text. The rows themselves are not compared: a statement that finds nothing passes as long as it
// translates without parameters and runs.
TEST_P(ComposedStatement, TranslatesAndRuns)
{
    const Composed& c = GetParam();
    jetsql::Translation t;
    // Ends the test on an exception, so the checks below never look at an empty translation.
    ASSERT_NO_THROW(t = s_db->translate(QString::fromUtf8(c.jet))) << c.jet;
    // Jet treats a name it cannot resolve as a parameter. A column or alias that is not recognised
    // would therefore show up here by name, instead of surfacing later as an unbound value. This
    // check applies to the translateOnly entries as well.
    EXPECT_TRUE(t.parameterNames.isEmpty()) << t.parameterNames.join(',').toStdString() << "\n"
                                            << t.sql.toStdString();
    // Placed after the parameter check, so that entries which cannot be run here are still tested
    // as far as possible.
    if (c.translateOnly)
        return;
    // Also executes the DELETE entries, whose effect lasts only until TearDown. The first row that
    // begins with ERROR ends the test and prints the translated SQL, which is what is needed to
    // find the cause.
    for (const QString& row : s_db->sqlRows(t.sql))
        ASSERT_FALSE(row.startsWith(QLatin1String("ERROR"))) << row.toStdString() << "\n"
                                                             << t.sql.toStdString();
}

// The index in the test name is needed here, unlike for the catalogue, because these entries have
// no name of their own.
INSTANTIATE_TEST_SUITE_P(Jet, ComposedStatement, ::testing::ValuesIn(kComposed),
                         [](const ::testing::TestParamInfo<Composed>& info) {
                             // The zero-based index makes the name unique; the text is only there
                             // for the reader. Cut to 40 characters, the three [Info-NumZusatz]
                             // statements with 'VA%', 'V-%' and 'VC%' all read
                             // SELECT___FROM__Info_NumZusatz__WHERE_Kue and differ only by their
                             // prefixes 7, 8 and 9. The text is converted before it is cut, so no
                             // multi-byte character can be split, and a shorter text is taken
                             // whole.
                             return std::to_string(info.index) + "_" + testName(info.param.jet).substr(0, 40);
                         });

// Commands of the catalogue with real keys give the rows the explorer, table view and error texts
// rely on.
struct CommandRows {
    // Must match a name in kCatalogue exactly; an unknown one ends the test that uses it.
    const char* name;
    // Values in the order of the command's declared parameters; empty for commands that have none.
    // Numbers and texts are both in use: TreeUHaltung is given 10 and TreeLeitungen the text "10",
    // and both must find the rows of the same Untersuchung.
    QVariantList params;
    // One text per row, columns separated by | and null written as NULL. True appears as -1, as in
    // "1|KS|Schmutzwasser|-1|0". A number formatted by CStr has a decimal comma, while a plain
    // column has a point, so TreeInspektionSchacht gives both in one row: "600|400|DAA (1,5)|1.5".
    QStringList rows;
    // Makes the test sort both lists before comparing. Left false, the order in which the database
    // returns the rows is part of what is checked.
    bool anyOrder = false; // the statement has no ORDER BY
};

// Returns a pointer into the static array, so it stays valid for the whole run and must not be
// deleted. An unknown name gives null, which the caller has to handle before using the result.
const Command* command(const char* name)
{
    // The names are wrapped for the comparison because == on two const char pointers would compare
    // addresses, not text. Both sides are read in the same way, so GridAnzahlHaltungenSchächte
    // matches byte for byte. The first match wins.
    for (const Command& c : kCatalogue)
        if (QLatin1String(c.name) == QLatin1String(name))
            return &c;
    return nullptr;
}

// Runs all cases in a single test within one savepoint, so none of them may change data that a
// later one reads. Each case is looked up, translated, run with its keys and compared as a whole;
// a difference in rows is recorded and the remaining cases still run.
TEST_F(Project, CatalogueCommandsGiveTheirRows)
{
    // Several rows pin down Jet behaviour. "Übung " keeps its trailing blank: a null VersionsNr
    // adds an empty text after Name and " ". It also stands before Z4, and h2 before L1, which
    // plain byte order would not give. "u" finds the run stored with U. In TreeInspektionSchacht
    // the null Stationierung sorts first and shows as "-". GridAnzahlHaltungenSchächte counts two
    // Haltungen for key 10, although TreeUHaltung lists three runs, as H1 has two. GridUSchacht
    // keeps s2 with a count of 0 through its left joins.
    const CommandRows cases[] = {
        {"TreeUntersuchung", {1}, {"10|1|U1 (01/96)", "11|1|u2 (2013-Kod. 7)"}},
        {"TreeUntersuchung", {2}, {"12|2|Übung ", "13|2|Z4 (06/01)"}},
        {"TreeUHaltung", {10}, {"200|10|H1 (O)|1", "201|10|H1 (U)|1", "202|10|h2 (O)|1"}},
        {"TreeLeitungen", {QStringLiteral("10")}, {"203|10|L1 (O)|2"}},
        {"TreeInspektion", {200}, {"300|200|BAB (0)", "301|200|SO-A (12,5)"}},
        {"TreeInspektionSchacht", {400}, {"601|400|DBB (-)|NULL", "600|400|DAA (1,5)|1.5"}},
        {"ZustandObenUnten",
         {100, QStringLiteral("u")},
         {"201|100|21|U|NULL|12|K7|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0|NULL|NULL|NULL|NULL"}},
        {"Streckenschaden", {}, {"6|A|A - Anfang", "6|E|E - Ende", "6|NULL|ohne Zeichen"}},
        {"FullUntersuchungstagName",
         {},
         {"20|Kaserne Nord/U1/05.03.2007 Firma A", "21|Kaserne Nord/U1/05.03.2007 <FEHLT>",
          "22|Kaserne Nord/u2/03.05.2007 firma b"}},
        {"FullInspektionstextName",
         {},
         {"300|Kaserne Nord/U1/H1/O/BAB (0)", "301|Kaserne Nord/U1/H1/O/SO-A (12,5)",
          "302|Kaserne Nord/U1/H1/U/BAB (<NULL>)", "303|Kaserne Nord/U1/h2/O/CAA (3,25)"},
         true},
        {"FullHaltungNameByAuswahl", {1}, {"1|100|Kaserne Nord/U1/H1", "1|101|Kaserne Nord/U1/h2"}},
        {"GridAnzahlHaltungenSchächte", {10}, {"0|10|2|1|2"}},
        {"GridUSchacht",
         {10},
         {"400|10|S1|2|2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
          "401|10|s2|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}},
        {"Untersuchungsart", {}, {"1|TV|0"}},
        {"ArtKanal96", {}, {"1|KS|Schmutzwasser|-1|0"}},
        {"AuswahlObjVideoDialog",
         {},
         {"10|100|200|H1 (O)|Haltung|1|O", "10|100|201|H1 (U)|Haltung|1|U", "10|101|202|h2 (O)|Haltung|1|O",
          "10|102|203|L1 (O)|Leitung|2|O"}},
    };
    for (const CommandRows& c : cases) {
        const Command* cmd = command(c.name);
        // Ends the whole test, because the next line uses the pointer. It fails when a name in the
        // list above is misspelt or the catalogue entry has been renamed.
        ASSERT_TRUE(cmd) << c.name;
        // Only the SQL text is kept here. The parameter names are not compared again, as the
        // CatalogueCommand tests already do that for every entry.
        const QString sql = s_db->translate(QString::fromUtf8(cmd->jet)).sql;
        QStringList got = s_db->sqlRows(sql, c.params);
        QStringList expected = c.rows;
        // Sorting both sides in the same way removes the order but keeps the number of rows, so a
        // missing or doubled row is still noticed.
        if (c.anyOrder) {
            got.sort();
            expected.sort();
        }
        // Joined with line breaks, the rows are compared as one text, and Google Test can show a
        // difference line by line. An execution error needs no check of its own, since its ERROR
        // row would not equal the expected text. The command name is added because all cases share
        // one test.
        EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString()) << c.name << "\n"
                                                                                   << sql.toStdString();
    }
}

// Checks the grouping of the long GridUHaltung statement: one row per run, with the observations
// counted for that run and not for the whole Haltung. Only the leading columns are compared, so
// the remaining ones are not pinned down here.
TEST_F(Project, GridOfSectionsCountsObservationsPerRun)
{
    // The lookup result is used without a null check, so the catalogue must contain an entry with
    // exactly this name; renaming it means changing this line too.
    const QString sql = s_db->translate(QString::fromUtf8(command("GridUHaltung")->jet)).sql;
    // The key 10 selects the Untersuchung whose runs are 200 to 203. Run 203 belongs to L1 with
    // Anlagentyp 2, which the statement's HAVING leaves to GridLeitung, so three rows remain.
    QStringList rows = s_db->sqlRows(sql, {10});
    // Fatal because the rows are accessed by index below; with fewer than three, those accesses
    // would be out of range.
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    // Zustand.ID, ParentID, Name, Richtung, Inspektionstexte, ...
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("200|10|H1|O|2|")));
    // The same H1 as in the first row but the other direction, with only observation 302, whereas
    // run 200 has 300 and 301. A count over the whole Haltung would give 3 in both rows. The
    // closing | belongs to the check: without it, a count such as 12 would also match.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("201|10|H1|U|1|")));
    // The statement sorts by UHaltung.Name, so h2 comes after both rows of H1; its count of 1 is
    // observation 303.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("202|10|h2|O|1|")));
}

} // namespace
