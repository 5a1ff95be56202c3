# Runs velkor-harvest once, in the folder it is started from, and reports the
# run's wall time, its CPU time (user and system, less swayed by a busy
# machine), its peak memory and, for the harvest of 2 keywords x 3 pages, its
# overhead over the mandated 200 ms pauses; in the words of the window's
# harvest benchmark, on standard output and into OUT.json as that benchmark's
# --benchmark_out would.
#   (none)     the harvest of 2 keywords x 3 pages
#   --journal  the same, kept in a fresh journal
#   --hostile  one keyword over 1 page against the hostile stand-in: only the
#              well-behaved shops give rows
#   --throttle the harvest of 2 keywords x 3 pages against the stand-in that
#              throttles, with --retry-waits 1: the same rows, and the waits
#              it was asked for
# Usage: measure_command.py VELKOR-HARVEST ENDPOINT OUT.json [--journal|--hostile|--throttle]
import csv
import json
import os
import re
import subprocess
import sys
import time

KEYWORDS, PAGES, ENTRIES_PER_PAGE, PAUSE_S = 2, 3, 20, 0.2
ROWS_PER_PAGE, HOSTILE_ROWS = 12, 13
JOURNAL = "bench.journal"
program, endpoint, out = sys.argv[1:4]
kind = sys.argv[4] if len(sys.argv) > 4 else ""
pauses = KEYWORDS * PAGES * ENTRIES_PER_PAGE * PAUSE_S

if kind == "--hostile":
    # The page reset half-way is asked again, soon, and stays unavailable: status 4.
    name, extra = "velkor-harvest --hostile", ["--pages", "1", "--retry-waits", "0.01", "女装"]
    rows_expected, status_expected = HOSTILE_ROWS, 4
else:
    name, extra = "velkor-harvest", ["--pages", str(PAGES), "连衣裙|T恤"]
    rows_expected, status_expected = KEYWORDS * PAGES * ROWS_PER_PAGE, 0
    if kind == "--throttle":
        name, extra = "velkor-harvest --throttle", ["--retry-waits", "1", *extra]
    if kind == "--journal":
        name, extra = "velkor-harvest --journal", ["--journal", JOURNAL, *extra]
        for stale in (JOURNAL, JOURNAL + "-wal", JOURNAL + "-shm", JOURNAL + "-journal"):
            if os.path.exists(stale):
                os.remove(stale)

start = time.monotonic()
child = subprocess.Popen([program, "--search-endpoint", endpoint, "--output", "rows.csv", *extra],
                         stderr=subprocess.PIPE)
shown = child.stderr.read().decode("utf-8", "replace")
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
with open("rows.csv", newline="", encoding="utf-8-sig") as file:
    rows = len(list(csv.reader(file))) - 1
if os.waitstatus_to_exitcode(status) != status_expected or rows != rows_expected:
    sys.exit(f"{name} did not run to its end with status {status_expected} and the "
             f"{rows_expected} rows expected "
             f"(status {os.waitstatus_to_exitcode(status)}, {rows} rows)")

counters = {"wall_s": wall, "cpu_s": usage.ru_utime + usage.ru_stime,
            "peak_MB": usage.ru_maxrss / 1024}
if kind == "--throttle":
    waits = [float(s) for s in re.findall(r"^Waiting ([0-9.]+) s before asking again", shown, re.M)]
    counters.update(rows=rows, waits=len(waits), waited_s=sum(waits))
elif kind != "--hostile":
    counters["pauses_s"] = pauses
    counters["overhead_pct"] = (wall - pauses) / pauses * 100
print(name, " ".join(f"{key}={value:.3f}" for key, value in sorted(counters.items())))
with open(out, "w", encoding="utf-8") as file:
    json.dump({"benchmarks": [{"name": name, **counters}]}, file)
