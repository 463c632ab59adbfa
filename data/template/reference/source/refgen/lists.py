"""Lists of allowed values: the Art_ tables, Untersuchungsart, Isybau96BewertungTypLaenge,
Textzusatz_Schacht."""

from .out import Table, b

T, F = True, False


def art_profil():
    t = Table("Art_Profil", ["ID", "Name", "IsybauID", "HzuB", "FQHID", "96", "2006"])
    # ID 1 circle, 2 egg, 3 mouth are fixed: the section checks derive the missing dimension from them.
    rows = [
        (1, "Kreisprofil", 0, 1.0, 1, T, T),
        (2, "Eiprofil (H:B = 3:2)", 1, 1.5, 2, T, T),
        (3, "Maulprofil (H:B = 1,66:2)", 2, 0.83, 3, T, T),
        (4, "Rechteckprofil (geschlossen)", 3, None, 4, T, T),
        (5, "Rechteckprofil (offen)", 4, None, 5, T, T),
        (6, "Trapezprofil", 5, None, 6, T, T),
        (7, "Doppeltrapezprofil", 6, None, 7, T, T),
        (8, "U-Profil", 7, None, 8, F, T),
        (9, "Bogenprofil", 8, None, 9, F, T),
        (10, "Kreisprofil mit Trockenwetterrinne", 9, 1.0, 1, F, T),
        (11, "sonstiges / unbekanntes Profil", 99, None, 0, T, T),
    ]
    for r in rows:
        t.add(r[0], r[1], r[2], r[3], r[4], b(r[5]), b(r[6]))
    return t


# Drainage kinds. The classifiers group the ids: 1, 4, 10 combined water (MW); 2, 5, 9 foul water
# (SW); 3, 6, 7, 8, 11 rain water (RW). ID 0 is the "no value" row that the parameter dialog skips.
KANAL = [
    # ID, Kuerzel, Bezeichnung, Bezeichnung2, 96, 2006, P2006D, P2006S, P2006B
    (0, "--", "keine Angabe", "keine Angabe", F, F, 0, 0, 0),
    (1, "KM", "Mischwasserkanal", "Mischwasser", T, T, 30, 0, 20),
    (2, "KS", "Schmutzwasserkanal", "Schmutzwasser", T, T, 30, 0, 20),
    (3, "KR", "Regenwasserkanal", "Regenwasser", T, T, 0, 0, 10),
    (4, "DM", "Mischwasserdruckleitung", "Mischwasser", T, T, 30, 0, 20),
    (5, "DS", "Schmutzwasserdruckleitung", "Schmutzwasser", T, T, 30, 0, 20),
    (6, "DR", "Regenwasserdruckleitung", "Regenwasser", T, T, 0, 0, 10),
    (7, "KD", "Dränleitung (Drainage)", "Regenwasser", F, T, 0, 0, 0),
    (8, "KG", "offener Graben / Gerinne", "Regenwasser", F, T, 0, 0, 10),
    (9, "KI", "Industrieabwasserkanal (Prozessabwasser)", "Schmutzwasser", F, T, 50, 0, 20),
    (10, "KE", "Mischwasserentlastungskanal", "Mischwasser", F, T, 30, 0, 20),
    (11, "KV", "Regenwasserversickerungsleitung", "Regenwasser", F, T, 0, 0, 0),
]

KANAL_GRUPPE = {1: "MW", 4: "MW", 10: "MW", 2: "SW", 5: "SW", 9: "SW", 3: "RW", 6: "RW", 7: "RW", 8: "RW",
                11: "RW"}


def art_kanal():
    t = Table("Art_Kanal", ["ID", "Kuerzel", "Bezeichnung", "Bezeichnung2", "96", "2006",
                            "P2006D", "P2006S", "P2006B"])
    for r in KANAL:
        t.add(r[0], r[1], r[2], r[3], b(r[4]), b(r[5]), r[6], r[7], r[8])
    return t


# Materials: code, text, bending behaviour (1 rigid, 2 flexible), offered for 96/2001, for 2006.
MATERIAL = [
    ("AZ", "Asbestzement", 1, T, T),
    ("B", "Beton", 1, T, T),
    ("BS", "Betonsegmente", 1, T, T),
    ("CNS", "Edelstahl", 2, F, T),
    ("EIS", "Nichtidentifiziertes Metall", 2, F, T),
    ("FZ", "Faserzement", 1, T, T),
    ("GFK", "Glasfaserverstärkter Kunststoff", 2, T, T),
    ("GG", "Grauguss", 1, T, T),
    ("GGG", "Duktiles Gusseisen", 2, T, T),
    ("KST", "Nichtidentifizierter Kunststoff", 2, F, T),
    ("MA", "Mauerwerk", 1, T, T),
    ("OB", "Ortbeton", 1, T, T),
    ("P", "Polymerbeton", 1, F, T),
    ("PC", "Polymermodifizierter Zementbeton", 1, F, T),
    ("PCC", "Polymermodifizierter Zementbeton (PCC)", 1, F, T),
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
]


def art_material():
    t = Table("Art_Material", ["ID", "Kuerzel", "Bezeichnung", "Biegeeigenschaft", "96", "2006"])
    for i, (k, text, biege, v96, v06) in enumerate(MATERIAL, start=1):
        t.add(i, k, text, biege, b(v96), b(v06))
    return t


def art_innenschutz():
    t = Table("Art_Innenschutz", ["ID", "Kuerzel", "Beschreibung"])
    rows = [
        ("OHNE", "ohne Innenschutz"),
        ("ZM", "Zementmörtelauskleidung"),
        ("BIT", "Bitumenbeschichtung"),
        ("EP", "Epoxidharzbeschichtung"),
        ("PUR", "Polyurethanbeschichtung"),
        ("PE", "Polyethylenauskleidung"),
        ("PVC", "PVC-Auskleidung"),
        ("STZ", "Steinzeugschalen / Klinker"),
        ("GFK", "GFK-Auskleidung"),
        ("SONST", "sonstiger Innenschutz"),
    ]
    for i, (k, text) in enumerate(rows, start=1):
        t.add(i, k, text)
    return t


def art_medium():
    t = Table("Art_Medium", ["ID", "Medium", "Medium2", "Reihenfolge", "96", "2006",
                             "P2006D", "P2006S", "P2006B"])
    # ID 0 exactly as the upgrade ensures it; ID 3 is the aggressive medium (150 points); ID 9 the
    # value that the ISYBAU 96/2001 classifiers take as "no value".
    rows = [
        (0, "0 - häuslich", "häuslich", 2, T, T, 0, 0, 0),
        (1, "1 - gewerblich", "gewerblich", 3, T, T, 0, 0, 0),
        (2, "2 - industriell, nicht aggressiv", "industriell", 4, T, T, 0, 0, 0),
        (3, "3 - aggressiv (industriell/gewerblich)", "aggressiv", 5, T, T, 150, 150, 150),
        (4, "4 - Niederschlagswasser", "Niederschlagswasser", 6, T, T, 0, 0, 0),
        (9, "9 - keine Angabe", "keine Angabe", 1, T, T, 0, 0, 0),
    ]
    for r in rows:
        t.add(r[0], r[1], r[2], r[3], b(r[4]), b(r[5]), r[6], r[7], r[8])
    return t


def art_schutzzone():
    t = Table("Art_Schutzzone", ["ID", "Schutzzone", "Punkte", "96_01", "2006",
                                 "P2006D", "P2006S", "P2006B"])
    # ID -1 is the "no value" row of the ISYBAU 96/2001 classifiers (the parameter dialog skips it).
    rows = [
        (-1, "keine Angabe", 0, F, F, 0, 0, 0),
        (0, "keine Wasserschutzzone", 0, T, T, 0, 0, 0),
        (1, "Wasserschutzzone I", 60, T, T, 60, 0, 0),
        (2, "Wasserschutzzone II", 40, T, T, 40, 0, 0),
        (3, "Wasserschutzzone III / IIIA", 20, T, T, 20, 0, 0),
        (4, "Wasserschutzzone IIIB", 10, T, T, 10, 0, 0),
        (5, "Heilquellenschutzgebiet", 20, F, T, 20, 0, 0),
    ]
    for r in rows:
        t.add(r[0], r[1], r[2], b(r[3]), b(r[4]), r[5], r[6], r[7])
    return t


def art_untergrund():
    t = Table("Art_Untergrund", ["ID", "Untergrund", "Punkte", "P2006D", "P2006S", "P2006B"])
    rows = [
        (-1, "keine Angabe", 0, 0, 0, 0),
        (1, "Fels", 10, 10, 0, 0),
        (2, "nichtbindiger Boden (Kies, Sand)", 20, 20, 20, 0),
        (3, "bindiger Boden (Schluff, Ton)", 0, 0, 10, 0),
        (4, "Auffüllung / wechselnde Bodenarten", 20, 20, 20, 0),
    ]
    for r in rows:
        t.add(*r)
    return t


def art_grundwasserstand():
    t = Table("Art_Grundwasserstand", ["ID", "Grundwasserstand", "Punkte", "P2006D", "P2006S", "P2006B"])
    rows = [
        (-1, "keine Angabe", 0, 0, 0, 0),
        (1, "Rohr oberhalb des Grundwassers", 0, 0, 0, 0),
        (2, "Rohr im Schwankungsbereich des Grundwassers", 20, 20, 10, 0),
        (3, "Rohr im Grundwasser", 30, 30, 20, 0),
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
        (1, "aus Bestandsunterlagen"),
        (2, "bei der Inspektion festgestellt"),
        (3, "geschätzt"),
        (4, "unbekannt"),
    ])


def art_herkunft_profil():
    return _id_text("Art_HerkunftProfil", [
        (1, "aus Bestandsunterlagen"),
        (2, "bei der Inspektion gemessen"),
        (3, "geschätzt"),
        (4, "unbekannt"),
    ])


def art_auskleidung():
    return _id_text("Art_Auskleidung", [
        (1, "ohne Auskleidung"),
        (2, "Schlauchliner"),
        (3, "Rohrstrang (Close-Fit)"),
        (4, "Wickelrohr"),
        (5, "Einzelrohre (Rohr-in-Rohr)"),
        (6, "Beschichtung"),
        (7, "Montageverfahren (Auskleidung mit Platten/Schalen)"),
        (8, "sonstige Auskleidung"),
    ])


def art_anlagentyp():
    return _id_text("Art_Anlagentyp", [(1, "Haltung"), (2, "Leitung")])


def art_kodiersystem():
    # Key: the coding-system number (Untersuchung.Kodierung); Kuerzel: the survey version
    # (Untersuchung.VersionsNr) that the coding system gives, which the survey dialog stores.
    t = Table("Art_Kodiersystem", ["ID", "Kuerzel", "Bezeichnung"])
    for r in [(1, "2006", "DIN EN 13508-2"), (2, "2006", "DIN EN 13508-2"), (3, "2006", "DIN EN 13508-2"),
              (4, "0601", "ISYBAU 2001"), (5, "0196", "ISYBAU 1996"), (6, None, "Sonstige"),
              (7, "2006", "DIN-EN 13508-2:2003/Nat. Festl. AA"),
              (8, "2006", "DIN-EN 13508-2:2003/ohne Nat. Festl."),
              (9, "2006", "DIN-EN 13508-2:2011/Nat. Festl. DWA M149-2")]:
        t.add(*r)
    return t


def art_regelwerk():
    return _id_text("Art_Regelwerk", [
        (1, "Arbeitshilfen Abwasser (ISYBAU 1996/2001)"),
        (2, "Arbeitshilfen Abwasser (ISYBAU 2006)"),
        (3, "Sonstige Festlegungen"),
        (4, "keine Angaben"),
    ])


def art_auftragsart():
    return _id_text("Art_Auftragsart", [
        (1, "Erstinspektion (Zustandserfassung)"),
        (2, "Wiederholungsinspektion"),
        (3, "Abnahmeprüfung nach Neubau"),
        (4, "Abnahmeprüfung nach Sanierung"),
        (5, "Inspektion vor Ablauf der Gewährleistung"),
        (6, "sonstige Inspektion"),
    ])


def art_inspektionszweck():
    return _id_text("Art_Inspektionszweck", [
        (1, "Zustandserfassung und -bewertung"),
        (2, "Sanierungsplanung"),
        (3, "Abnahme"),
        (4, "Gewährleistung"),
        (5, "Beweissicherung"),
        (6, "sonstiger Zweck"),
    ])


def art_abwbespflicht():
    return _id_text("Art_AbwBesPflicht", [
        (1, "Bund (Liegenschaft ist abwasserbeseitigungspflichtig)"),
        (2, "Kommune/Dritte (Liegenschaft ist nicht abwasserbeseitigungspflichtig)"),
    ])


def art_zustaendigkeit():
    return _id_text("Art_Zustaendigkeit", [
        (1, "Bundeswehr"),
        (2, "Bundesanstalt für Immobilienaufgaben"),
        (3, "Gaststreitkräfte"),
        (4, "sonstige Bundesbehörden"),
        (5, "Dritte"),
    ])


def art_knotentyp():
    # 0 is a manhole: the ISYBAU 96/2001 name length limit applies only to manhole nodes.
    return _id_text("Art_KnotenTyp", [(0, "Schacht"), (1, "Anschlusspunkt"), (2, "Bauwerk")])


def art_wetter():
    return _id_text("Art_Wetter", [
        (1, "kein Niederschlag"),
        (2, "Regen"),
        (3, "Schnee / Schneeschmelze"),
        (4, "Frost"),
    ])


def art_wasserhaltung():
    return _id_text("Art_Wasserhaltung", [
        (1, "keine Wasserhaltung"),
        (2, "Abfluss abgesperrt"),
        (3, "Abfluss umgeleitet / übergepumpt"),
        (4, "Abfluss teilweise abgesperrt"),
    ])


def art_videospeichermedium():
    return _id_text("Art_VideoSpeichermedium", [
        (1, "VHS-Kassette"),
        (2, "S-VHS-Kassette"),
        (3, "CD"),
        (4, "DVD"),
        (5, "Festplatte / Datei"),
        (6, "sonstiges Medium"),
    ])


def art_inspektionsart():
    return _id_text("Art_Inspektionsart", [
        (1, "Hauptinspektion"),
        (2, "Gegeninspektion"),
        (3, "Nachinspektion"),
    ])


def art_bezugspunktlage():
    return _id_text("Art_BezugspunktLage", [
        (1, "Schachtmitte"),
        (2, "Rohranfang (Innenkante Schachtwand)"),
        (3, "sonstiger Bezugspunkt"),
    ])


def art_bezugspunkthorizontal():
    return _id_text("Art_BezugspunktHorizontal", [
        (1, "Auslauf"),
        (2, "Steighilfe"),
        (3, "Norden"),
        (4, "sonstiger Bezugspunkt"),
    ])


def art_bezugspunktvertikal():
    return _id_text("Art_BezugspunktVertikal", [
        (1, "Oberkante Schachtabdeckung"),
        (2, "Oberkante Rahmen"),
        (3, "Schachtsohle (Gerinne)"),
        (4, "sonstiger Bezugspunkt"),
    ])


def art_videoablreferenz():
    # 1 a time code in hours, minutes, seconds and frames; 2 and 3 a single counter in TmcStd.
    return _id_text("Art_VideoAblReferenz", [
        (1, "Zeitcode (Stunde, Minute, Sekunde, Bild)"),
        (2, "Bildnummer (Bildzähler)"),
        (3, "Videozählerstand"),
    ], text_col="Bezeichnug")


GRUND_ABBRUCH = [
    ("GE", "Gegeninspektion erforderlich"),
    ("GN", "Gegeninspektion nicht erforderlich"),
    ("IN", "Inspektion nicht möglich"),
    ("AV", "Abbruch auf Veranlassung des Auftraggebers"),
    ("ZE", "Zielpunkt erreicht"),
]


def art_grundabbruch():
    return _wert_text("Art_GrundAbbruch", GRUND_ABBRUCH)


SCHACHTBEREICH = [
    ("A", "Abdeckung und Rahmen"),
    ("B", "Auflageringe / Ausgleichsschicht"),
    ("C", "Konus / Abdeckplatte"),
    ("D", "Schachthals"),
    ("E", "Übergangsplatte / Arbeitsraum"),
    ("F", "Schachtschaft (Schachtwand)"),
    ("G", "Schachtunterteil"),
    ("H", "Auftritt / Bankett"),
    ("I", "Gerinne"),
    ("J", "Schachtsohle / Sumpf"),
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
