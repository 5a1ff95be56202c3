#!/usr/bin/env python3
"""Writes a C++ header that holds SQL files' statements as named constants.

Usage: embed_sql.py NAMESPACE OUTPUT.h INPUT.sql...

A line "-- name: Name" begins a section, which runs to the next such line or
the end of the file, and becomes the constant kName. Lines that are only a
comment are left out of the constants, so the files explain themselves without
sending their explanations to the database. Before the first section a file
holds only comments.
"""
import os
import re
import sys

SECTION = re.compile(r"^-- name: ([A-Z][A-Za-z0-9]*)\s*$")
COMMENT = re.compile(r"^\s*--")
DELIMITER = ")sql\""


def sections(path):
    named = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            marker = SECTION.match(line)
            if marker:
                named.append((marker.group(1), []))
            elif COMMENT.match(line):
                continue
            elif not named:
                if line.strip():
                    sys.exit(f"{path}:{number}: SQL before the first '-- name:' line")
            else:
                named[-1][1].append(line)
    for name, body in named:
        text = "\n".join(body).strip("\n")
        if not text.strip():
            sys.exit(f"{path}: section {name} is empty")
        if DELIMITER in text:
            sys.exit(f"{path}: section {name} holds {DELIMITER}")
        yield name, text


def main(namespace, output, sources):
    out = [
        "// Made by embed_sql.py from "
        + ", ".join(os.path.basename(s) for s in sources)
        + ": edit those.",
        "#pragma once",
        "",
        f"namespace velkor::{namespace} {{",
    ]
    seen = set()
    for source in sources:
        out += ["", f"// {os.path.basename(source)}"]
        for name, text in sections(source):
            if name in seen:
                sys.exit(f"{source}: section {name} is named twice")
            seen.add(name)
            out.append(f'inline constexpr char k{name}[] = R"sql(\n{text}\n)sql";')
    out += ["", f"}}  // namespace velkor::{namespace}", ""]
    with open(output, "w", encoding="utf-8") as new:
        new.write("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
