# Reads a CSV file (UTF-8, with or without a byte-order mark) with Python's csv
# module and prints each row as its cell count on a line, then each cell as
# its length in bytes, ":" and its UTF-8 bytes.
import csv
import sys

out = sys.stdout.buffer
with open(sys.argv[1], newline="", encoding="utf-8-sig") as file:
    for row in csv.reader(file, strict=True):
        out.write(b"%d\n" % len(row))
        for cell in row:
            data = cell.encode()
            out.write(b"%d:" % len(data) + data)
