#!/usr/bin/env python3
"""Writes the reference tables of the template database as CSV files into the folder above and
checks them: ids and codes unique, every character of an ISYBAU 96/2001 code described, every rated
code found in its rating matrix by the search the classifiers use.

Usage: python3 generate.py [--check]   (--check: compare with the files instead of writing them)
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from refgen import check2006, codes2006, codes9601, lists, matrix2006  # noqa: E402
from refgen.out import Table  # noqa: E402

OUT = os.path.dirname(HERE)


def kuerzel():
    t = Table("Kuerzel", codes9601.KUERZEL_COLUMNS)
    for r in codes9601.section_codes() + codes2006.section_codes():
        t.add(**r)
    return t


def kuerzel_schacht():
    t = Table("Kuerzel_Schacht", codes9601.SCHACHT_COLUMNS)
    for r in codes9601.manhole_codes() + codes2006.manhole_codes():
        t.add(**r)
    return t


def all_tables():
    tables = [kuerzel(), kuerzel_schacht(), codes9601.kuerzel_gruppe(), codes9601.kuerzel_info(),
              codes9601.info_numzusatz(), codes9601.info_numzusatz_schacht()]
    tables += lists.all_tables()
    tables += codes2006.feststellung_tables()
    tables += [codes9601.matrix_table(1), codes9601.matrix_table(2)]
    tables += codes9601.number_tables()
    tables += [codes9601.manhole_matrix_96(), codes9601.manhole_matrix_01()]
    tables += matrix2006.tables()
    return tables


def rows(table):
    return [dict(zip(table.columns, r)) for r in table.rows]


def fail(problems, text):
    problems.append(text)


def check_catalogues(by, problems):
    for name, ranges in (("Kuerzel", {1: (1, 14999), 2: (15001, 31000), 3: (31001, 99999)}),
                         ("Kuerzel_Schacht", {1: (1, 99), 2: (100, 300), 3: (301, 9999)})):
        seen_ids = set()
        seen_codes = set()
        for r in rows(by[name]):
            if r["ID"] in seen_ids:
                fail(problems, f"{name}: id {r['ID']} twice")
            seen_ids.add(r["ID"])
            lo, hi = ranges[r["Version"]]
            if not lo <= r["ID"] <= hi:
                fail(problems, f"{name}: id {r['ID']} outside the range of version {r['Version']}")
            key = (r["Version"], r["Kuerzel"].upper())
            if key in seen_codes:
                fail(problems, f"{name}: code {r['Kuerzel']} twice in version {r['Version']}")
            seen_codes.add(key)


def check_kuerzelinfo(by, problems):
    info = {(r["Zeichen"], r["Stelle"]) for r in rows(by["KuerzelInfo"])}
    for r in rows(by["Kuerzel"]):
        if r["Version"] == 3 or r["Kuerzel"] == "????":
            continue
        for pos, ch in enumerate(r["Kuerzel"], start=1):
            stelle = 7 if ch.islower() else pos
            if (ch, stelle) not in info:
                fail(problems, f"KuerzelInfo: no row for '{ch}' at {stelle} ({r['Kuerzel']})")


def finde_matrix_zeile(matrix, code):
    """The row search of the ISYBAU 96/2001 section classifiers."""
    for r in matrix:
        ok = True
        for pos in range(4):
            ch = code[pos] if pos < len(code) else ""
            col = r[f"Stelle{pos + 1}"]
            if col is None:
                continue
            if ch not in col:
                ok = False
                break
        if ok:
            return r
    return None


def check_matrices_9601(by, problems):
    for version, name in ((1, "Isybau96BewertungMatrix"), (2, "Isybau01BewertungsMatrix")):
        matrix = sorted(rows(by[name]), key=lambda r: r["Reihenfolge"])
        for r in rows(by["Kuerzel"]):
            if r["Version"] != version or r["Bewertbar"] != -1:
                continue
            row = finde_matrix_zeile(matrix, r["Kuerzel"])
            own = [r["Kuerzel"][i] if i < len(r["Kuerzel"]) else "-" for i in range(4)]
            if row is None:
                fail(problems, f"{name}: no row for {r['Kuerzel']}")
            elif [row[f"Stelle{i}"] for i in range(1, 5)] != own:
                fail(problems, f"{name}: {r['Kuerzel']} finds the row of another code")
    m01 = {r["Reihenfolge"]: r for r in rows(by["Isybau01BewertungsMatrix"])}
    if not (m01.get(850) and m01[850]["Grenze1"] == 2 and m01[850]["Grenze2"] == 5):
        fail(problems, "Isybau01BewertungsMatrix: row 850 must have the limits 2 and 5")
    if not (m01.get(1220) and m01[1220]["Stelle1"] == "S" and m01[1220]["Stelle2"] == "N"):
        fail(problems, "Isybau01BewertungsMatrix: row 1220 must be the S/N row")
    if 1180 in m01 and m01[1180]["Stelle1"] == "S" and m01[1180]["Stelle2"] == "N":
        fail(problems, "Isybau01BewertungsMatrix: no S/N row at 1180")
    # Manholes: every rated code has a row.
    m96 = rows(by["Isybau96SBewertungMatrix"])
    m01s = rows(by["Isybau01SBewertungsMatrix"])
    for r in rows(by["Kuerzel_Schacht"]):
        if r["Bewertbar"] != -1:
            continue
        if r["Version"] == 1 and not any(m["KuerzelID"] == r["ID"] for m in m96):
            fail(problems, f"Isybau96SBewertungMatrix: no row for {r['Kuerzel']}")
        if r["Version"] == 2 and not any(m["Kuerzel"] == r["Kuerzel"] for m in m01s):
            fail(problems, f"Isybau01SBewertungsMatrix: no row for {r['Kuerzel']}")


def main():
    tables = all_tables()
    by = {t.name: t for t in tables}
    problems = []
    check_catalogues(by, problems)
    check_kuerzelinfo(by, problems)
    check_matrices_9601(by, problems)
    p06, _coverage = check2006.check(matrix2006.tables())
    problems += p06
    if problems:
        print("\n".join(problems))
        return 1
    if "--check" in sys.argv:
        stale = []
        for t in tables:
            path = os.path.join(OUT, t.file_name())
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != t.text():
                stale.append(t.file_name())
        if stale:
            print("not up to date: " + ", ".join(stale))
            return 1
        return 0
    names = set()
    for t in tables:
        t.write(OUT)
        names.add(t.file_name())
    for f in os.listdir(OUT):
        if f.endswith(".csv") and f not in names:
            os.remove(os.path.join(OUT, f))
    for t in tables:
        print(f"{t.name}: {len(t.rows)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
