-- Rating tables of the condition classification. The classifiers read several of them by column
-- position (counting from 0, with all columns), so the column order is part of the format:
--  - Isybau96BewertungMatrix, Isybau01BewertungsMatrix: positions 1-4 the characters allowed at
--    positions 1-4 of the code (Stelle1..Stelle4), position 5 Schadenklasse, positions 6-10 the
--    limits of the classes 1-5 (Grenze1..Grenze5);
--  - Isybau96SBewertungMatrix, Isybau01SBewertungsMatrix: positions 4-8 the limits or text
--    supplements of the classes 1-5 (Klasse1..Klasse5);
--  - Isybau06(S)BewertungsMatrixB/S/D: positions 5-9 the limits of the classes 1-5.
-- Tables without a key of their own carry a row number ID at position 0.

CREATE TABLE Isybau96BewertungMatrix (
    ID INTEGER PRIMARY KEY,
    Stelle1 VARCHAR(50) COLLATE UNOCASE,
    Stelle2 VARCHAR(50) COLLATE UNOCASE,
    Stelle3 VARCHAR(50) COLLATE UNOCASE,
    Stelle4 VARCHAR(50) COLLATE UNOCASE,
    Schadenklasse SMALLINT,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Reihenfolge INTEGER,
    "1NumZusatz" VARCHAR(50) COLLATE UNOCASE,
    "2NumZusatz" VARCHAR(50) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau96BewertungMatrix_Reihenfolge ON Isybau96BewertungMatrix (Reihenfolge);

CREATE TABLE Isybau01BewertungsMatrix (
    ID INTEGER PRIMARY KEY,
    Stelle1 VARCHAR(50) COLLATE UNOCASE,
    Stelle2 VARCHAR(50) COLLATE UNOCASE,
    Stelle3 VARCHAR(50) COLLATE UNOCASE,
    Stelle4 VARCHAR(50) COLLATE UNOCASE,
    Schadenklasse SMALLINT,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Reihenfolge INTEGER,
    "1NumZusatz" VARCHAR(50) COLLATE UNOCASE,
    "2NumZusatz" VARCHAR(50) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau01BewertungsMatrix_Reihenfolge ON Isybau01BewertungsMatrix (Reihenfolge);

-- Preliminary section number of a damage class (table name spelled so).
CREATE TABLE Isbau96BewertungVorlHZahl (
    ID INTEGER PRIMARY KEY,
    Klasse SMALLINT,
    VorlHZahl DOUBLE
);

-- Section class of final numbers below EnglHZahl.
CREATE TABLE Isybau96BewertungEndglHZahl (
    ID INTEGER PRIMARY KEY,
    EnglHZahl DOUBLE,
    Klasse SMALLINT
);

CREATE TABLE Isybau96BewertungSchadenslaenge (
    ID INTEGER PRIMARY KEY,
    Schadenslaenge DOUBLE,
    Zusatzpunkte DOUBLE
);

CREATE TABLE Isybau96BewertungSchadensdichte (
    ID INTEGER PRIMARY KEY,
    Schadensdichte DOUBLE,
    Zusatzpunkte DOUBLE
);

-- Manhole matrices: ISYBAU 96 rates by KuerzelID and Textzusatz (class Schadensklasse), ISYBAU
-- 2001 by Kuerzel and NumZusatz (class klassedirekt, or the text supplements of Klasse1..Klasse5).
CREATE TABLE Isybau96SBewertungMatrix (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(20) COLLATE UNOCASE,
    NumZusatz DOUBLE,
    klassedirekt SMALLINT,
    Klasse1 VARCHAR(255) COLLATE UNOCASE,
    Klasse2 VARCHAR(255) COLLATE UNOCASE,
    Klasse3 VARCHAR(255) COLLATE UNOCASE,
    Klasse4 VARCHAR(255) COLLATE UNOCASE,
    Klasse5 VARCHAR(255) COLLATE UNOCASE,
    KuerzelID INTEGER,
    Textzusatz INTEGER,
    Schadensklasse SMALLINT
);
CREATE INDEX Isybau96SBewertungMatrix_KuerzelID ON Isybau96SBewertungMatrix (KuerzelID, Textzusatz);

CREATE TABLE Isybau01SBewertungsMatrix (
    ID INTEGER PRIMARY KEY,
    Kuerzel VARCHAR(20) COLLATE UNOCASE,
    NumZusatz DOUBLE,
    klassedirekt SMALLINT,
    Klasse1 VARCHAR(255) COLLATE UNOCASE,
    Klasse2 VARCHAR(255) COLLATE UNOCASE,
    Klasse3 VARCHAR(255) COLLATE UNOCASE,
    Klasse4 VARCHAR(255) COLLATE UNOCASE,
    Klasse5 VARCHAR(255) COLLATE UNOCASE,
    KuerzelID INTEGER,
    Textzusatz INTEGER,
    Schadensklasse SMALLINT
);
CREATE INDEX Isybau01SBewertungsMatrix_Kuerzel ON Isybau01SBewertungsMatrix (Kuerzel, NumZusatz);

-- Preliminary manhole number of a damage class (table name spelled so).
CREATE TABLE Isbau96SBewertungVorlSZahl (
    ID INTEGER PRIMARY KEY,
    Klasse SMALLINT,
    VorlSZahl DOUBLE
);

CREATE TABLE Isybau96SBewertungEndglSZahl (
    ID INTEGER PRIMARY KEY,
    EnglSZahl DOUBLE,
    Klasse SMALLINT
);

-- ISYBAU 2006 rule matrices, one table per protection goal (B operational safety, S stability,
-- D tightness); the manhole tables add the manhole area Bereich.
CREATE TABLE Isybau06BewertungsMatrixB (
    ID INTEGER PRIMARY KEY,
    Kode VARCHAR(10) COLLATE UNOCASE,
    Char1 VARCHAR(50) COLLATE UNOCASE,
    Char2 VARCHAR(50) COLLATE UNOCASE,
    Reihenfolge INTEGER,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Schadenklasse SMALLINT,
    manuell BOOLEAN,
    BiegeAbhaengigkeit BOOLEAN,
    biegeweich BOOLEAN,
    GrenzeDN DOUBLE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau06BewertungsMatrixB_Reihenfolge ON Isybau06BewertungsMatrixB (Reihenfolge);
CREATE INDEX Isybau06BewertungsMatrixB_Kode ON Isybau06BewertungsMatrixB (Kode);

CREATE TABLE Isybau06BewertungsMatrixS (
    ID INTEGER PRIMARY KEY,
    Kode VARCHAR(10) COLLATE UNOCASE,
    Char1 VARCHAR(50) COLLATE UNOCASE,
    Char2 VARCHAR(50) COLLATE UNOCASE,
    Reihenfolge INTEGER,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Schadenklasse SMALLINT,
    manuell BOOLEAN,
    BiegeAbhaengigkeit BOOLEAN,
    biegeweich BOOLEAN,
    GrenzeDN DOUBLE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau06BewertungsMatrixS_Reihenfolge ON Isybau06BewertungsMatrixS (Reihenfolge);
CREATE INDEX Isybau06BewertungsMatrixS_Kode ON Isybau06BewertungsMatrixS (Kode);

CREATE TABLE Isybau06BewertungsMatrixD (
    ID INTEGER PRIMARY KEY,
    Kode VARCHAR(10) COLLATE UNOCASE,
    Char1 VARCHAR(50) COLLATE UNOCASE,
    Char2 VARCHAR(50) COLLATE UNOCASE,
    Reihenfolge INTEGER,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Schadenklasse SMALLINT,
    manuell BOOLEAN,
    BiegeAbhaengigkeit BOOLEAN,
    biegeweich BOOLEAN,
    GrenzeDN DOUBLE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau06BewertungsMatrixD_Reihenfolge ON Isybau06BewertungsMatrixD (Reihenfolge);
CREATE INDEX Isybau06BewertungsMatrixD_Kode ON Isybau06BewertungsMatrixD (Kode);

CREATE TABLE Isybau06SBewertungsMatrixB (
    ID INTEGER PRIMARY KEY,
    Kode VARCHAR(10) COLLATE UNOCASE,
    Char1 VARCHAR(50) COLLATE UNOCASE,
    Char2 VARCHAR(50) COLLATE UNOCASE,
    Reihenfolge INTEGER,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Schadenklasse SMALLINT,
    manuell BOOLEAN,
    BiegeAbhaengigkeit BOOLEAN,
    biegeweich BOOLEAN,
    GrenzeDN DOUBLE,
    Bereich VARCHAR(50) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau06SBewertungsMatrixB_Reihenfolge ON Isybau06SBewertungsMatrixB (Reihenfolge);
CREATE INDEX Isybau06SBewertungsMatrixB_Kode ON Isybau06SBewertungsMatrixB (Kode);

CREATE TABLE Isybau06SBewertungsMatrixS (
    ID INTEGER PRIMARY KEY,
    Kode VARCHAR(10) COLLATE UNOCASE,
    Char1 VARCHAR(50) COLLATE UNOCASE,
    Char2 VARCHAR(50) COLLATE UNOCASE,
    Reihenfolge INTEGER,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Schadenklasse SMALLINT,
    manuell BOOLEAN,
    BiegeAbhaengigkeit BOOLEAN,
    biegeweich BOOLEAN,
    GrenzeDN DOUBLE,
    Bereich VARCHAR(50) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau06SBewertungsMatrixS_Reihenfolge ON Isybau06SBewertungsMatrixS (Reihenfolge);
CREATE INDEX Isybau06SBewertungsMatrixS_Kode ON Isybau06SBewertungsMatrixS (Kode);

CREATE TABLE Isybau06SBewertungsMatrixD (
    ID INTEGER PRIMARY KEY,
    Kode VARCHAR(10) COLLATE UNOCASE,
    Char1 VARCHAR(50) COLLATE UNOCASE,
    Char2 VARCHAR(50) COLLATE UNOCASE,
    Reihenfolge INTEGER,
    Grenze1 DOUBLE,
    Grenze2 DOUBLE,
    Grenze3 DOUBLE,
    Grenze4 DOUBLE,
    Grenze5 DOUBLE,
    Schadenklasse SMALLINT,
    manuell BOOLEAN,
    BiegeAbhaengigkeit BOOLEAN,
    biegeweich BOOLEAN,
    GrenzeDN DOUBLE,
    Bereich VARCHAR(50) COLLATE UNOCASE,
    Bemerkung VARCHAR(255) COLLATE UNOCASE
);
CREATE INDEX Isybau06SBewertungsMatrixD_Reihenfolge ON Isybau06SBewertungsMatrixD (Reihenfolge);
CREATE INDEX Isybau06SBewertungsMatrixD_Kode ON Isybau06SBewertungsMatrixD (Kode);
