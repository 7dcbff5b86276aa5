#!/usr/bin/env python3
"""Writes the export definitions of a DLL from its object files.

The DLL exports what its own code defines, but not the C++ runtime's
templates and the header-only libraries' code it instantiates: every program
and DLL links its own copy of the runtime, and an exported copy would clash
with it when a program links both.

    make_def.py OUT.def NM OBJECT...
"""
import re
import subprocess
import sys

# Mangled names of what lives in the runtime and the header-only libraries.
FOREIGN = re.compile(
    r"^_Z(N|NK|TV|TI|TS|Th|Tv|GV|ZN|ZNK|GVZN|GVZNK)?(St|Sa|Ss|Sb|Si|So|Sd|9__gnu_cxx|10__cxxabiv1|8nlohmann)"
    r"|^_ZSt|^_ZNSt|^_ZNKSt|^_ZT[VIS]N?St|nlohmann|__gnu_cxx|_ZTVN10__cxxabiv1"
)


def main():
    out, nm, objects = sys.argv[1], sys.argv[2], sys.argv[3:]
    listing = subprocess.run([nm, "--defined-only", "--extern-only", *objects], check=True,
                             capture_output=True, text=True).stdout
    exports = {}
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) != 3:
            continue
        _, kind, name = parts
        if kind not in "TDBR" or FOREIGN.search(name) or name.startswith((".", "__imp_", ".refptr")):
            continue
        exports[name] = kind != "T"
    with open(out, "w", encoding="ascii") as f:
        f.write("EXPORTS\n")
        for name in sorted(exports):
            f.write(f"    {name}{' DATA' if exports[name] else ''}\n")


if __name__ == "__main__":
    main()
