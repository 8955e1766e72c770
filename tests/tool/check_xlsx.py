#!/usr/bin/python3
"""Runs quorvel-fit --format xlsx on a plate file and reads the workbook back with openpyxl."""
import os
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

tool, plates = sys.argv[1], sys.argv[2]


def run(path, *extra):
    subprocess.run([tool, plates, "--format", "xlsx", "--output", path, "--no-progress", "--jobs", "2", *extra],
                   check=True)


def media(path):
    # openpyxl keeps pictures only with Pillow: look for the PNGs in the package itself.
    with zipfile.ZipFile(path) as package:
        return [package.read(n) for n in package.namelist() if n.startswith("xl/media/")]


with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "out.xlsx")
    run(path)
    book = openpyxl.load_workbook(path)
    assert book.sheetnames == ["wells", "parameters", "standards"], book.sheetnames
    wells = book["wells"]
    header = [c.value for c in wells[1]]
    assert header[:7] == ["file", "plate", "well", "kind", "sample", "dose", "response"], header
    assert header[-2:] == ["flags", "reason"], header
    rows = [[c.value for c in row] for row in wells.iter_rows(min_row=2)]
    # Every row names the file it comes from.
    assert all(r[0] == plates for r in rows), {r[0] for r in rows}
    standards = [r for r in rows if r[3] == "std"]
    assert len(standards) == 16, len(standards)
    # Doses and responses are numbers, exactly as in the file.
    assert standards[0][5] == 0.04882812 and standards[0][6] == 0.045, standards[0]
    unknowns = [r for r in rows if r[3] == "unk"]
    assert unknowns and all(isinstance(r[header.index("concentration")], float) for r in unknowns[:2]), unknowns
    params = [[c.value for c in row] for row in book["parameters"].iter_rows(min_row=2)]
    assert len(params) == 4 and all(p[0] == plates and p[1] == "DNase-2" and p[8] == "yes" for p in params), params
    assert all(isinstance(p[4], float) and isinstance(p[5], float) for p in params), params
    levels = [[c.value for c in row] for row in book["standards"].iter_rows(min_row=2)]
    assert len(levels) == 8 and all(r[0] == plates for r in levels), levels
    assert media(path) == []

    # The pictures only on request: each plate's curve and the plate itself.
    run(path, "--xlsx-pictures")
    assert openpyxl.load_workbook(path).sheetnames == ["wells", "parameters", "standards", "pictures"]
    pictures = media(path)
    assert len(pictures) == 2 and all(p.startswith(b"\x89PNG") for p in pictures), len(pictures)
    print("xlsx: 1 passed, 0 failed")
