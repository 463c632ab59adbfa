-- Survey data of a project: properties, surveys, survey days, sections, manholes, their inspection
-- runs and observations, films, selections, imports, the error log, project variables and the ID
-- counters.
--
-- Storage conventions (shared with the data layer): text columns VARCHAR(n) or TEXT with
-- COLLATE UNOCASE; INTEGER = 32-bit, SMALLINT = 16-bit, TINYINT = byte, DOUBLE, REAL = single;
-- BOOLEAN stored as -1/0; DATETIME stored as text "yyyy-MM-dd HH:mm:ss[.zzz]".
-- Keys are assigned by the program (table TabellenID) except FehlerLog.ID and Inspektion.AutoID.
-- ImportID: the import (table Import) that wrote the row; Null for a row entered by hand, and for
-- the runs and observations of files older than the column. The properties and surveys of such
-- files carry the first import of their records, or 0 where none is known: their imports took the
-- file's values, and still do.
-- The survey hierarchy is linked by foreign keys with ON DELETE CASCADE; connections must run
-- PRAGMA foreign_keys=ON.

CREATE TABLE Liegenschaft (
    ID INTEGER PRIMARY KEY,
    Liegenschaft VARCHAR(40) COLLATE UNOCASE,
    LiegenschaftNr VARCHAR(20) COLLATE UNOCASE,
    LKennummer VARCHAR(10) COLLATE UNOCASE,
    VersionsNr VARCHAR(4) COLLATE UNOCASE,
    Strasse VARCHAR(40) COLLATE UNOCASE,
    PLZ VARCHAR(5) COLLATE UNOCASE,
    Ort VARCHAR(40) COLLATE UNOCASE,
    LiegenschaftsNutzung VARCHAR(255) COLLATE UNOCASE,
    Nutzer VARCHAR(40) COLLATE UNOCASE,
    Nutzer_2006 INTEGER,
    Zustaendigkeit VARCHAR(10) COLLATE UNOCASE,
    DienststelleVerwaltend VARCHAR(40) COLLATE UNOCASE,
    Bearbeitung VARCHAR(40) COLLATE UNOCASE,
    TAM VARCHAR(40) COLLATE UNOCASE,
    Dienststelle VARCHAR(40) COLLATE UNOCASE,
    BauamtsNr VARCHAR(5) COLLATE UNOCASE,
    Aktenzeichen VARCHAR(15) COLLATE UNOCASE,
    AbwBesPflicht INTEGER,
    Wasserbehoerde VARCHAR(40) COLLATE UNOCASE,
    EinlGenehmigung DATETIME,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    ErstDatum DATETIME,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN,
    -- system figures of the sections (section classifiers)
    Systemzahl DOUBLE,
    Systemklasse SMALLINT,
    SystemzahlMW DOUBLE,
    SystemklasseMW SMALLINT,
    SystemzahlRW DOUBLE,
    SystemklasseRW SMALLINT,
    SystemzahlSW DOUBLE,
    SystemklasseSW SMALLINT,
    AnzahlHaltungen INTEGER,
    GesamtLaenge DOUBLE,
    AnzahlHaltungenMW INTEGER,
    GesamtLaengeMW DOUBLE,
    AnzahlHaltungenRW INTEGER,
    GesamtLaengeRW DOUBLE,
    AnzahlHaltungenSW INTEGER,
    GesamtLaengeSW DOUBLE,
    -- system figures of the pipes (ISYBAU 2006 section classifier)
    SystemzahlL DOUBLE,
    SystemklasseL SMALLINT,
    AnzahlLeitungen INTEGER,
    GesamtLaengeL DOUBLE,
    SystemzahlMwL DOUBLE,
    SystemklasseMWL SMALLINT,
    AnzahlLeitungenMw INTEGER,
    GesamtLaengeMwL DOUBLE,
    SystemzahlRWL DOUBLE,
    SystemklasseRWL SMALLINT,
    AnzahlLeitungenRw INTEGER,
    GesamtLaengeRwL DOUBLE,
    SystemzahlSWL DOUBLE,
    SystemklasseSWL SMALLINT,
    AnzahlLeitungenSw INTEGER,
    GesamtLaengeSwL DOUBLE,
    -- system figures of the manholes (manhole classifiers)
    SystemzahlS DOUBLE,
    SystemklasseS SMALLINT,
    AnzahlSchaechte INTEGER,
    SystemzahlMWS DOUBLE,
    SystemklasseMWS SMALLINT,
    AnzahlSchaechteMW INTEGER,
    SystemzahlRWS DOUBLE,
    SystemklasseRWS SMALLINT,
    AnzahlSchaechteRW INTEGER,
    SystemzahlSWS DOUBLE,
    SystemklasseSWS SMALLINT,
    AnzahlSchaechteSW INTEGER,
    BewUntersuchung VARCHAR(50) COLLATE UNOCASE,
    ImportID INTEGER
);
CREATE INDEX Liegenschaft_Liegenschaft ON Liegenschaft (Liegenschaft);

CREATE TABLE Untersuchung (
    ID INTEGER PRIMARY KEY,
    LiegenID INTEGER REFERENCES Liegenschaft (ID) ON DELETE CASCADE,
    Name VARCHAR(50) COLLATE UNOCASE,
    VersionsNr VARCHAR(4) COLLATE UNOCASE,
    Kodierung SMALLINT,
    Regelwerk SMALLINT,
    Auftragsnummer VARCHAR(50) COLLATE UNOCASE,
    Auftragskennung VARCHAR(50) COLLATE UNOCASE,
    Auftragsdatum DATETIME,
    Auftragsart INTEGER,
    Auftragnehmer VARCHAR(100) COLLATE UNOCASE,
    Inspektionsort VARCHAR(100) COLLATE UNOCASE,
    Inspektionszweck INTEGER,
    InspektionsdatumEnde DATETIME,
    Systemname VARCHAR(50) COLLATE UNOCASE,
    Version VARCHAR(50) COLLATE UNOCASE,
    Bildverzeichnis VARCHAR(255) COLLATE UNOCASE,
    Videoverzeichnis VARCHAR(255) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN,
    ImportID INTEGER
);
CREATE INDEX Untersuchung_LiegenID ON Untersuchung (LiegenID, Name);
CREATE INDEX Untersuchung_Name ON Untersuchung (Name);

CREATE TABLE Untersuchungstag (
    ID INTEGER PRIMARY KEY,
    UntersuchungID INTEGER REFERENCES Untersuchung (ID) ON DELETE CASCADE,
    UtagDatum DATETIME,
    Firma VARCHAR(40) COLLATE UNOCASE,
    Ort VARCHAR(40) COLLATE UNOCASE,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN
);
CREATE INDEX Untersuchungstag_UntersuchungID ON Untersuchungstag (UntersuchungID, Firma, UtagDatum);

CREATE TABLE UHaltung (
    ID INTEGER PRIMARY KEY,
    UntersuchungID INTEGER REFERENCES Untersuchung (ID) ON DELETE CASCADE,
    Name VARCHAR(30) COLLATE UNOCASE,
    AnlagenTyp SMALLINT,
    SchachtOben VARCHAR(30) COLLATE UNOCASE,
    SchachtUnten VARCHAR(30) COLLATE UNOCASE,
    KnotenZulaufTypId INTEGER,
    KnotenAblaufTypId INTEGER,
    Strasse VARCHAR(40) COLLATE UNOCASE,
    StrasseKey VARCHAR(20) COLLATE UNOCASE,
    Ortsteil VARCHAR(40) COLLATE UNOCASE,
    OrtsteilKey VARCHAR(20) COLLATE UNOCASE,
    Laenge DOUBLE,
    LaengenTyp INTEGER,
    ProfilartID INTEGER,
    Profilhoehe DOUBLE,
    Profilbreite DOUBLE,
    HerkunftProfilId INTEGER,
    MaterialID INTEGER,
    HerkunftMaterialId INTEGER,
    InnenschutzID INTEGER,
    AuskleidungId INTEGER,
    KanalartID INTEGER,
    RegEinzRohrLaenge DOUBLE,
    MediumID INTEGER,
    SchutzzoneID INTEGER,
    UntergrundID INTEGER,
    GrundwasserstandID INTEGER,
    HKlasseA SMALLINT,
    HKlasseM SMALLINT,
    MaxSchaden VARCHAR(50) COLLATE UNOCASE,
    maxSchadenID INTEGER,
    MaxQuantifizierung DOUBLE,
    maxQuantifizierungId INTEGER,
    vorlaufigeHzahl DOUBLE,
    endgultigeHzahl DOUBLE,
    SchLaengeZpunkte DOUBLE,
    SchDichteZpunkte DOUBLE,
    GWStandZpunkte DOUBLE,
    UntergrundZpunkte DOUBLE,
    SchutzZoneZpunkte DOUBLE,
    MediumZpunkte DOUBLE,
    SummeZpunkte DOUBLE,
    BewertDatum DATETIME,
    VideoDatei VARCHAR(255) COLLATE UNOCASE,
    ImportID INTEGER,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN
);
CREATE INDEX UHaltung_UntersuchungID ON UHaltung (UntersuchungID, AnlagenTyp, Name);
CREATE INDEX UHaltung_Name ON UHaltung (Name);
CREATE INDEX UHaltung_ImportID ON UHaltung (ImportID);

CREATE TABLE Zustand (
    ID INTEGER PRIMARY KEY,
    UHaltungID INTEGER REFERENCES UHaltung (ID) ON DELETE CASCADE,
    UntersuchungstagID INTEGER,
    InspRichtung VARCHAR(1) COLLATE UNOCASE,
    UnterArt INTEGER,
    UnterLaenge DOUBLE,
    VKassetteNr VARCHAR(30) COLLATE UNOCASE,
    Untersucher VARCHAR(60) COLLATE UNOCASE,
    Uhrzeit DATETIME,
    Temperatur DOUBLE,
    WetterId INTEGER,
    WasserhaltungId INTEGER,
    VideoSpeicherMediumId INTEGER,
    Reinigung BOOLEAN,
    Inspektionsart INTEGER,
    BezugspunktLage INTEGER,
    ArtVideoAblReferenz INTEGER,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN,
    ImportID INTEGER
);
CREATE INDEX Zustand_UHaltungID ON Zustand (UHaltungID, InspRichtung);
CREATE INDEX Zustand_UntersuchungstagID ON Zustand (UntersuchungstagID);

CREATE TABLE Inspektion (
    ID INTEGER NOT NULL UNIQUE,
    ZustandID INTEGER REFERENCES Zustand (ID) ON DELETE CASCADE,
    KuerzelID INTEGER,
    Stationierung DOUBLE,
    TmcStd INTEGER,
    TmcMin INTEGER,
    TmcSec INTEGER,
    TmcVollHalb INTEGER,
    ArtPosition SMALLINT,
    NumZusatz1 DOUBLE,
    NumZusatz2 DOUBLE,
    TextZusatz1 VARCHAR(30) COLLATE UNOCASE,
    TextZusatz2 VARCHAR(30) COLLATE UNOCASE,
    Rissbreite DOUBLE,
    Streckenschaden VARCHAR(1) COLLATE UNOCASE,
    StreckenschadenNr VARCHAR(2) COLLATE UNOCASE,
    PositionVon DOUBLE,
    PositionBis DOUBLE,
    Verbindung BOOLEAN,
    GrundAbbruch VARCHAR(2) COLLATE UNOCASE,
    BezSanierung VARCHAR(5) COLLATE UNOCASE,
    BAKZustandSanierung VARCHAR(10) COLLATE UNOCASE,
    BALZustandSanierung VARCHAR(10) COLLATE UNOCASE,
    QZustandSanierung VARCHAR(4) COLLATE UNOCASE,
    RVerfahrenSanierung VARCHAR(1) COLLATE UNOCASE,
    BildDatei VARCHAR(255) COLLATE UNOCASE,
    BildMedium VARCHAR(5) COLLATE UNOCASE,
    BildNummer VARCHAR(20) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    Schadensklasse SMALLINT,
    Schadenszahl DOUBLE,
    SKBvAuto SMALLINT,
    SKBvManu SMALLINT,
    SKBeAuto SMALLINT,
    SKBeManu SMALLINT,
    SKDvAuto SMALLINT,
    SKDvManu SMALLINT,
    SKDeAuto SMALLINT,
    SKDeManu SMALLINT,
    SKSvAuto SMALLINT,
    SKSvManu SMALLINT,
    SKSeAuto SMALLINT,
    SKSeManu SMALLINT,
    SZBvAuto DOUBLE,
    SZBeAuto DOUBLE,
    SZBeManu DOUBLE,
    SZDvAuto DOUBLE,
    SZDeAuto DOUBLE,
    SZDeManu DOUBLE,
    SZSvAuto DOUBLE,
    SZSeAuto DOUBLE,
    SZSeManu DOUBLE,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN,
    -- insertion order, numbered by the database: the table's rowid, so a new row gets one more than
    -- the highest number in the table and the order of insertion is kept. ID, the key the program
    -- assigns and finds rows by, is a unique column of its own.
    AutoID INTEGER PRIMARY KEY,
    ImportID INTEGER
);
CREATE INDEX Inspektion_ZustandID ON Inspektion (ZustandID, Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, KuerzelID);
CREATE INDEX Inspektion_KuerzelID ON Inspektion (KuerzelID);

CREATE TABLE USchacht (
    ID INTEGER PRIMARY KEY,
    UntersuchungID INTEGER REFERENCES Untersuchung (ID) ON DELETE CASCADE,
    Name VARCHAR(30) COLLATE UNOCASE,
    Strasse VARCHAR(40) COLLATE UNOCASE,
    StrasseKey VARCHAR(20) COLLATE UNOCASE,
    Ortsteil VARCHAR(40) COLLATE UNOCASE,
    OrtsteilKey VARCHAR(20) COLLATE UNOCASE,
    Schachttiefe DOUBLE,
    KanalartID INTEGER,
    MaterialID INTEGER,
    InnenschutzID INTEGER,
    AuskleidungId INTEGER,
    MediumID INTEGER,
    SchutzzoneID INTEGER,
    UntergrundID INTEGER,
    GrundwasserstandID INTEGER,
    SKlasseA SMALLINT,
    SKlasseM SMALLINT,
    MaxSchaden VARCHAR(50) COLLATE UNOCASE,
    maxSchadenID INTEGER,
    MaxQuantifizierung DOUBLE,
    maxQuantifizierungId INTEGER,
    vorlaufigeSzahl DOUBLE,
    endgultigeSzahl DOUBLE,
    SchadensanzahlZpunkte DOUBLE,
    GWStandZpunkte DOUBLE,
    UntergrundZpunkte DOUBLE,
    SchutzZoneZpunkte DOUBLE,
    MediumZpunkte DOUBLE,
    SummeZpunkte DOUBLE,
    BewertDatum DATETIME,
    ImportID INTEGER,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN
);
CREATE INDEX USchacht_UntersuchungID ON USchacht (UntersuchungID, Name);
CREATE INDEX USchacht_Name ON USchacht (Name);
CREATE INDEX USchacht_ImportID ON USchacht (ImportID);

CREATE TABLE Zustand_Schacht (
    ID INTEGER PRIMARY KEY,
    USchachtID INTEGER REFERENCES USchacht (ID) ON DELETE CASCADE,
    UntersuchungstagID INTEGER,
    UnterArt INTEGER,
    VKassetteNr VARCHAR(30) COLLATE UNOCASE,
    Untersucher VARCHAR(60) COLLATE UNOCASE,
    Uhrzeit DATETIME,
    Temperatur DOUBLE,
    WetterId INTEGER,
    WasserhaltungId INTEGER,
    VideoSpeicherMediumId INTEGER,
    Reinigung BOOLEAN,
    BezugspunktVertikal INTEGER,
    BezugspunktHorizontal INTEGER,
    ArtVideoAblReferenz INTEGER,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN,
    ImportID INTEGER
);
CREATE INDEX Zustand_Schacht_USchachtID ON Zustand_Schacht (USchachtID);
CREATE INDEX Zustand_Schacht_UntersuchungstagID ON Zustand_Schacht (UntersuchungstagID);

CREATE TABLE Inspektion_Schacht (
    ID INTEGER PRIMARY KEY,
    Zustand_SchachtID INTEGER REFERENCES Zustand_Schacht (ID) ON DELETE CASCADE,
    Kuerzel_SchachtID INTEGER,
    Stationierung DOUBLE,
    Schachtbereich VARCHAR(10) COLLATE UNOCASE,
    TmcStd INTEGER,
    TmcMin INTEGER,
    TmcSec INTEGER,
    TmcVollHalb INTEGER,
    ArtPosition SMALLINT,
    NumZusatz DOUBLE,
    -- The text supplement (ISYBAU 96, 2001) or the second numeric supplement (ISYBAU 2006), which
    -- can be fractional: declared as a number with decimals so that it is never rounded.
    TextzusatzID DOUBLE,
    TextZusatz1 VARCHAR(30) COLLATE UNOCASE,
    TextZusatz2 VARCHAR(30) COLLATE UNOCASE,
    Rissbreite DOUBLE,
    Streckenschaden VARCHAR(1) COLLATE UNOCASE,
    StreckenschadenNr VARCHAR(2) COLLATE UNOCASE,
    PositionVon DOUBLE,
    PositionBis DOUBLE,
    Verbindung BOOLEAN,
    BezSanierung VARCHAR(5) COLLATE UNOCASE,
    DAKZustandSanierung VARCHAR(10) COLLATE UNOCASE,
    DALZustandSanierung VARCHAR(10) COLLATE UNOCASE,
    QZustandSanierung VARCHAR(4) COLLATE UNOCASE,
    KVerfahrenSanierung VARCHAR(1) COLLATE UNOCASE,
    BildDatei VARCHAR(255) COLLATE UNOCASE,
    BildMedium VARCHAR(5) COLLATE UNOCASE,
    BildNummer VARCHAR(20) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    Schadensklasse SMALLINT,
    Schadenszahl DOUBLE,
    SKBvAuto SMALLINT,
    SKBvManu SMALLINT,
    SKBeAuto SMALLINT,
    SKBeManu SMALLINT,
    SKDvAuto SMALLINT,
    SKDvManu SMALLINT,
    SKDeAuto SMALLINT,
    SKDeManu SMALLINT,
    SKSvAuto SMALLINT,
    SKSvManu SMALLINT,
    SKSeAuto SMALLINT,
    SKSeManu SMALLINT,
    SZBvAuto DOUBLE,
    SZBeAuto DOUBLE,
    SZBeManu DOUBLE,
    SZDvAuto DOUBLE,
    SZDeAuto DOUBLE,
    SZDeManu DOUBLE,
    SZSvAuto DOUBLE,
    SZSeAuto DOUBLE,
    SZSeManu DOUBLE,
    AenderungDatum DATETIME,
    DatensatzOK BOOLEAN,
    ImportID INTEGER
);
CREATE INDEX Inspektion_Schacht_Zustand_SchachtID ON Inspektion_Schacht (Zustand_SchachtID, Stationierung, TmcMin, TmcSec, TmcStd);
CREATE INDEX Inspektion_Schacht_Kuerzel_SchachtID ON Inspektion_Schacht (Kuerzel_SchachtID);

CREATE TABLE Film (
    Id INTEGER PRIMARY KEY,
    UntersuchungID INTEGER REFERENCES Untersuchung (ID) ON DELETE CASCADE,
    FilmName VARCHAR(255) COLLATE UNOCASE,
    Filmpfad VARCHAR(255) COLLATE UNOCASE,
    FilmpfadIstAbsolut BOOLEAN,
    Videoablagereferenz VARCHAR(10) COLLATE UNOCASE,
    FrameFps DOUBLE,
    FrameStart INTEGER,
    FrameEnde INTEGER,
    ImportID INTEGER
);
CREATE INDEX Film_UntersuchungID ON Film (UntersuchungID, FilmName);
CREATE INDEX Film_ImportID ON Film (ImportID);

CREATE TABLE FilmObjekt (
    Id INTEGER PRIMARY KEY,
    FilmId INTEGER REFERENCES Film (Id) ON DELETE CASCADE,
    UHaltungID INTEGER,
    Name VARCHAR(30) COLLATE UNOCASE,
    Typ SMALLINT,
    InspRichtung VARCHAR(1) COLLATE UNOCASE
);
CREATE INDEX FilmObjekt_FilmId ON FilmObjekt (FilmId);
CREATE INDEX FilmObjekt_UHaltungID ON FilmObjekt (UHaltungID, InspRichtung);

CREATE TABLE FilmOffsets (
    Id INTEGER PRIMARY KEY,
    FilmId INTEGER REFERENCES Film (Id) ON DELETE CASCADE,
    TcFrameNr INTEGER,
    MPEGFrameNr INTEGER
);
CREATE INDEX FilmOffsets_FilmId ON FilmOffsets (FilmId, TcFrameNr);

CREATE TABLE Auswahl (
    ID INTEGER PRIMARY KEY,
    Name VARCHAR(50) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    Systemzahl DOUBLE,
    Systemklasse SMALLINT,
    SystemzahlMW DOUBLE,
    SystemklasseMW SMALLINT,
    SystemzahlRW DOUBLE,
    SystemklasseRW SMALLINT,
    SystemzahlSW DOUBLE,
    SystemklasseSW SMALLINT,
    AnzahlHaltungen INTEGER,
    GesamtLaenge DOUBLE,
    AnzahlHaltungenMW INTEGER,
    GesamtLaengeMW DOUBLE,
    AnzahlHaltungenRW INTEGER,
    GesamtLaengeRW DOUBLE,
    AnzahlHaltungenSW INTEGER,
    GesamtLaengeSW DOUBLE,
    BewUntersuchung VARCHAR(50) COLLATE UNOCASE,
    AenderungDatum DATETIME
);
CREATE INDEX Auswahl_Name ON Auswahl (Name);

CREATE TABLE AuswahlHaltung (
    AuswahlID INTEGER NOT NULL REFERENCES Auswahl (ID) ON DELETE CASCADE,
    HaltungID INTEGER NOT NULL REFERENCES UHaltung (ID) ON DELETE CASCADE,
    PRIMARY KEY (AuswahlID, HaltungID)
);
CREATE INDEX AuswahlHaltung_HaltungID ON AuswahlHaltung (HaltungID);

CREATE TABLE Import (
    ID INTEGER PRIMARY KEY,
    Datei VARCHAR(255) COLLATE UNOCASE,
    Datum DATETIME
);

-- What a user typed in a record dialog into a column that an import writes as well (the remark of
-- a run, the manual class of a section), by table, row and column: the re-import that replaces the
-- column names what was typed, as long as the column still holds it.
CREATE TABLE Handeingabe (
    Tabelle VARCHAR(64) COLLATE UNOCASE NOT NULL,
    DatensatzID INTEGER NOT NULL,
    Feld VARCHAR(64) COLLATE UNOCASE NOT NULL,
    Wert VARCHAR(255) COLLATE UNOCASE,
    PRIMARY KEY (Tabelle, DatensatzID, Feld)
);

CREATE TABLE FehlerLog (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nummer INTEGER,
    Quelle VARCHAR(255) COLLATE UNOCASE,
    Fehlerbeschreibung VARCHAR(255) COLLATE UNOCASE,
    NativeError INTEGER,
    SQLState VARCHAR(10) COLLATE UNOCASE,
    HelpContext INTEGER,
    HelpFile VARCHAR(255) COLLATE UNOCASE,
    Datum DATETIME,
    DatensatzID INTEGER,
    Feldname VARCHAR(64) COLLATE UNOCASE,
    Tabellenname VARCHAR(255) COLLATE UNOCASE,
    ImDateiID INTEGER,
    ImZeile INTEGER,
    ImSpalte INTEGER
);
CREATE INDEX FehlerLog_Datum ON FehlerLog (Datum);
CREATE INDEX FehlerLog_ImDateiID ON FehlerLog (ImDateiID);

CREATE TABLE Variablen (
    Variable VARCHAR(50) COLLATE UNOCASE NOT NULL PRIMARY KEY,
    Wert VARCHAR(255) COLLATE UNOCASE
);

CREATE TABLE TabellenID (
    ID INTEGER PRIMARY KEY,
    Name VARCHAR(50) COLLATE UNOCASE,
    NextId INTEGER
);
