"""Times numpy.loadtxt and pandas.read_csv on the CSV file bench_csvimport wrote and compares them
with its own reading of the same file.

Usage: csvimport.py BUILD_FOLDER. Reads BUILD_FOLDER/bench/bench_csvimport.json (written by run.sh) and
BUILD_FOLDER/bench/csvimport.csv (run.sh runs every program in its own folder).
"""
import json
import pathlib
import sys
import time


def best_cpu(action, repeats=3):
    """Best CPU time of one call, in milliseconds."""
    best = float("inf")
    for _ in range(repeats):
        start = time.process_time()
        action()
        best = min(best, time.process_time() - start)
    return best * 1000


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    results = build / "bench" / "bench_csvimport.json"
    data = build / "bench" / "csvimport.csv"
    if not results.exists() or not data.exists():
        print(f"{results} or {data} not found: run bench_csvimport first")
        return
    # CPU time in milliseconds, keyed by the name without settings such as min_time.
    times = {b["name"].split("/")[0]: b["cpu_time"] for b in json.loads(results.read_text())["benchmarks"]}
    refs = {}
    try:
        import numpy
        refs["numpy.loadtxt"] = best_cpu(lambda: numpy.loadtxt(data, delimiter=",", skiprows=1), repeats=1)
    except ImportError:
        print("numpy not installed")
    try:
        import pandas
        refs["pandas.read_csv"] = best_cpu(lambda: pandas.read_csv(data))
    except ImportError:
        print("pandas not installed (package python3-pandas)")
    size = data.stat().st_size / 1e6
    print(f"{size:.1f} MB, 10 curves x 500000 rows")
    for ours in ("BM_LoadData", "BM_Handler"):
        if ours not in times:
            continue
        for name, ms in refs.items():
            print(f"{ours:<12} {times[ours]:8.0f} ms   {name:<16} {ms:8.0f} ms   ratio {times[ours] / ms:5.2f}"
                  f"   goal {'<= 1' if name.startswith('pandas') else '-'}")


if __name__ == "__main__":
    main()
