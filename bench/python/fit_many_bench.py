#!/usr/bin/python3
"""Fits per second of orvelle.fit_many on blocks of many small fits stored as .npy files (the
layout of the many-fits throughput data: DIR/x.npy (points), DIR/data.npy (fits x points),
DIR/start.npy (fits x parameters), DIR/meta.json with "formula" and "names"), on one thread and
on all, to the last digits and without them; and how many fits end within 1e-6 of the lowest RSS
known for their data (the lower of the two runs, and of any DIR/*_chi2.npy another program left).

    PYTHONPATH=build/python /usr/bin/python3 bench/python/fit_many_bench.py DIR [REPEATS]
"""
import glob
import json
import os
import sys
import time

import numpy as np

import orvelle

folder = sys.argv[1]
repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
meta = json.load(open(os.path.join(folder, "meta.json")))
x = np.load(os.path.join(folder, "x.npy")).astype(float)
y = np.load(os.path.join(folder, "data.npy")).astype(float)
starts = np.load(os.path.join(folder, "start.npy")).astype(float)
start = {name: starts[:, k] for k, name in enumerate(meta["names"])}

runs = {}
for threads in (1, None):
    for polish in (True, False):
        best = None
        for _ in range(repeats):
            began = time.perf_counter()
            result = orvelle.fit_many(meta["formula"], x, y, start=start, threads=threads,
                                      polish=polish)
            seconds = time.perf_counter() - began
            best = seconds if best is None else min(best, seconds)
        runs[(threads, polish)] = (len(y) / best, result)

lowest = np.fmin(runs[(1, True)][1]["rss"], runs[(1, False)][1]["rss"])
for other in glob.glob(os.path.join(folder, "*_chi2.npy")):
    lowest = np.fmin(lowest, np.load(other).astype(float))
for (threads, polish), (rate, result) in runs.items():
    at_minimum = np.mean(result["rss"] <= lowest * (1 + 1e-6))
    print("orvelle fit_many threads=%s polish=%s fits=%d fits_per_s=%.0f at_minimum=%.4f "
          "converged=%.4f" % (threads or "all", polish, len(y), rate, at_minimum,
                              np.mean(result["converged"])))
for other in glob.glob(os.path.join(folder, "*_chi2.npy")):
    chi2 = np.load(other).astype(float)
    print("%s: %.4f of its fits within 1e-6 of the lowest RSS known"
          % (os.path.basename(other), np.mean(chi2 <= lowest * (1 + 1e-6))))
