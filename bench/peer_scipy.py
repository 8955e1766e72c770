#!/usr/bin/python3
"""scipy's side of bench-engine: the same 4PL fits and the same NIST problems with curve_fit(method="lm").

Usage: peer_scipy.py timing N...   -> one line per n: "n seconds_per_fit nfev"
       peer_scipy.py accuracy      -> one line per problem and start: "name start digits ier"
The NIST data are read from tests/regress/nist_problems.h, so both sides fit the same numbers.
"""
import math
import os
import re
import sys
import time
import warnings

import numpy as np
from scipy.optimize import curve_fit

HERE = os.path.dirname(os.path.abspath(__file__))
PROBLEMS = os.path.join(HERE, "..", "tests", "regress", "nist_problems.h")
# Accuracy at the tightest tolerances; timing with the ones the comparison names (gtol 1E-15).
TOL = dict(xtol=1e-15, ftol=1e-15, gtol=0.0, maxfev=20000)
TIMING_TOL = dict(xtol=1e-15, ftol=1e-15, gtol=1e-15, maxfev=20000)


def numbers(text):
    return [float(v) for v in re.findall(r"[-+]?\d+\.?\d*(?:[eE][-+]?\d+)?", text)]


def read_problems():
    src = open(PROBLEMS, encoding="utf-8").read()
    problems = []
    for m in re.finditer(r"inline const Problem (\w+)\{(.*?)\n    (\w+)\};", src, re.S):
        body = m.group(2)
        parts = re.split(r"// (?:x|y|starts|certified|rss)\n", body)
        _, xs, ys, starts, cert, rss = parts
        starts_list = [numbers(s) for s in re.findall(r"\{([^{}]*)\}", starts)]
        problems.append(dict(name=m.group(1), x=np.array(numbers(xs)), y=np.array(numbers(ys)),
                             starts=starts_list, cert=numbers(cert), rss=numbers(rss)[0], model=m.group(3)))
    return problems


def exponential_rise(x, b1, b2):
    return b1 * (1 - np.exp(-b2 * x))


def exponential_rise_jac(x, b1, b2):
    e = np.exp(-b2 * x)
    return np.column_stack([1 - e, b1 * x * e])


def rat42(x, b1, b2, b3):
    return b1 / (1 + np.exp(b2 - b3 * x))


def rat42_jac(x, b1, b2, b3):
    e = np.exp(b2 - b3 * x)
    s = 1 + e
    return np.column_stack([1 / s, -b1 * e / s**2, b1 * x * e / s**2])


def rat43(x, b1, b2, b3, b4):
    return b1 / (1 + np.exp(b2 - b3 * x)) ** (1 / b4)


def rat43_jac(x, b1, b2, b3, b4):
    e = np.exp(b2 - b3 * x)
    s = 1 + e
    p = s ** (-1 / b4)
    inner = b1 / b4 * p / s * e
    return np.column_stack([p, -inner, inner * x, b1 * p * np.log(s) / b4**2])


def mgh09(x, b1, b2, b3, b4):
    return b1 * (x**2 + x * b2) / (x**2 + x * b3 + b4)


def mgh09_jac(x, b1, b2, b3, b4):
    num = x**2 + x * b2
    den = x**2 + x * b3 + b4
    return np.column_stack([num / den, b1 * x / den, -b1 * num * x / den**2, -b1 * num / den**2])


def eckerle4(x, b1, b2, b3):
    return b1 / b2 * np.exp(-0.5 * ((x - b3) / b2) ** 2)


def eckerle4_jac(x, b1, b2, b3):
    z = (x - b3) / b2
    g = np.exp(-0.5 * z * z)
    f = b1 / b2 * g
    return np.column_stack([g / b2, f / b2 * (z * z - 1), f * z / b2])


MODELS = {
    "ExponentialRise": (exponential_rise, exponential_rise_jac),
    "Rat42Model": (rat42, rat42_jac),
    "Rat43Model": (rat43, rat43_jac),
    "Mgh09Model": (mgh09, mgh09_jac),
    "Eckerle4Model": (eckerle4, eckerle4_jac),
}


def digits(estimate, certified):
    worst = 11.0
    for e, c in zip(estimate, certified):
        rel = abs(e - c) / abs(c)
        d = 11.0 if rel == 0 else -math.log10(rel)
        if not d >= 0:
            d = 0.0
        worst = min(worst, d)
    return worst


def accuracy():
    for p in read_problems():
        f, jac = MODELS[p["model"]]
        for k, start in enumerate(p["starts"]):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                try:
                    b, _, info, _, ier = curve_fit(f, p["x"], p["y"], p0=start, jac=jac, method="lm",
                                                   full_output=True, **TOL)
                    print(f"{p['name']} {k + 1} {digits(b, p['cert']):.1f} {ier}")
                except Exception:  # curve_fit raises when MINPACK reports no convergence
                    print(f"{p['name']} {k + 1} fail -")


# The catalogue's four-parameter logistic (model 13): y = D + (A - D) / (1 + (x/C)^B), parameters A, B, C, D.
def logistic4(x, a, b, c, d):
    return d + (a - d) / (1 + (x / c) ** b)


def logistic4_jac(x, a, b, c, d):
    t = x / c
    p = t**b
    q = 1 / (1 + p)
    r = (a - d) * q * q
    return np.column_stack([q, -r * p * np.log(t), r * b * p / c, 1 - q])


def synthetic(n):
    i = np.arange(1, n + 1)
    x = 0.01 * 10 ** (5 * (i - 1) / (n - 1))
    y = 0.05 + 1.95 / (1 + (x / 10) ** 1.2) + 0.01 * np.sin(7 * i)
    return x, y


def prefit(x, y):
    """The catalogue's initial estimates for the 4PL: asymptotes 5 % beyond the responses, B and C from
    the line ln((A - D) / (y - D) - 1) = B ln x - B ln C."""
    lo, hi = y.min(), y.max()
    r = hi - lo
    a, d = hi + 0.05 * r, lo - 0.05 * r
    u = np.log(x)
    v = np.log((a - d) / (y - d) - 1)
    m = len(u)
    su, sv, suv, suu = u.sum(), v.sum(), (u * v).sum(), (u * u).sum()
    b = (su * sv / m - suv) / (su * su / m - suu)
    k = (sv - b * su) / m
    return [a, b, math.exp(-k / b), d]


def timing(sizes):
    for n in sizes:
        x, y = synthetic(n)
        start = prefit(x, y)

        def fit():
            return curve_fit(logistic4, x, y, p0=start, jac=logistic4_jac, method="lm", full_output=True,
                             **TIMING_TOL)

        _, _, info, _, ier = fit()
        loops = 1
        while True:
            t0 = time.perf_counter()
            for _ in range(loops):
                fit()
            if time.perf_counter() - t0 > 0.2:
                break
            loops *= 2
        best = math.inf
        for _ in range(5):
            t0 = time.perf_counter()
            for _ in range(loops):
                fit()
            best = min(best, (time.perf_counter() - t0) / loops)
        print(f"{n} {best:.9g} {info['nfev']} {ier}")


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "accuracy":
        accuracy()
    elif len(sys.argv) >= 3 and sys.argv[1] == "timing":
        timing([int(v) for v in sys.argv[2:]])
    else:
        sys.exit(__doc__)
