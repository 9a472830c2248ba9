"""The Vondrel benchmark: prepares the inputs, measures every contender on the
same content several times and prints median wall time, CPU time and peak
resident memory, each as a ratio to `vondrel extract`. bench/run.sh builds
what this needs and calls it; see bench/README.md."""
import argparse
import json
import os
import platform
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inputs  # noqa: E402
from measure import Series, run_once  # noqa: E402

MIB = 1 << 20
GIB = 1 << 30

# Targets, as ratios of medians (memory: the largest peak of any run).
TARGETS = {
    "real_vs_7z": 0.5,
    "real_vs_unzip": 0.3,
    "small_vs_unzip": 0.5,
    "small_vs_cp": 2.0,
    "rss_mib": 64,
    "pack_vs_zip": 0.6,
    "pack_size_vs_zip": 1.01,
}


def sh(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout.strip()


def uptime():
    with open("/proc/loadavg") as f:
        return "load average " + ", ".join(f.read().split()[:3])


def machine(work):
    cpu = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    fs = sh(["findmnt", "-n", "-o", "FSTYPE,SOURCE", "-T", work]).split()
    free = shutil.disk_usage(work).free
    lines = [
        f"machine: {os.cpu_count()} cpus ({cpu}), {mem_kib / (1 << 20):.1f} GiB memory, "
        f"kernel {platform.release()}",
        f"work folder: {work} on {fs[0]} ({fs[1]}), {free / GIB:.0f} GiB free; page cache warm, "
        "outputs into a fresh folder on the same file system each run",
    ]
    tools = []
    for argv, pick in ((["zip", "-v"], 1), (["unzip", "-v"], 0), (["7z"], 1), (["cp", "--version"], 0)):
        try:
            out = subprocess.run(argv, capture_output=True, text=True).stdout.splitlines()
            text = [l for l in out if l.strip()][pick].strip()
            for cut in (" by ", " Copyright", " : ", " (locale"):
                text = text.split(cut)[0]
            tools.append(text.replace("This is ", "").rstrip(",. "))
        except Exception:
            tools.append(argv[0] + " ?")
    lines.append("peers: " + "; ".join(tools))
    return lines


def drop(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def fresh(path):
    drop(path)
    os.makedirs(path)
    os.sync()


def warm(*paths):
    """Reads the inputs once so that every contender finds them in the page cache."""
    for p in paths:
        if os.path.isdir(p):
            subprocess.run(f"find '{p}' -type f -print0 | xargs -0 cat > /dev/null", shell=True, check=True)
        else:
            subprocess.run(["cat", p], stdout=subprocess.DEVNULL, check=True)


def same_tree(a, b):
    r = subprocess.run(["diff", "-r", "-q", a, b], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"bench: extracted tree differs from the input:\n{r.stdout[:2000]}{r.stderr[:2000]}")


def measure_round_robin(contenders, runs, log_dir, prepare):
    """contenders: list of (name, argv, cwd). Runs every contender once per
    round, rotating the order, so that drifting load hits all of them alike."""
    series = {name: Series(name) for name, _, _ in contenders}
    for r in range(runs):
        order = contenders[r % len(contenders):] + contenders[:r % len(contenders)]
        for name, argv, cwd in order:
            prepare(name)
            series[name].add(run_once(argv, cwd=cwd, log=os.path.join(log_dir, "last.log")))
    return [series[name] for name, _, _ in contenders]


def fmt_row(s, ref, cols):
    cells = [f"{s.name:<26}", f"{len(s.samples):>4}"]
    for field, scale, width in cols:
        v = s.median(field) / scale
        r = s.median(field) / ref.median(field) if ref.median(field) > 0 else float("nan")
        cells.append(f"{v:>{width}.2f} {r:>6.2f}x")
    return "  ".join(cells)


COLS = [("wall", 1, 8), ("cpu", 1, 8), ("rss", MIB, 8)]
HEADER = f"{'contender':<26}  {'runs':>4}  {'wall s':>8} {'ratio':>7}  {'CPU s':>8} {'ratio':>7}  {'RSS MiB':>8} {'ratio':>7}"


def md_table(rows, ref, first):
    out = [f"| {first} | runs | wall s (median) | × | CPU s | × | peak RSS MiB | × |",
           "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for s in rows:
        name = s.name if "(" in s.name else f"`{s.name}`"  # floors and candidates are no commands
        cells = [name, str(len(s.samples))]
        for field, scale, _ in COLS:
            v = s.median(field) / scale
            cells += [f"{v:.2f}", f"{s.median(field) / ref.median(field):.2f}"]
        out.append("| " + " | ".join(cells) + " |")
    return out


def run_input(key, title, make, args, paths, report):
    base = os.path.join(args.work, key)
    drop(base)
    os.makedirs(base)
    tree = os.path.join(base, "tree")
    pkg = os.path.join(base, "tree.exe")
    zipf = os.path.join(base, "tree.zip")
    out = os.path.join(base, "out")
    print(f"\n== {title}: preparing ({uptime()})", flush=True)
    what = make(tree)
    files, size = inputs.tree_stats(tree)
    print(f"   {what}: {files} file{'s' if files != 1 else ''}, {size / 1e6:.1f} MB", flush=True)

    # Packing: the last run of each leaves the package and the zip that the
    # extraction rounds read.
    pack_runs = args.huge_pack_runs if key == "huge" else args.pack_runs
    print(f"   packing ({pack_runs} run(s) each) ...", flush=True)
    outputs = {"vondrel pack": pkg, "zip -9 -r": zipf}
    for i, (n, _) in enumerate(args.candidates):
        outputs[f"pack ({n})"] = os.path.join(base, f"candidate-{i}.exe")

    def prepare_pack(name):
        drop(outputs[name])
        os.sync()

    packers = measure_round_robin([
        ("vondrel pack", [paths["vondrel"], "pack", tree, "-o", pkg, "--stub", paths["stub"]], None),
        ("zip -9 -r", ["zip", "-9", "-r", "-q", zipf, "."], tree),
    ] + [(f"pack ({n})", [b, "pack", tree, "-o", outputs[f"pack ({n})"], "--stub", paths["stub"]], None)
         for n, b in args.candidates], pack_runs, base, prepare_pack)
    stub_size = os.path.getsize(paths["stub"])
    pkg_size, zip_size = os.path.getsize(pkg), os.path.getsize(zipf)
    candidate_sizes = ""
    for n, _ in args.candidates:
        path = outputs[f"pack ({n})"]
        candidate_sizes += f", package ({n}) {os.path.getsize(path) / MIB:.1f} MiB"
        drop(path)

    warm(tree, pkg, zipf)
    # The package must give back the tree before its speed counts.
    fresh(out)
    run_once([paths["vondrel"], "extract", pkg, "-d", out, "--overwrite", "always"], log=os.path.join(base, "last.log"))
    if key == "huge":
        subprocess.run(["cmp", os.path.join(tree, "huge.bin"), os.path.join(out, "huge.bin")], check=True)
    else:
        same_tree(tree, out)

    runs = args.huge_runs if key == "huge" else args.runs
    print(f"   extracting ({runs} runs each) ...", flush=True)
    extractors = measure_round_robin([
        ("vondrel extract", [paths["vondrel"], "extract", pkg, "-d", out, "--overwrite", "always"], None),
        ("unzip -o -q", ["unzip", "-o", "-q", zipf, "-d", out], None),
        ("7z x -y", ["7z", "x", "-y", "-o" + out, zipf], None),
        ("cp -r (floor)", ["cp", "-r", tree, os.path.join(out, "tree")], None),
        ("inflate (floor)", [paths["floor"], pkg], None),
    ] + [(f"extract ({n})", [b, "extract", pkg, "-d", out, "--overwrite", "always"], None)
         for n, b in args.candidates], runs, base, lambda name: fresh(out))
    load = uptime()
    drop(out)

    ref = extractors[0]
    lines = [f"== {title}: {what}",
             f"   {files} file{'s' if files != 1 else ''}, {size / 1e6:.1f} MB; package {pkg_size / MIB:.1f} MiB "
             f"({(pkg_size - stub_size) / MIB:.1f} MiB behind a {stub_size / 1024:.0f} KiB stub), "
             f"zip -9 {zip_size / MIB:.1f} MiB{candidate_sizes}; {load} after the runs",
             "   extraction (ratios to vondrel extract)", "   " + HEADER]
    lines += ["   " + fmt_row(s, ref, COLS) for s in extractors]
    lines += ["   packing (ratios to vondrel pack)", "   " + HEADER.replace("contender", "packer   ")]
    lines += ["   " + fmt_row(s, packers[0], COLS) for s in packers]
    print("\n" + "\n".join(lines), flush=True)

    byname = {s.name: s for s in extractors + packers}
    report["inputs"][key] = {
        "title": title, "what": what, "files": files, "bytes": size, "package_bytes": pkg_size,
        "stub_bytes": stub_size, "zip_bytes": zip_size, "load_after": load,
        "series": {n: [vars(x) for x in s.samples] for n, s in byname.items()},
    }
    report["md"] += [f"**{title}** ({what}; {files} file{'s' if files != 1 else ''}, {size / 1e6:.0f} MB; "
                     f"package {pkg_size / MIB:.1f} MiB, zip -9 {zip_size / MIB:.1f} MiB)", ""]
    report["md"] += md_table(extractors, ref, "extraction") + [""]
    report["md"] += md_table(packers, packers[0], "packing") + [""]
    report["series"][key] = byname
    report["sizes"][key] = (pkg_size, zip_size)
    if not args.keep:
        drop(base)


def verdicts(report):
    s, out = report["series"], []

    def ratio(key, a, b, field="wall"):
        return s[key][a].median(field) / s[key][b].median(field)

    def line(ok, text):
        out.append(f"{'MET   ' if ok else 'MISSED'}  {text}")

    if "real" in s:
        r = ratio("real", "vondrel extract", "7z x -y")
        line(r <= TARGETS["real_vs_7z"], f"real tree: vondrel extract / 7z x wall = {r:.2f} (at most {TARGETS['real_vs_7z']})")
        r = ratio("real", "vondrel extract", "unzip -o -q")
        line(r <= TARGETS["real_vs_unzip"], f"real tree: vondrel extract / unzip wall = {r:.2f} (at most {TARGETS['real_vs_unzip']})")
        r = ratio("real", "vondrel pack", "zip -9 -r")
        line(r <= TARGETS["pack_vs_zip"], f"real tree: vondrel pack / zip -9 -r wall = {r:.2f} (at most {TARGETS['pack_vs_zip']})")
        pkg, zipb = report["sizes"]["real"]
        line(pkg <= TARGETS["pack_size_vs_zip"] * zipb,
             f"real tree: package / zip size = {pkg / zipb:.3f} (at most {TARGETS['pack_size_vs_zip']}; stub included)")
    if "small" in s:
        r = ratio("small", "vondrel extract", "unzip -o -q")
        line(r <= TARGETS["small_vs_unzip"], f"small files: vondrel extract / unzip wall = {r:.2f} (at most {TARGETS['small_vs_unzip']})")
        r = ratio("small", "vondrel extract", "cp -r (floor)")
        line(r <= TARGETS["small_vs_cp"], f"small files: vondrel extract / cp -r wall = {r:.2f} (at most {TARGETS['small_vs_cp']})")
    for key in s:
        peak = s[key]["vondrel extract"].max("rss") / MIB
        line(peak <= TARGETS["rss_mib"], f"{key}: vondrel extract peak RSS = {peak:.1f} MiB, largest of all runs (at most {TARGETS['rss_mib']})")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--quick", action="store_true", help="smaller inputs and fewer runs")
    ap.add_argument("--work", required=True, help="folder for inputs and outputs (several GB)")
    ap.add_argument("--vondrel", required=True)
    ap.add_argument("--floor", required=True, help="the inflate_floor helper")
    ap.add_argument("--stub", required=True, help="the program packed in front of each package")
    ap.add_argument("--only", default="real,small,huge", help="comma-separated inputs: real, small, huge")
    ap.add_argument("--runs", type=int, help="extraction runs per contender")
    ap.add_argument("--keep", action="store_true", help="keep the inputs after measuring them")
    ap.add_argument("--command", default="bash bench/run.sh", help="the command line shown with the results")
    ap.add_argument("--candidate", action="append", default=[], metavar="NAME=VONDREL",
                    help="another build of the tool, measured beside this one (extract and pack rows)")
    args = ap.parse_args()
    args.work = os.path.abspath(args.work)
    args.candidates = []
    for c in args.candidate:
        name, _, binary = c.partition("=")
        if not name or not os.access(binary, os.X_OK):
            raise SystemExit(f"bench: --candidate wants NAME=PATH-TO-VONDREL, not {c!r}")
        args.candidates.append((name, os.path.abspath(binary)))
    quick = args.quick
    args.runs = args.runs or (3 if quick else 5)
    args.pack_runs = 1 if quick else 3
    args.huge_runs = 2 if quick else 3
    args.huge_pack_runs = 1
    os.makedirs(args.work, exist_ok=True)
    paths = {"vondrel": args.vondrel, "floor": args.floor, "stub": args.stub}

    started = time.time()
    head = machine(args.work) + [f"at start: {uptime()}"]
    print("\n".join(head), flush=True)
    report = {"inputs": {}, "series": {}, "sizes": {}, "md": []}
    small_count = 5000 if quick else 50000
    huge_size = GIB // 2 if quick else 5 * GIB
    plan = {
        "real": ("Real tree", lambda d: inputs.real_tree(d, quick)),
        "small": ("Many small files", lambda d: inputs.small_files(d, small_count)),
        "huge": ("One huge entry", lambda d: inputs.huge_file(d, huge_size)),
    }
    for key in [k.strip() for k in args.only.split(",") if k.strip()]:
        if key not in plan:
            raise SystemExit(f"bench: unknown input {key!r} (real, small, huge)")
        title, make = plan[key]
        run_input(key, title, make, args, paths, report)

    minutes = (time.time() - started) / 60
    tail = verdicts(report)
    end = f"at end: {uptime()}; {minutes:.1f} minutes"
    print("\n== Targets" + (" (quick mode: smaller inputs, not the targets' inputs)" if quick else ""))
    print("\n".join(tail))
    print(end)

    md = ["Measured with `" + args.command + "`" + (" (quick mode)" if quick else "") + ":", ""]
    md += ["    " + l for l in head + [end]] + [""] + report["md"] + ["Targets:", ""]
    md += ["    " + l for l in tail]
    with open(os.path.join(args.work, "results.md"), "w") as f:
        f.write("\n".join(md) + "\n")
    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump({"machine": head, "end": end, "quick": quick, "targets": tail,
                   "inputs": report["inputs"]}, f, indent=1)
    print(f"\nresults: {os.path.join(args.work, 'results.md')} and results.json")


if __name__ == "__main__":
    main()
