"""ISYBAU 2006 rating matrices per protection goal, converted from the basis tables of rating rules
(basis/isybau-rating-sections.csv.in, basis/isybau-rating-manholes.csv.in).

Conversion rules (the column Bemerkung names the basis line of every converted row):
- The basis gives inclusive lower bounds per class (Grenze1..5, "-inf" for the lowest class, ">x"
  for a strict bound); the matrices hold exclusive upper bounds per class: a quantity below limit k
  gets class k, the scan starting at the first filled limit, an empty limit closing the scale.
  Limit k is the next filled lower bound above class k; a class that the basis skips gets the limit
  of the class below it, so the scan passes over it.
- A basis row whose lowest class starts above "-inf" (BAB stability, 0.5 mm) cannot give "no
  class" below that bound: the quantities below it get the class under the lowest one (class 1).
- ">x" bounds (DAE stability) become the next double above x, so that x itself still gets the class
  below and every quantity above x the class of the bound.
- "any characterisation" becomes the list of every characterisation of the code; "must be empty"
  becomes an empty column (the matrix is then read for the code without characterisation only).
- Manhole rows list their areas; "any area" becomes every area A to J.
- Rows for flexible and rigid material with equal values become one row; different ones become a
  pair: the flexible row first (BiegeAbhaengigkeit, biegeweich), the rigid row directly after it.
- Profile-height bands (DNvon < height <= DNbis) become GrenzeDN = DNbis in ascending order; the
  open top band gets 999999.
- "Z" (another, unnamed kind) is split into a row of its own marked manuell: its class needs an
  engineer's judgement.
- Rules of the basis that are marked as not what was meant are taken as meant (see the basis README).
- Rows marked not rated are left out; those codes are not rated in the catalogue.
"""

import csv
import math
import os

from . import codes2006 as c6
from .out import Table, b

BEREICHE = "A B C D E F G H I J".split()
DN_OFFEN = 999999


def read_basis(path):
    with open(path, encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    for i, r in enumerate(rows, start=2):
        r["_line"] = i
    return rows


def families(fams):
    return {f.code: f for f in fams}


def c1_values(fam):
    return list(fam.c1.keys()) if fam.c1 else []


def c2_values_for(fam, c1s):
    """Union of the second characterisations that the given first ones take, in catalogue order."""
    out = []
    for c1, c2, _ in fam.combos():
        if c1 in c1s and c2 and c2 not in out:
            out.append(c2)
    return out


def convert_limits(g, line):
    """Lower bounds per class (strings) to exclusive upper limits per class."""
    lower = [None] * 5
    for k in range(5):
        v = g[k].strip()
        if v == "":
            continue
        if v == "-inf":
            lower[k] = float("-inf")
        elif v.startswith(">"):
            lower[k] = math.nextafter(float(v[1:]), math.inf)
        else:
            lower[k] = float(v)
    present = [k for k in range(5) if lower[k] is not None]
    if not present:
        raise ValueError(f"line {line}: quantity row without limits")
    kmin, kmax = present[0], present[-1]
    limits = [None] * 5
    for k in range(kmin, kmax):
        nxt = next(lower[j] for j in range(k + 1, 5) if lower[j] is not None)
        limits[k] = nxt
    # Classes that the row skips: same limit as the class below, so the scan passes over them.
    for k in range(kmin + 1, kmax):
        if lower[k] is None:
            limits[k] = limits[k - 1]
    notes = []
    if lower[kmin] != float("-inf"):
        # The basis gives no class below its lowest bound; the matrix cannot, so the quantities
        # below it get the class under the lowest one.
        if kmin == 0:
            raise ValueError(f"line {line}: lowest bound of class 1 is not -inf")
        limits[kmin - 1] = lower[kmin]
        notes.append(f"unter {fmt(lower[kmin])}: Klasse {kmin} (Basis: keine Klasse)")
    return limits, notes


def fmt(x):
    return str(int(x)) if x == int(x) else str(x).replace(".", ",")


def tokens(text):
    text = text.strip()
    if text == "":
        return None  # any
    if text == "-":
        return []  # must be empty
    return text.split()


def build(kind):
    """Matrix rows of one kind ("S" sections, "K" manholes): dict goal -> list of row dicts."""
    here = os.path.dirname(os.path.dirname(__file__))
    if kind == "S":
        basis = read_basis(os.path.join(here, "basis", "isybau-rating-sections.csv.in"))
        fams = families(c6.SECTION)
    else:
        basis = read_basis(os.path.join(here, "basis", "isybau-rating-manholes.csv.in"))
        fams = families(c6.MANHOLE)
    out = {"D": [], "S": [], "B": []}
    for r in basis:
        if r["Klasse_fest"].strip() == "-":
            continue
        fam = fams[r["Kode"]]
        c1 = tokens(r["Char1"])
        c2 = tokens(r["Char2"])
        if c1 is None:
            c1 = c1_values(fam)
        if c2 is None:
            c2 = c2_values_for(fam, c1) if c1 else []
        row = dict(Kode=r["Kode"], Char1=c1, Char2=c2, Schadenklasse=None, Grenzen=[None] * 5, manuell=False,
                   Biege=r["Biege"].strip() or None, GrenzeDN=None, Bereich=None, notes=[f"Basis Zeile {r['_line']}"],
                   line=r["_line"])
        if kind == "K":
            bereich = tokens(r["Bereich"])
            row["Bereich"] = BEREICHE if bereich is None else bereich
        if r["DNbis"].strip() or r["DNvon"].strip():
            row["GrenzeDN"] = float(r["DNbis"]) if r["DNbis"].strip() else DN_OFFEN
        if r["Quant"].strip() == "Q1":
            row["Grenzen"], notes = convert_limits([r[f"Grenze{k}"] for k in range(1, 6)], r["_line"])
            row["notes"] += notes
        else:
            row["Schadenklasse"] = int(r["Klasse_fest"])
        out[r["Ziel"]].append(row)
    _ergaenzen(out, kind, fams)
    for goal in out:
        out[goal] = _finish(out[goal], kind)
    return out


def _ergaenzen(out, kind, fams):
    """Completions of the basis for combinations of the catalogue that it leaves without a rule
    where the family makes the class plain; Bemerkung names each completed row."""

    def widen(goal, kode, c1, field, add, note):
        fam = fams[kode]
        order = c1_values(fam) if field == "Char1" else c2_values_for(fam, c1_values(fam))
        for r in out[goal]:
            if r["Kode"] == kode and r["Char1"] == c1:
                r[field] = sorted(set(r[field]) | set(add), key=order.index)
                r["notes"].append(note)

    def new(goal, kode, c1, c2, klasse, bereich, note):
        out[goal].append(dict(Kode=kode, Char1=c1, Char2=c2, Schadenklasse=klasse, Grenzen=[None] * 5,
                              manuell=False, Biege=None, GrenzeDN=None, Bereich=bereich,
                              notes=["Ergänzung: " + note], line=10000 + len(out[goal])))

    if kind == "S":
        for goal in ("S", "B"):
            widen(goal, "BAF", ["B"], "Char2", ["B", "C", "D"],
                  "Ergänzung: Abplatzung mit chemischer Ursache (B, C, D) wie A, E, Z")
    else:
        widen("S", "DAF", ["B"], "Char2", ["B", "C", "D"],
              "Ergänzung: Abplatzung mit chemischer Ursache (B, C, D) wie A, E, Z")
        for goal in ("D", "S"):
            widen(goal, "DAF", ["I"], "Char2", ["B"], "Ergänzung: Ursache B wie die übrigen Ursachen")
        widen("D", "DAI", ["A"], "Char2", ["D"], "Ergänzung: gerissener Dichtring (D) wie B, C")
        new("S", "DAF", ["J"], ["B", "C", "D", "E", "Z"], 1, "B C D E F".split(),
            "Korrosionsprodukte wie bei Haltungen (Standsicherheit 1)")
        new("B", "DBH", ["A", "B", "Z"], [], 2, BEREICHE, "Ungeziefer wie bei Haltungen (Betriebssicherheit 2)")


def _same_values(a, b_):
    return a["Schadenklasse"] == b_["Schadenklasse"] and a["Grenzen"] == b_["Grenzen"]


def _key(row):
    return (row["Kode"], tuple(row["Char1"]), tuple(row["Char2"]), tuple(row["Bereich"] or ()))


def _finish(rows, kind):
    """Merge or pair the bending rows, set the "Z" rows apart and order the rows: by code as in the
    catalogue, within a code as in the basis; a bending pair and the bands of one characterisation
    stay together."""
    units = []  # (sort key, [rows])
    used = set()
    for i, r in enumerate(rows):
        if i in used:
            continue
        if r["Biege"]:
            j = next((j for j in range(i + 1, len(rows)) if j not in used and rows[j]["Biege"]
                      and _key(rows[j]) == _key(r)), None)
            if j is None:
                raise ValueError(f"line {r['line']}: bending row without partner")
            used.add(j)
            o = rows[j]
            weich, steif = (r, o) if r["Biege"] == "weich" else (o, r)
            if _same_values(weich, steif):
                w = dict(weich, Biege=None,
                         notes=weich["notes"] + [f"gilt auch für biegesteife Werkstoffe (Zeile {steif['line']})"])
                units.append((r["line"], [w]))
            else:
                units.append((r["line"], [dict(weich, pair="weich"), dict(steif, pair="steif")]))
        else:
            units.append((r["line"], [r]))
    split_units = []
    for line, unit in units:
        if len(unit) == 1 and "Z" in unit[0]["Char1"] and len(unit[0]["Char1"]) > 1:
            r = unit[0]
            split_units.append((line, [dict(r, Char1=[c for c in r["Char1"] if c != "Z"])]))
            split_units.append((line + 0.5, [dict(r, Char1=["Z"], manuell=True,
                                                  notes=r["notes"] + ["Z: Beurteilung im Einzelfall"])]))
        else:
            unit = [dict(u, manuell=True, notes=u["notes"] + ["Z: Beurteilung im Einzelfall"])
                    if u["Char1"] == ["Z"] else u for u in unit]
            split_units.append((line, unit))
    order = {f.code: i for i, f in enumerate(c6.SECTION if kind == "S" else c6.MANHOLE)}
    split_units.sort(key=lambda u: (order[u[1][0]["Kode"]], u[0]))
    return [r for _, unit in split_units for r in unit]


COLUMNS_S = ["ID", "Kode", "Char1", "Char2", "Reihenfolge", "Grenze1", "Grenze2", "Grenze3", "Grenze4",
             "Grenze5", "Schadenklasse", "manuell", "BiegeAbhaengigkeit", "biegeweich", "GrenzeDN", "Bemerkung"]
COLUMNS_K = COLUMNS_S[:-1] + ["Bereich", "Bemerkung"]


def tables(provenance=None):
    """The six matrix tables. Bemerkung names the basis line of each row and what the conversion
    changed; when a list is given, it receives (table, Reihenfolge, Kode, Char1, note) as well."""
    out = []
    for kind, prefix in (("S", "Isybau06BewertungsMatrix"), ("K", "Isybau06SBewertungsMatrix")):
        goals = build(kind)
        for goal in ("B", "S", "D"):
            cols = COLUMNS_S if kind == "S" else COLUMNS_K
            t = Table(prefix + goal, cols)
            for i, r in enumerate(goals[goal], start=1):
                pair = r.get("pair")
                values = dict(ID=i, Reihenfolge=i * 10, Kode=r["Kode"], Char1=" ".join(r["Char1"]) or None,
                              Char2=" ".join(r["Char2"]) or None, Schadenklasse=r["Schadenklasse"],
                              manuell=b(r["manuell"]), BiegeAbhaengigkeit=b(pair == "weich"),
                              biegeweich=b(pair == "weich"), GrenzeDN=r["GrenzeDN"],
                              Bemerkung="; ".join(r["notes"]))
                for k in range(5):
                    values[f"Grenze{k + 1}"] = r["Grenzen"][k]
                if kind == "K":
                    values["Bereich"] = " ".join(r["Bereich"])
                t.add(**values)
                if provenance is not None:
                    provenance.append((t.name, i * 10, r["Kode"], values["Char1"], "; ".join(r["notes"])))
            out.append(t)
    return out
