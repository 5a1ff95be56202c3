# Runs velkor-harvest for a harvest of 2 keywords x 3 pages and reports its wall
# time, its overhead over the mandated 200 ms pauses and its peak memory, in
# the words of the window's harvest benchmark.
# Usage: measure_command.py VELKOR-HARVEST ENDPOINT
import csv
import resource
import subprocess
import sys
import time

KEYWORDS, PAGES, ENTRIES_PER_PAGE, PAUSE_S = 2, 3, 20, 0.2
program, endpoint = sys.argv[1], sys.argv[2]
pauses = KEYWORDS * PAGES * ENTRIES_PER_PAGE * PAUSE_S
start = time.monotonic()
run = subprocess.run([program, "--search-endpoint", endpoint, "--pages", str(PAGES),
                      "--output", "rows.csv", "连衣裙|T恤"], stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
with open("rows.csv", newline="", encoding="utf-8-sig") as file:
    rows = len(list(csv.reader(file))) - 1
if run.returncode != 0 or rows != KEYWORDS * PAGES * 12:
    sys.exit(f"the harvest did not run to its end with the rows expected "
             f"(status {run.returncode}, {rows} rows)")
print(f"velkor-harvest  wall_s={wall:.3f} pauses_s={pauses:.0f} "
      f"overhead_pct={(wall - pauses) / pauses * 100:.3f} peak_MB={peak_mb:.1f}")
