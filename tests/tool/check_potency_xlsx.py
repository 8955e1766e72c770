#!/usr/bin/python3
"""Runs quorvel-fit --potency --format xlsx on the potency samples and reads the workbook back with openpyxl:
its sheets, the estimates as the CSV gives them cell for cell, the analysis of variance, the preparations, the
shared curves, the equivalence ratios, the combined assays' weights and the pictures."""
import csv
import io
import math
import os
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

tool, samples = sys.argv[1], sys.argv[2]
potency = os.path.join(samples, "potency.csv")
blocks = os.path.join(samples, "potency-blocks.csv")


def run(*args):
    return subprocess.run([tool, "--potency", "--no-progress", *args], capture_output=True, check=False)


def rows(sheet):
    return [[c.value for c in row] for row in sheet.iter_rows()]


with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "potency.xlsx")
    args = ["--combine", "--equivalence", "0.8,1.25", potency]
    done = run(*args, "--format", "xlsx", "--output", path)
    assert done.returncode == 0, done.stderr
    book = openpyxl.load_workbook(path)
    assert book.sheetnames == ["estimates", "anova", "preparations", "curves", "equivalence", "combined_assays"], \
        book.sheetnames

    # The estimates are the CSV's rows: texts as texts, numbers as numbers (the library writes 16 significant
    # digits, the CSV the shortest exact form), empty cells empty.
    text = run(*args, "--format", "csv").stdout.decode("utf-8-sig")
    expected = list(csv.reader(io.StringIO(text, newline="")))
    got = rows(book["estimates"])
    assert got[0] == expected[0], (got[0], expected[0])
    assert len(got) == len(expected) == 1 + 4 + 6, len(got)
    for want, have in zip(expected[1:], got[1:]):
        for name, w, h in zip(expected[0], want, have):
            if w == "":
                assert h is None, (name, h)
            elif isinstance(h, (int, float)):
                assert math.isclose(float(w), h, rel_tol=1e-15), (name, w, h)
            else:
                assert w == h, (name, w, h)

    # The analysis of variance of each plate, in the pharmacopoeia's order; the treatment means and CVs.
    anova = rows(book["anova"])
    assert anova[0] == ["file", "plate", "source", "df", "ss", "ms", "f", "p", "reason"], anova[0]
    sources = [r[2] for r in anova[1:] if r[1] == "P1"]
    assert sources == ["preparations", "regression", "non-parallelism", "non-linearity", "treatments", "residual",
                       "total"], sources
    preparations = rows(book["preparations"])
    assert len(preparations) == 1 + 2 * 3 * 8, len(preparations)
    first = dict(zip(preparations[0], preparations[1]))
    # S at 0.0625 on P1: 0.172 and 0.163, their mean and CV (sd / mean).
    assert first["preparation"] == "S" and first["standard"] == "yes" and first["wells"] == 2, first
    assert abs(first["mean_response"] - 0.1675) < 1e-15 and abs(first["cv"] - 3.7993797198083) < 1e-9, first
    # The slope ratio of each test against its margins.
    equivalence = rows(book["equivalence"])
    assert [r[3] for r in equivalence[1:]] == ["slope"] * 4, equivalence
    assert all(r[7] == 0.8 and r[8] == 1.25 for r in equivalence[1:]), equivalence
    combined = rows(book["combined_assays"])
    assert [r[0] for r in combined[1:]] == ["T-A", "T-A", "T-B", "T-B"], combined
    assert all(isinstance(r[12], float) and r[4] == "yes" for r in combined[1:]), combined

    # The parallel 4PL: the shared curve and each preparation's own; with the pictures.
    done = run("--model", "4pl", "--format", "xlsx", "--output", path, "--xlsx-pictures", potency)
    assert done.returncode == 0, done.stderr
    book = openpyxl.load_workbook(path)
    assert book.sheetnames[-1] == "pictures", book.sheetnames
    curves = rows(book["curves"])
    assert [r[2] for r in curves[1:5]] == ["shared"] * 4, curves[:5]
    assert [r[6] for r in curves[1:5]] == ["A", "B", "C", "D"], curves[:5]
    assert [r[2] for r in curves[1:] if r[1] == "P1"] == ["shared"] * 4 + ["S"] * 4 + ["T-A"] * 4 + ["T-B"] * 4, curves
    assert rows(book["anova"]) == [["file", "plate", "source", "df", "ss", "ms", "f", "p", "reason"]]
    with zipfile.ZipFile(path) as package:
        media = [package.read(n) for n in package.namelist() if n.startswith("xl/media/")]
    assert len(media) == 2 and all(m.startswith(b"\x89PNG") for m in media), len(media)

    # A plate that is no assay: its row with the reason; the run's status 1.
    done = run("--design", "blocks", "--format", "xlsx", "--output", path, potency)
    assert done.returncode == 1, done.returncode
    estimates = rows(openpyxl.load_workbook(path)["estimates"])
    assert len(estimates) == 3 and estimates[1][3] is None and "没有区组" in estimates[1][-1], estimates

    # Blocks: the blocks' line of the analysis of variance.
    done = run("--format", "xlsx", "--output", path, blocks)
    assert done.returncode == 0, done.stderr
    assert "blocks" in [r[2] for r in rows(openpyxl.load_workbook(path)["anova"])]
    print("potency xlsx: 1 passed, 0 failed")
