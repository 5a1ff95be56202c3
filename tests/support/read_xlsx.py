# Reads the first sheet of a workbook with openpyxl and prints each row as
# read_csv.py does: its cell count on a line, then each cell as its length in
# bytes, ":" and its UTF-8 bytes; an empty cell is an empty text.
import sys

import openpyxl

out = sys.stdout.buffer
sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
for row in sheet.iter_rows(values_only=True):
    out.write(b"%d\n" % len(row))
    for cell in row:
        data = ("" if cell is None else str(cell)).encode("utf-8", "surrogatepass")
        out.write(b"%d:" % len(data) + data)
