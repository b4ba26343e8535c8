"""Times xmllint parsing the XML document bench_files saved, and prints the ratios of the file variants.

Usage: files.py BUILD_FOLDER. Reads BUILD_FOLDER/bench/bench_files.json (written by run.sh) and the
XML file bench_files leaves in its own folder (run.sh runs every program there). xmllint builds the same tree libxml2 gives the loader
(--noout: parse only), so loading an XML document is compared with parsing it.
"""
import json
import pathlib
import resource
import shutil
import subprocess
import sys


def cpu_time_of(command, repeats=3):
    """Best CPU time of a child process (user + system), in seconds."""
    best = float("inf")
    for _ in range(repeats):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        best = min(best, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
    return best


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    results = build / "bench" / "bench_files.json"
    if not results.exists():
        print(f"{results} not found: run bench_files first")
        return
    times = {}
    for b in json.loads(results.read_text())["benchmarks"]:
        # CPU time in milliseconds, keyed by the name and arguments alone.
        name = "/".join(part for part in b["name"].split("/") if ":" not in part)
        times[name] = b["cpu_time"]

    def ms(name):
        return times.get(name)

    def ratio(label, ours, reference, goal):
        if ours is None or reference is None:
            print(f"{label:<50} (not measured)")
            return
        print(f"{label:<50} {ours:>9.1f} ms {reference:>9.1f} ms   ratio {ours / reference:5.2f}   goal {goal}")

    print(f"{'':<50} {'Velorix':>12} {'reference':>12}")
    ratio("binary save / memcpy", ms("BM_Save/1/1000"), ms("BM_Memcpy/1000"), "-")
    ratio("binary load / memcpy", ms("BM_Load/1/1000"), ms("BM_Memcpy/1000"), "-")
    ratio("gzip binary save / zlib deflate", ms("BM_Save/3/1000"), ms("BM_ZlibDeflate/1/1000"), "<= 1.2")
    ratio("gzip binary load / zlib inflate", ms("BM_Load/3/1000"), ms("BM_ZlibInflate/1/1000"), "<= 1.2")
    # Opening a gzip file decompresses it twice, once to recognise it and once to read it.
    if None not in (ms("BM_ZlibInflate/1/1000"), ms("BM_Load/1/1000")):
        ratio("gzip binary load / (2 inflates + binary load)", ms("BM_Load/3/1000"),
              2 * ms("BM_ZlibInflate/1/1000") + ms("BM_Load/1/1000"), "-")
    ratio("gzip XML save / zlib deflate", ms("BM_Save/4/100"), ms("BM_ZlibDeflate/2/100"), "<= 1.2")
    ratio("gzip XML load / zlib inflate", ms("BM_Load/4/100"), ms("BM_ZlibInflate/2/100"), "<= 1.2")
    # What the gzip layer adds to the XML encoding itself.
    for step, zlib in (("Save", "BM_ZlibDeflate/2/100"), ("Load", "BM_ZlibInflate/2/100")):
        plain, packed = ms(f"BM_{step}/2/100"), ms(f"BM_{step}/4/100")
        if None not in (plain, packed, ms(zlib)):
            ratio(f"gzip XML {step.lower()} / (XML {step.lower()} + zlib)", packed, plain + ms(zlib), "-")

    xml = build / "bench" / "bench_files_document.vlxx"
    xml = xml if xml.exists() else None
    xmllint = shutil.which("xmllint")
    if xml is None or xmllint is None:
        print("xmllint or the XML document is missing: XML load not compared")
        return
    lint = cpu_time_of([xmllint, "--noout", "--huge", str(xml)]) * 1000
    ratio("XML load / xmllint --noout", ms("BM_Load/2/100"), lint, "<= 2")


if __name__ == "__main__":
    main()
