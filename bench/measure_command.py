# Runs velkor-harvest for a harvest of 2 keywords x 3 pages, without and then
# with a journal, and reports each run's wall time, its overhead over the
# mandated 200 ms pauses and its peak memory, in the words of the window's
# harvest benchmark; then what the journal adds. Targets for the journal: at
# most 1 percentage point of overhead and 5 MB of peak memory.
# Usage: measure_command.py VELKOR-HARVEST ENDPOINT
import csv
import os
import subprocess
import sys
import time

KEYWORDS, PAGES, ENTRIES_PER_PAGE, PAUSE_S = 2, 3, 20, 0.2
program, endpoint = sys.argv[1], sys.argv[2]
pauses = KEYWORDS * PAGES * ENTRIES_PER_PAGE * PAUSE_S


def harvest(name, extra):
    """One run of its own: its overhead in percent and its peak memory in MB."""
    start = time.monotonic()
    child = subprocess.Popen([program, "--search-endpoint", endpoint, "--pages", str(PAGES),
                              *extra, "--output", "rows.csv", "连衣裙|T恤"],
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    peak_mb = usage.ru_maxrss / 1024
    with open("rows.csv", newline="", encoding="utf-8-sig") as file:
        rows = len(list(csv.reader(file))) - 1
    if os.waitstatus_to_exitcode(status) != 0 or rows != KEYWORDS * PAGES * 12:
        sys.exit(f"the harvest did not run to its end with the rows expected "
                 f"(status {os.waitstatus_to_exitcode(status)}, {rows} rows)")
    overhead = (wall - pauses) / pauses * 100
    print(f"{name}  wall_s={wall:.3f} pauses_s={pauses:.0f} "
          f"overhead_pct={overhead:.3f} peak_MB={peak_mb:.1f}")
    return overhead, peak_mb


plain = harvest("velkor-harvest", [])
for name in ("bench.journal", "bench.journal-wal", "bench.journal-shm"):
    if os.path.exists(name):
        os.remove(name)
journal = harvest("velkor-harvest --journal", ["--journal", "bench.journal"])
added_pct, added_mb = journal[0] - plain[0], journal[1] - plain[1]
verdict = "meets" if added_pct <= 1 and added_mb <= 5 else "MISSES"
print(f"the journal adds {added_pct:+.3f} percentage points of overhead and "
      f"{added_mb:+.1f} MB of peak memory ({verdict} the targets of at most 1 and 5)")
