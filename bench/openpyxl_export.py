#!/usr/bin/python3
"""The same rows written by openpyxl's write-only mode, the comparison for
ExportBench. Usage: openpyxl_export.py ROWS.tsv OUT.xlsx [REPEATS]
Prints the best wall time of REPEATS saves in seconds."""
import sys
import time

from openpyxl import Workbook


def export(rows, path):
    workbook = Workbook(write_only=True)
    sheet = workbook.create_sheet("sheet1")
    for row in rows:
        sheet.append(row)
    workbook.save(path)


def main():
    with open(sys.argv[1], encoding="utf-8") as lines:
        rows = [line.rstrip("\n").split("\t") for line in lines]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        export(rows, sys.argv[2])
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.4f}")


main()
