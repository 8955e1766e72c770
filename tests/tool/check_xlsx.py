#!/usr/bin/python3
"""Runs quorvel-fit --format xlsx on a plate file and reads the workbook back with openpyxl; with a second plate
file, a run with QCs, checks the quality review's columns and its sheet "acceptance" (expected values:
tests/tool/review_expected.py)."""
import os
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

tool, plates = sys.argv[1], sys.argv[2]
reviewed = sys.argv[3] if len(sys.argv) > 3 else None


def run(path, *extra, source=None):
    subprocess.run([tool, source or plates, "--format", "xlsx", "--output", path, "--no-progress", "--jobs", "2",
                    *extra], check=True)


def records(sheet):
    header = [c.value for c in sheet[1]]
    return [dict(zip(header, [c.value for c in row])) for row in sheet.iter_rows(min_row=2)]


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

    if reviewed:
        # The review: the sheet "acceptance", the wells' quality columns, the refit after its first fit.
        run(path, "--exclude-outliers", source=reviewed)
        book = openpyxl.load_workbook(path)
        assert book.sheetnames == ["wells", "parameters", "standards", "acceptance"], book.sheetnames
        wells = records(book["wells"])
        assert len(wells) == 72 and {w["fit"] for w in wells} == {"first", "refit"}, len(wells)
        c4 = [w for w in wells if w["well"] == "C4" and w["fit"] == "first"][0]
        assert abs(c4["qc_recovery"] - 69.98894478895102) < 1e-5 and c4["qc_verdict"] == "rejected", c4
        assert abs(c4["concentration"] - 27.995577915580405) < 1e-5, c4
        a8 = [w for w in wells if w["well"] == "A8" and w["fit"] == "refit"][0]
        assert a8["excluded"] == "x" and a8["outlier_test"] == "studentized-residual", a8
        params = records(book["parameters"])
        assert [p["fit"] for p in params] == ["first"] * 4 + ["refit"] * 4, params
        assert abs(params[4]["estimate"] - 2.8132438670796676) < 1e-5, params[4]
        acceptance = records(book["acceptance"])
        run_rows = [r for r in acceptance if r["section"] == "run"]
        assert [(r["fit"], r["verdict"]) for r in run_rows] == [("first", "accepted"), ("refit", "accepted")], run_rows
        qc = [r for r in acceptance if r["section"] == "qc" and r["well"] == "C4" and r["fit"] == "first"][0]
        assert qc["nominal"] == 40 and qc["limit"] == 20 and qc["verdict"] == "rejected", qc
        assert abs(qc["recovery"] - 69.98894478895102) < 1e-5, qc
        test = [r for r in acceptance if r["section"] == "f-test" and r["fit"] == "first"][0]
        assert abs(test["p"] - 0.8144305667257872) < 1e-6 and test["name"] == "F(1, 15)", test
        excluded = [r for r in acceptance if r["section"] == "exclusion"]
        assert [(r["well"], r["name"]) for r in excluded] == [("A8", "studentized-residual")], excluded
        assert abs(excluded[0]["statistic"] - 6.068769516847881) < 1e-5, excluded
    print("xlsx: 1 passed, 0 failed")
