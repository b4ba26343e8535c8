"""Times vlxexport end to end against xsltproc applying the same style sheets to the export XML.

Usage: export.py BUILD_FOLDER [RUNS]. The document is the one bench_export leaves in its folder
(BUILD_FOLDER/bench/bench_export_document.vlx, 100 curves; the script runs BM_WriteDocument when it
is missing). For each shipped filter ("xml": the export XML itself; "peaks": the peak-parameter
table) it times, as whole processes:
  vlxexport --force --vxf=FILTER document.vlx   (start, reading the document, export, sheets, writing)
  xsltproc -o OUT SHEET export.xml              (start, parsing the export XML, the sheet, writing)
where SHEET are the .xsl files the filter names in BUILD_FOLDER/console/xsl/export and export.xml is
the output of vlxexport --vxf=xml, the export XML as text. One untimed run of each first, then RUNS
rounds (7 by default) taking turns; medians of wall time (the goal: vlxexport within 1.3 times
xsltproc) and of CPU time (user + system, steadier on a shared machine), peak memory of each
process. Both outputs of a filter must be the same bytes: they come from the same library and sheet,
and the text of the export XML, parsed back, is the tree vlxexport transforms plus the blanks of its
indentation: the copying sheet writes them where indenting puts the same blanks, the table sheet never
writes them. With BUILD_FOLDER/bench/bench_export.json (written by
run.sh) it also prints bench_export's stage-by-stage CPU times of each route.
"""
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

GOAL = 1.3
FILTERS = ("xml", "peaks")


def run(command, cwd):
    """Wall seconds, CPU seconds (user + system) and peak resident MB of one process."""
    with tempfile.TemporaryFile() as log:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            log.seek(0)
            sys.exit(f"{' '.join(map(str, command))} failed ({process.returncode}):\n{log.read().decode(errors='replace')}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def filter_definition(folder, name):
    """The output extension and the style sheets (in order) of a .vxf filter definition."""
    root = ET.parse(folder / f"{name}.vxf").getroot()
    sheets = [folder / e.text.strip() for e in root.iter("xsl-transform")]
    return root.findtext("output-extention", "xml").strip(), sheets


def first_difference(a, b):
    """Line and column where two byte strings first differ, and both lines there."""
    n = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    line = a.count(b"\n", 0, n) + 1
    start = a.rfind(b"\n", 0, n) + 1
    ends = [s.find(b"\n", start) for s in (a, b)]
    lines = [s[start:e if e >= 0 else len(s)][:160].decode(errors="replace") for s, e in zip((a, b), ends)]
    return f"line {line}, column {n - start + 1}:\n    vlxexport: {lines[0]}\n    xsltproc:  {lines[1]}"


def mb(path):
    return path.stat().st_size / 1e6


# Column headings of bench_export's staged runs.
ROUTES = {"BM_ExportStages": "writer tree", "BM_TreeTextStages": "tree text", "BM_ParsedStages": "parsed text"}


def breakdown(json_file):
    """bench_export's medians: {filter: {column: {stage: ms, ...}}}, columns in ROUTES' order."""
    tables = {}
    for b in json.loads(json_file.read_text())["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/")[0]
        if name not in ROUTES and name != "BM_Export":
            continue
        # Labels: the filter, then the variant ("peaks no-fastbins").
        name_filter, _, variant = b.get("label", "").partition(" ")
        row = {k[:-3]: v for k, v in b.items() if k.endswith("_ms")}
        row["wall"] = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
        if "tree_MB" in b:
            row["tree_MB"] = b["tree_MB"]
        column = ROUTES.get(name, "BM_Export") + (f", {variant}" if variant else "")
        tables.setdefault(name_filter, {})[column] = row
    for name, columns in tables.items():
        order = list(ROUTES.values())
        tables[name] = dict(sorted(columns.items(), key=lambda c: (order.index(c[0].split(",")[0])
                                                                   if c[0].split(",")[0] in order else len(order), c[0])))
    return tables


def print_breakdown(tables):
    stages = ("read", "tree", "parse", "reparse", "sheet", "transform", "serialise", "write", "free")
    print("\nbench_export, in process, medians: CPU ms per stage; wall ms of the whole run; tree MB")
    for name in FILTERS:
        columns = {k: v for k, v in tables.get(name, {}).items() if k != "BM_Export"}
        if not columns:
            continue
        width = max(12, *(len(c) + 1 for c in columns))
        print(f"  filter {name:<7}" + "".join(f"{c:>{width}}" for c in columns))
        for stage in stages + ("total", "wall", "tree_MB"):
            cells = []
            for row in columns.values():
                value = sum(row.get(s, 0) for s in stages) if stage == "total" else row.get(stage)
                cells.append(f"{value:>{width}.0f}" if value is not None else f"{'-':>{width}}")
            if any(c.strip() != "-" for c in cells):
                print(f"  {stage:<14}" + "".join(cells))
        whole = tables[name].get("BM_Export")
        if whole is not None:
            print(f"  {'BM_Export':<14}{whole['wall']:>{width}.0f}   wall ms: the same export without the stage clock")


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    runs = max(1, int(sys.argv[2])) if len(sys.argv) > 2 else 7
    folder = build / "bench"
    vlxexport = build / "console" / "vlxexport"
    filters = build / "console" / "xsl" / "export"
    xsltproc = shutil.which("xsltproc")
    if xsltproc is None or not vlxexport.exists():
        print("xsltproc or vlxexport is missing: export not compared")
        return
    document = folder / "bench_export_document.vlx"
    if not document.exists():
        run([folder / "bench_export", "--benchmark_filter=BM_WriteDocument"], folder)

    # The export XML as text, for xsltproc: what the "xml" filter writes.
    ext, _ = filter_definition(filters, "xml")
    run([vlxexport, "--force", "--vxf=xml", document.name], folder)
    export_xml = folder / "bench_export_document.export.xml"
    shutil.copyfile(document.with_suffix("." + ext), export_xml)

    cases = []
    for name in FILTERS:
        ext, sheets = filter_definition(filters, name)
        ours = document.with_suffix("." + ext)
        theirs = folder / f"bench_export_document.xsltproc.{ext}"
        # A chain of sheets: each output is the next one's input, as the filter runs them.
        chain, source = [], export_xml
        for k, sheet in enumerate(sheets):
            out = theirs if k + 1 == len(sheets) else folder / f"bench_export_document.xsltproc.step{k}.xml"
            chain.append([xsltproc, "-o", out, sheet, source])
            source = out
        cases.append((name, sheets, [vlxexport, "--force", f"--vxf={name}", document.name], chain, ours, theirs))

    def xsltproc_chain(chain):
        return [sum(parts) if i < 2 else max(parts) for i, parts in enumerate(zip(*(run(c, folder) for c in chain)))]

    times = {name: ([], []) for name, *_ in cases}
    load_before = os.getloadavg()[0]
    for round_ in range(runs + 1):
        for name, _, ours, chain, _, _ in cases:
            sides = [lambda: run(ours, folder), lambda: xsltproc_chain(chain)]
            # Taking turns at going first, so that a slower spell of the machine falls on both.
            order = (0, 1) if round_ % 2 == 0 else (1, 0)
            result = {side: sides[side]() for side in order}
            if round_ > 0:  # the first round only warms the caches
                times[name][0].append(result[0])
                times[name][1].append(result[1])

    print(f"document {document.name}: {mb(document):.1f} MB; export XML {mb(export_xml):.1f} MB; {runs} runs each;"
          f" load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after (2 cores)")
    print(f"{'':<24} {'wall ms, median':^35}    {'CPU ms, median':^25}  {'peak MB':^19}")
    print(f"{'case':<24} {'vlxexport':>10} {'xsltproc':>10} {'ratio':>6}  {'goal':<6}  {'vlxexport':>10} {'xsltproc':>10}"
          f" {'ratio':>6}  {'vlxexport':>9} {'xsltproc':>9}")
    for name, sheets, _, _, _, _ in cases:
        ours, theirs = times[name]
        wall = [statistics.median(t[0] for t in side) * 1e3 for side in (ours, theirs)]
        cpu = [statistics.median(t[1] for t in side) * 1e3 for side in (ours, theirs)]
        peak = [max(t[2] for t in side) for side in (ours, theirs)]
        ratio = wall[0] / wall[1]
        label = f"{name} ({', '.join(s.name for s in sheets)})"
        print(f"{label:<24} {wall[0]:>10.0f} {wall[1]:>10.0f} {ratio:>6.2f}  {'holds' if ratio <= GOAL else 'missed':<6}"
              f"  {cpu[0]:>10.0f} {cpu[1]:>10.0f} {cpu[0] / cpu[1]:>6.2f}  {peak[0]:>9.0f} {peak[1]:>9.0f}")
    print(f"ratio = vlxexport / xsltproc; goal: the wall-time ratio at most {GOAL}")

    same = True
    for name, _, _, _, ours, theirs in cases:
        a, b = ours.read_bytes(), theirs.read_bytes()
        same = same and a == b
        verdict = "byte-identical" if a == b else "DIFFERENT at " + first_difference(a, b)
        print(f"{name}: {ours.name} {mb(ours):.3f} MB, {theirs.name} {mb(theirs):.3f} MB: {verdict}")
    if same:
        # Only vlxexport's outputs are kept: the copies are large and hold nothing else.
        for path in [export_xml] + [c[5] for c in cases] + [step[2] for c in cases for step in c[3][:-1]]:
            path.unlink(missing_ok=True)

    json_file = folder / "bench_export.json"
    if json_file.exists():
        print_breakdown(breakdown(json_file))


if __name__ == "__main__":
    main()
