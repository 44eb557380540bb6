#!/usr/bin/env python3
"""The arithmetic and parsing behind bench/compare.sh.

    compare_helpers.py time FACTS CWD ROUNDS RUNS WARMUP OUTDIR MODE COMMANDS_JSON
    compare_helpers.py heap FACTS MEMCHECK_LOG DHAT_JSON
    compare_helpers.py syscalls FACTS STRACE_C STRACE_RW REPORT SAVE SETTINGS
    compare_helpers.py durable FACTS FOLDER RUNS SOURCE
    compare_helpers.py instructions FACTS NAME CALLGRIND_OUT [NAME CALLGRIND_OUT ...]
    compare_helpers.py micro FACTS BENCHMARK_JSON
    compare_helpers.py fact FACTS KEY VALUE
    compare_helpers.py summary FACTS

Every subcommand prints what it found and adds its figures to the JSON file
FACTS, from which `summary` prints the goals.
"""
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time


def load(facts):
    if os.path.exists(facts):
        with open(facts) as f:
            return json.load(f)
    return {}


def store(facts, values):
    data = load(facts)
    data.update(values)
    with open(facts, "w") as f:
        json.dump(data, f, indent=1, sort_keys=True)


def ms(seconds):
    return "%.3f ms" % (seconds * 1e3)


# ---------------------------------------------------------------------------
# Timing.  COMMANDS is a JSON list of {"name", "argv", "stdin" (or null),
# "remove": files removed before every run}; all run in CWD with their output
# thrown away.
#
# 1. hyperfine, in rounds whose order of commands turns, every run of every
#    round pooled: the machine is shared, and a load that comes and goes then
#    falls on all commands alike.  hyperfine 1.15 gives the programs no
#    standard input without a shell, so each runs as `exec PROGRAM <answers`
#    in sh, and hyperfine subtracts its measured start of an empty sh.
# 2. Without a shell, the figures the goals are judged on: each run started
#    directly with posix_spawn (the answers opened as its standard input),
#    one run of each command in turn, timed from the spawn to the end of
#    wait4, and the runs of two commands compared pair by pair.


def shell_line(entry):
    line = "exec " + " ".join(shlex.quote(a) for a in entry["argv"])
    if entry.get("stdin"):
        line += " <" + shlex.quote(entry["stdin"])
    return line + " 2>/dev/null"


def prepare_line(entry):
    return "rm -f " + " ".join(shlex.quote(f) for f in entry["remove"]) if entry["remove"] else "true"


def time_with_hyperfine(cwd, rounds, runs, warmup, outdir, entries):
    pooled = {e["name"]: {"times": [], "cpu": []} for e in entries}
    with open(os.path.join(outdir, "hyperfine.log"), "w") as log:
        for r in range(rounds):
            turn = r % len(entries)
            order = entries[turn:] + entries[:turn]
            exported = os.path.join(outdir, "hyperfine-round%d.json" % (r + 1))
            args = ["hyperfine", "--ignore-failure", "--style", "basic", "--warmup", str(warmup),
                    "--runs", str(runs), "--export-json", exported]
            for entry in order:
                args += ["--prepare", prepare_line(entry), shell_line(entry)]
            subprocess.run(args, cwd=cwd, check=True, stdout=log, stderr=log)
            with open(exported) as f:
                results = json.load(f)["results"]
            for entry, result in zip(order, results):
                pooled[entry["name"]]["times"] += result["times"]
                pooled[entry["name"]]["cpu"].append(result["user"] + result["system"])
    return pooled


def time_with_spawn(cwd, runs, warmup, entries):
    null_out = [(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
                (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]
    programs = {e["name"]: shutil.which(e["argv"][0]) or e["argv"][0] for e in entries}
    pooled = {e["name"]: {"times": [], "cpu": []} for e in entries}
    os.chdir(cwd)
    for i in range(warmup + runs):
        turn = i % len(entries)
        for entry in entries[turn:] + entries[:turn]:
            for name in entry["remove"]:
                try:
                    os.unlink(name)
                except FileNotFoundError:
                    pass
            actions = [(os.POSIX_SPAWN_OPEN, 0, entry.get("stdin") or "/dev/null",
                        os.O_RDONLY, 0)] + null_out
            start = time.perf_counter()
            pid = os.posix_spawn(programs[entry["name"]], entry["argv"], os.environ,
                                 file_actions=actions)
            _, _, usage = os.wait4(pid, 0)
            wall = time.perf_counter() - start
            if i >= warmup:
                pooled[entry["name"]]["times"].append(wall)
                pooled[entry["name"]]["cpu"].append(usage.ru_utime + usage.ru_stime)
    return pooled


def print_pooled(title, key, pooled, entries):
    print(title)
    print("  %-38s %10s %10s %10s %10s %12s %5s" %
          ("command", "median", "q1", "q3", "min", "user+sys", "runs"))
    values = {}
    for entry in entries:
        name = entry["name"]
        times = sorted(pooled[name]["times"])
        q = statistics.quantiles(times, n=4)
        cpu = statistics.mean(pooled[name]["cpu"])
        print("  %-38s %10s %10s %10s %10s %12s %5d" %
              (name, ms(statistics.median(times)), ms(q[0]), ms(q[2]), ms(times[0]), ms(cpu),
               len(times)))
        values[key + "." + name] = {"median": statistics.median(times), "q1": q[0], "q3": q[2],
                                    "min": times[0], "cpu": cpu, "runs": len(times)}
    return values


PAIRS = [("zorep", "cp"), ("python reference", "zorep"), ("cp", "floor: /bin/true"),
         ("zorep", "floor: /bin/true"),
         ("python start-up: -c pass", "zorep"),
         # bench/static_compare.sh
         ("static zorep", "cp"), ("dynamic zorep", "cp"), ("static zorep", "dd conv=fsync"),
         ("dynamic zorep", "dd conv=fsync"), ("static zorep", "dynamic zorep"),
         # bench/command_line_compare.sh
         ("zorep --format=report", "dd conv=fsync, report's bytes"),
         ("zorep --format=csv", "dd conv=fsync, CSV's bytes"),
         ("dd conv=fsync, report's bytes", "floor: /bin/true"),
         ("zorep --format=report", "floor: /bin/true"), ("zorep --format=csv", "floor: /bin/true"),
         ("zorep --format=csv", "what-if: zorep --format=csv to stdout"),
         ("dd conv=fsync, CSV's bytes", "what-if: dd without conv=fsync"),
         # bench/command_line_compare.sh: the page and the comparison
         ("zorep --format=html", "zorep --format=report"),
         ("zorep --format=csv --compare", "zorep --format=report"),
         ("zorep --format=html --compare", "zorep --format=report")]


def command_time(args):
    facts, cwd, rounds, runs, warmup, outdir, mode, commands = args
    rounds, runs, warmup = int(rounds), int(runs), int(warmup)
    with open(commands) as f:
        entries = json.load(f)
    values = {}
    if mode == "hyperfine":
        pooled = time_with_hyperfine(cwd, rounds, (runs + rounds - 1) // rounds, warmup, outdir,
                                     entries)
        values.update(print_pooled(
            "hyperfine (sh -c 'exec ...', shell start subtracted), %d rounds, pooled:" % rounds,
            "time", pooled, entries))
        values["timing_method"] = "hyperfine"
    pooled = time_with_spawn(cwd, runs, warmup, entries)
    values.update(print_pooled(
        "without a shell (posix_spawn, commands in turn, spawn to wait4):", "spawn", pooled,
        entries))
    # The runs without a shell are paired: run i of every command was made
    # within the same few milliseconds, so the ratio of each pair is little
    # touched by a load that changes from second to second.
    print("paired ratios without a shell (median and quartiles of run i / run i):")
    names = {entry["name"] for entry in entries}
    for top, bottom in [pair for pair in PAIRS if set(pair) <= names]:
        ratios = sorted(a / b for a, b in zip(pooled[top]["times"], pooled[bottom]["times"]))
        q = statistics.quantiles(ratios, n=4)
        median = statistics.median(ratios)
        print("  %-52s %6.2f  (%.2f to %.2f)" % (top + " / " + bottom, median, q[0], q[2]))
        values["paired." + top + " / " + bottom] = {"median": median, "q1": q[0], "q3": q[2]}
    if mode != "hyperfine":
        # No hyperfine: the goals are judged on these figures.
        values.update({"time." + k.split(".", 1)[1]: v for k, v in values.items()
                       if k.startswith("spawn.")})
        values["timing_method"] = "posix_spawn (no hyperfine)"
    store(facts, values)


# ---------------------------------------------------------------------------
# Heap allocations: memcheck's total, and DHAT's allocation points sorted by
# who asked: zorep's core (a zorep:: function outside zorep::platform is the
# innermost zorep frame), the platform layer (the innermost zorep frame is in
# zorep::platform), or the runtime (no zorep frame: start-up, loader).


def command_heap(args):
    facts, memcheck_log, dhat_json = args
    with open(memcheck_log) as f:
        text = f.read()
    m = re.search(r"total heap usage: ([\d,]+) allocs, ([\d,]+) frees, ([\d,]+) bytes allocated",
                  text)
    allocs, frees, total = (int(g.replace(",", "")) for g in m.groups())
    print("memcheck: total heap usage: %d allocs, %d frees, %d bytes allocated" %
          (allocs, frees, total))

    with open(dhat_json) as f:
        dhat = json.load(f)
    frames = dhat["ftbl"]
    groups = {}
    for point in dhat["pps"]:
        stack = [frames[i] for i in point["fs"]]
        names = [re.sub(r"^0x[0-9A-Fa-f]+: ", "", s) for s in stack]
        zorep = [n for n in names if n.startswith("zorep::")]
        if not zorep:
            owner = "runtime"
        elif zorep[0].startswith("zorep::platform::"):
            owner = "platform"
        else:
            owner = "core"
        # What allocates: the first frame past malloc and its wrappers, and the
        # innermost zorep frame.
        what = next((n for n in names[1:] if not re.match(
            r"(malloc|calloc|realloc|strdup|tsearch)\b", n)), "?")
        library = re.search(r"\(in [^)]*/([^/)]*)\)$", what)
        what = re.sub(r" \(in [^)]*\)$", "", what)
        if what == "???" and library:
            what = "code in " + library.group(1)
        who = re.sub(r"\(.*", "", zorep[0]) if zorep else (
            "libstdc++ start-up" if any("libstdc++" in n for n in names) else "loader/libc")
        if "fgets" in " ".join(names) or "_IO_" in what:
            what = "stdio buffer: " + what
        key = (owner, who, re.sub(r" \([^()]*:\d+\)$", "", what))
        entry = groups.setdefault(key, [0, 0])
        entry[0] += point["tbk"]
        entry[1] += point["tb"]
    print("DHAT allocation sites (blocks, bytes, owner, innermost zorep frame, what allocates):")
    counts = {"runtime": 0, "platform": 0, "core": 0}
    for (owner, who, what), (blocks, size) in sorted(groups.items(), key=lambda kv: -kv[1][0]):
        counts[owner] += blocks
        print("  %4d %8d  %-8s %-52s %s" % (blocks, size, owner, who, what))
    print("  by owner: core %(core)d, platform layer %(platform)d, runtime %(runtime)d" % counts)
    store(facts, {"heap.allocs": allocs, "heap.bytes": total, "heap.core": counts["core"],
                  "heap.platform": counts["platform"], "heap.runtime": counts["runtime"]})


# ---------------------------------------------------------------------------
# System calls.


def strace_total(path):
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields and fields[-1] == "total":
                return int(fields[3] if len(fields) >= 6 else fields[2])
    return 0


def command_syscalls(args):
    facts, strace_c, strace_rw, report, save, settings = args
    total = strace_total(strace_c)
    counts = {}
    with open(strace_rw) as f:
        for line in f:
            m = re.match(r"(?:\[pid\s+\d+\]\s+|\d+\s+)?(read|write)\((\d+)<([^>]*)>", line)
            if not m:
                continue
            call, fd, path = m.groups()
            if path == report:
                where = "the report"
            elif path == save:
                where = "the save"
            elif path == settings:
                where = "zorep.ini"
            elif fd in ("0", "1", "2"):
                where = {"0": "stdin", "1": "stdout", "2": "stderr"}[fd] + " (" + path + ")"
            else:
                where = path
            counts[(call, where)] = counts.get((call, where), 0) + 1
    print("system calls of one export (strace -c -f): %d in all" % total)
    print("reads and writes by file (strace -f -y -e trace=write,read):")
    for (call, where), n in sorted(counts.items()):
        print("  %-6s %4d  %s" % (call, n, where))
    store(facts, {"syscalls.total": total,
                  "syscalls.report_writes": counts.get(("write", "the report"), 0),
                  "syscalls.save_reads": counts.get(("read", "the save"), 0)})


# ---------------------------------------------------------------------------
# Instructions (callgrind): totals, and where zorep's go.  Each key is a
# function's whole name, or the start of it up to its "(" (any parameters);
# a key that matches no function of the profile (a function renamed, or
# inlined into its caller) fails the benchmark rather than reading 0.

SHOWN = [
    ("_dl_start", "the dynamic loader at start-up (_dl_start)"),
    ("_dl_relocate_object", "  of which relocations (_dl_relocate_object)"),
    ("main", "main"),
    ("zorep::ExportRun(", "  ExportRun"),
    ("zorep::ReadSaveSummary(", "    ReadSaveSummary"),
    ("zorep::WriteStageReport(", "    WriteStageReport"),
    # The export runs where no zorep.ini is, so nothing is loaded: this is
    # the look for one.
    ("zorep::FindSettingsPlaces(", "    FindSettingsPlaces"),
    ("zorep::StoreRememberedPaths(", "    StoreRememberedPaths"),
]


def inclusive_counts(path):
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path],
                          capture_output=True, text=True, check=True).stdout
    total = 0
    functions = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)$", line)
        if not m:
            continue
        count = int(m.group(1).replace(",", ""))
        name = m.group(2)
        if name.startswith("PROGRAM TOTALS"):
            total = count
            continue
        name = re.sub(r" \[[^\]]*\]$", "", name)
        name = name.split(":", 1)[1] if ":" in name and not name.startswith("zorep::") else name
        if name.startswith("???:"):
            name = name[4:]
        functions[name] = max(functions.get(name, 0), count)
    return total, functions


def command_instructions(args):
    facts = args[0]
    pairs = [args[i:i + 2] for i in range(1, len(args), 2)]
    print("instructions executed (callgrind, whole process):")
    values, unmatched = {}, []
    for name, path in pairs:
        total, functions = inclusive_counts(path)
        values["instructions." + name] = total
        print("  %-34s %12s" % (name, format(total, ",")))
        if name == "zorep":
            for key, label in SHOWN:
                counts = [c for f, c in functions.items()
                          if f == key or (key.endswith("(") and f.startswith(key))]
                if not counts:
                    unmatched.append(key)
                    continue
                print("      %-50s %12s  %5.1f%%" % (label, format(max(counts), ","),
                                                    100.0 * max(counts) / total))
                values["instructions.zorep." + key.split("(")[0]] = max(counts)
    store(facts, values)
    for key in unmatched:
        print("FAIL: no function of zorep's profile is %s (renamed, or inlined?): see SHOWN in %s"
              % (key + "..." if key.endswith("(") else key, sys.argv[0]))
    if unmatched:
        sys.exit(1)


# ---------------------------------------------------------------------------
# The durable write alone, in one process (bench/command_line_compare.sh):
# the system calls by which dd conv=fsync and zorep put the same bytes on the
# disk, and what-ifs of zorep's, in turn run by run, each timed from its
# first call to its last.  No process is started, so what is left is the
# file system's price for each way.


def durable_dd(folder, data):
    fd = os.open(os.path.join(folder, "copy.out"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    os.write(fd, data)
    os.fsync(fd)
    os.close(fd)


def durable_zorep(folder, data, sync=os.fsync, folder_too=True):
    # As zorep's replacement: a new file beside the old one, one write a line,
    # the file flushed, renamed over the old one, then its folder flushed.
    temporary = os.path.join(folder, ".zorep-what-if")
    fd = os.open(temporary, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
    for line in data.splitlines(keepends=True):
        os.write(fd, line)
    sync(fd)
    os.close(fd)
    os.rename(temporary, os.path.join(folder, "replaced.out"))
    if folder_too:
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        os.fsync(fd)
        os.close(fd)


def command_durable(args):
    facts, folder, runs, source = args
    runs = int(runs)
    with open(source, "rb") as f:
        data = f.read()
    ways = [
        ("dd's: truncate in place, write, fsync", lambda: durable_dd(folder, data)),
        ("zorep's: new file, fsync, rename, fsync folder", lambda: durable_zorep(folder, data)),
        ("what-if: fdatasync for the file",
         lambda: durable_zorep(folder, data, sync=os.fdatasync)),
        ("what-if: no fsync of the folder (not durable)",
         lambda: durable_zorep(folder, data, folder_too=False)),
    ]
    times = {name: [] for name, _ in ways}
    for i in range(runs + 3):
        turn = i % len(ways)
        for name, way in ways[turn:] + ways[:turn]:
            start = time.perf_counter()
            way()
            if i >= 3:
                times[name].append(time.perf_counter() - start)
    print("the durable write of %d bytes alone, in one process, %d runs of each in turn:" %
          (len(data), runs))
    values = {}
    base = times[ways[0][0]]
    for name, _ in ways:
        ratios = sorted(a / b for a, b in zip(times[name], base))
        q = statistics.quantiles(sorted(times[name]), n=4)
        print("  %-48s median %s (%s to %s), paired against dd's %.2f" % (
            name, ms(statistics.median(times[name])), ms(q[0]), ms(q[2]),
            statistics.median(ratios)))
        values["durable." + name] = {"median": statistics.median(times[name]),
                                     "paired": statistics.median(ratios)}
    store(facts, values)


# ---------------------------------------------------------------------------
# Micro-benchmarks: the medians of Google Benchmark's repetitions.  The
# goal of no heap allocation is judged on the benchmarks whose names hold one
# of these subjects (bench/compare.sh runs only those when MICRO is not 1);
# a subject that names no benchmark with an allocation count fails the
# benchmark rather than count as none.

ALLOCATION_SUBJECTS = ("ReadSave", "WriteStage", "RememberedPaths", "ExportRun")


def command_micro(args):
    facts, path = args
    with open(path) as f:
        data = json.load(f)
    print("micro-benchmarks (median of the repetitions; allocs = heap allocations per iteration):")
    values = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b.get("run_name", b["name"]).replace("BM_", "")
        extra = []
        for counter in ("per_value", "allocs", "file_bytes"):
            if counter in b:
                value = b[counter]
                extra.append("%s=%s" % (counter, "%.2f ns" % (value * 1e9)
                                        if counter == "per_value" else "%g" % value))
        if "bytes_per_second" in b:
            extra.append("%.0f MB/s" % (b["bytes_per_second"] / 1e6))
        print("  %-36s %12.0f ns  %s" % (name, b["real_time"], "  ".join(extra)))
        values["micro." + name] = {"ns": b["real_time"], "allocs": b.get("allocs")}
    store(facts, values)
    unmatched = [s for s in ALLOCATION_SUBJECTS
                 if not any(s in k and v["allocs"] is not None for k, v in values.items())]
    for subject in unmatched:
        print("FAIL: no micro-benchmark of %s counts its allocations: see ALLOCATION_SUBJECTS in %s"
              % (subject, sys.argv[0]))
    if unmatched:
        sys.exit(1)


# ---------------------------------------------------------------------------
# The goals.


def command_summary(args):
    facts = load(args[0])
    rows = []

    def row(goal, figure, met):
        rows.append((goal, figure, "met" if met else "MISSED"))

    # The goals are judged on the paired runs without a shell; hyperfine's
    # figures (shell start subtracted) are shown beside them.
    z, c, p = (facts.get("time." + n, {}).get("median", 0) for n in (
        "zorep", "cp", "python reference"))
    timer = "hyperfine" if facts.get("timing_method") == "hyperfine" else "unpaired"
    pair = facts.get("paired.zorep / cp")
    if pair:
        row("export within 1.5x the cp floor (median)",
            "%.2fx (quartiles %.2f-%.2f); %s: %s / %s = %.2fx" % (
                pair["median"], pair["q1"], pair["q3"], timer, ms(z), ms(c), z / c if c else 0),
            pair["median"] <= 1.5)
    pair = facts.get("paired.python reference / zorep")
    if pair:
        row("at least 20x faster than the Python script",
            "%.1fx (quartiles %.1f-%.1f); %s: %s / %s = %.1fx" % (
                pair["median"], pair["q1"], pair["q3"], timer, ms(p), ms(z), p / z if z else 0),
            pair["median"] >= 20)
    micro = [v for k, v in facts.items() if k.startswith("micro.") and v.get("allocs") is not None
             and any(s in k for s in ALLOCATION_SUBJECTS)]
    core_allocs = sum(v["allocs"] for v in micro)
    row("no heap allocation in reader, writer, path memory, run",
        "in process: %g per iteration over %d benchmarks; whole program: %d core, %d platform, "
        "%d runtime (%d in all)" % (core_allocs, len(micro), facts.get("heap.core", -1),
                                    facts.get("heap.platform", -1), facts.get("heap.runtime", -1),
                                    facts.get("heap.allocs", -1)),
        core_allocs == 0 and facts.get("heap.core", 1) == 0)
    writes = facts.get("syscalls.report_writes", -1)
    row("exactly 64 write calls on the report file", "%d" % writes, writes == 64)
    rss = facts.get("rss.zorep.max_kib", 0)
    row("peak RSS under 4 MiB (Linux zorep)", "%d KiB (max of the runs)" % rss, 0 < rss < 4096)
    exe = facts.get("size.zorep_exe", 0)
    static = facts.get("size.zorep_exe_static", False)
    if exe:
        row("statically linked zorep.exe under 1 MiB", "%s bytes, %s" % (
            format(exe, ","), "system DLLs only" if static else "needs other DLLs"),
            exe < 1 << 20 and static)
    else:
        rows.append(("statically linked zorep.exe under 1 MiB",
                     "not measured: the Windows build failed", "NOT MEASURED"))
    search = facts.get("prefix.search_ms")
    if search is not None:
        row("prefix search (150 x 5 MiB) under 10% of one cat of all",
            "%.3f: %.1f / %.1f ms (medians; ratio: median of the rounds')" % (
                facts["prefix.search_to_cat"], search, facts["prefix.cat_ms"]),
            facts["prefix.search_to_cat"] < 0.10)
        row("prefix search under 10% of one cat per file",
            "%.3f: %.1f / %.1f ms" % (facts["prefix.search_to_cat_each"], search,
                                      facts["prefix.cat_each_ms"]),
            facts["prefix.search_to_cat_each"] < 0.10)
        row("prefix search never over 0.5 s", "%.0f ms (slowest round; median %.0f ms)" % (
            facts["prefix.search_max_ms"], search), facts["prefix.search_max_ms"] <= 500)
        if "prefix.searched_whole" in facts:
            row("150 prefixes of 5 MiB searched whole within the budget",
                "%s bytes of %s read" % (format(facts["prefix.search_bytes"], ","),
                                         format(1 << 30, ",")),
                facts["prefix.searched_whole"])
    for key, what in (("hostile", "64 MiB files"), ("hostile32", "32 MiB files")):
        prompt = facts.get("prefix.%s_prompt_max_ms" % key)
        if prompt is not None:
            row("hostile home, %s: first prompt under 2 s" % what,
                "%.0f ms (slowest run; median %.0f ms), %d reads" % (
                    prompt, facts["prefix.%s_prompt_ms" % key], facts["prefix.%s_reads" % key]),
                prompt < 2000)
    if "prefix.hostile_found" in facts:
        row("hostile home: game in its first real prefix found",
            "yes" if facts["prefix.hostile_found"] else "no", facts["prefix.hostile_found"])
    print("%-56s %-72s %s" % ("goal", "figure", ""))
    for goal, figure, verdict in rows:
        print("%-56s %-72s %s" % (goal, figure, verdict))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "fact":
        value = args[2]
        try:
            value = json.loads(value)
        except ValueError:
            pass
        store(args[0], {args[1]: value})
        return
    {"time": command_time, "heap": command_heap, "syscalls": command_syscalls,
     "durable": command_durable,
     "instructions": command_instructions, "micro": command_micro,
     "summary": command_summary}[command](args)


if __name__ == "__main__":
    main()
