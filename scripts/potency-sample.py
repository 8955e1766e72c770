#!/usr/bin/python3
# Makes samples/potency.csv, the worked example of the relative-potency analysis: two plates (two independent
# assays) of a standard S and two tests, each in duplicate at eight two-fold doses. The responses follow a
# rising four-parameter logistic y = D + (A - D) / (1 + (z / C)^B) of the dose in the standard's units, the
# tests at R times their dose in assumed units, with 3 % proportional and 0.005 absolute normal noise from a
# fixed seed, rounded to 3 decimals. True R: T-A 0.8 (assumed 500 IU/ml, so 400 IU/ml), T-B 1.25 (assumed
# 2000 IU/ml, so 2500 IU/ml). Doses are in IU/ml (the standard, assigned 1000 IU/ml) or assumed IU/ml (tests).
# Usage: scripts/potency-sample.py > samples/potency.csv (needs numpy; Debian's python3-numpy).
import numpy as np

rng = np.random.default_rng(20240519)
doses = [8 / 2**k for k in range(8)]  # rows A..H, highest first
preparations = [("std", "S", 1000, 1.0), ("test", "T-A", 500, 0.8), ("test", "T-B", 2000, 1.25)]
plates = [("P1", (0.08, 1.2, 1.0, 2.6)), ("P2", (0.07, 1.15, 1.1, 2.5))]

print("plate,well,kind,sample,dose,response,assigned")
for plate, (a, b, c, d) in plates:
    for p, (kind, name, assigned, ratio) in enumerate(preparations):
        for row, z in enumerate(doses):
            for rep in range(2):
                mean = d + (a - d) / (1 + (ratio * z / c) ** b)
                y = mean * (1 + rng.normal(0, 0.03)) + rng.normal(0, 0.005)
                well = "ABCDEFGH"[row] + str(2 * p + rep + 1)
                sample = "" if kind == "std" else name
                print(f"{plate},{well},{kind},{sample},{z:g},{y:.3f},{assigned}")
