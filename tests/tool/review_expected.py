#!/usr/bin/python3
"""Expected values of the batch tool's quality review tests (review_test.cpp), computed with numpy and scipy
from the plate files alone, without the program: run it from the repository's top folder.

samples/qc-run.csv: the 4PL y = D + (A - D) / (1 + (x/C)^B) on its standards and anchors (least squares to
1E-15), each QC's dose by the inverse curve and its recovery, the 5PL y = D + (A - D) / (1 + (x/C)^B)^E from
the 4PL's parameters (E = 1; the orientation the program's engine takes, A the upper asymptote), the F test,
AICc and Akaike weights, the externally studentized residuals with their Bonferroni critical t, Grubbs' test
of the sample S3, and the 4PL again without the flagged standard. tests/tool/asymmetric-5pl.csv: the same
comparison on a strongly asymmetric curve, the 5PL started from its orientation with B < 0.
"""
import csv

import numpy as np
from scipy import stats
from scipy.optimize import curve_fit

np.set_printoptions(precision=17)
tight = dict(xtol=1e-15, ftol=1e-15, gtol=0, maxfev=100000)


def f4(x, a, b, c, d):
    return d + (a - d) / (1 + (x / c) ** b)


def f5(x, a, b, c, d, e):
    return d + (a - d) / (1 + (x / c) ** b) ** e


def read(path):
    with open(path, newline="") as f:
        return [r for r in csv.DictReader(line for line in f if not line.startswith("#"))]


def compare(x, y, p4, p5):
    n = len(x)
    r4 = np.sum((y - f4(x, *p4)) ** 2)
    r5 = np.sum((y - f5(x, *p5)) ** 2)
    F = (r4 - r5) / (r5 / (n - 5))
    aicc = [n * np.log(r / n) + 2 * k + 2 * k * (k + 1) / (n - k - 1) for r, k in ((r4, 5), (r5, 6))]
    w = np.exp(-(np.array(aicc) - min(aicc)) / 2)
    print("  rss", repr(r4), repr(r5))
    print("  F", repr(F), "p", repr(stats.f.sf(F, 1, n - 5)), "nu2", n - 5)
    print("  aicc", repr(aicc[0]), repr(aicc[1]), "weights", repr(w[0] / w.sum()), repr(w[1] / w.sum()))


def studentized(x, y, p4, wells):
    """The largest externally studentized residual of the 4PL fit, J its analytic gradient; its index."""
    a, b, c, d = p4
    n, nu = len(x), len(x) - 4
    u = (x / c) ** b
    J = np.column_stack([1 / (1 + u), -(a - d) * u * np.log(x / c) / (1 + u) ** 2,
                         (a - d) * u * b / c / (1 + u) ** 2, 1 - 1 / (1 + u)])
    h = np.diag(J @ np.linalg.inv(J.T @ J) @ J.T)
    r = y - f4(x, *p4)
    t = r / (np.sqrt((np.sum(r ** 2) - r ** 2 / (1 - h)) / (nu - 1)) * np.sqrt(1 - h))
    worst = int(np.argmax(np.abs(t)))
    print("  studentized", wells[worst]["well"], repr(t[worst]), "critical",
          repr(stats.t.ppf(1 - 0.05 / (2 * n), nu - 1)))
    return worst


rows = read("samples/qc-run.csv")
curve = [r for r in rows if r["kind"] in ("std", "anchor")]
x = np.array([float(r["dose"]) for r in curve])
y = np.array([float(r["response"]) for r in curve])
p4, _ = curve_fit(f4, x, y, p0=[2.8, -1, 14, 0.02], **tight)
print("qc-run 4PL", repr(list(p4)))
a, b, c, d = p4
for r in rows:
    if r["kind"] == "qc":
        found = c * ((a - d) / (float(r["response"]) - d) - 1) ** (1 / b)
        print("  qc", r["well"], "found", repr(found), "recovery", repr(100 * found / float(r["dose"])))
p5, _ = curve_fit(f5, x, y, p0=list(p4) + [1], **tight)
print("qc-run 5PL", repr(list(p5)))
compare(x, y, p4, p5)

worst = studentized(x, y, p4, curve)
n = len(x)

s3 = np.array([float(r["response"]) for r in rows if r["sample"] == "S3"])
m = len(s3)
G = np.max(np.abs(s3 - s3.mean())) / s3.std(ddof=1)
tq = stats.t.ppf(1 - 0.05 / (2 * m), m - 2)
print("  grubbs S3", repr(G), "critical", repr((m - 1) / np.sqrt(m) * np.sqrt(tq ** 2 / (m - 2 + tq ** 2))))

keep = np.arange(n) != worst
loo, _ = curve_fit(f4, x[keep], y[keep], p0=list(p4), **tight)
print("  without", curve[worst]["well"], repr(list(loo)))

rows = read("tests/tool/asymmetric-5pl.csv")
x = np.array([float(r["dose"]) for r in rows])
y = np.array([float(r["response"]) for r in rows])
p4, _ = curve_fit(f4, x, y, p0=[2.4, -1.3, 15, 0.03], **tight)
p5, _ = curve_fit(f5, x, y, p0=[2.6, -0.8, 2.2, 0.05, 4.2], **tight)
print("asymmetric 4PL", repr(list(p4)))
print("asymmetric 5PL", repr(list(p5)))
compare(x, y, p4, p5)

# tests/tool/golden/bioassay-run.csv (golden cases bioassay-*): the blanks' mean subtracted, excluded wells left
# out, each plate's 4PL, its QCs, the 4PL against the 5PL and the largest studentized residual.
rows = read("tests/tool/golden/bioassay-run.csv")
for plate in dict.fromkeys(r["plate"] for r in rows):
    wells = [r for r in rows if r["plate"] == plate and not r["exclude"]]
    blank = np.mean([float(r["response"]) for r in wells if r["kind"] == "blank"])
    curve = [r for r in wells if r["kind"] in ("std", "anchor")]
    x = np.array([float(r["dose"]) for r in curve])
    y = np.array([float(r["response"]) for r in curve]) - blank
    p4, _ = curve_fit(f4, x, y, p0=[3.4, -1.1, 40, 0.05], **tight)
    print(plate, "blank", repr(blank), "4PL", repr(list(p4)))
    a, b, c, d = p4
    for r in wells:
        if r["kind"] == "qc":
            found = c * ((a - d) / (float(r["response"]) - blank - d) - 1) ** (1 / b)
            print("  qc", r["well"], "found", repr(found), "recovery", repr(100 * found / float(r["dose"])))
    p5, _ = curve_fit(f5, x, y, p0=list(p4) + [1], **tight)
    compare(x, y, p4, p5)
    studentized(x, y, p4, curve)
