#!/usr/bin/python3
"""Writes the shipped reader-export sample from samples/dnase.csv, and the plate file it must open as.

samples/reader-export.csv: the DNase plate as an absorbance reader exports it: the reader's header block,
then the whole 96-well plate read at 450 nm and at the 630 nm reference wavelength. Each 450 nm reading is the
sample's response plus that well's 630 nm reading, written with three decimals as readers write them; wells
the sample does not use read as empty wells do (0.04 to 0.05).
samples/reader-layout.csv: the sample's layout as plate-shaped blocks with the Chinese variable names.
tests/app/reader-export-plate.csv: the long plate file the export with its layout opens as when the 630 nm
readings are subtracted: the differences computed here with Python's decimal module, independently of the
program.
Run it from anywhere; it rewrites the three files.
"""
import csv
from decimal import Decimal
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
SAMPLE = ROOT / "samples" / "dnase.csv"
ROWS = "ABCDEFGH"
SETTINGS = [("model", "4pl"), ("x-title", "DNase 浓度 (ng/mL)"), ("y-title", "OD 450-630 nm")]

with open(SAMPLE, newline="", encoding="utf-8") as f:
    WELLS = list(csv.DictReader(f))
PLATE = WELLS[0]["plate"]
BY_PLACE = {(ROWS.index(w["well"][0]), int(w["well"][1:]) - 1): w for w in WELLS}


def reference(r, c):
    """The 630 nm reading: the plate's own absorbance, 0.031 to 0.043."""
    return Decimal("0.031") + Decimal((r * 5 + c * 3) % 13) / 1000


def at_450(r, c):
    if (r, c) in BY_PLACE:
        return Decimal(BY_PLACE[(r, c)]["response"]) + reference(r, c)
    return Decimal("0.040") + Decimal((r * 7 + c * 5) % 11) / 1000


def three(d):
    return "%.3f" % d


def block(reading):
    lines = [[""] + [str(c + 1) for c in range(12)]]
    lines += [[ROWS[r]] + [three(reading(r, c)) for c in range(12)] for r in range(8)]
    return lines


def write(path, lines):
    path.write_bytes("".join(",".join(cells) + "\r\n" for cells in lines).encode("utf-8"))


def export():
    header = [
        ["Reader export", "Absorbance microplate reader"],
        ["Software version", "2.4.1"],
        ["Serial number", "MPR-20391"],
        ["Date", "2024-05-06"],
        ["Time", "10:21:37"],
        ["Protocol", "DNase ELISA"],
        ["Plate type", "96-well flat bottom"],
        ["Read mode", "Absorbance endpoint"],
        ["Wavelengths", "450 nm / 630 nm"],
        ["Shake", "5 s before read"],
        [],
    ]
    lines = header + [[PLATE], ["450 nm"]] + block(at_450) + [[], ["630 nm"]] + block(reference)
    lines += [[], ["End of results"]]
    write(ROOT / "samples" / "reader-export.csv", lines)


def layout():
    names = [("类型", "kind", {"std": "标准", "unk": "样品", "blank": "空白"}), ("样品名", "sample", None),
             ("浓度", "dose", None), ("稀释倍数", "dilution", None)]
    lines = [["# %s: %s" % s] for s in SETTINGS]
    for i, (title, field, words) in enumerate(names):
        if i:
            lines.append([])
        lines.append([title] + [str(c + 1) for c in range(12)])
        for r in range(8):
            row = [ROWS[r]]
            for c in range(12):
                value = BY_PLACE[(r, c)][field] if (r, c) in BY_PLACE else ""
                row.append(words[value] if words and value else value)
            lines.append(row)
    write(ROOT / "samples" / "reader-layout.csv", lines)


def plate_file():
    lines = [["# %s: %s" % s] for s in SETTINGS]
    lines.append(["plate", "well", "kind", "sample", "dose", "response", "dilution"])
    name = PLATE + " 450 nm"
    for (r, c), w in sorted(BY_PLACE.items()):
        difference = Decimal(three(at_450(r, c))) - Decimal(three(reference(r, c)))
        lines.append([name, w["well"], w["kind"], w["sample"], w["dose"], str(difference), w["dilution"]])
    write(ROOT / "tests" / "app" / "reader-export-plate.csv", lines)


if __name__ == "__main__":
    export()
    layout()
    plate_file()
