-- Stored queries of the project file, written in SQLite SQL with built-in functions only, so the
-- file opens in any SQLite client.

-- Number of sections (AnlagenTyp 1), pipes (AnlagenTyp 2) and manholes of each survey. Every
-- survey has a row (Anzahl 0 when it has none), so that joining the three by ID keeps a survey
-- that lacks one of the kinds.
CREATE VIEW AnzahlHaltungenProUntersuchung AS
SELECT Untersuchung.ID AS ID,
       (SELECT COUNT(*) FROM UHaltung
         WHERE UHaltung.UntersuchungID = Untersuchung.ID AND UHaltung.AnlagenTyp = 1) AS Anzahl
FROM Untersuchung;

CREATE VIEW AnzahlLeitungenProUntersuchung AS
SELECT Untersuchung.ID AS ID,
       (SELECT COUNT(*) FROM UHaltung
         WHERE UHaltung.UntersuchungID = Untersuchung.ID AND UHaltung.AnlagenTyp = 2) AS Anzahl
FROM Untersuchung;

CREATE VIEW AnzahlSchaechteProUntersuchung AS
SELECT Untersuchung.ID AS ID,
       (SELECT COUNT(*) FROM USchacht WHERE USchacht.UntersuchungID = Untersuchung.ID) AS Anzahl
FROM Untersuchung;

-- One row per section inspection run (ID = Zustand.ID) with its length observation: the first
-- observation of the run whose code is "HL", in the observation order of the run; its NumZusatz1
-- holds the length. Runs without such an observation have Null in the observation columns.
CREATE VIEW "Inspektion Abfrage" AS
SELECT Zustand.ID AS ID,
       Zustand.UHaltungID AS UHaltungID,
       Zustand.InspRichtung AS InspRichtung,
       HL.ID AS InspektionID,
       HL.KuerzelID AS KuerzelID,
       HL.Stationierung AS Stationierung,
       HL.NumZusatz1 AS NumZusatz1
FROM Zustand
LEFT JOIN Inspektion AS HL ON HL.ID = (
    SELECT Inspektion.ID FROM Inspektion
    INNER JOIN Kuerzel ON Kuerzel.ID = Inspektion.KuerzelID
    WHERE Inspektion.ZustandID = Zustand.ID AND Kuerzel.Kuerzel = 'HL'
    ORDER BY Inspektion.Stationierung, Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec,
             Inspektion.TmcVollHalb, Inspektion.KuerzelID, Inspektion.AutoID
    LIMIT 1);

-- One row per section observation with the tape reference and time code of its run: the lines of
-- the video tape log. Observations whose code or survey day is missing are kept.
CREATE VIEW VideoProtokoll AS
SELECT UHaltung.UntersuchungID AS UntersuchungID,
       UHaltung.ID AS UHaltungID,
       Zustand.ID AS ZustandID,
       Inspektion.ID AS InspektionID,
       UHaltung.Anlagentyp AS Anlagentyp,
       UHaltung.Name AS Name,
       UHaltung.SchachtOben AS SchachtOben,
       UHaltung.SchachtUnten AS SchachtUnten,
       Zustand.InspRichtung AS InspRichtung,
       Zustand.VKassetteNr AS VKassetteNr,
       Untersuchungstag.UtagDatum AS UtagDatum,
       Inspektion.TmcStd AS TmcStd,
       Inspektion.TmcMin AS TmcMin,
       Inspektion.TmcSec AS TmcSec,
       Inspektion.TmcVollHalb AS TmcVollHalb,
       Inspektion.Stationierung AS Stationierung,
       Kuerzel.Kuerzel AS Kuerzel,
       Kuerzel.Langtext AS Langtext,
       Inspektion.Bemerkung AS Bemerkung
FROM UHaltung
INNER JOIN Zustand ON Zustand.UHaltungID = UHaltung.ID
INNER JOIN Inspektion ON Inspektion.ZustandID = Zustand.ID
LEFT JOIN Kuerzel ON Kuerzel.ID = Inspektion.KuerzelID
LEFT JOIN Untersuchungstag ON Untersuchungstag.ID = Zustand.UntersuchungstagID;
