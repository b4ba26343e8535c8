"""Times numpy/scipy on the curves bench_numerics wrote and prints the ratios to its own timings.

Usage: numerics.py BUILD_FOLDER. Reads BUILD_FOLDER/bench/numerics-data.bin (x, noisy curves, pure
peaks; 1000 curves of 4000 points) and BUILD_FOLDER/bench/bench_numerics.json (written by run.sh).
scipy works on the whole 1000 x 4000 array along axis 1, its fastest form; each smoothing is applied
twice (P = 2) with a window of 15 points, as in the C++ benchmarks.
"""
import json
import pathlib
import sys
import time

import numpy as np
from scipy import ndimage, signal

CURVES, POINTS, WIDTH, PASSES = 1000, 4000, 15, 2


def best_time(func, repeats=9):
    # CPU time, as the C++ side reports it: the machine may be busy with other work.
    best = float("inf")
    for _ in range(repeats):
        start = time.process_time()
        func()
        best = min(best, time.process_time() - start)
    return best


def twice_into(func):
    """Two passes into preallocated arrays, so that page faults of fresh 32 MB outputs are not timed."""
    first = np.empty((CURVES, POINTS))
    second = np.empty((CURVES, POINTS))

    def run(y):
        func(y, first)
        func(first, second)
        return second
    return run


def moments(x, y):
    dx = np.diff(x)
    w = y[:, 1:] * dx
    u = x[1:]
    m0 = w.sum(axis=1)
    m1 = (u * w).sum(axis=1) / m0
    d = u[None, :] - m1[:, None]
    m2 = (d**2 * w).sum(axis=1) / m0
    m3 = (d**3 * w).sum(axis=1) / m0
    m4 = (d**4 * w).sum(axis=1) / m0
    return m0, m1, m2, m3, m4, m3 * np.abs(m2) ** -1.5, m4 * np.abs(m2) ** -2.0 - 3


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    data_file = build / "bench" / "numerics-data.bin"
    if not data_file.exists():
        print(f"{data_file} not found: run bench_numerics first")
        return
    raw = np.fromfile(data_file, dtype=np.float64)
    x = raw[:POINTS]
    noisy = raw[POINTS:POINTS + CURVES * POINTS].reshape(CURVES, POINTS)
    peaks = raw[POINTS + CURVES * POINTS:].reshape(CURVES, POINTS)

    h = WIDTH // 2
    triangle = h + 1 - np.abs(np.arange(-h, h + 1, dtype=np.float64))
    savgol = signal.savgol_coeffs(WIDTH, 2)
    references = {
        "BM_MovingAverage": ("ndimage.uniform_filter1d",
                             twice_into(lambda y, out: ndimage.uniform_filter1d(y, WIDTH, axis=1, output=out,
                                                                                mode="nearest")), noisy),
        "BM_WeightedAverage": ("ndimage.convolve1d, triangle",
                               twice_into(lambda y, out: ndimage.convolve1d(y, triangle / triangle.sum(), axis=1,
                                                                            output=out)), noisy),
        "BM_Square": ("ndimage.convolve1d, squared triangle",
                      twice_into(lambda y, out: ndimage.convolve1d(y, triangle**2 / (triangle**2).sum(), axis=1,
                                                                   output=out)), noisy),
        # savgol_filter's own edge fit allocates its output; its interior is this convolution.
        "BM_SavitzkyGolay": ("ndimage.convolve1d, signal.savgol_coeffs(15, 2)",
                             twice_into(lambda y, out: ndimage.convolve1d(y, savgol, axis=1, output=out)), noisy),
        "BM_StatMoments": ("numpy, vectorised moments", lambda y: moments(x, y), peaks),
    }

    ours = {}
    json_file = build / "bench" / "bench_numerics.json"
    if json_file.exists():
        for b in json.loads(json_file.read_text())["benchmarks"]:
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            ours[b["name"]] = b["cpu_time"] * scale / b["points"]
    else:
        print(f"{json_file} not found: Velorix timings missing (run bench/run.sh)")

    print(f"{'benchmark':22} {'Velorix ns/pt':>13} {'reference ns/pt':>15} {'ratio':>6}  reference")
    for name, (label, func, data) in references.items():
        ref = best_time(lambda: func(data)) * 1e9 / (CURVES * POINTS)
        mine = ours.get(name)
        mine_text = f"{mine:13.2f}" if mine is not None else f"{'-':>13}"
        ratio_text = f"{mine / ref:6.2f}" if mine is not None else f"{'-':>6}"
        print(f"{name:22} {mine_text} {ref:15.2f} {ratio_text}  {label}")
    for name in ("BM_LinearBaseLineAuto", "BM_SplineBaseLine", "BM_PeakParamsFull"):
        if name in ours:
            print(f"{name:22} {ours[name]:13.2f} {'-':>15} {'-':>6}  (no outside counterpart)")
    print("ratio = Velorix time / reference time; below 1 means Velorix is faster")


if __name__ == "__main__":
    main()
