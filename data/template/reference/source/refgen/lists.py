"""Lists of allowed values: the Art_ tables, Untersuchungsart, Isybau96BewertungTypLaenge,
Textzusatz_Schacht."""

from .out import Table, b

T, F = True, False


# The width of Art_Profil.Name: the longer published names are cut to it (older project files
# have the column of this width, and the data layer refuses a longer text).
PROFIL_NAME = 50


def _cut(text, width):
    return text[:width].rstrip()


def art_profil():
    t = Table("Art_Profil", ["ID", "Name", "IsybauID", "HzuB", "FQHID", "96", "2006"])
    # IsybauID: the profile numbers of the published list. ID 1 circle, 2 egg, 3 mouth are fixed: the
    # section checks derive the missing dimension from them. 99 is the fixed-column readers' fallback.
    # The earlier template's ID 10 (circle with a dry-weather channel) is no published profile.
    rows = [
        (1, "Kreisprofil", 0, 1.0, 1, T, T),
        (2, "Eiprofil (H/B=3/2)", 1, 1.5, 2, T, T),
        (3, "Maulprofil (H/B = 1,66/2)", 2, 0.83, 3, T, T),
        (4, "Rechteckprofil (geschlossen)", 3, None, 4, T, T),
        (5, "Rechteckprofil (offen)", 5, None, 5, T, T),
        (6, "Trapezprofil", 8, None, 6, T, T),
        (7, "Doppeltrapezprofil", 9, None, 7, T, T),
        (8, _cut("U-förmig (kreisförmige Sohle und flache Decke mit parallelen Wänden)", PROFIL_NAME),
         10, None, 8, F, T),
        (9, _cut("Bogenförmig (kreisförmiger Scheitel und flache Sohle mit parallelen Wänden)", PROFIL_NAME),
         11, None, 9, F, T),
        (11, "sonstiges / unbekanntes Profil", 99, None, 0, T, T),
        (12, "Kreisprofil (doppelwandig)", 4, 1.0, 1, F, T),
        (13, "Eiprofil (H/B ungleich 3/2)", 6, None, 2, F, T),
        (14, "Maulprofil (H/B ungleich 1,66/2)", 7, None, 3, F, T),
        (15, _cut("oval (Sohle und Scheitel kreisförmig mit gleichem Durchmesser und parallele Wände)",
              PROFIL_NAME), 12, None, 10, F, T),
        (16, "andere Profilart", 13, None, 0, F, T),
    ]
    for r in rows:
        t.add(r[0], r[1], r[2], r[3], r[4], b(r[5]), b(r[6]))
    return t


# Drainage kinds. The classifiers group the ids: 1, 4, 10 combined water (MW); 2, 5, 9 foul water
# (SW); 3, 6, 7, 8, 11 rain water (RW). ID 0 is the "no value" row that the parameter dialog skips.
# Surcharge points of ISYBAU 2006 (tightness, stability, operational safety), as the published
# assessment gives them for the drainage system: a canalised watercourse -50 / none / 0, rain water
# -30 / none / 0, foul and combined water +30 / none / +40 ("none": the factor does not count for the
# goal, 0). The kinds without a published code take the points of their system: KD (drain) and KV
# (infiltration) rain water, KG (open ditch) rain water as the classifiers group it, KI (industrial
# process water) foul water, KE (combined-sewer overflow) combined water.
RW = (-30, 0, 0)
SW = (30, 0, 40)
MW = (30, 0, 40)
FG = (-50, 0, 0)
KANAL = [
    # ID, Kuerzel, Bezeichnung, Bezeichnung2, 96, 2006, (P2006D, P2006S, P2006B)
    (0, "--", "keine Angabe", "keine Angabe", F, F, (0, 0, 0)),
    (1, "KM", "Freispiegelabfluss im geschlossenen Profil, Mischwassersystem", "Mischwasser", T, T, MW),
    (2, "KS", "Freispiegelabfluss im geschlossenen Profil, Schmutzwassersystem", "Schmutzwasser", T, T, SW),
    (3, "KR", "Freispiegelabfluss im geschlossenen Profil, Regenwassersystem", "Regenwasser", T, T, RW),
    (4, "DM", "Druckabfluss, Mischwassersystem", "Mischwasser", T, T, MW),
    (5, "DS", "Druckabfluss, Schmutzwassersystem", "Schmutzwasser", T, T, SW),
    (6, "DR", "Druckabfluss, Regenwassersystem", "Regenwasser", T, T, RW),
    (7, "KD", "Dränleitung (Drainage)", "Regenwasser", F, T, RW),
    (8, "KG", "offener Graben / Gerinne", "Regenwasser", F, T, RW),
    (9, "KI", "Industrieabwasserkanal (Prozessabwasser)", "Schmutzwasser", F, T, SW),
    (10, "KE", "Mischwasserentlastungskanal", "Mischwasser", F, T, MW),
    (11, "KV", "Regenwasserversickerungsleitung", "Regenwasser", F, T, RW),
    # the further codes of the published list; the classifiers give them no group
    (12, "KW", "Freispiegelabfluss im geschlossenen Profil, Fließgewässer", "Fließgewässer", F, T, FG),
    (13, "GR", "Abfluss im offenen Profil, Regenwassersystem", "Regenwasser", F, T, RW),
    (14, "GS", "Abfluss im offenen Profil, Schmutzwassersystem", "Schmutzwasser", F, T, SW),
    (15, "GM", "Abfluss im offenen Profil, Mischwassersystem", "Mischwasser", F, T, MW),
    (16, "GW", "Abfluss im offenen Profil, Fließgewässer", "Fließgewässer", F, T, FG),
]

KANAL_GRUPPE = {1: "MW", 4: "MW", 10: "MW", 2: "SW", 5: "SW", 9: "SW", 3: "RW", 6: "RW", 7: "RW", 8: "RW",
                11: "RW"}


def art_kanal():
    t = Table("Art_Kanal", ["ID", "Kuerzel", "Bezeichnung", "Bezeichnung2", "96", "2006",
                            "P2006D", "P2006S", "P2006B"])
    for r in KANAL:
        t.add(r[0], r[1], r[2], r[3], b(r[4]), b(r[5]), *r[6])
    return t


# Materials: code, text, bending behaviour (1 rigid, 2 flexible), offered for 96/2001, for 2006. The
# ids are the places in this list; the codes of the published list that the earlier template lacked
# follow its rows.
MATERIAL = [
    ("AZ", "Asbestzement", 1, T, T),
    ("B", "Beton", 1, T, T),
    ("BS", "Betonsegmente", 1, T, T),
    ("CNS", "Edelstahl", 2, F, T),
    ("EIS", "Nichtidentifiziertes Eisen und Stahl", 2, F, T),
    ("FZ", "Faserzement", 1, T, T),
    ("GFK", "Glasfaserverstärkter Kunststoff", 2, T, T),
    ("GG", "Grauguss", 1, T, T),
    ("GGG", "Duktiles Gusseisen", 2, T, T),
    ("KST", "Nichtidentifizierter Kunststoff", 2, F, T),
    ("MA", "Mauerwerk", 1, T, T),
    ("OB", "Ortbeton", 1, T, T),
    ("P", "Porosit", 1, F, T),
    ("PC", "Polymerbeton", 1, F, T),
    ("PCC", "Polymermodifizierter Zementbeton", 1, F, T),
    ("PE", "Polyethylen", 2, T, T),
    ("PEHD", "Polyethylen hoher Dichte", 2, T, T),
    ("PH", "Polyesterharz", 2, T, T),
    ("PHB", "Polyesterharzbeton", 1, F, T),
    ("PP", "Polypropylen", 2, T, T),
    ("PVC", "Polyvinylchlorid", 2, T, T),
    ("PVCU", "Polyvinylchlorid hart", 2, F, T),
    ("SB", "Stahlbeton", 1, T, T),
    ("SFB", "Stahlfaserbeton", 1, F, T),
    ("SPB", "Spannbeton", 1, T, T),
    ("ST", "Stahl", 2, T, T),
    ("STZ", "Steinzeug", 1, T, T),
    ("SZB", "Spritzbeton", 1, F, T),
    ("ZG", "Ziegelwerk", 1, T, T),
    ("W", "Nichtidentifizierter Werkstoff", 1, F, T),
    ("MIX", "unterschiedliche Werkstoffe", 1, F, T),
    ("BOD", "unbefestigt, anstehender Boden", 1, F, T),
    ("RAS", "Rasen", 1, F, T),
    ("PFL", "Pflaster", 1, F, T),
]


def art_material():
    t = Table("Art_Material", ["ID", "Kuerzel", "Bezeichnung", "Biegeeigenschaft", "96", "2006"])
    for i, (k, text, biege, v96, v06) in enumerate(MATERIAL, start=1):
        t.add(i, k, text, biege, b(v96), b(v06))
    return t


def art_innenschutz():
    # The codes of the published list. The earlier template's ids 1 to 10 held assumed codes that the
    # list does not know; id 4 stays (the conversion of previous-version files maps their 1 to it) with
    # the code closest to its earlier meaning (a synthetic-resin coating), the others follow from 11.
    t = Table("Art_Innenschutz", ["ID", "Kuerzel", "Beschreibung"])
    rows = [
        (4, "AIKHR", "Kunstharzbeschichtung im gesamten Innenraum"),
        (11, "AIR", "Anstrich oder Beschichtung im gesamten Innenraum"),
        (12, "AIS", "Anstrich oder Beschichtung im Bereich der Sohle"),
        (13, "AIW", "Anstrich oder Beschichtung im Bereich der Wandung"),
        (14, "AIBITR", "Bitumenanstrich im gesamten Innenraum"),
        (15, "AIBITS", "Bitumenanstrich im Bereich der Sohle"),
        (16, "AIBITW", "Bitumenanstrich im Bereich der Wandung"),
        (17, "AIKHS", "Kunstharzbeschichtung im Bereich der Sohle"),
        (18, "AIKHW", "Kunstharzbeschichtung im Bereich der Wandung"),
        (19, "KKIR", "Auskleidung mit Kanalklinkern im gesamten Innenraum"),
        (20, "KKIS", "Auskleidung mit Kanalklinkern im Bereich der Sohle"),
        (21, "KKIW", "Auskleidung mit Kanalklinkern im Bereich der Wandung"),
        (22, "ZMR", "Zementmörtelauskleidung im gesamten Innenraum"),
        (23, "ZMS", "Zementmörtelauskleidung im Bereich der Sohle"),
        (24, "ZMW", "Zementmörtelauskleidung im Bereich der Wandung"),
        (25, "NV", "Nicht vorhanden"),
    ]
    for r in rows:
        t.add(*r)
    return t


def art_medium():
    t = Table("Art_Medium", ["ID", "Medium", "Medium2", "Reihenfolge", "96", "2006",
                             "P2006D", "P2006S", "P2006B"])
    # ID = the waste-water code of the published list (the master-data reader stores the code as
    # the id). ID 0 exactly as the upgrade ensures it; ID 3 is the medium with water-endangering
    # substances (150 points in both classifications; ISYBAU 2006 counts them for tightness only, as the
    # published assessment does); ID 9 the value that the ISYBAU 96/2001 classifiers take as "no value".
    rows = [
        (0, "0 - häuslich", "häuslich", 2, T, T, 0, 0, 0),
        (1, "1 - gewerblich", "gewerblich", 3, T, T, 0, 0, 0),
        (2, "2 - industriell (hier Sonderabwässer)", "industriell (hier Sonderabwässer)", 4, T, T, 0, 0, 0),
        (3, "3 - Abwasser mit wassergefährdenden Stoffen", "Abwasser mit wassergefährdenden Stoffen", 5, T, T, 150, 0, 0),
        (4, "4 - Dränagewasser", "Dränagewasser", 6, T, T, 0, 0, 0),
        (5, "5 - Regenwasser", "Regenwasser", 7, T, T, 0, 0, 0),
        (6, "6 - thermisch belastet", "thermisch belastet", 8, T, T, 0, 0, 0),
        (8, "8 - Sonstige", "Sonstige", 9, T, T, 0, 0, 0),
        (9, "9 - keine Angaben", "keine Angaben", 1, T, T, 0, 0, 0),
    ]
    for r in rows:
        t.add(r[0], r[1], r[2], r[3], b(r[4]), b(r[5]), r[6], r[7], r[8])
    return t


def art_schutzzone():
    t = Table("Art_Schutzzone", ["ID", "Schutzzone", "Punkte", "96_01", "2006",
                                 "P2006D", "P2006S", "P2006B"])
    # ID = the code of the published list (the master-data reader stores the code as the id); ID -1
    # is the "no value" row of the ISYBAU 96/2001 classifiers (the parameter dialog skips it).
    # Punkte (ISYBAU 96/2001, assumed): zone I 60, II 40, IIIA and a drinking-water area without zone
    # 20, IIIB 10. P2006D (ISYBAU 2006, tightness only) as the published assessment gives them:
    # outside a zone 0, IIIb 20, IIIa 40, II 250, I 400. The areas without a zone of the published
    # table take the points of the zone they stand for: a drinking-water or a spa protection area of
    # no named zone those of its zone III (IIIa), another protected area those of the least zone
    # (IIIb).
    rows = [
        (-1, "keine Angabe", 0, F, F, 0, 0, 0),
        (0, "außerhalb einer Wasserschutzzone", 0, T, T, 0, 0, 0),
        (1, "Schutzzone IIIb", 10, T, T, 20, 0, 0),
        (2, "Schutzzone IIIa", 20, T, T, 40, 0, 0),
        (3, "Schutzzone II", 40, T, T, 250, 0, 0),
        (4, "Trinkwasserschutzgebiet", 20, T, T, 40, 0, 0),
        (5, "Thermal-/Heilquellenschutzgebiet", 20, F, T, 40, 0, 0),
        (6, "Schutzzone I", 60, T, T, 400, 0, 0),
        (7, "sonstige", 10, T, T, 20, 0, 0),
    ]
    for r in rows:
        t.add(r[0], r[1], r[2], b(r[3]), b(r[4]), r[5], r[6], r[7])
    return t


def art_untergrund():
    t = Table("Art_Untergrund", ["ID", "Untergrund", "Punkte", "P2006D", "P2006S", "P2006B"])
    # ID = the soil code of the published list; -1 the missing value. Punkte (ISYBAU 96/2001,
    # assumed): non-cohesive soil 20, mixed soil 10, cohesive soil 0, another soil 10. P2006D/P2006S
    # (ISYBAU 2006, tightness / stability) as the published assessment gives them: medium and coarse
    # sand, gravel 30 / 0; sandy loam, loess, loamy sand, fine sand 15 / 20; loam, clay 0 / 40.
    # Another soil (rock, fill, changing soils), which the published table does not name, takes the
    # points of its middle row, 15 / 20: they neither lower a class as the sands do for stability nor
    # as clay does for tightness.
    rows = [
        (-1, "keine Angabe", 0, 0, 0, 0),
        (0, "Sand, Kies", 20, 30, 0, 0),
        (1, "Feinsand, lehmiger Sand", 20, 15, 20, 0),
        (2, "sandiger Lehm, Löss", 10, 15, 20, 0),
        (3, "Lehm, Ton", 0, 0, 40, 0),
        (4, "Sonstige", 10, 15, 20, 0),
    ]
    for r in rows:
        t.add(*r)
    return t


def art_grundwasserstand():
    t = Table("Art_Grundwasserstand", ["ID", "Grundwasserstand", "Punkte", "P2006D", "P2006S", "P2006B"])
    # ID = the groundwater code of the published list; -1 the missing value. Punkte (ISYBAU 96/2001,
    # assumed): in the groundwater 30, in the fluctuation zone 20, above it and others 0. P2006D/P2006S
    # (ISYBAU 2006, tightness / stability) as the published assessment gives them: above the aquifer
    # 0 / 0, in the fluctuation zone 10 / 10, in the aquifer 10 / 10. Another position, which the
    # published table does not name, takes 10 / 10: the points of every position that meets the
    # groundwater, since only a channel above the aquifer is free of them.
    rows = [
        (-1, "keine Angabe", 0, 0, 0, 0),
        (0, "Gerinne oberhalb des Grundwasserleiters", 0, 0, 0, 0),
        (1, "Gerinne in der Wechselzone", 20, 10, 10, 0),
        (2, "Gerinne im Grundwasserleiter", 30, 10, 10, 0),
        (3, "Sonstige", 0, 10, 10, 0),
    ]
    for r in rows:
        t.add(*r)
    return t


def _id_text(name, rows, id_col="Id", text_col="Bezeichnung"):
    t = Table(name, [id_col, text_col])
    for r in rows:
        t.add(*r)
    return t


def _wert_text(name, rows):
    """A list keyed by its value (Wert), with a row number ID."""
    t = Table(name, ["ID", "Wert", "Bezeichnung"])
    for i, (wert, text) in enumerate(rows, start=1):
        t.add(i, wert, text)
    return t


def art_herkunft_material():
    return _id_text("Art_HerkunftMaterial", [
        (1, "aus Plänen"),
        (2, "aus Stammdaten"),
        (3, "Feststellung vor Ort"),
    ])


def art_herkunft_profil():
    return _id_text("Art_HerkunftProfil", [
        (1, "aus Plänen"),
        (2, "aus Stammdaten"),
        (3, "Gemessen am Knoten (z.B. mit Bandmaß)"),
        (4, "Querschnittsvermessung"),
    ])


def art_auskleidung():
    # The kinds of lining of an inspected object (0 none).
    return _id_text("Art_Auskleidung", [
        (0, "Nicht vorhanden"),
        (1, "Auskleidung werksmäßig eingebracht"),
        (2, "Spritzauskleidung"),
        (3, "Vor-Ort-Auskleidung"),
        (4, "abschnittsweise Auskleidung"),
        (5, "Auskleidung mittels einzelner Rohre"),
        (6, "Schlauchrelining"),
        (7, "Auskleidung mittels Endlosrohren"),
        (8, "Close-Fit Auskleidung"),
        (9, "Wickelrohrrelining"),
    ])


def art_anlagentyp():
    return _id_text("Art_Anlagentyp", [(1, "Haltung"), (2, "Anschlussleitung")])


def art_kodiersystem():
    # Key: the coding-system number (Untersuchung.Kodierung); Kuerzel: the survey version
    # (Untersuchung.VersionsNr) that the coding system gives, which the survey dialog stores.
    t = Table("Art_Kodiersystem", ["ID", "Kuerzel", "Bezeichnung"])
    for r in [(1, "2006", "DIN EN 13508-2:2003: ohne nationale Festlegungen"),
              (2, "2006", "DIN EN 13508-2:2003: Nationale Festlegung DWA M 149-2"),
              (3, "2006", "DIN EN 13508-2:2003: andere nationale Festlegungen (Bemerkung erforderlich)"),
              (4, "0601", "ISYBAU 2001"), (5, "0196", "ISYBAU 1996"),
              (6, None, "anderes Kodiersystem (Bemerkung erforderlich)"),
              (7, "2006", "DIN EN 13508-2:2003: Nationale Festlegung Arbeitshilfen Abwasser"),
              (8, "2006", "DIN EN 13508-2:2011: ohne nationale Festlegungen"),
              (9, "2006", "DIN EN 13508-2:2011: Nationale Festlegung DWA M 149-2"),
              (10, "2006", "DIN EN 13508-2:2011: Nationale Festlegung Arbeitshilfen Abwasser")]:
        t.add(*r)
    return t


def art_regelwerk():
    return _id_text("Art_Regelwerk", [
        (1, "Arbeitshilfen Abwasser (ISYBAU 1996/2001)"),
        (2, "Arbeitshilfen Abwasser (ISYBAU 2006)"),
        (3, "sonstige Festlegungen"),
        (4, "keine Angaben"),
        (5, "Arbeitshilfen Abwasser (ISYBAU 2013)"),
    ])


def art_auftragsart():
    return _id_text("Art_Auftragsart", [
        (1, "Inspektionsauftrag"),
        (2, "Dichtheitsprüfung"),
        (3, "Dichtheitsprüfung mit TV-Überwachung"),
    ])


def art_inspektionszweck():
    return _id_text("Art_Inspektionszweck", [
        (1, "Ersterfassung"),
        (2, "Turnusmäßige Inspektion"),
        (3, "Abnahme"),
        (4, "Ende der Gewährleistung"),
        (5, "Nachuntersuchung"),
        (6, "Vor Sanierung"),
        (7, "Nach Sanierung"),
        (8, "TV-Überwachung bei Dichtheitsprüfung"),
    ])


def art_abwbespflicht():
    return _id_text("Art_AbwBesPflicht", [
        (1, "Betreiber"),
        (2, "Kommune"),
    ])


def art_zustaendigkeit():
    return _id_text("Art_Zustaendigkeit", [
        (1, "Bund, militärisch (BMVg)"),
        (2, "Bund, zivil (BMVBW)"),
        (3, "Bund, sonstige"),
        (4, "Land"),
        (5, "Fremdstreitkräfte"),
    ])


def art_knotentyp():
    # 0 is a manhole: the ISYBAU 96/2001 name length limit applies only to manhole nodes.
    return _id_text("Art_KnotenTyp", [(0, "Schacht"), (1, "Anschlusspunkt"), (2, "Bauwerk")])


def art_wetter():
    return _id_text("Art_Wetter", [
        (1, "kein Niederschlag"),
        (2, "Regen"),
        (3, "Schnee- oder Eisschmelzwasser"),
    ])


def art_wasserhaltung():
    return _id_text("Art_Wasserhaltung", [
        (1, "keine Maßnahme getroffen"),
        (2, "Zufluss von oberhalb abgesperrt"),
        (3, "Zufluss von oberhalb teilweise abgesperrt"),
        (4, "Seitenzuläufe abgesperrt"),
        (5, "Zufluss von unterhalb (Rückstau) abgesperrt"),
        (6, "andere Maßnahme getroffen"),
    ])


def art_videospeichermedium():
    return _id_text("Art_VideoSpeichermedium", [
        (1, "VHS-Videoband"),
        (2, "SVHS-Videoband"),
        (3, "CD-ROM"),
        (4, "Digital Versatile Disk"),
        (5, "Magneto Optical Disk"),
        (6, "sonst. Wechseldatenträger"),
    ])


def art_inspektionsart():
    # The camera of a section run.
    return _id_text("Art_Inspektionsart", [
        (0, "Satellitenkamera"),
        (1, "Schiebekamera"),
        (2, "selbstfahrende Kamera"),
        (3, "andere Kameratechnik"),
    ])


def art_bezugspunktlage():
    return _id_text("Art_BezugspunktLage", [
        (1, "Mittelpunkt des Startschachtes oder der Inspektionsöffnung"),
        (2, "Innenseite der Wand am Anfangsknoten (Schacht, Bauwerk, Inspektionsöffnung, Auslass, etc.)"),
        (3, "Scheitel des Haltungsendes innerhalb des Anfangsknotens"),
        (4, "Mittelpunkt zwischen der ankommenden und abgehenden Leitung, gemessen entlang des Gerinnes"),
    ])


def art_bezugspunkthorizontal():
    return _id_text("Art_BezugspunktHorizontal", [
        (1, "niedrigstes abgehendes Rohr bei 12 Uhr"),
        (2, "niedrigstes abgehendes Rohr bei 6 Uhr"),
    ])


def art_bezugspunktvertikal():
    return _id_text("Art_BezugspunktVertikal", [
        (1, "Sohllage der tiefsten angeschlossenen Rohrleitung"),
        (2, "Oberkante der Abdeckung"),
        (3, "Nationaler Bezugspunkt"),
        (4, "Lokaler Bezugspunkt"),
    ])


def art_videoablreferenz():
    # 1 a time code in hours, minutes, seconds and frames; 2 and 3 a single counter in TmcStd.
    return _id_text("Art_VideoAblReferenz", [
        (1, "Timecode"),
        (2, "Framenummern"),
        (3, "Videozählerstand"),
        (4, "Keine Videoreferenz vorhanden"),
        (5, "Bildparameter"),
    ], text_col="Bezeichnug")


GRUND_ABBRUCH = [
    ("GE", "Gegenseite erreicht"),
    ("GN", "Gegenseite nicht erreicht"),
    ("IN", "Inspektion von der Gegenseite nicht möglich"),
    ("AV", "Auftraggeber verzichtet auf weitere Untersuchung"),
    ("ZE", "Inspektionsziel erreicht"),
]


def art_grundabbruch():
    return _wert_text("Art_GrundAbbruch", GRUND_ABBRUCH)


SCHACHTBEREICH = [
    ("A", "Abdeckung und Rahmen"),
    ("B", "Auflageringe"),
    ("C", "Schachtaufbau"),
    ("D", "Konus"),
    ("E", "Übergangsplatte"),
    ("F", "untere Schachtzone"),
    ("G", "Podest"),
    ("H", "Auftritt"),
    ("I", "Gerinne"),
    ("J", "Sohle"),
]


def art_schachtbereich():
    return _wert_text("Art_Schachtbereich", SCHACHTBEREICH)


def art_objekt():
    return _id_text("Art_Objekt", [
        (1, "Liegenschaft"),
        (2, "Untersuchung"),
        (3, "Haltung/Leitung"),
        (4, "Inspektion Haltung/Leitung"),
        (5, "Inspektionstext Haltung/Leitung"),
        (6, "Untersuchungstag"),
        (7, "Auswahl"),
        (8, "Schacht"),
        (9, "Inspektion Schacht"),
        (10, "Inspektionstext Schacht"),
    ], id_col="ID")


def untersuchungsart():
    t = Table("Untersuchungsart", ["ID", "Beschreibung", "Isybau2006"])
    # 0 and 1 are the subtypes of the ISYBAU 96/2001 section file; the others are ISYBAU 2006 only.
    rows = [
        (0, "TV-Untersuchung (Kamerafahrwagen)", F),
        (1, "Begehung", F),
        (2, "TV-Untersuchung mit Schiebekamera", T),
        (3, "TV-Untersuchung mit Satellitenkamera", T),
        (4, "Kanalspiegelung", T),
        (5, "Schachtkamera (Zoomkamera)", T),
        (6, "anderes Inspektionsverfahren", T),
    ]
    for r in rows:
        t.add(r[0], r[1], b(r[2]))
    return t


def isybau96_bewertung_typ_laenge():
    t = Table("Isybau96BewertungTypLaenge", ["ID", "Typ"])
    t.add(1, "Haltungslänge aus den Stammdaten")
    t.add(2, "Haltungslänge aus dem Kürzel HL")
    return t


TEXTZUSATZ = [
    (0, "keine Angabe"),
    (1, "geringfügig / vereinzelt"),
    (2, "mittel / mehrfach"),
    (3, "stark / großflächig"),
    (4, "sehr stark / umlaufend"),
    (5, "Bauteil zerstört / fehlt"),
]


def textzusatz_schacht():
    t = Table("Textzusatz_Schacht", ["ID", "Beschreibung"])
    for r in TEXTZUSATZ:
        t.add(*r)
    return t


def all_tables():
    return [
        art_profil(), art_kanal(), art_material(), art_innenschutz(), art_medium(), art_schutzzone(),
        art_untergrund(), art_grundwasserstand(), art_herkunft_material(), art_herkunft_profil(),
        art_auskleidung(), art_anlagentyp(), art_kodiersystem(), art_regelwerk(), art_auftragsart(),
        art_inspektionszweck(), art_abwbespflicht(), art_zustaendigkeit(), art_knotentyp(), art_wetter(),
        art_wasserhaltung(), art_videospeichermedium(), art_inspektionsart(), art_bezugspunktlage(),
        art_bezugspunkthorizontal(), art_bezugspunktvertikal(), art_videoablreferenz(),
        art_grundabbruch(), art_schachtbereich(), art_objekt(), untersuchungsart(),
        isybau96_bewertung_typ_laenge(), textzusatz_schacht(),
    ]
