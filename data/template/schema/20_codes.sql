-- Damage-code catalogues of sections and manholes (all ISYBAU versions in one table each, column
-- Version: 1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006), code information and supplements.

CREATE TABLE Kuerzel (
    ID INTEGER PRIMARY KEY,
    Version SMALLINT,
    Kuerzel VARCHAR(20) COLLATE UNOCASE,
    Langtext VARCHAR(255) COLLATE UNOCASE,
    GruppeID SMALLINT,
    Steuer BOOLEAN,
    Bewertbar BOOLEAN,
    NumZusatz1 BOOLEAN,
    NumZusatz2 BOOLEAN,
    DimNumZusatz1 VARCHAR(50) COLLATE UNOCASE,
    DimNumZusatz2 VARCHAR(50) COLLATE UNOCASE,
    Strecke SMALLINT,
    Bemerkung VARCHAR(255) COLLATE UNOCASE,
    MassNumZusatz1 VARCHAR(50) COLLATE UNOCASE,
    MassNumZusatz2 VARCHAR(50) COLLATE UNOCASE,
    Farbe INTEGER,
    "Geändert" BOOLEAN,
    "Löschen" BOOLEAN,
    Neu BOOLEAN
);
CREATE INDEX Kuerzel_Version ON Kuerzel (Version, Kuerzel);
CREATE INDEX Kuerzel_Kuerzel ON Kuerzel (Kuerzel);
CREATE INDEX Kuerzel_GruppeID ON Kuerzel (GruppeID);

CREATE TABLE Kuerzel_Schacht (
    ID INTEGER PRIMARY KEY,
    Version SMALLINT,
    Kuerzel VARCHAR(20) COLLATE UNOCASE,
    Langtext VARCHAR(255) COLLATE UNOCASE,
    Bewertbar BOOLEAN,
    NumZusatz BOOLEAN,
    NumZusatz2 BOOLEAN,
    DimNumZusatz VARCHAR(50) COLLATE UNOCASE,
    DimNumZusatz2 VARCHAR(50) COLLATE UNOCASE,
    NumZusatzWert VARCHAR(50) COLLATE UNOCASE,
    TextZusatz BOOLEAN,
    TextBemerkung VARCHAR(255) COLLATE UNOCASE,
    Bemerkung BOOLEAN,
    Zusatzpunkte BOOLEAN
);
CREATE INDEX Kuerzel_Schacht_Version ON Kuerzel_Schacht (Version, Kuerzel);
CREATE INDEX Kuerzel_Schacht_Kuerzel ON Kuerzel_Schacht (Kuerzel);

CREATE TABLE KuerzelGruppe (
    ID INTEGER PRIMARY KEY,
    Name VARCHAR(50) COLLATE UNOCASE
);

-- Meaning of one character of a code at one position. Characters are compared as the database
-- compares text (without regard to case); the rows with Stelle 6 list the distance-damage markers.
CREATE TABLE KuerzelInfo (
    Zeichen VARCHAR(10) COLLATE UNOCASE,
    Stelle SMALLINT,
    Beschreibung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX KuerzelInfo_Stelle ON KuerzelInfo (Stelle, Zeichen);

-- Allowed values of a numeric supplement of a section code; a row is identified by Kuerzel and Id.
CREATE TABLE "Info-NumZusatz" (
    Kuerzel VARCHAR(20) COLLATE UNOCASE NOT NULL,
    Id INTEGER NOT NULL,
    Text VARCHAR(255) COLLATE UNOCASE,
    PRIMARY KEY (Kuerzel, Id)
);

CREATE TABLE "Info-NumZusatzSchacht" (
    KuerzelId INTEGER,
    NumZusatz INTEGER,
    Beschreibung VARCHAR(255) COLLATE UNOCASE,
    -- True when an observation with this value needs a remark.
    Bemerkung BOOLEAN
);
CREATE INDEX "Info-NumZusatzSchacht_KuerzelId" ON "Info-NumZusatzSchacht" (KuerzelId, NumZusatz);

CREATE TABLE Textzusatz_Schacht (
    ID INTEGER PRIMARY KEY,
    Beschreibung VARCHAR(255) COLLATE UNOCASE
);

-- Inspection methods (Zustand.UnterArt, Zustand_Schacht.UnterArt).
CREATE TABLE Untersuchungsart (
    ID INTEGER PRIMARY KEY,
    Beschreibung VARCHAR(100) COLLATE UNOCASE,
    Isybau2006 BOOLEAN
);

-- Kinds of section length (UHaltung.LaengenTyp).
CREATE TABLE Isybau96BewertungTypLaenge (
    ID INTEGER PRIMARY KEY,
    Typ VARCHAR(100) COLLATE UNOCASE
);
