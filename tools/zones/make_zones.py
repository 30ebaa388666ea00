#!/usr/bin/python3
"""Writes the zones table: time-zone identifier -> [latitude, longitude] in degrees.

Coordinates come from the principal city of each zone in the tzdata tables zone1970.tab and
zone.tab (zone.tab also names the per-country zones that zone1970.tab folds together). Every
link name in tzdata.zi (old identifiers such as "Asia/Calcutta" or "US/Eastern", which a
system may still report) gets the coordinates of the zone it points to. Zones without a city
("Etc/UTC", "EST") are left out: the sky gives them its fixed day.
"""
import argparse
import json
import os
import re
import sys

COORD = re.compile(r"^([+-])(\d{2})(\d{2})(\d{2})?([+-])(\d{3})(\d{2})(\d{2})?$")


def degrees(sign, d, m, s):
    value = int(d) + int(m) / 60 + (int(s) if s else 0) / 3600
    return -value if sign == "-" else value


def parse_coordinates(text):
    match = COORD.match(text)
    if not match:
        raise ValueError(f"bad coordinates {text!r}")
    g = match.groups()
    return [round(degrees(*g[0:4]), 4), round(degrees(*g[4:8]), 4)]


def read_table(path, table):
    """Adds the zones of one .tab file (columns: countries, coordinates, zone, ...)."""
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            columns = line.rstrip("\n").split("\t")
            if len(columns) < 3:
                raise ValueError(f"{path}: short line {line!r}")
            table.setdefault(columns[2], parse_coordinates(columns[1]))


def read_links(path):
    """Link name -> target, from the "L target name" lines of tzdata.zi."""
    links = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split()
            if len(fields) == 3 and fields[0] == "L":
                links[fields[2]] = fields[1]
    return links


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zoneinfo", default="/usr/share/zoneinfo")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    table = {}
    read_table(os.path.join(args.zoneinfo, "zone1970.tab"), table)
    read_table(os.path.join(args.zoneinfo, "zone.tab"), table)
    links = read_links(os.path.join(args.zoneinfo, "tzdata.zi"))
    for name in links:
        target, seen = links[name], {name}
        while target in links and target not in seen:  # links to links, guarded against loops
            seen.add(target)
            target = links[target]
        if name not in table and target in table:
            table[name] = table[target]
    if len(table) < 300:
        sys.exit(f"only {len(table)} zones found in {args.zoneinfo}")

    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    temporary = args.out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        json.dump(dict(sorted(table.items())), out, separators=(",", ":"))
        out.write("\n")
    os.replace(temporary, args.out)


if __name__ == "__main__":
    main()
