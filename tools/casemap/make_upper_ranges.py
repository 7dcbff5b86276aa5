#!/usr/bin/env python3
"""Writes the simple upper-case mapping of every UTF-16 unit (the BMP; a
surrogate maps to itself) as ranges, from a UnicodeData.txt.

    make_upper_ranges.py /usr/share/unicode/UnicodeData.txt > upper-ranges.txt

Each line is "FIRST LAST DELTA STRIDE" in hexadecimal (DELTA signed): every
unit from FIRST to LAST whose distance from FIRST is a multiple of STRIDE
maps to itself plus DELTA. The build turns the file into a table."""
import sys


def mappings(path):
    pairs = {}
    with open(path, encoding="utf-8") as data:
        for line in data:
            fields = line.split(";")
            code, upper = int(fields[0], 16), fields[12].strip()
            if upper and code <= 0xFFFF and int(upper, 16) <= 0xFFFF:
                pairs[code] = int(upper, 16)
    return pairs


def ranges(pairs):
    out = []
    codes = sorted(pairs)
    i = 0
    while i < len(codes):
        first = codes[i]
        delta = pairs[first] - first
        stride = 1
        if i + 1 < len(codes) and pairs[codes[i + 1]] - codes[i + 1] == delta and codes[i + 1] - first <= 2:
            stride = codes[i + 1] - first
        last = first
        j = i + 1
        while j < len(codes) and codes[j] == last + stride and pairs[codes[j]] - codes[j] == delta:
            last = codes[j]
            j += 1
        out.append((first, last, delta, stride))
        i = j
    return out


def main():
    pairs = mappings(sys.argv[1])
    print("# Simple upper-case mapping of UTF-16 units: FIRST LAST DELTA STRIDE (hex).")
    print("# Made by make_upper_ranges.py from UnicodeData.txt; do not edit.")
    for first, last, delta, stride in ranges(pairs):
        sign = "-" if delta < 0 else ""
        print(f"{first:04X} {last:04X} {sign}{abs(delta):X} {stride:X}")


if __name__ == "__main__":
    main()
