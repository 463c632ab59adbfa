"""Writing one table as a CSV file: UTF-8, header row, RFC 4180 quoting, empty field = Null,
Booleans -1/0, numbers without trailing zeros."""

import csv
import io
import os

TRUE = -1
FALSE = 0


def b(flag):
    """A Boolean as the database stores it (-1 true, 0 false); None stays Null."""
    if flag is None:
        return None
    return TRUE if flag else FALSE


def _cell(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return str(TRUE if value else FALSE)
    if isinstance(value, float):
        if value == int(value) and abs(value) < 1e15:
            return str(int(value))
        return repr(value)
    return str(value)


class Table:
    """The rows of one table, written in the order they were added."""

    def __init__(self, name, columns):
        self.name = name
        self.columns = list(columns)
        self.rows = []

    def add(self, *values, **named):
        if values and named:
            raise ValueError("either positional or named values")
        if values:
            if len(values) != len(self.columns):
                raise ValueError(f"{self.name}: {len(values)} values for {len(self.columns)} columns")
            row = list(values)
        else:
            unknown = set(named) - set(self.columns)
            if unknown:
                raise ValueError(f"{self.name}: unknown columns {sorted(unknown)}")
            row = [named.get(c) for c in self.columns]
        self.rows.append(row)
        return row

    def column(self, name):
        i = self.columns.index(name)
        return [r[i] for r in self.rows]

    def file_name(self):
        return self.name.replace("[", "").replace("]", "") + ".csv"

    def text(self):
        buf = io.StringIO()
        w = csv.writer(buf, lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
        w.writerow(self.columns)
        for r in self.rows:
            w.writerow([_cell(v) for v in r])
        return buf.getvalue()

    def write(self, folder):
        path = os.path.join(folder, self.file_name())
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(self.text())
        return path
