#!/usr/bin/python3
"""Runs quorvel-fit --format xlsx on a plate file and reads the workbook back with openpyxl."""
import os
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

tool, plates = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "out.xlsx")
    subprocess.run([tool, plates, "--format", "xlsx", "--output", path, "--no-progress", "--jobs", "2"], check=True)
    book = openpyxl.load_workbook(path)
    assert book.sheetnames == ["wells", "parameters", "standards", "pictures"], book.sheetnames
    wells = book["wells"]
    header = [c.value for c in wells[1]]
    assert header[:6] == ["plate", "well", "kind", "sample", "dose", "response"], header
    rows = [[c.value for c in row] for row in wells.iter_rows(min_row=2)]
    standards = [r for r in rows if r[2] == "std"]
    assert len(standards) == 16, len(standards)
    # Doses and responses are numbers, exactly as in the file.
    assert standards[0][4] == 0.04882812 and standards[0][5] == 0.045, standards[0]
    unknowns = [r for r in rows if r[2] == "unk"]
    assert unknowns and all(isinstance(r[header.index("concentration")], float) for r in unknowns[:2]), unknowns
    params = [[c.value for c in row] for row in book["parameters"].iter_rows(min_row=2)]
    assert len(params) == 4 and all(p[0] == "DNase-2" and p[7] == "yes" for p in params), params
    assert all(isinstance(p[3], float) and isinstance(p[4], float) for p in params), params
    levels = [[c.value for c in row] for row in book["standards"].iter_rows(min_row=2)]
    assert len(levels) == 8, levels
    # openpyxl keeps pictures only with Pillow: look for the PNG in the package itself.
    with zipfile.ZipFile(path) as package:
        media = [n for n in package.namelist() if n.startswith("xl/media/")]
        assert len(media) == 1 and package.read(media[0]).startswith(b"\x89PNG"), media
    print("xlsx: 1 passed, 0 failed")
