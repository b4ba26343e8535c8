"""The per-curve work of bench_pipeline in numpy/scipy, timed beside its results.

Usage: pipeline.py BUILD_FOLDER. Builds curves like bench_pipeline (4000 points: three Gaussian peaks
on a sloping line with noise, 50 curves per experiment) and runs, in each of the three zones, what the
document does to every curve: the cut, Savitzky-Golay 15 then moving average 5 twice, the linear base
line through the marker bounds, the difference, the statistical moments, the contour parameters
(widths at 0.2, 0.5 and 0.8 of the maximum) and the frame parameters (inflection tangents), plus the
average curve of each experiment, processed the same way. Two forms: all curves of a zone as one 2-D
array (numpy's best), and curve by curve. Both must agree before anything is timed. Prints the CPU
time per curve and the ratio to bench_pipeline's figures (BUILD_FOLDER/bench/bench_pipeline.json,
written by run.sh).
"""
import json
import pathlib
import sys
import time

import numpy as np
from scipy import ndimage, signal

POINTS, PER_EXP = 4000, 50
CENTRES = (0.2, 0.5, 0.8)
HALF_ZONE = 0.12
SG_COEFFS = signal.savgol_coeffs(15, 2)


def make_curves(count, seed=7):
    rng = np.random.default_rng(seed)
    x = np.arange(POINTS) / POINTS
    y = 0.1 + 0.05 * x + rng.normal(0.0, 2e-3, (count, POINTS))
    for c in CENTRES:
        y += np.exp(-0.5 * ((x - c) / 0.02) ** 2)
    return x, y


def diff_index(y):
    """First derivative with respect to the index, one-sided at the ends (along axis 1)."""
    d = np.empty_like(y)
    d[:, 1:-1] = (y[:, 2:] - y[:, :-2]) / 2
    d[:, 0] = y[:, 1] - y[:, 0]
    d[:, -1] = y[:, -1] - y[:, -2]
    return d


def rows_take(a, idx):
    return np.take_along_axis(a, idx[:, None], axis=1)[:, 0]


def interp_rows(x, y, u):
    """y at u per row (x shared, ascending), 0 outside [x0, xn)."""
    k = np.clip(np.searchsorted(x, u, side="right") - 1, 0, len(x) - 2)
    w = (u - x[k]) / (x[k + 1] - x[k])
    v = rows_take(y, k) + w * (rows_take(y, k + 1) - rows_take(y, k))
    return np.where((u >= x[0]) & (u < x[-1]), v, 0.0)


def smooth(y):
    out = ndimage.convolve1d(y, SG_COEFFS, axis=1)
    out = ndimage.uniform_filter1d(out, 5, axis=1, mode="nearest")
    return ndimage.uniform_filter1d(out, 5, axis=1, mode="nearest")


def post(x, pre):
    """Base line through the ends, difference, moments, contour and frame parameters of every row."""
    slope = (pre[:, -1] - pre[:, 0]) / (x[-1] - x[0])
    base = pre[:, :1] + slope[:, None] * (x - x[0])
    s = pre - base
    rows = np.arange(len(s))
    idx = np.arange(s.shape[1])

    # Statistical moments (rectangle rule, right ends).
    dx = np.diff(x)
    u = x[1:]
    w = s[:, 1:] * dx
    m0 = w.sum(axis=1)
    m1 = w.dot(u) / m0
    d = u[None, :] - m1[:, None]
    dw = d * w
    m2 = np.einsum("ij,ij->i", d, dw) / m0
    dw *= d
    m3 = np.einsum("ij,ij->i", d, dw) / m0
    dw *= d
    m4 = np.einsum("ij,ij->i", d, dw) / m0
    moments = (m0, m1, m2, m3, m4, m3 * np.abs(m2) ** -1.5, m4 * np.abs(m2) ** -2.0 - 3)

    # Maximum: the zero of the derivative next to the highest point.
    imax = s.argmax(axis=1)
    ymax = s[rows, imax]
    d1 = diff_index(s)
    imax = imax - (d1[rows, imax] < 0)
    a, b = d1[rows, imax], d1[rows, imax + 1]
    xmax = x[imax] + (x[imax + 1] - x[imax]) * a / (a - b)

    # Contour: the crossings of 0.2, 0.5 and 0.8 of the maximum next to it on each side.
    def half_widths(level):
        h = (level * ymax)[:, None]
        k = idx[1:]
        left = ((s[:, 1:] >= h) & (s[:, :-1] < h) & (k <= imax[:, None])).argmax(axis=1) + 1
        right = ((s[:, 1:] <= h) & (s[:, :-1] > h) & (k >= np.maximum(imax, 1)[:, None])).argmax(axis=1) + 1

        def crossing(kk):
            y0, y1 = s[rows, kk - 1], s[rows, kk]
            return x[kk - 1] + (h[:, 0] - y0) / (y1 - y0) * (x[kk] - x[kk - 1])
        return xmax - crossing(left), crossing(right) - xmax

    w05m, w05p = half_widths(0.5)
    wtm, wtp = half_widths(0.2)
    wvm, wvp = half_widths(0.8)
    width = w05m + w05p
    e_m = interp_rows(x, s, xmax - 2 * w05m) / ymax
    e_p = interp_rows(x, s, xmax + 2 * w05p) / ymax
    v_m, v_p = 1 - wvm / w05m, 1 - wvp / w05p
    t_m, t_p = 1 - w05m / wtm, 1 - w05p / wtp
    contour = (xmax, ymax, wvm, wvp, w05m, w05p, wtm, wtp, width, w05p / width, (w05p - w05m) / width, e_m, e_p,
               (v_p - v_m) / (v_m + v_p), (t_p - t_m) / (t_m + t_p), v_m, v_p, (v_m + v_p) / 2, t_m, t_p, (t_m + t_p) / 2)

    # Frame: the nearest positive second derivative on each side of the maximum, tangents there.
    d2 = diff_index(d1)
    positive = d2 > 0
    left = np.where(positive & (idx < imax[:, None]), idx, -1).max(axis=1)
    right = np.where(positive & (idx > imax[:, None]), idx, s.shape[1]).min(axis=1) - 1

    def inflection(f):
        step = x[f + 1] - x[f]
        c0, c1 = d2[rows, f], d2[rows, f + 1]
        xp = x[f] + step * c0 / (c0 - c1)
        weight = (xp - x[f]) / step
        yp = s[rows, f] + weight * (s[rows, f + 1] - s[rows, f])
        slope = (d1[rows, f] + weight * (d1[rows, f + 1] - d1[rows, f])) / step
        return xp, yp, slope, yp - xp * slope

    xpp, ypp, bp, ap = inflection(right)
    xpm, ypm, bm, am = inflection(left)
    x_f = (am - ap) / (bp - bm)
    a_f = am + bm * x_f
    w_m = x_f + am / bm
    w_p = -ap / bp - x_f
    w_all = w_m + w_p
    q_m = interp_rows(x, s, x_f - w_m)
    q_p = interp_rows(x, s, x_f + w_p)
    v = ymax / a_f
    tm, tp = q_m / a_f, q_p / a_f
    frame = (xpm, ypm, xpp, ypp, bm, am, bp, ap, x_f, a_f, q_m, q_p, w_m, w_p, w_all, w_p / w_all,
             (w_p - w_m) / w_all, v, (xmax - x_f) / ((1 - v) * w_all), (tp + tm) / 2, tm, tp, (tp - tm) / (tp + tm))
    return np.column_stack(moments + contour + frame)


def zone_cut(x, centre):
    i1 = max(np.searchsorted(x, centre - HALF_ZONE, side="right") - 1, 0)
    i2 = np.searchsorted(x, centre + HALF_ZONE, side="right") - 1
    return i1, i2 + 1


def process_2d(x, y):
    """Every zone of every curve with all curves as one array, averages included."""
    results = []
    exps = len(y) // PER_EXP
    for c in CENTRES:
        i1, i2 = zone_cut(x, c)
        xs, src = x[i1:i2], y[:, i1:i2]
        pre = smooth(src)
        results.append(post(xs, pre))
        # The averages: of the zone sources (smoothed again) and of the smoothed curves.
        avg_src = src.reshape(exps, PER_EXP, -1).mean(axis=1)
        avg_pre = pre.reshape(exps, PER_EXP, -1).mean(axis=1)
        smooth(avg_src)
        results.append(post(xs, avg_pre))
    return results


def process_per_curve(x, y):
    """The same, curve by curve (each curve a 1 x n array), averages per experiment."""
    results = []
    exps = len(y) // PER_EXP
    for c in CENTRES:
        i1, i2 = zone_cut(x, c)
        xs = x[i1:i2]
        rows, pres = [], []
        for r in range(len(y)):
            pre = smooth(y[r:r + 1, i1:i2])
            pres.append(pre)
            rows.append(post(xs, pre))
        results.append(np.vstack(rows))
        avgs = []
        for e in range(exps):
            block = slice(e * PER_EXP, (e + 1) * PER_EXP)
            smooth(y[block, i1:i2].mean(axis=0, keepdims=True))
            avgs.append(post(xs, np.mean(pres[block], axis=0)))
        results.append(np.vstack(avgs))
    return results


def best_time(func, repeats):
    # CPU time, as the C++ side reports it: the machine may be busy with other work.
    best = float("inf")
    for _ in range(repeats):
        start = time.process_time()
        func()
        best = min(best, time.process_time() - start)
    return best


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    counts = (250, 500, 1000, 2000)

    x, y = make_curves(250)
    whole, single = process_2d(x, y), process_per_curve(x, y)
    for a, b in zip(whole, single):
        assert np.allclose(a, b, rtol=1e-9, atol=0), "2-D and per-curve forms disagree"
    # The peak parameters are those of the peaks built in (a Gaussian of sigma 0.02): a check that the
    # work timed is the work described.
    m2 = whole[0][:, 2]
    assert np.allclose(np.sqrt(m2), 0.02, rtol=0.05), "second moment is not the peak's"

    ours = {}
    json_file = build / "bench" / "bench_pipeline.json"
    if json_file.exists():
        for b in json.loads(json_file.read_text())["benchmarks"]:
            ours[b["name"].split("/process_time")[0]] = b["per_curve"] * 1e6  # microseconds
    else:
        print(f"{json_file} not found: only numpy/scipy times are shown")

    print(f"{'curves':>6} {'form':>10} {'numpy us/curve':>15} {'reprocess':>10} {'ratio':>6} {'fresh':>8} {'ratio':>6}")
    for n in counts:
        x, y = make_curves(n)
        for form, func, repeats in (("2-D", process_2d, 5), ("per curve", process_per_curve, 2)):
            per_curve = best_time(lambda: func(x, y), repeats) / n * 1e6
            line = f"{n:>6} {form:>10} {per_curve:>15.1f}"
            for name in (f"BM_Reprocess/{n}", f"BM_ProcessFresh/{n}"):
                if name in ours:
                    line += f" {ours[name]:>10.1f} {per_curve / ours[name]:>6.2f}"
            print(line)
    print("ratio: numpy/scipy time per curve over Velorix's (above 1: Velorix is faster)")


if __name__ == "__main__":
    main()
