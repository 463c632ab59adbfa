-- Lists of allowed values. Every table has the key ID (spelled Id where the program spells it so);
-- the record dialogs list their rows, the reference lookups translate ID to code and text, and the
-- ISYBAU 2006 exchange maps ID to the exchange value. Columns "96", "2006" and "96_01" mark the
-- rows offered for ISYBAU 96/2001 and ISYBAU 2006 surveys; P2006D, P2006S and P2006B are the
-- points of the factor for the three protection goals of ISYBAU 2006.

CREATE TABLE Art_Profil (
    ID INTEGER PRIMARY KEY,
    Name VARCHAR(50) COLLATE UNOCASE,
    IsybauID SMALLINT,
    HzuB DOUBLE,
    FQHID INTEGER,
    "96" BOOLEAN,
    "2006" BOOLEAN
);
CREATE INDEX Art_Profil_IsybauID ON Art_Profil (IsybauID);

CREATE TABLE Art_Kanal (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE,
    Bezeichnung2 VARCHAR(100) COLLATE UNOCASE,
    "96" BOOLEAN,
    "2006" BOOLEAN,
    P2006D DOUBLE,
    P2006S DOUBLE,
    P2006B DOUBLE
);
CREATE INDEX Art_Kanal_Kuerzel ON Art_Kanal (Kuerzel);

CREATE TABLE Art_Material (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE,
    Biegeeigenschaft INTEGER,
    "96" BOOLEAN,
    "2006" BOOLEAN
);
CREATE INDEX Art_Material_Kuerzel ON Art_Material (Kuerzel);

CREATE TABLE Art_Innenschutz (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Beschreibung VARCHAR(100) COLLATE UNOCASE
);
CREATE INDEX Art_Innenschutz_Kuerzel ON Art_Innenschutz (Kuerzel);

CREATE TABLE Art_Medium (
    ID INTEGER PRIMARY KEY,
    Medium VARCHAR(100) COLLATE UNOCASE,
    Medium2 VARCHAR(100) COLLATE UNOCASE,
    Reihenfolge SMALLINT,
    "96" BOOLEAN,
    "2006" BOOLEAN,
    P2006D DOUBLE,
    P2006S DOUBLE,
    P2006B DOUBLE
);

CREATE TABLE Art_Schutzzone (
    ID INTEGER PRIMARY KEY,
    Schutzzone VARCHAR(100) COLLATE UNOCASE,
    Punkte DOUBLE,
    "96_01" BOOLEAN,
    "2006" BOOLEAN,
    P2006D DOUBLE,
    P2006S DOUBLE,
    P2006B DOUBLE
);

CREATE TABLE Art_Untergrund (
    ID INTEGER PRIMARY KEY,
    Untergrund VARCHAR(100) COLLATE UNOCASE,
    Punkte DOUBLE,
    P2006D DOUBLE,
    P2006S DOUBLE,
    P2006B DOUBLE
);

CREATE TABLE Art_Grundwasserstand (
    ID INTEGER PRIMARY KEY,
    Grundwasserstand VARCHAR(100) COLLATE UNOCASE,
    Punkte DOUBLE,
    P2006D DOUBLE,
    P2006S DOUBLE,
    P2006B DOUBLE
);

CREATE TABLE Art_HerkunftMaterial (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Auskleidung (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

-- Findings of rehabilitated sections (BAK, BAL) and manholes (DAK, DAL); the observation columns
-- BAKZustandSanierung, BALZustandSanierung, DAKZustandSanierung, DALZustandSanierung hold Kuerzel.
CREATE TABLE Art_FeststellungBAKZ (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Langtext VARCHAR(255) COLLATE UNOCASE,
    Quantifizierung VARCHAR(50) COLLATE UNOCASE,
    QuantErfrdl BOOLEAN
);
CREATE INDEX Art_FeststellungBAKZ_Kuerzel ON Art_FeststellungBAKZ (Kuerzel);

CREATE TABLE Art_FeststellungBALZ (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Langtext VARCHAR(255) COLLATE UNOCASE,
    Quantifizierung VARCHAR(50) COLLATE UNOCASE,
    QuantErfrdl BOOLEAN
);
CREATE INDEX Art_FeststellungBALZ_Kuerzel ON Art_FeststellungBALZ (Kuerzel);

CREATE TABLE Art_FeststellungDAKZ (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Langtext VARCHAR(255) COLLATE UNOCASE,
    Quantifizierung VARCHAR(50) COLLATE UNOCASE,
    QuantErfrdl BOOLEAN
);
CREATE INDEX Art_FeststellungDAKZ_Kuerzel ON Art_FeststellungDAKZ (Kuerzel);

CREATE TABLE Art_FeststellungDALZ (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(10) COLLATE UNOCASE,
    Langtext VARCHAR(255) COLLATE UNOCASE,
    Quantifizierung VARCHAR(50) COLLATE UNOCASE,
    QuantErfrdl BOOLEAN
);
CREATE INDEX Art_FeststellungDALZ_Kuerzel ON Art_FeststellungDALZ (Kuerzel);

-- 1 section (Haltung), 2 pipe (Leitung): UHaltung.AnlagenTyp, FilmObjekt.Typ.
CREATE TABLE Art_Anlagentyp (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

-- Coding systems (Untersuchung.Kodierung); Kuerzel holds the survey version (VersionsNr) that a
-- coding system gives.
CREATE TABLE Art_Kodiersystem (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(4) COLLATE UNOCASE,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Regelwerk (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Auftragsart (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Inspektionszweck (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_AbwBesPflicht (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Zustaendigkeit (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_KnotenTyp (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_HerkunftProfil (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Wetter (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Wasserhaltung (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_VideoSpeichermedium (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Inspektionsart (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_BezugspunktLage (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_BezugspunktHorizontal (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_BezugspunktVertikal (
    Id INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

-- The record dialogs list the column Bezeichnug (spelled so).
CREATE TABLE Art_VideoAblReferenz (
    Id INTEGER PRIMARY KEY,
    Bezeichnug VARCHAR(100) COLLATE UNOCASE
);

-- Inspektion.GrundAbbruch and Inspektion_Schacht.Schachtbereich hold Wert.
CREATE TABLE Art_GrundAbbruch (
    ID INTEGER PRIMARY KEY,
    Wert VARCHAR(2) COLLATE UNOCASE,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Schachtbereich (
    ID INTEGER PRIMARY KEY,
    Wert VARCHAR(10) COLLATE UNOCASE,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);

CREATE TABLE Art_Objekt (
    ID INTEGER PRIMARY KEY,
    Bezeichnung VARCHAR(100) COLLATE UNOCASE
);
