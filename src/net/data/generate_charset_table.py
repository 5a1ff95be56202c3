#!/usr/bin/env python3
"""Writes the C++ table of the IANA character sets from the registry's XML file.

Usage: generate_charset_table.py character-sets.xml browser-labels.txt OUTPUT.inc

Only <record> entries count (the file also lists people). Each record gives its name
and its aliases; the table lists them record by record, and once more sorted by their
lower-case form for look-ups without regard to case, each with the encoding that
browsers read it as when they know it as a label (empty otherwise).
"""
import sys
import xml.etree.ElementTree as ET

NS = {"iana": "http://www.iana.org/assignments"}


def record_names(record):
    names = []
    for element in record.findall("iana:name", NS) + record.findall("iana:alias", NS):
        # One alias carries a remark on the lines after it; the name is the first word.
        name = element.text.split()[0]
        if name.lower() not in (n.lower() for n in names):
            names.append(name)
    return names


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def browser_encodings(labels_file):
    encodings = {}
    with open(labels_file, encoding="ascii") as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            encoding, labels = line.split(":", 1)
            for label in labels.split():
                encodings[label] = encoding
    return encodings


def main(source, labels_file, output):
    browser = browser_encodings(labels_file)
    records = [record_names(r) for r in ET.parse(source).getroot().iter(f"{{{NS['iana']}}}record")]
    lines = ["// Generated from the IANA character-set registry by generate_charset_table.py.", ""]
    lines.append("constexpr std::string_view kRegistryNames[] = {")
    spans = []
    first = 0
    for names in records:
        spans.append((first, len(names)))
        first += len(names)
        lines.extend(f"    {cpp_string(name)}," for name in names)
    lines.append("};")
    lines.append("")
    lines.append("constexpr RegistryRecord kRecords[] = {")
    lines.extend(f"    {{{first}, {count}}}," for first, count in spans)
    lines.append("};")
    lines.append("")
    by_lower = sorted(
        (name.lower(), index) for index, names in enumerate(records) for name in names)
    seen = set()
    lines.append("constexpr LowerCaseName kNamesByLowerCase[] = {")
    for lower, index in by_lower:
        if lower in seen:
            sys.exit(f"{lower} names two records")
        seen.add(lower)
        encoding = cpp_string(browser.get(lower, ""))
        lines.append(f"    {{{cpp_string(lower)}, {index}, {encoding}}},")
    lines.append("};")
    with open(output, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
