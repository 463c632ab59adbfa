"""Section and manhole codes of ISYBAU 96 and ISYBAU 2001 with their rating rows.

Section codes are positional: up to four characters, each position with one meaning
(KuerzelInfo); "-" fills a position that is not specified. Control codes (Steuerkürzel) mark the
start, the end and the abandonment of an inspection and carry lengths and remarks.
"""

from .out import Table, b

T, F = True, False

# Groups of the control codes, offered by the code picker of ISYBAU 96 and 2001.
GRUPPEN = [
    (1, "Inspektionsbeginn und -ende"),
    (2, "Rohr"),
    (3, "Inspektionsabbruch und Gegeninspektion"),
    (4, "Hinweise und Kommentare"),
]

# Control codes: code, long text, group, first numeric supplement (unit, meaning) or None,
# id in ISYBAU 96, id in ISYBAU 2001.
STEUER = [
    ("HA", "Haltungsanfang (Beginn der Inspektion)", 1, None, 2, 15002),
    ("PA", "Rohranfang", 2, None, 11, 15011),
    ("PL", "Rohrlänge", 2, ("m", "Rohrlänge"), 13, 15013),
    ("PE", "Rohrende", 2, None, 21, 15021),
    ("EH", "Ende der Haltung (Ende der Inspektion)", 1, None, 31, 15031),
    ("GE", "Ende der Inspektion am Treffpunkt mit der Gegeninspektion", 3, None, 32, 15032),
    ("GEN", "Ende der Inspektion, Treffpunkt mit der Gegeninspektion nicht erreicht", 3, None, 33, 15033),
    ("IAB", "Inspektionsabbruch", 3, None, 41, 15041),
    ("IG", "Inspektionsabbruch: Inspektion von der Gegenseite folgt", 3, None, 42, 15042),
    ("IGN", "Inspektionsabbruch: Inspektion von der Gegenseite nicht möglich", 3, None, 43, 15043),
    ("IA", "Inspektionsabbruch: Inspektion aufgegeben", 3, None, 44, 15044),
    ("IR", "Inspektionsabbruch: Reinigung erforderlich", 3, None, 45, 15045),
    ("IS", "Inspektionsabbruch: Sanierung erforderlich", 3, None, 46, 15046),
    ("WS", "Wasserstand", 4, ("%", "Wasserstand in % der Profilhöhe"), 51, 15051),
    ("FO", "Foto (Bildaufnahme)", 4, None, 52, 15052),
    ("II", "Information (Kommentarzeile)", 4, None, 331, 30901),
    ("HL", "Haltungslänge", 1, ("m", "Haltungslänge"), 12682, 30921),
]

# Rating rules: ("fix", class) | ("lim", [limit1 .. limit5]) | ("kw", base class) | None (not rated).
# Limits are exclusive upper bounds: a quantity below limit k gets class k; None ends the scale.
# Condition codes: code, long text, (unit, meaning) of supplement 1, of supplement 2, rule,
# continuous damage possible, versions ("96", "01").
P = ("%", "Querschnittsreduzierung")
MM = ("mm", "Breite / Versatz")
B96 = ("96", "01")
B01 = ("01",)
ZUSTAND = [
    # Anschluss
    ("AN", "Anschluss (ohne Befund)", ("mm", "Nennweite"), None, None, F, B96),
    ("ANE", "Anschluss einragend", ("mm", "Nennweite"), ("%", "Einragung in % der Profilhöhe"),
     ("lim", [10, 25, 50, 75, None]), F, B96),
    ("AND", "Anschluss schadhaft", ("mm", "Nennweite"), None, ("fix", 3), F, B96),
    ("ANF", "Anschluss nicht fachgerecht eingebunden", ("mm", "Nennweite"), None, ("fix", 3), F, B96),
    ("ANV", "Anschluss verschlossen / zugesetzt", ("mm", "Nennweite"), None, ("fix", 2), F, B96),
    ("A-D", "Zulauf schadhaft, nicht näher bezeichnet", None, None, ("fix", 3), F, B96),
    # Bruch, Einsturz, Bodenkontakt
    ("BR", "Rohrbruch", None, None, ("fix", 4), F, B96),
    ("BRS", "Rohrbruch mit Scherbenbildung", None, None, ("fix", 4), F, B96),
    ("BRF", "Rohrbruch, Scherben fehlen", None, None, ("fix", 5), F, B96),
    ("BE", "Einsturz", None, None, ("fix", 5), F, B96),
    ("BO", "Boden sichtbar (durch die Schadstelle)", None, None, ("fix", 4), F, B96),
    ("BH", "Hohlraum sichtbar (durch die Schadstelle)", None, None, ("fix", 5), F, B96),
    # Deformation
    ("DV", "Verformung vertikal", None, ("%", "Verformung in % der Profilhöhe"),
     ("lim", [2, 5, 10, 15, None]), T, B96),
    ("DH", "Verformung horizontal", None, ("%", "Verformung in % der Profilbreite"),
     ("lim", [2, 5, 10, 15, None]), T, B96),
    # Hindernis, Abflussbehinderung
    ("H-", "Abflusshindernis, nicht näher bezeichnet", None, P, ("lim", [5, 10, 25, 50, None]), T, B96),
    ("HW", "Wurzeleinwuchs", None, P, ("lim", [5, 10, 25, 50, None]), T, B96),
    ("HB", "Ablagerungen (Bodensatz)", None, P, ("lim", [5, 10, 25, 50, None]), T, B96),
    ("HI", "Inkrustation", None, P, ("lim", [5, 10, 25, 50, None]), T, B96),
    ("HF", "Anhaftende Stoffe (Fett)", None, P, ("lim", [5, 10, 25, 50, None]), T, B96),
    ("HEG", "Einragendes Hindernis: Gegenstand", None, P, ("lim", [5, 10, 25, 50, None]), F, B96),
    ("HEK", "Einragendes Hindernis: Kabel / Fremdleitung", None, P, ("lim", [5, 10, 25, 50, None]), F, B96),
    # Korrosion, Oberflächenschaden
    ("K--", "Oberflächenschaden, nicht näher bezeichnet", None, None, ("fix", 2), T, B96),
    ("KA", "Abrieb / Auswaschung der Rohrwand", None, None, ("fix", 2), T, B96),
    ("KKZ", "Korrosion: Zuschlagstoffe sichtbar", None, None, ("fix", 3), T, B96),
    ("KKB", "Korrosion: Bewehrung sichtbar", None, None, ("fix", 4), T, B96),
    ("KKW", "Korrosion: Rohrwand fehlt", None, None, ("fix", 5), T, B96),
    # Lageabweichung
    ("L--A", "Lageabweichung axial (Rohrspalt)", None, ("mm", "Spaltbreite"),
     ("lim", [10, 20, 40, 60, None]), F, B96),
    ("L--Q", "Lageabweichung radial (Rohrversatz)", None, ("mm", "Versatz"),
     ("lim", [5, 10, 20, 40, None]), F, B96),
    ("LK", "Lageabweichung: Knick (Winkelabweichung)", None, ("Grad", "Winkel"),
     ("lim", [2, 5, 10, 15, None]), F, B96),
    # Rohrwand
    ("PO", "Rohrwand porös", None, None, ("fix", 3), T, B96),
    # Risse
    ("RL", "Riss längs", ("m", "Risslänge"), ("mm", "Rissbreite"), ("lim", [0.3, 1, 3, 5, None]), T, B96),
    ("RQ", "Riss quer (Umfangsriss)", None, ("mm", "Rissbreite"), ("lim", [1, 2, 5, 10, None]), F, B96),
    ("R--P", "Riss spiralförmig", ("m", "Risslänge"), ("mm", "Rissbreite"),
     ("lim", [0.3, 1, 3, 5, None]), T, B96),
    ("RN", "Netzriss / Scherbenriss", None, ("mm", "Rissbreite"), ("lim", [None, None, 1, 3, None]), T, B96),
    # Sonstiges
    ("S-D", "Sonstiger Schaden (Beschreibung in der folgenden Kommentarzeile)", None, None, ("fix", 3),
     T, B96),
    ("SO-B", "Sonstige Beobachtung (nicht bewertet)", None, None, None, F, B96),
    ("SO-G", "Geruch / Gase festgestellt (nicht bewertet)", None, None, None, F, B96),
    ("SO-U", "Ungeziefer festgestellt (nicht bewertet)", None, None, None, F, B96),
    # Rohrverbindung; the kind of the defect comes from the value list of the family
    ("V-", "Rohrverbindung schadhaft (Art nach Werteliste)", ("Schlüssel", "Art des Schadens"), None,
     ("fix", 2), F, B96),
    ("VA", "Rohrverbindung: Dichtmittel einragend (Art nach Werteliste)", ("Schlüssel", "Art des Schadens"),
     P, ("lim", [5, 10, 20, 35, None]), F, B96),
    ("VC", "Rohrverbindung: Muffe / Spitzende schadhaft (Art nach Werteliste)",
     ("Schlüssel", "Art des Schadens"), None, ("fix", 3), F, B96),
    # Wasser
    ("WIF", "Infiltration: Feuchtstelle", None, None, ("fix", 2), T, B96),
    ("WIT", "Infiltration: Wasser tropft ein", None, None, ("fix", 3), F, B96),
    ("WIL", "Infiltration: Wasser läuft ein", None, None, ("fix", 4), F, B96),
    ("WIS", "Infiltration: Wasser spritzt ein", None, None, ("fix", 5), F, B96),
    ("WE", "Exfiltration (Wasseraustritt)", None, None, ("fix", 4), T, B96),
    # ISYBAU 2001 only: chemical attack, rated by the last digit of the characteristic value
    ("CA", "Chemischer Angriff: Abtrag der Rohrwand (Kennwert)", ("Kennwert", "Kennwert Lage/Ausmaß"),
     ("Kennwert", "Kennwert Lage/Ausmaß, maßgebend"), ("kw", 2), T, B01),
    ("CB", "Chemischer Angriff: Bewehrung angegriffen (Kennwert)", ("Kennwert", "Kennwert Lage/Ausmaß"),
     ("Kennwert", "Kennwert Lage/Ausmaß, maßgebend"), ("kw", 3), T, B01),
    ("CW", "Chemischer Angriff: Rohrwand geschwächt (Kennwert)", ("Kennwert", "Kennwert Lage/Ausmaß"),
     ("Kennwert", "Kennwert Lage/Ausmaß, maßgebend"), ("kw", 3), T, B01),
    # ISYBAU 2001 only: renovated (lined) sections; the lower-case letter names the defect
    ("SRu", "Renovierung: Übergangsbereich nicht fachgerecht ausgeführt", None, None, ("fix", 3), F, B01),
    ("SRv", "Renovierung: Verbindung nicht fachgerecht ausgeführt", None, None, ("fix", 3), F, B01),
    ("SRb", "Renovierung: Anbindung an Schächte/Bauwerke nicht fachgerecht ausgeführt", None, None,
     ("fix", 3), F, B01),
    ("SRe", "Renovierung: Einbeulung", None, ("%", "Querschnittsreduzierung"),
     ("lim", [5, 10, 20, 35, None]), F, B01),
    ("SRa", "Renovierung: Ausbeulung", None, None, ("fix", 2), F, B01),
    ("SRf", "Renovierung: Falte", None, ("mm", "Faltenhöhe"), ("lim", [None, 5, 10, 20, None]), T, B01),
    ("SRr", "Renovierung: Ablösung vom Altrohr", None, None, ("fix", 3), T, B01),
    ("SRm", "Renovierung: Materialauflösung", None, None, ("fix", 4), T, B01),
    ("SRs", "Renovierung: Anschluss, Seitenzulauf nicht fachgerecht ausgeführt", None, None, ("fix", 3),
     F, B01),
    ("SN", "Reparaturstelle schadhaft (nicht fachgerecht ausgeführt)", None, None, ("fix", 3), F, B01),
]

# The ids of the codes that exist in ISYBAU 96 and 2001: 96 from 101, the same code in 2001 at
# the id plus 15000; codes of ISYBAU 2001 only from 16001.
UNDEF_96, UNDEF_01 = 1, 15001

# Meaning of each character at each position (KuerzelInfo).
STELLE = {
    1: {
        "A": "Anschluss / Zulauf",
        "B": "Bruch, Einsturz, Bodenkontakt",
        "C": "Chemischer Angriff (mit Kennwert)",
        "D": "Deformation (Verformung)",
        "E": "Ende (Steuerkürzel)",
        "F": "Foto (Steuerkürzel)",
        "G": "Gegeninspektion (Steuerkürzel)",
        "H": "Hindernis, Abflussbehinderung; Haltung (Steuerkürzel)",
        "I": "Inspektion, Information (Steuerkürzel)",
        "K": "Korrosion, Oberflächenschaden",
        "L": "Lageabweichung",
        "P": "Rohr, Rohrwand",
        "R": "Riss",
        "S": "Sonstiges; sanierte Haltung",
        "V": "Rohrverbindung",
        "W": "Wasser (Infiltration, Exfiltration, Wasserstand)",
    },
    2: {
        "-": "nicht näher bezeichnet",
        "A": "Anfang (Steuerkürzel); Abrieb, Abtrag; Dichtmittel einragend (Rohrverbindung); Abbruch aufgegeben",
        "B": "Bodensatz (Ablagerungen); Bewehrung angegriffen",
        "C": "Muffe / Spitzende (Rohrverbindung)",
        "E": "Einsturz; einragend; Exfiltration; Ende (Steuerkürzel)",
        "F": "Fett, anhaftende Stoffe",
        "G": "Gegenseite (Steuerkürzel)",
        "H": "horizontal; Hohlraum; Haltung (Steuerkürzel)",
        "I": "Inkrustation; Infiltration; Information (Steuerkürzel)",
        "K": "Korrosion; Knick",
        "L": "längs; Länge (Steuerkürzel)",
        "N": "Anschluss; Netzriss; Reparaturstelle (sanierte Haltung); nicht erreicht (Steuerkürzel)",
        "O": "Boden sichtbar; porös; sonstige Beobachtung; Foto (Steuerkürzel)",
        "Q": "quer",
        "R": "Rohrbruch; Renovierung (sanierte Haltung); Reinigung (Steuerkürzel)",
        "S": "Sanierung erforderlich; Wasserstand (Steuerkürzel)",
        "V": "vertikal",
        "W": "Wurzeln; Rohrwand geschwächt",
    },
    3: {
        "-": "nicht näher bezeichnet",
        "B": "Bewehrung sichtbar; Abbruch (Steuerkürzel)",
        "D": "defekt, schadhaft",
        "E": "einragend",
        "F": "fehlend; fehlerhaft eingebunden; Feuchtstelle",
        "G": "Gegenstand",
        "K": "Kabel, Fremdleitung",
        "L": "Wasser läuft",
        "N": "nicht möglich / nicht erreicht (Steuerkürzel)",
        "S": "Scherben; Wasser spritzt",
        "T": "Wasser tropft",
        "V": "verschlossen, zugesetzt",
        "W": "Rohrwand fehlt",
        "Z": "Zuschlagstoffe sichtbar",
    },
    4: {
        "A": "Längs, Axial",
        "B": "Beobachtung",
        "G": "Geruch, Gase",
        "P": "Spiralförmig",
        "Q": "Quer, Radial",
        "U": "Ungeziefer",
    },
}

# Continuous damage markers (position 6); a row without character is the "none" entry of the list.
STRECKE = [
    (None, "kein Streckenschaden"),
    ("A", "Anfang eines Streckenschadens"),
    ("E", "Ende eines Streckenschadens (ISYBAU 96 und 2001)"),
    ("B", "Ende eines Streckenschadens (ISYBAU 2006)"),
    ("G", "Schaden über die gesamte Länge eines Objektes"),
    ("R", "Schaden über die Baulänge eines Rohres"),
]

# Lower-case letters (position 7): defects of renovated sections; their meaning does not depend on
# the position.
KLEIN = [
    ("u", "Übergangsbereich nicht fachgerecht ausgeführt"),
    ("v", "Verbindung nicht fachgerecht ausgeführt"),
    ("b", "Anbindung an Schächte/Bauwerke nicht fachgerecht ausgeführt"),
    ("e", "Einbeulung"),
    ("a", "Ausbeulung"),
    ("f", "Falte"),
    ("r", "Ablösung vom Altrohr"),
    ("m", "Materialauflösung"),
    ("s", "Anschluss, Seitenzulauf nicht fachgerecht ausgeführt"),
]

# Value lists of numeric supplements ([Info-NumZusatz]): code family (first two characters).
VERBINDUNG = [
    (1, "Dichtring sichtbar"),
    (2, "Dichtring einragend"),
    (3, "Dichtring hängt herab"),
    (4, "Dichtring gerissen"),
    (5, "Dichtring fehlt"),
    (6, "Dichtmasse / Mörtel fehlt"),
    (7, "Muffe gerissen"),
    (8, "Muffe abgeplatzt"),
    (9, "sonstiger Schaden an der Rohrverbindung"),
]
KW_LAGE = [(1, "Scheitel"), (2, "Kämpfer"), (3, "Sohle"), (4, "umlaufend")]
KW_AUSMASS = [(1, "geringfügig"), (2, "mäßig"), (3, "mittel"), (4, "stark"), (5, "sehr stark")]

# Colours of the section graphic (RGB as 0xBBGGRR).
FARBE_STEUER = 0x000000
FARBE = {"A": 0x008000, "B": 0x0000FF, "C": 0x0080FF, "D": 0x0000FF, "H": 0xFF0000, "K": 0x0080FF,
         "L": 0x0000C0, "P": 0x0000FF, "R": 0x0000FF, "S": 0x808080, "V": 0xC000C0, "W": 0xFF8000}

KUERZEL_COLUMNS = ["ID", "Version", "Kuerzel", "Langtext", "GruppeID", "Steuer", "Bewertbar",
                   "NumZusatz1", "NumZusatz2", "DimNumZusatz1", "DimNumZusatz2", "Strecke", "Bemerkung",
                   "MassNumZusatz1", "MassNumZusatz2", "Farbe", "Geändert", "Löschen", "Neu"]


def section_codes():
    """Rows of Kuerzel for versions 1 and 2: list of dicts in id order."""
    rows = []

    def add(id_, version, code, text, group, steuer, rated, s1, s2, strecke, farbe):
        rows.append(dict(ID=id_, Version=version, Kuerzel=code, Langtext=text, GruppeID=group,
                         Steuer=b(steuer), Bewertbar=b(rated), NumZusatz1=b(s1 is not None),
                         NumZusatz2=b(s2 is not None), DimNumZusatz1=s1[0] if s1 else None,
                         DimNumZusatz2=s2[0] if s2 else None, Strecke=b(strecke), Bemerkung=None,
                         MassNumZusatz1=s1[1] if s1 else None, MassNumZusatz2=s2[1] if s2 else None,
                         Farbe=farbe, **{"Geändert": b(F), "Löschen": b(F), "Neu": b(F)}))

    for version, undef in ((1, UNDEF_96), (2, UNDEF_01)):
        add(undef, version, "????", "Nicht definiertes Kürzel", None, F, F, None, None, F, 0)
        for code, text, group, s1, id96, id01 in STEUER:
            add(id96 if version == 1 else id01, version, code, text, group, T, F, s1, None, F, FARBE_STEUER)
        next01 = 16001
        for i, (code, text, s1, s2, rule, strecke, versions) in enumerate(ZUSTAND):
            vkey = "96" if version == 1 else "01"
            if vkey not in versions:
                continue
            if "96" in versions:
                id_ = 101 + i if version == 1 else 15101 + i
            else:
                id_ = next01
                next01 += 1
            add(id_, version, code, text, None, F, rule is not None, s1, s2, strecke, FARBE[code[0]])
    rows.sort(key=lambda r: r["ID"])
    return rows


def kuerzel_gruppe():
    t = Table("KuerzelGruppe", ["ID", "Name"])
    for r in GRUPPEN:
        t.add(*r)
    return t


def kuerzel_info():
    t = Table("KuerzelInfo", ["Zeichen", "Stelle", "Beschreibung"])
    for stelle in (1, 2, 3, 4):
        for ch, text in sorted(STELLE[stelle].items()):
            t.add(ch, stelle, text)
    for ch, text in STRECKE:
        t.add(ch, 6, text)
    for ch, text in KLEIN:
        t.add(ch, 7, text)
    return t


def info_numzusatz():
    t = Table("Info-NumZusatz", ["Kuerzel", "Id", "Text"])
    for fam in ("VC", "VA", "V-"):
        for v, text in VERBINDUNG:
            t.add(fam, v, text)
    for fam in ("CA", "CB", "CW"):
        for lage, ltext in KW_LAGE:
            for aus, atext in KW_AUSMASS:
                t.add(fam, lage * 10 + aus, f"{ltext}, {atext}")
    return t


def _stellen(code):
    """The four position columns of a rating row: the code's characters, "-" where the code is shorter.

    A position column holds the characters allowed there; a code shorter than four characters
    passes every non-empty column at its missing positions, so the rows of shorter codes come first
    (see matrix_rows) and the placeholder "-" keeps longer codes off a shorter code's row."""
    return [code[i] if i < len(code) else "-" for i in range(4)]


def matrix_rows(version):
    """Rating rows of the section matrix of ISYBAU 96 (version 1) or 2001 (version 2)."""
    vkey = "96" if version == 1 else "01"
    rated = [z for z in ZUSTAND if vkey in z[6] and z[4] is not None]
    # Shorter codes first (a short code would otherwise match the row of a longer code).
    rated.sort(key=lambda z: (len(z[0]), ZUSTAND.index(z)))
    out = []
    for z in rated:
        code, text, s1, s2, rule = z[0], z[1], z[2], z[3], z[4]
        kind, value = rule
        row = dict(Stellen=_stellen(code), Schadenklasse=None, Grenzen=[None] * 5, Kennwert=False,
                   Code=code, Text=text, Dim1=s1[0] if s1 else None, Dim2=s2[0] if s2 else None)
        if kind == "fix":
            row["Schadenklasse"] = value
        elif kind == "lim":
            row["Grenzen"] = list(value)
        elif kind == "kw":
            if version == 1:
                continue
            row["Schadenklasse"] = value
            row["Grenzen"] = [1, 2, 3, 4, 5]
            row["Kennwert"] = True
        out.append(row)
    # Order numbers: steps of 10; in ISYBAU 2001 the row of LK stands at 850 and the row of SN at
    # 1220 (the upgrades of older project files correct these two rows by their order numbers).
    fixed = {"LK": 850, "SN": 1220} if version == 2 else {}
    used = set(fixed.values()) | {1180}
    n = 10
    by_len = {}
    for row in out:
        by_len.setdefault(len(row["Code"]), []).append(row)
    for length in sorted(by_len):
        if version == 2 and length == 3:
            n = max(n, 1300)
        for row in by_len[length]:
            if row["Code"] in fixed:
                row["Reihenfolge"] = fixed[row["Code"]]
                continue
            while n in used:
                n += 10
            row["Reihenfolge"] = n
            n += 10
    out.sort(key=lambda r: r["Reihenfolge"])
    return out


MATRIX_COLUMNS = ["ID", "Stelle1", "Stelle2", "Stelle3", "Stelle4", "Schadenklasse",
                  "Grenze1", "Grenze2", "Grenze3", "Grenze4", "Grenze5", "Reihenfolge", "1NumZusatz", "2NumZusatz",
                  "Bemerkung"]


def matrix_table(version):
    name = "Isybau96BewertungMatrix" if version == 1 else "Isybau01BewertungsMatrix"
    t = Table(name, MATRIX_COLUMNS)
    for i, row in enumerate(matrix_rows(version), start=1):
        # 1NumZusatz/2NumZusatz: the units of the supplements; Bemerkung: the code the row rates.
        t.add(i, *row["Stellen"], row["Schadenklasse"], *row["Grenzen"], row["Reihenfolge"],
              "Kennwert" if row["Kennwert"] else row["Dim1"],
              "Kennwert" if row["Kennwert"] else row["Dim2"],
              row["Code"] + ": " + row["Text"])
    return t


# Preliminary numbers of a damage class and the class bands of the final number (sections and
# manholes alike), additional points for the damage-length share and the damage density.
VORL_ZAHL = [(1, 10), (2, 100), (3, 200), (4, 300), (5, 400)]
ENDGL_KLASSE = [(100, 1), (200, 2), (300, 3), (400, 4), (1000000, 5)]
SCHADENSLAENGE = [(10, 0), (25, 10), (50, 20), (75, 30), (None, 40)]
SCHADENSDICHTE = [(0.1, 0), (0.2, 10), (0.5, 20), (None, 30)]


def number_tables():
    # A row number ID first: the lookups take the first qualifying row in the stored order.
    vh = Table("Isbau96BewertungVorlHZahl", ["ID", "Klasse", "VorlHZahl"])
    eh = Table("Isybau96BewertungEndglHZahl", ["ID", "EnglHZahl", "Klasse"])
    sl = Table("Isybau96BewertungSchadenslaenge", ["ID", "Schadenslaenge", "Zusatzpunkte"])
    sd = Table("Isybau96BewertungSchadensdichte", ["ID", "Schadensdichte", "Zusatzpunkte"])
    vs = Table("Isbau96SBewertungVorlSZahl", ["ID", "Klasse", "VorlSZahl"])
    es = Table("Isybau96SBewertungEndglSZahl", ["ID", "EnglSZahl", "Klasse"])
    for i, (k, z) in enumerate(VORL_ZAHL, start=1):
        vh.add(i, k, z)
        vs.add(i, k, z)
    for i, (z, k) in enumerate(ENDGL_KLASSE, start=1):
        eh.add(i, z, k)
        es.add(i, z, k)
    for i, r in enumerate(SCHADENSLAENGE, start=1):
        sl.add(i, *r)
    for i, r in enumerate(SCHADENSDICHTE, start=1):
        sd.add(i, *r)
    return [vh, eh, sl, sd, vs, es]


# ---------------------------------------------------------------------------------------------
# Manhole codes of ISYBAU 96 (ids below 100) and ISYBAU 2001 (ids 100 to 300).
# ---------------------------------------------------------------------------------------------

# Degree of a damage (text supplement, Textzusatz_Schacht) to class, per rating scale.
SKALA = {
    "a": {0: 3, 1: 2, 2: 3, 3: 4, 4: 5, 5: 5},
    "b": {0: 3, 1: 2, 2: 3, 3: 4, 4: 4, 5: 5},
    "c": {0: 2, 1: 1, 2: 2, 3: 3, 4: 4, 5: 4},
    "d": {0: 4, 1: 3, 2: 3, 3: 4, 4: 5, 5: 5},
}

# code, long text, numeric supplement (unit) or None, degree scale (text supplement) or fixed
# class or None (not rated), additional points of the influence factors, id 96 or None,
# id 2001 offset (id 96 + 241) or an own id, remark required in 2001, value list in 2001.
SCHACHT = [
    ("SA", "Schachtabdeckung schadhaft", "mm", "a", F),
    ("SAK", "Schachtabdeckung klappert / liegt lose auf", None, 2, F),
    ("SAF", "Schachtabdeckung fehlt", None, 5, F),
    ("SR", "Rahmen / Auflagering schadhaft", None, "b", T),
    ("SRV", "Rahmen nicht höhengleich eingebaut", "mm", 2, F),
    ("SK", "Konus / Übergangsplatte schadhaft", None, "a", T),
    ("SKR", "Konus / Übergangsplatte: Risse", None, "b", T),
    ("SW", "Schachtwand schadhaft", None, "a", T),
    ("SWR", "Schachtwand: Risse", None, "b", T),
    ("SWM", "Schachtwand: Mauerwerk schadhaft (Steine lose oder fehlend)", "Anzahl", "d", T),
    ("SWK", "Schachtwand: Korrosion", None, "a", T),
    ("SWV", "Schachtwand: Versatz der Schachtringe", "mm", 3, T),
    ("SWI", "Schachtwand: Wassereintritt (Infiltration)", None, "a", T),
    ("SWW", "Schachtwand: Wurzeleinwuchs", None, "b", T),
    ("SE", "Steigeisen / Steighilfe schadhaft", "Anzahl", 4, F),
    ("SEF", "Steigeisen / Steighilfe fehlt", "Anzahl", 5, F),
    ("SB", "Auftritt / Bankett schadhaft", None, "c", T),
    ("SBA", "Auftritt / Bankett: Ablagerungen", "cm", 2, F),
    ("SG", "Gerinne schadhaft", None, "b", T),
    ("SGA", "Gerinne: Ablagerungen / Abflusshindernis", "%", "c", F),
    ("SOB", "Schacht ohne Befund", None, 1, F),
    ("SZ", "Zulauf / Anschluss schadhaft", None, "b", T),
    ("SZE", "Zulauf / Anschluss einragend", "cm", 2, F),
    ("SO", "Sonstiger Befund (siehe Bemerkung)", None, None, F),
    ("SN", "Schacht nicht zugänglich (überbaut / verschüttet)", None, None, F),
]

SCHACHT_UNDEF_96, SCHACHT_UNDEF_01 = 1, 100
SCHACHT_01_OFFSET = 241  # id 2001 = id 96 + 241 (so "Schacht ohne Befund" is 263 in 2001)

# ISYBAU 2001 only.
SCHACHT_01 = [
    (270, "SHE", "Hinweis: Schacht eingestaut, Beurteilung eingeschränkt", None, 1, F),
]

# ISYBAU 2001 value lists of numeric supplements: code -> [(value, text, remark required, class)].
WERTE_01 = {
    "SA": [(1, "Deckel gebrochen", F, 5), (2, "Deckel klappert", F, 2), (3, "Deckel nicht höhengleich", F, 2),
           (4, "Deckel fehlt", F, 5), (9, "sonstiger Schaden an der Abdeckung", T, 3)],
    "SWM": [(1, "einzelne Steine lose", F, 3), (2, "einzelne Steine fehlen", F, 3),
            (5, "mehrere Steine fehlen", F, 4), (10, "Mauerwerk großflächig zerstört (Einsturzgefahr)", F, 5)],
    "SRV": [(1, "Höhenversatz bis 10 mm", F, 1), (2, "Höhenversatz bis 20 mm", F, 2),
            (3, "Höhenversatz über 20 mm", F, 3)],
    "SWV": [(1, "Versatz bis 10 mm", F, 2), (2, "Versatz bis 30 mm", F, 3), (3, "Versatz über 30 mm", F, 4)],
    "SBA": [(1, "Ablagerungen bis 5 cm", F, 1), (2, "Ablagerungen bis 10 cm", F, 2),
            (3, "Ablagerungen über 10 cm", F, 3)],
    "SGA": [(1, "Querschnittsreduzierung bis 10 %", F, 1), (2, "Querschnittsreduzierung bis 25 %", F, 2),
            (3, "Querschnittsreduzierung bis 50 %", F, 3), (4, "Querschnittsreduzierung über 50 %", F, 4)],
    "SZE": [(1, "Einragung bis 5 cm", F, 2), (2, "Einragung bis 15 cm", F, 3), (3, "Einragung über 15 cm", F, 4)],
}

SCHACHT_COLUMNS = ["ID", "Version", "Kuerzel", "Langtext", "Bewertbar", "NumZusatz", "NumZusatz2",
                   "DimNumZusatz", "DimNumZusatz2", "NumZusatzWert", "TextZusatz", "TextBemerkung",
                   "Bemerkung", "Zusatzpunkte"]


def manhole_codes():
    rows = []

    def add(id_, version, code, text, rated, nz, tz, bem, tbem, zp):
        rows.append(dict(ID=id_, Version=version, Kuerzel=code, Langtext=text, Bewertbar=b(rated),
                         NumZusatz=b(nz is not None), NumZusatz2=b(F), DimNumZusatz=nz, DimNumZusatz2=None,
                         NumZusatzWert=None, TextZusatz=b(tz), TextBemerkung=tbem, Bemerkung=b(bem),
                         Zusatzpunkte=b(zp)))

    add(SCHACHT_UNDEF_96, 1, "????", "Nicht definiertes Kürzel", F, None, F, F, None, F)
    add(SCHACHT_UNDEF_01, 2, "????", "Nicht definiertes Kürzel", F, None, F, F, None, F)
    for i, (code, text, nz, rule, zp) in enumerate(SCHACHT):
        id96 = 2 + i
        tz = isinstance(rule, str)
        add(id96, 1, code, text, rule is not None, nz, tz, F, None, zp)
        # 2001: a numeric supplement is either a coded value (value list) or, for SE, a count;
        # other measured values go into the remark.
        nz01 = nz if (code in WERTE_01 or code == "SE") else None
        if code in WERTE_01:
            nz01 = "Schlüssel"
        bem = code == "SO"
        tbem = "Beschreibung des Befunds erforderlich" if bem else None
        if code in WERTE_01 and any(w[2] for w in WERTE_01[code]):
            tbem = "Bei Schlüssel 9 ist eine Beschreibung erforderlich"
        add(id96 + SCHACHT_01_OFFSET, 2, code, text, rule is not None, nz01, tz, bem, tbem, zp)
    for id01, code, text, nz, rule, zp in SCHACHT_01:
        add(id01, 2, code, text, rule is not None, nz, isinstance(rule, str), F, None, zp)
    rows.sort(key=lambda r: r["ID"])
    return rows


def info_numzusatz_schacht():
    t = Table("Info-NumZusatzSchacht", ["KuerzelId", "NumZusatz", "Beschreibung", "Bemerkung"])
    ids = {r["Kuerzel"]: r["ID"] for r in manhole_codes() if r["Version"] == 2}
    for code, values in WERTE_01.items():
        for v, text, bem, _cls in values:
            t.add(ids[code], str(v), text, b(bem))
    return t


def _klassen_spalten(skala):
    """The five text-supplement columns (class 1 to 5) of a degree scale: the ids of the text
    supplements that give each class, separated by ";" (the classifier matches whole ids, so "12"
    is the id 12 and never 1 or 2). Empty columns may stand only before the first filled one (an
    empty column after a filled one ends the search)."""
    cols = []
    for k in range(1, 6):
        ids = ";".join(str(t) for t, c in sorted(skala.items()) if c == k)
        cols.append(ids or None)
    first = next(i for i, c in enumerate(cols) if c)
    last = max(i for i, c in enumerate(cols) if c)
    if any(c is None for c in cols[first:last + 1]):
        raise ValueError(f"gap in degree scale {skala}")
    return cols


SMATRIX_COLUMNS = ["ID", "Kuerzel", "NumZusatz", "klassedirekt", "Klasse1", "Klasse2", "Klasse3",
                   "Klasse4", "Klasse5"]


def manhole_matrix_96():
    t = Table("Isybau96SBewertungMatrix", SMATRIX_COLUMNS + ["KuerzelID", "Textzusatz", "Schadensklasse"])
    n = 0
    for i, (code, text, nz, rule, zp) in enumerate(SCHACHT):
        if rule is None:
            continue
        kid = 2 + i
        if isinstance(rule, str):
            skala = SKALA[rule]
            # First row of the code: the class of an observation without text supplement.
            entries = [(None, skala[0])] + sorted(skala.items())
        else:
            entries = [(None, rule)]
        for tz, cls in entries:
            n += 1
            t.add(n, code, None, cls, None, None, None, None, None, kid, tz, cls)
    return t


def manhole_matrix_01():
    t = Table("Isybau01SBewertungsMatrix", SMATRIX_COLUMNS)
    n = 0
    codes = [(c, r) for (c, _t, _n, r, _z) in SCHACHT] + [(c, r) for (_i, c, _t, _n, r, _z) in SCHACHT_01]
    for code, rule in codes:
        if rule is None:
            continue
        # Row without numeric supplement first: it serves observations whose supplement is empty.
        n += 1
        if isinstance(rule, str):
            t.add(n, code, None, None, *_klassen_spalten(SKALA[rule]))
        else:
            t.add(n, code, None, rule, None, None, None, None, None)
        for v, _text, _bem, cls in WERTE_01.get(code, []):
            n += 1
            t.add(n, code, v, cls, None, None, None, None, None)
    return t


def manhole_tables():
    ks = Table("Kuerzel_Schacht", SCHACHT_COLUMNS)
    for r in manhole_codes():
        ks.add(**r)
    return ks
