"""Times numpy/scipy on the curves bench_numerics wrote and prints the ratios to its own timings.

Usage: numerics.py BUILD_FOLDER. Reads BUILD_FOLDER/bench/numerics-data.bin (x, noisy curves, pure
peaks; 1000 curves of 4000 points) and BUILD_FOLDER/bench/bench_numerics.json (written by run.sh).
Each computation is timed in two forms: curve by curve, as Velorix works, and on all curves as one
1000 x 4000 array (along axis 1), numpy's and scipy's fastest form. Each smoothing is applied twice
(P = 2) with a window of 15 points, as in the C++ benchmarks. Outputs and temporaries go into arrays
allocated before the timing, so that neither side pays for fresh pages.
"""
import json
import pathlib
import sys
import time

import numpy as np
from scipy import ndimage, signal

CURVES, POINTS, WIDTH, PASSES = 1000, 4000, 15, 2


def best_time(func, repeats=7):
    # CPU time, as the C++ side reports it: the machine may be busy with other work.
    best = float("inf")
    for _ in range(repeats):
        start = time.process_time()
        func()
        best = min(best, time.process_time() - start)
    return best


def twice_2d(func):
    """Two passes over the whole array into preallocated outputs."""
    first = np.empty((CURVES, POINTS))
    second = np.empty((CURVES, POINTS))

    def run(y):
        func(y, first)
        func(first, second)
        return second
    return run


def twice_per_curve(func):
    """Two passes curve by curve, into preallocated rows."""
    first = np.empty(POINTS)
    second = np.empty((CURVES, POINTS))

    def run(y):
        for row, out in zip(y, second):
            func(row, first)
            func(first, out)
        return second
    return run


def moments_per_curve(x):
    """Moments of one curve at a time with plain products and dot products (no powers)."""
    dx = np.diff(x)
    u = x[1:]
    w = np.empty(POINTS - 1)
    d = np.empty(POINTS - 1)
    dw = np.empty(POINTS - 1)

    def run(peaks):
        result = np.empty((CURVES, 7))
        for y, r in zip(peaks, result):
            np.multiply(y[1:], dx, out=w)
            m0 = w.sum()
            m1 = u.dot(w) / m0
            np.subtract(u, m1, out=d)
            np.multiply(d, w, out=dw)        # d w
            m2 = d.dot(dw) / m0
            np.multiply(d, dw, out=dw)       # d^2 w
            m3 = d.dot(dw) / m0
            np.multiply(d, dw, out=dw)       # d^3 w
            m4 = d.dot(dw) / m0
            r[:] = m0, m1, m2, m3, m4, m3 * abs(m2) ** -1.5, m4 * abs(m2) ** -2.0 - 3
        return result
    return run


def moments_2d(x):
    """Moments of all curves as one array: the same products, row sums through einsum."""
    dx = np.diff(x)
    u = x[1:]
    w = np.empty((CURVES, POINTS - 1))
    d = np.empty((CURVES, POINTS - 1))
    dw = np.empty((CURVES, POINTS - 1))

    def row_dot(a, b):
        return np.einsum("ij,ij->i", a, b)

    def run(peaks):
        np.multiply(peaks[:, 1:], dx, out=w)
        m0 = w.sum(axis=1)
        m1 = w.dot(u) / m0
        np.subtract(u[None, :], m1[:, None], out=d)
        np.multiply(d, w, out=dw)
        m2 = row_dot(d, dw) / m0
        np.multiply(d, dw, out=dw)
        m3 = row_dot(d, dw) / m0
        np.multiply(d, dw, out=dw)
        m4 = row_dot(d, dw) / m0
        return m0, m1, m2, m3, m4, m3 * np.abs(m2) ** -1.5, m4 * np.abs(m2) ** -2.0 - 3
    return run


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

    # Both moment forms agree with each other before either is timed (skew and excess of the
    # symmetric peaks are rounding noise around 0, hence the tolerance on each column's scale).
    per_curve, whole = moments_per_curve(x)(peaks), np.array(moments_2d(x)(peaks)).T
    scale = np.abs(whole).max(axis=0)
    assert np.all(np.abs(per_curve - whole) <= 1e-9 * scale), "moment references disagree"

    h = WIDTH // 2
    triangle = h + 1 - np.abs(np.arange(-h, h + 1, dtype=np.float64))
    weights = {
        "BM_WeightedAverage": ("triangle", triangle / triangle.sum()),
        "BM_Square": ("squared triangle", triangle**2 / (triangle**2).sum()),
        # savgol_filter's own edge fit allocates its output; its interior is this convolution.
        "BM_SavitzkyGolay": ("signal.savgol_coeffs(15, 2)", signal.savgol_coeffs(WIDTH, 2)),
    }
    references = []  # (benchmark, form, label, function, data)
    references.append(("BM_MovingAverage", "2-D", "ndimage.uniform_filter1d",
                       twice_2d(lambda y, out: ndimage.uniform_filter1d(y, WIDTH, axis=1, output=out,
                                                                        mode="nearest")), noisy))
    references.append(("BM_MovingAverage", "per curve", "ndimage.uniform_filter1d",
                       twice_per_curve(lambda y, out: ndimage.uniform_filter1d(y, WIDTH, output=out,
                                                                               mode="nearest")), noisy))
    for name, (label, kernel) in weights.items():
        references.append((name, "2-D", f"ndimage.convolve1d, {label}",
                           twice_2d(lambda y, out, k=kernel: ndimage.convolve1d(y, k, axis=1, output=out)), noisy))
        references.append((name, "per curve", f"ndimage.convolve1d, {label}",
                           twice_per_curve(lambda y, out, k=kernel: ndimage.convolve1d(y, k, output=out)), noisy))
    references.append(("BM_StatMoments", "2-D", "numpy products, einsum row sums", moments_2d(x), peaks))
    references.append(("BM_StatMoments", "per curve", "numpy products, dot products", moments_per_curve(x), peaks))

    ours = {}
    json_file = build / "bench" / "bench_numerics.json"
    if json_file.exists():
        # With --benchmark_repetitions the median stands for its runs; other aggregates are skipped.
        medians = {}
        for b in json.loads(json_file.read_text())["benchmarks"]:
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            name = b.get("run_name", b["name"])
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[name] = b["cpu_time"] * scale / b["points"]
            else:
                ours[name] = b["cpu_time"] * scale / b["points"]
        ours.update(medians)
    else:
        print(f"{json_file} not found: Velorix timings missing (run bench/run.sh)")

    print(f"{'benchmark':22} {'form':9} {'Velorix ns/pt':>13} {'reference ns/pt':>15} {'ratio':>6}  reference")
    for name, form, label, func, data in references:
        ref = best_time(lambda: func(data)) * 1e9 / (CURVES * POINTS)
        mine = ours.get(name)
        mine_text = f"{mine:13.2f}" if mine is not None else f"{'-':>13}"
        ratio_text = f"{mine / ref:6.2f}" if mine is not None else f"{'-':>6}"
        print(f"{name:22} {form:9} {mine_text} {ref:15.2f} {ratio_text}  {label}")
    for name in ("BM_LinearBaseLineAuto", "BM_SplineBaseLine", "BM_PeakParamsFull"):
        if name in ours:
            print(f"{name:22} {'':9} {ours[name]:13.2f} {'-':>15} {'-':>6}  (no outside counterpart)")
    print("ratio = Velorix time / reference time; below 1 means Velorix is faster")


if __name__ == "__main__":
    main()
