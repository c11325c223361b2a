#!/usr/bin/env python3
"""Checks that wallturn.exe can start on the oldest Windows it is built for.

Usage: check_imports.py --objdump OBJDUMP --exe wallturn.exe --allowed LIST [--stripped]

Reads the executable's headers and import table with objdump and fails,
naming each offence, when
- the headers do not state Windows 6.0 (Vista) as the subsystem and OS
  version, which is what makes an older system refuse the program at once;
- it imports a DLL or a function that LIST does not hold: LIST names the
  functions known to be exported by Windows Vista's own DLLs, so a function
  of a later Windows (or of a DLL Windows does not ship) cannot slip in;
- with --stripped, it still carries symbols or debug sections.
"""
import argparse
import re
import subprocess
import sys

VERSION_FIELDS = ("MajorOSystemVersion", "MinorOSystemVersion", "MajorSubsystemVersion", "MinorSubsystemVersion")
WANTED_VERSION = {"MajorOSystemVersion": 6, "MinorOSystemVersion": 0,
                  "MajorSubsystemVersion": 6, "MinorSubsystemVersion": 0}


def imports(dump):
    """DLL!function for every function imported by name, the DLL upper-cased."""
    found = set()
    dll = None
    for line in dump.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).upper()
            continue
        entry = re.match(r"\t[0-9a-f]+\t\s*\d+\s+(\S+)", line)
        if dll and entry:
            found.add(dll + "!" + entry.group(1))
        elif dll and re.match(r"\t[0-9a-f]+\t\s*<none>\s+([0-9a-fA-F]+)", line):
            found.add(dll + "!#ordinal")
    return found


def allowed(path):
    with open(path, encoding="ascii") as listed:
        return {line.strip().upper().split("!", 1)[0] + "!" + line.strip().split("!", 1)[1]
                for line in listed if line.strip() and not line.startswith("#")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--allowed", required=True)
    parser.add_argument("--stripped", action="store_true")
    args = parser.parse_args()

    dump = subprocess.run([args.objdump, "-p", args.exe], check=True, capture_output=True, text=True).stdout
    problems = []
    for field in VERSION_FIELDS:
        value = re.search(r"^%s\s+(\d+)" % field, dump, re.MULTILINE)
        if not value or int(value.group(1)) != WANTED_VERSION[field]:
            problems.append("%s is %s, not %d" % (field, value.group(1) if value else "missing", WANTED_VERSION[field]))
    used = imports(dump)
    if not used:
        problems.append("no imports read: objdump's format was not understood")
    for name in sorted(used - allowed(args.allowed)):
        problems.append("imports %s, which is not known to be in Windows Vista" % name)
    if args.stripped:
        sections = subprocess.run([args.objdump, "-h", args.exe], check=True, capture_output=True, text=True).stdout
        for debug in sorted(set(re.findall(r"\s(\.debug_\w+)\s", sections))):
            problems.append("keeps the section %s" % debug)
        symbols = subprocess.run([args.objdump, "-t", args.exe], check=True, capture_output=True, text=True).stdout
        if re.search(r"^\[\s*\d+\]", symbols, re.MULTILINE):
            problems.append("keeps its symbol table")
    for problem in problems:
        print("%s: %s" % (args.exe, problem), file=sys.stderr)
    print("%s: %d imports from %d DLLs checked, %s" % (
        args.exe, len(used), len({u.split("!")[0] for u in used}), "failed" if problems else "all known to Vista"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
