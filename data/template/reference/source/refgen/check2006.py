"""Checks of the ISYBAU 2006 matrices against the catalogue, by the row search the classifiers use."""

from . import codes2006 as c6
from .matrix2006 import BEREICHE


def _rows(table):
    cols = table.columns
    return [dict(zip(cols, r)) for r in table.rows]


def klasse(row, q):
    if row["Schadenklasse"] is not None:
        return row["Schadenklasse"]
    lim = [row[f"Grenze{k}"] for k in range(1, 6)]
    first = next((k for k in range(5) if lim[k] is not None), None)
    if first is None:
        return 0
    for k in range(first, 5):
        if lim[k] is None or q < lim[k]:
            return k + 1
    return 0


def find_section(rows, code, biege, hoehe):
    parts = code.split("-")
    cand = [r for r in rows if r["Kode"] == parts[0]]
    if not cand:
        return None
    if len(parts) == 1:
        idx = 0
    elif len(parts) == 2:
        idx = next((i for i, r in enumerate(cand) if r["Char1"] and parts[1] in r["Char1"]), None)
    elif len(parts) == 3:
        idx = next((i for i, r in enumerate(cand) if r["Char1"] and r["Char2"] and parts[1] in r["Char1"]
                    and parts[2] in r["Char2"]), None)
    else:
        return None
    if idx is None:
        return None
    r = cand[idx]
    if r["BiegeAbhaengigkeit"] == -1:
        if biege == 2 and r["biegeweich"] == -1:
            return r
        return cand[idx + 1] if idx + 1 < len(cand) else "past end"
    if r["GrenzeDN"] is not None:
        for j in range(idx, len(cand)):
            if cand[j]["GrenzeDN"] is not None and cand[j]["GrenzeDN"] >= hoehe:
                return cand[j]
        return "past end"
    return r


def find_manhole(rows, code, bereich, biege):
    parts = code.split("-")
    res = []
    for r in rows:
        if r["Kode"] != parts[0]:
            continue
        if len(parts) > 1 and not (r["Char1"] and parts[1].upper() in r["Char1"].upper()):
            continue
        if len(parts) > 2 and not (r["Char2"] and parts[2].upper() in r["Char2"].upper()):
            continue
        if bereich and not (r["Bereich"] and bereich.upper() in r["Bereich"].upper()):
            continue
        res.append(r)
    if not res:
        return None
    if len(res) == 1:
        return res[0]
    if res[0]["BiegeAbhaengigkeit"] == -1:
        if len(res) != 2:
            return "ambiguous"
        return res[0] if (biege == 2 and res[0]["biegeweich"] == -1) else res[1]
    return "ambiguous"


def check(tables):
    """Returns (problems, coverage): problems as texts; coverage: code -> goals with a row."""
    by_name = {t.name: _rows(t) for t in tables}
    problems = []
    coverage = {}
    for r in c6.section_codes():
        if r["Bewertbar"] != -1:
            continue
        code = r["Kuerzel"]
        goals = []
        for goal in "DSB":
            rows = by_name["Isybau06BewertungsMatrix" + goal]
            hits = set()
            for biege in (1, 2, -1):
                for hoehe in (0, 150, 300, 450, 700, 1000, 3000):
                    f = find_section(rows, code, biege, hoehe)
                    if f == "past end":
                        problems.append(f"{code} {goal}: search runs past the rows (biege {biege}, hoehe {hoehe})")
                    elif f is not None:
                        hits.add(f["Reihenfolge"])
            if hits:
                goals.append(goal)
        coverage[code] = goals
    for r in c6.manhole_codes():
        if r["Bewertbar"] != -1:
            continue
        code = r["Kuerzel"]
        goals = {}
        for goal in "DSB":
            rows = by_name["Isybau06SBewertungsMatrix" + goal]
            for bereich in BEREICHE:
                for biege in (1, 2):
                    f = find_manhole(rows, code, bereich, biege)
                    if f == "ambiguous":
                        problems.append(f"{code} {goal} {bereich}: more than one row")
                    elif f is not None:
                        goals.setdefault(goal, set()).add(bereich)
        coverage[code] = {g: "".join(sorted(v)) for g, v in goals.items()}
    # Order numbers unique and ascending; pairs directly after each other.
    for name, rows in by_name.items():
        seen = [r["Reihenfolge"] for r in rows]
        if len(set(seen)) != len(seen) or seen != sorted(seen):
            problems.append(f"{name}: order numbers not unique/ascending")
        for i, r in enumerate(rows):
            if r["BiegeAbhaengigkeit"] == -1:
                nxt = rows[i + 1] if i + 1 < len(rows) else None
                if not nxt or nxt["Kode"] != r["Kode"] or nxt["BiegeAbhaengigkeit"] == -1:
                    problems.append(f"{name}: pair at {r['Reihenfolge']} has no rigid row after it")
    return problems, coverage
