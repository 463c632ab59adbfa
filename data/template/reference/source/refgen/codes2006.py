"""Section and manhole codes of ISYBAU 2006 (DIN EN 13508-2 with the German additions).

A stored code is the main code, then "-" and characterisation 1, then "-" and characterisation 2
where the code has them; every allowed combination is one catalogue row.
"""

from .out import Table, b

T, F = True, False

# Shared characterisation sets.
RISS_1 = {"A": "Oberflächenriss (Haarriss)", "B": "Riss", "C": "klaffender Riss (Scherben verschoben)"}
RISS_2 = {"A": "längs", "B": "umlaufend (quer)", "C": "komplex (Netzriss)", "D": "spiralförmig",
          "E": "sternförmig"}
BRUCH_1 = {"A": "Scherbenbildung (Rohrbruch)", "B": "fehlende Scherben", "C": "Einsturz"}
OBERFL_1 = {"A": "erhöhte Rauheit", "B": "Abplatzung", "C": "Zuschlagstoffe sichtbar",
            "D": "Zuschlagstoffe vorstehend", "E": "Zuschlagstoffe fehlen", "F": "Bewehrung sichtbar",
            "G": "Bewehrung vorstehend", "H": "Bewehrung korrodiert", "I": "Wandung fehlt",
            "J": "Korrosionsprodukte auf der Oberfläche", "K": "Beulen / Ausbauchungen",
            "Z": "anderer Oberflächenschaden"}
OBERFL_2 = {"A": "mechanische Ursache", "B": "chemischer Angriff", "C": "chemischer Angriff oberhalb der Wasserwechselzone",
            "D": "chemischer Angriff in der Wasserwechselzone", "E": "chemischer Angriff unterhalb der Wasserwechselzone",
            "Z": "andere / unbekannte Ursache"}
OBERFL_2_CHEM = {k: v for k, v in OBERFL_2.items() if k != "A"}
ANSCHL_DEF_1 = {"A": "Lage fehlerhaft", "B": "zurückliegend", "C": "unvollständig eingebunden",
                "D": "beschädigt", "E": "verschlossen / verstopft", "Z": "anderer Schaden"}
DICHT_1 = {"A": "Dichtring", "Z": "anderes Dichtungsmaterial"}
DICHT_2 = {"A": "nicht herabhängend", "B": "herabhängend oberhalb der Rohrmitte",
           "C": "herabhängend unterhalb der Rohrmitte", "D": "gerissen"}
VERB_1 = {"A": "Längsversatz (axial)", "B": "Radialversatz", "C": "Knick (Winkelabweichung)"}
AUSKL_1 = {"A": "Auskleidung abgelöst", "B": "Auskleidung verfärbt", "C": "Endstelle der Auskleidung schadhaft",
           "D": "Faltenbildung", "E": "Blasen / Beulen", "F": "Einbeulung", "G": "Abplatzung der Innenschicht",
           "H": "Verschleiß der Innenschicht", "I": "Riss in der Auskleidung", "J": "Loch in der Auskleidung",
           "K": "Übergang / Verbindung nicht fachgerecht ausgeführt",
           "L": "Anbindung an Schacht / Bauwerk nicht fachgerecht ausgeführt",
           "M": "Anschluss nicht fachgerecht eingebunden", "N": "Materialauflösung",
           "Z": "anderer Schaden (Feststellung nach Liste)"}
AUSKL_D2 = {"A": "längs", "B": "umlaufend", "C": "komplex", "D": "spiralförmig"}
REP_1 = {"A": "Reparatur: Wandung fehlt", "B": "Reparatur: Loch", "C": "Reparatur: Riss",
         "D": "Reparatur: Ablösung", "E": "Reparatur: überstehendes Material",
         "F": "Reparatur undicht", "G": "Reparatur: Oberfläche schadhaft",
         "Z": "anderer Schaden (Feststellung nach Liste)"}
REP_2 = {"A": "Kurzliner / Manschette", "B": "Injektion", "C": "Spachtelung / Roboterreparatur",
         "D": "andere Reparaturart"}
NAHT_1 = {"A": "längs", "B": "umlaufend", "C": "spiralförmig"}
WURZEL_1 = {"A": "Pfahlwurzel", "B": "feine Wurzeln", "C": "Wurzelmasse (Wurzelgeflecht)"}
ANHAFT_1 = {"A": "Inkrustation", "B": "Fett", "C": "Bewuchs / Faulschlamm", "Z": "andere anhaftende Stoffe"}
ABLAG_1 = {"A": "feinkörnig (Sand, Schlamm)", "B": "grobkörnig (Kies, Steine)", "C": "hart / verfestigt",
           "Z": "andere Ablagerungen"}
BODEN_1 = {"A": "Sand", "B": "Torf", "C": "feinkörniges Material", "D": "grobkörniges Material",
           "Z": "anderes Bodenmaterial"}
HIND_1 = {"A": "Steine / Mauersteine in der Sohle", "B": "Rohrbruchstück", "C": "anderer Gegenstand",
          "D": "durch die Rohrwand ragendes Hindernis", "E": "in der Verbindung eingeklemmt",
          "F": "durch einen Anschluss eingebracht", "G": "Fremdleitung / Kabel",
          "H": "eingebautes Hindernis", "Z": "anderes Hindernis"}
INFIL_1 = {"A": "Schwitzen", "B": "Tropfen", "C": "Fließen", "D": "Spritzen"}
UNGEZ_1 = {"A": "Ratten", "B": "Schaben", "Z": "anderes Ungeziefer"}
UNGEZ_2 = {"A": "im Rohr", "B": "im Anschluss", "C": "in einer offenen Verbindung", "Z": "an anderer Stelle"}
ANSCHL_1 = {"A": "Abzweig (Formstück)", "B": "Sattelstück, aufgesetzt", "C": "Sattelstück, eingebaut",
            "D": "Anschluss gebohrt", "E": "Anschluss eingestemmt", "F": "Anschluss verdeckt",
            "G": "Anschluss durch Rohrstück", "Z": "andere Anschlussart"}
ANSCHL_2 = {"A": "offen", "B": "verschlossen"}
REPBEST_1 = {"A": "Rohr ausgewechselt", "B": "örtliche Auskleidung (Kurzliner)", "C": "Injektion (Mörtel)",
             "D": "Injektion (Harz/Gel)", "E": "Loch verschlossen", "F": "Roboterreparatur",
             "G": "Spachtelung", "Z": "andere Reparatur (Bezeichnung der Sanierung erforderlich)"}
KRUEMM_1 = {"A": "links", "B": "rechts", "Y": "ohne horizontale Krümmung"}
KRUEMM_2 = {"A": "aufwärts", "B": "abwärts", "Y": "ohne vertikale Krümmung"}
KNOTEN_1 = {"A": "Schacht", "B": "Inspektionsöffnung", "C": "Lampenloch", "D": "Einlaufbauwerk",
            "E": "Auslaufbauwerk", "F": "Hauptkanal", "XP": "Rohranfang", "Z": "anderer Knoten"}
KNOTEN_E = dict(KNOTEN_1, XP="Rohrende")
ABBR_1 = {"A": "Hindernis", "B": "Wasserstand zu hoch", "C": "Ausrüstungsfehler",
          "Y": "Inspektion vor dem Endknoten planmäßig beendet",
          "Z": "anderer Grund (Grund des Abbruchs nach Liste)"}
ZUFL_1 = {"A": "klares Wasser", "B": "trübes Wasser", "C": "gefärbtes Wasser", "D": "Schmutzwasser",
          "E": "Feststoffe", "Z": "anderer Zufluss"}
ZUFL_2 = {"A": "Fehlanschluss: Schmutzwasser in Regenwasserkanal",
          "B": "Fehlanschluss: Regenwasser in Schmutzwasserkanal"}
ATMO_1 = {"A": "Sauerstoffmangel", "B": "Schwefelwasserstoff", "C": "Methan", "Z": "andere Gase"}
SICHT_1 = {"A": "Kamera unter Wasser", "B": "Schlamm / Verschmutzung der Optik", "C": "Dampf / Nebel",
           "Z": "andere Ursache"}
ANMERK_1 = {"A": "Hinweis auf einen Mangel (siehe Bemerkung)"}

# Family definition: main code, text, characterisation 1 (dict or None), characterisation 2
# (dict, dict per characterisation 1, or None), supplement 1 (unit, required) or None,
# supplement 2 (unit, required) or None, rated, control code, continuous damage possible.
# A characterisation-1 value listed in 'opt2' takes characterisation 2; the others none.


class Fam:
    def __init__(self, code, text, c1=None, c2=None, q1=None, q2=None, rated=T, steuer=F, strecke=F,
                 c2_for=None, q1_for=None, alone=False):
        self.code, self.text, self.c1, self.c2 = code, text, c1, c2
        self.q1, self.q2, self.rated, self.steuer, self.strecke = q1, q2, rated, steuer, strecke
        self.c2_for = c2_for  # None: every c1 takes c2 (when c2 given); else the c1 values that do
        self.q1_for = q1_for  # None: q1 applies to all; else dict c1 -> (unit, required) or None
        self.alone = alone    # the main code also exists without characterisation

    def combos(self):
        """(char1, char2, text) of every allowed combination."""
        out = []
        if self.alone or not self.c1:
            out.append((None, None, self.text))
        if not self.c1:
            return out
        for k1, t1 in self.c1.items():
            c2 = self.c2
            if isinstance(c2, dict) and c2 and isinstance(next(iter(c2.values())), dict):
                c2 = c2.get(k1)
            if c2 and (self.c2_for is None or k1 in self.c2_for):
                for k2, t2 in c2.items():
                    out.append((k1, k2, f"{self.text}: {t1}, {t2}"))
            else:
                out.append((k1, None, f"{self.text}: {t1}"))
        return out

    def supplement1(self, c1):
        if self.q1_for is not None:
            return self.q1_for.get(c1)
        return self.q1


SECTION = [
    Fam("BAA", "Verformung", {"A": "vertikal", "B": "horizontal"}, q1=("%", T), strecke=T),
    Fam("BAB", "Rissbildung", RISS_1, RISS_2, q1_for={"A": None, "B": ("mm", T), "C": ("mm", T)}, strecke=T),
    Fam("BAC", "Rohrbruch / Einsturz", BRUCH_1),
    Fam("BAD", "Defektes Mauerwerk", {"A": "Steine verschoben", "B": "Steine fehlen", "C": "Sohle abgesackt",
                                     "D": "Einsturz des Mauerwerks"},
        {"A": "einzelne Steine", "B": "mehrere Steine"}, c2_for={"B"}),
    Fam("BAE", "Fehlender Mörtel", q1=("mm", T), strecke=T),
    Fam("BAF", "Oberflächenschaden", OBERFL_1, {k: (OBERFL_2_CHEM if k == "J" else OBERFL_2) for k in OBERFL_1},
        strecke=T),
    Fam("BAG", "Einragender Anschluss", q1=("%", T)),
    Fam("BAH", "Schadhafter Anschluss", ANSCHL_DEF_1),
    Fam("BAI", "Einragendes Dichtungsmaterial", DICHT_1, DICHT_2, c2_for={"A"}, q1=("%", T)),
    Fam("BAJ", "Verschobene Verbindung", VERB_1,
        q1_for={"A": ("mm", T), "B": ("mm", T), "C": ("Grad", T)}),
    Fam("BAK", "Schadhafte Innenauskleidung", AUSKL_1, AUSKL_D2, c2_for={"D"},
        q1_for={"A": ("%", T), "E": ("%", T)}, strecke=T),
    Fam("BAL", "Schadhafte Reparatur", REP_1, REP_2, c2_for=set(REP_1) - {"Z"}, q1_for={"E": ("%", T)}),
    Fam("BAM", "Schadhafte Schweißnaht", NAHT_1, strecke=T),
    Fam("BAN", "Poröses Rohr", strecke=T),
    Fam("BAO", "Boden sichtbar"),
    Fam("BAP", "Hohlraum sichtbar"),
    Fam("BBA", "Wurzeln", WURZEL_1, q1=("%", T), strecke=T),
    Fam("BBB", "Anhaftende Stoffe", ANHAFT_1, q1=("%", T), strecke=T),
    Fam("BBC", "Ablagerungen", ABLAG_1, q1=("%", T), strecke=T),
    Fam("BBD", "Eindringen von Bodenmaterial", BODEN_1, q1=("%", T)),
    Fam("BBE", "Andere Hindernisse", HIND_1, q1=("%", T)),
    Fam("BBF", "Infiltration", INFIL_1, strecke=T),
    Fam("BBG", "Exfiltration"),
    Fam("BBH", "Ungeziefer", UNGEZ_1, UNGEZ_2),
    Fam("BCA", "Anschluss", ANSCHL_1, ANSCHL_2, q1=("mm", T), q2=("mm", F), rated=F),
    Fam("BCB", "Punktuelle Reparatur", REPBEST_1, rated=F, strecke=T),
    Fam("BCC", "Krümmung", KRUEMM_1, {k: {k2: v2 for k2, v2 in KRUEMM_2.items() if not (k == "Y" and k2 == "Y")}
                                      for k in KRUEMM_1}, rated=F, strecke=T),
    Fam("BCD", "Anfangsknoten (Beginn der Inspektion)", KNOTEN_1, rated=F, steuer=T),
    Fam("BCE", "Endknoten (Ende der Inspektion)", KNOTEN_E, rated=F, steuer=T),
    Fam("BDA", "Allgemeines Foto", rated=F, steuer=T),
    Fam("BDB", "Allgemeine Anmerkung", ANMERK_1, steuer=T, alone=True),
    Fam("BDC", "Inspektion abgebrochen", ABBR_1, rated=F, steuer=T),
    Fam("BDD", "Wasserspiegel", q1=("%", T), rated=F, strecke=T),
    Fam("BDE", "Zufluss aus einem Anschluss", ZUFL_1, ZUFL_2),
    Fam("BDF", "Atmosphäre im Rohr", ATMO_1, q1=("%", F), q2=("ppm", F), rated=F),
    Fam("BDG", "Sichtbehinderung", SICHT_1, rated=F, strecke=T),
    Fam("AEC", "Änderung des Profils", q1=("mm", T), q2=("mm", T), rated=F, steuer=T),
    Fam("AED", "Änderung des Materials", rated=F, steuer=T),
]

# Manholes (Schachtbereich is a column of the observation, not part of the code).
STEIG_1 = {"A": "lose", "B": "fehlt", "C": "stark korrodiert", "D": "verbogen / verformt",
           "E": "Beschichtung schadhaft", "F": "gebrochen", "G": "Abstand unzulässig",
           "H": "Holm der Steigleiter schadhaft", "I": "Befestigung schadhaft", "J": "endet zu früh",
           "K": "Einstiegshilfe fehlt", "Z": "anderer Schaden"}
ABDECK_1 = {"A": "Abdeckung gebrochen", "B": "Abdeckung klappert", "C": "Abdeckung fehlt",
            "D": "Rahmen gebrochen / lose", "E": "Abdeckung nicht höhengleich", "F": "Abdeckung eingebrochen",
            "G": "Auflager des Rahmens schadhaft", "H": "Belastungsklasse nicht ausreichend",
            "Z": "anderer Schaden"}
INFIL_S2 = {"A": "an einer Bauteilverbindung", "B": "an einem Anschluss / einer Rohrdurchführung",
            "C": "durch die Wand"}
AUFTRITT_1 = {"A": "Auftritt fehlt", "B": "Auftritt zu schmal", "C": "Auftritt zu steil", "Z": "andere Ausbildung"}
GERINNE_1 = {"A": "Gerinne fehlt", "B": "Gerinne zu niedrig", "C": "Gerinne nicht durchgehend",
             "Z": "andere Ausbildung"}
KETTE_1 = {"A": "vorhanden", "B": "fehlt", "C": "lose", "D": "korrodiert", "E": "nicht verwendet",
           "F": "gebrochen", "G": "falsch angebracht", "H": "nicht nutzbar", "Z": "andere Feststellung"}
STEIGB_1 = {"A": "Steigeisen", "B": "Steigleiter", "C": "Steigkästen", "Z": "andere Steighilfe"}
DURCHF_1 = {"A": "Kabel / Fernmeldeleitung", "B": "Wasserleitung", "C": "Gasleitung", "Z": "andere Leitung"}
DURCHF_2 = {"A": "ohne Schutzrohr", "B": "mit Schutzrohr"}
SCHMUTZ_1 = {"A": "vorhanden", "B": "gefüllt", "C": "schadhaft"}
SCHLAMM_1 = {"A": "vorhanden", "B": "gefüllt"}

MANHOLE = [
    Fam("DAA", "Verformung", {"A": "vertikal", "B": "horizontal"}, q1=("%", T)),
    Fam("DAB", "Rissbildung", RISS_1, RISS_2, q1_for={"A": None, "B": ("mm", T), "C": ("mm", T)}),
    Fam("DAC", "Bruch / Einsturz", BRUCH_1),
    Fam("DAD", "Defektes Mauerwerk", {"A": "Steine verschoben", "B": "Steine fehlen",
                                     "C": "Einsturz des Mauerwerks"},
        {"A": "einzelne Steine", "B": "mehrere Steine"}, c2_for={"B"}),
    Fam("DAE", "Fehlender Mörtel", q1=("mm", T)),
    Fam("DAF", "Oberflächenschaden", OBERFL_1, {k: (OBERFL_2_CHEM if k == "J" else OBERFL_2) for k in OBERFL_1}),
    Fam("DAG", "Einragender Anschluss", q1=("mm", T)),
    Fam("DAH", "Schadhafter Anschluss", ANSCHL_DEF_1),
    Fam("DAI", "Einragendes Dichtungsmaterial", DICHT_1, DICHT_2, c2_for={"A"}, q1=("%", T)),
    Fam("DAJ", "Verschobene Verbindung", VERB_1, q1_for={"A": ("mm", T), "B": ("mm", T), "C": ("Grad", T)}),
    Fam("DAK", "Schadhafte Innenauskleidung", AUSKL_1, AUSKL_D2, c2_for={"D"},
        q1_for={"A": ("%", T), "E": ("%", T)}),
    Fam("DAL", "Schadhafte Reparatur", REP_1, q1_for={"E": ("%", T)}),
    Fam("DAM", "Schadhafte Schweißnaht", NAHT_1),
    Fam("DAN", "Poröse Wand"),
    Fam("DAO", "Boden sichtbar"),
    Fam("DAP", "Hohlraum sichtbar"),
    Fam("DAQ", "Schadhafte Steighilfe", STEIG_1),
    Fam("DAR", "Schaden an Abdeckung oder Rahmen", ABDECK_1),
    Fam("DBA", "Wurzeln", WURZEL_1, q1=("%", F)),
    Fam("DBB", "Anhaftende Stoffe", ANHAFT_1, q1=("%", F)),
    Fam("DBC", "Ablagerungen", ABLAG_1, q1=("mm", T)),
    Fam("DBD", "Eindringen von Bodenmaterial", BODEN_1),
    Fam("DBE", "Andere Hindernisse", HIND_1),
    Fam("DBF", "Infiltration", INFIL_1, INFIL_S2),
    Fam("DBG", "Exfiltration"),
    Fam("DBH", "Ungeziefer", UNGEZ_1),
    Fam("DCA", "Anschluss", ANSCHL_1, ANSCHL_2, q1=("mm", T), rated=F),
    Fam("DCB", "Punktuelle Reparatur", REPBEST_1, rated=F),
    Fam("DCG", "Wechsel des Schachtbauteils", rated=F),
    Fam("DCH", "Auftritt", AUFTRITT_1),
    Fam("DCI", "Gerinne", GERINNE_1),
    Fam("DCJ", "Sicherheitskette / -balken", KETTE_1),
    Fam("DCK", "Steighilfe", STEIGB_1, rated=F),
    Fam("DCL", "Rohrdurchführung einer anderen Leitung", DURCHF_1, DURCHF_2),
    Fam("DCM", "Schmutzfänger unter der Abdeckung", SCHMUTZ_1),
    Fam("DCN", "Schlammfang in der Sohle", SCHLAMM_1),
    Fam("DCO", "Querschnittsänderung des Schachts", q1=("mm", T), q2=("mm", T), rated=F),
    Fam("DDA", "Allgemeines Foto", rated=F),
    Fam("DDB", "Allgemeine Anmerkung (Beginn und Ende der Schachtinspektion als Streckenschaden A/B)",
        rated=F),
    Fam("DDC", "Inspektion abgebrochen", ABBR_1, rated=F, alone=True),
    Fam("DDD", "Wasserspiegel", q1=("mm", T), rated=F),
    Fam("DDE", "Zufluss aus einem Anschluss", ZUFL_1, ZUFL_2),
    Fam("DDF", "Atmosphäre im Schacht", ATMO_1, q1=("%", F), q2=("ppm", F), rated=F),
    Fam("DDG", "Sichtbehinderung", SICHT_1, rated=F),
    Fam("CED", "Änderung des Materials", rated=F),
]

SECTION_UNDEF, MANHOLE_UNDEF = 31001, 301

# Combinations of rated codes for which the rating rules hold no rule in any protection goal: the
# finding is recorded, not rated (inventory findings such as "present", and kinds without a rule).
NICHT_BEWERTET = {
    "BAH-A", "BAH-E", "BDE-B-A", "BDE-B-B", "BDE-Z-A", "BDE-Z-B",
    "DAH-A", "DAH-E", "DBC-A", "DBC-B", "DCH-B", "DCH-C", "DCH-Z", "DCI-B", "DCI-C", "DCI-Z",
    "DCJ-A", "DCJ-E", "DCJ-Z", "DCL-A-B", "DCL-B-B", "DCL-C-B", "DCL-Z-A", "DCL-Z-B", "DCM-A", "DCN-A",
    "DDE-B-A", "DDE-B-B", "DDE-Z-A", "DDE-Z-B",
}

# Colours of the section graphic (RGB as 0xBBGGRR) by code group.
FARBE = {"BA": 0x0000FF, "BB": 0xFF0000, "BC": 0x008000, "BD": 0x808080, "AE": 0x000000}


def _code(main, c1, c2):
    s = main
    if c1:
        s += "-" + c1
    if c2:
        s += "-" + c2
    return s


def section_codes():
    rows = [dict(ID=SECTION_UNDEF, Version=3, Kuerzel="????", Langtext="Nicht definiertes Kürzel", GruppeID=None,
                 Steuer=b(F), Bewertbar=b(F), NumZusatz1=b(F), NumZusatz2=b(F), DimNumZusatz1=None,
                 DimNumZusatz2=None, Strecke=b(F), Bemerkung=None, MassNumZusatz1=None, MassNumZusatz2=None,
                 Farbe=0, **{"Geändert": b(F), "Löschen": b(F), "Neu": b(F)})]
    n = SECTION_UNDEF + 1
    for fam in SECTION:
        for c1, c2, text in fam.combos():
            q1 = fam.supplement1(c1) if c1 else fam.q1
            q2 = fam.q2
            rated = fam.rated and _code(fam.code, c1, c2) not in NICHT_BEWERTET
            if fam.code == "BDB":
                rated = c1 == "A"
            steuer = fam.steuer and not (fam.code == "BDB" and c1 == "A")
            code = _code(fam.code, c1, c2)
            rows.append(dict(ID=n, Version=3, Kuerzel=code, Langtext=text,
                             GruppeID=None, Steuer=b(steuer), Bewertbar=b(rated),
                             NumZusatz1=b(bool(q1 and q1[1])), NumZusatz2=b(bool(q2 and q2[1])),
                             DimNumZusatz1=q1[0] if q1 else None, DimNumZusatz2=q2[0] if q2 else None,
                             Strecke=b(fam.strecke), Bemerkung=None,
                             MassNumZusatz1=None, MassNumZusatz2=None,
                             Farbe=FARBE[fam.code[:2]],
                             **{"Geändert": b(F), "Löschen": b(F), "Neu": b(F)}))
            n += 1
    return rows


def manhole_codes():
    rows = [dict(ID=MANHOLE_UNDEF, Version=3, Kuerzel="????", Langtext="Nicht definiertes Kürzel",
                 Bewertbar=b(F), NumZusatz=b(F), NumZusatz2=b(F), DimNumZusatz=None, DimNumZusatz2=None,
                 NumZusatzWert=None, TextZusatz=b(F), TextBemerkung=None, Bemerkung=b(F), Zusatzpunkte=b(F))]
    n = MANHOLE_UNDEF + 1
    for fam in MANHOLE:
        for c1, c2, text in fam.combos():
            q1 = fam.supplement1(c1) if c1 else fam.q1
            q2 = fam.q2
            bem = c1 == "Z" and fam.code in ("DAK", "DAL", "DCB")
            rows.append(dict(ID=n, Version=3, Kuerzel=_code(fam.code, c1, c2), Langtext=text,
                             Bewertbar=b(fam.rated and _code(fam.code, c1, c2) not in NICHT_BEWERTET),
                             NumZusatz=b(bool(q1 and q1[1])),
                             NumZusatz2=b(bool(q2 and q2[1])),
                             DimNumZusatz=q1[0] if q1 else None, DimNumZusatz2=q2[0] if q2 else None,
                             NumZusatzWert=None, TextZusatz=b(F),
                             TextBemerkung="Feststellung nach Liste angeben" if bem else None,
                             Bemerkung=b(F), Zusatzpunkte=b(fam.code[:2] == "DA")))
            n += 1
    return rows


# Supplementary findings of BAK-Z, BAL-Z (sections) and DAK-Z, DAL-Z (manholes), the codes of the
# published lists: code, text, unit of the quantification (None: none), quantification required
# (assumed: the extent of a bulge, the width of a fold, a crack or a detachment). The ids are row
# numbers; they follow those of the earlier template's assumed findings, so that an older project
# keeps its rows beside the added ones.
FESTSTELLUNG_BAKZ = [
    ("A", "Ablösung der Auskleidung", "mm", T),
    ("B", "Randablösung der Auskleidung", "mm", T),
    ("C", "Ablösung der Innenfolie", None, F),
    ("D", "Ablösung der Nahtabdeckung", None, F),
    ("E", "Auskleidung verfärbt (kein Schmutz)", None, F),
    ("F", "Mechanisch herbeigeführte Kerbe/Abplatzung in der Auskleidung/Beschichtung", None, F),
    ("G", "Beule nach außen", "%", T),
    ("H", "Beule nach innen", "%", T),
    ("I", "Falte in Auskleidung, längs", "mm", T),
    ("J", "Falte in Auskleidung, radial", "mm", T),
    ("K", "Falte in Auskleidung, komplex", "mm", T),
    ("L", "Schadhafte Schweißnaht", None, F),
    ("M", "Verbindung defekt (Auskleidung)", None, F),
    ("N", "Überbogen Auskleidung", None, F),
    ("O", "Auskleidung endet im Kanal/Leitung (vor Schacht)", None, F),
    ("P", "Auflösung Auskleidungswerkstoff", None, F),
    ("Q", "Loch in Auskleidung", None, F),
    ("R", "Riss in der Auskleidung", "mm", T),
    ("Z", "Renovierung nicht fachgerecht", None, F),
]
FESTSTELLUNG_BALZ = [
    ("A", "Ablösung Sanierungswerkstoff vom Altrohr", "mm", T),
    ("B", "Fehlender Sanierungswerkstoff an der Kontaktfläche", None, F),
    ("C", "Folien-/Beschichtungsablösung", None, F),
    ("D", "Auskleidung verfärbt (kein Schmutz)", None, F),
    ("E", "Beule in Auskleidung nach außen", "%", T),
    ("F", "Beule in Auskleidung nach innen", "%", T),
    ("G", "Falte in Auskleidung, längs", "mm", T),
    ("H", "Falte in Auskleidung, radial", "mm", T),
    ("I", "Falte in Auskleidung, komplex", "mm", T),
    ("J", "Hindernis Werkstoffüberschuss/-übergang", "%", T),
    ("K", "Fehlendes Harz im Laminat", None, F),
    ("L", "Anbindung Auskleidung an Schacht/Inspektionsöffnung fehlt oder nicht fachgerecht", None, F),
    ("M", "Auflösung Sanierungswerkstoff", None, F),
    ("N", "Loch im Sanierungswerkstoff", None, F),
    ("O", "Riss im Sanierungswerkstoff", "mm", T),
    ("P", "Zulauföffnung (Auskleidung) fehlt", None, F),
    ("Q", "Zulauföffnung Auskleidung (ohne Anschlusseinbindung) nicht fachgerecht", None, F),
    ("Z", "Reparatur nicht fachgerecht", None, F),
]
FESTSTELLUNG_DAKZ = [
    ("A", "Ablösung der Auskleidung", "mm", T),
    ("B", "Randablösung der Auskleidung", "mm", T),
    ("C", "Auskleidung verfärbt (kein Schmutz)", None, F),
    ("D", "Mechanisch herbeigeführte Kerbe/Abplatzung/Beschädigung der Auskleidung", None, F),
    ("E", "Beule nach außen", "%", T),
    ("F", "Beule nach innen", "%", T),
    ("G", "Falte in Auskleidung, längs", "mm", T),
    ("H", "Falte in Auskleidung, radial", "mm", T),
    ("I", "Falte in Auskleidung, komplex", "mm", T),
    ("J", "Schadhafter Befestigungspunkt", None, F),
    ("K", "Schadhafte Schweißnaht", None, F),
    ("L", "Verbindung defekt (Auskleidung)", None, F),
    ("M", "Auskleidung endet im Schacht (z.B. unterhalb Konus)", None, F),
    ("N", "Auflösung Auskleidungswerkstoff", None, F),
    ("O", "Loch in Auskleidung", None, F),
    ("P", "Riss in der Auskleidung", "mm", T),
    ("Z", "Renovierung nicht fachgerecht", None, F),
]
FESTSTELLUNG_DALZ = [
    ("A", "Ablösung Sanierungswerkstoff vom Schacht/Inspektionsöffnung", "mm", T),
    ("B", "Anbindung Auskleidung an Schacht/Inspektionsöffnung fehlt oder nicht fachgerecht", None, F),
    ("C", "Hindernis Sanierungswerkstoffüberschuss/-übergang", "%", T),
    ("D", "Auflösung Sanierungswerkstoff", None, F),
    ("E", "Loch im Sanierungswerkstoff", None, F),
    ("F", "Riss im Sanierungswerkstoff", "mm", T),
    ("G", "Anschlussöffnung/-einbindung (Auskleidung) fehlt", None, F),
    ("H", "Anschlussöffnung Auskleidung (ohne Anschlusseinbindung) nicht fachgerecht", None, F),
    ("Z", "Reparatur nicht fachgerecht", None, F),
]


def feststellung_tables():
    out = []
    # name, rows, the first id (after the earlier template's 12 and 7 rows)
    for name, rows, first in (("Art_FeststellungBAKZ", FESTSTELLUNG_BAKZ, 13),
                              ("Art_FeststellungBALZ", FESTSTELLUNG_BALZ, 8),
                              ("Art_FeststellungDAKZ", FESTSTELLUNG_DAKZ, 13),
                              ("Art_FeststellungDALZ", FESTSTELLUNG_DALZ, 8)):
        t = Table(name, ["ID", "Kuerzel", "Langtext", "Quantifizierung", "QuantErfrdl"])
        for i, (k, text, unit, req) in enumerate(rows, start=first):
            t.add(i, k, text, unit, b(req))
        out.append(t)
    return out
