#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes cmake/startup-order.ld: the code a typical run of `dravik json-to-flags` executes, from
the C library's start to exit, gathered at the front of the program's text.

A typical run is shorter than half a millisecond, and each 64 KiB of text it first touches costs a
page fault that maps those pages in. Linked in the usual order, the code of such a run lies in
nearly every 64 KiB of the text; gathered, in four.

usage: tools/startup_order.py BUILD_DIR DOCUMENT... > cmake/startup-order.ld

Builds dravik in BUILD_DIR (a profile-guided Release build, as the release preset makes, without
the order and with a linker map), runs `dravik json-to-flags` on each DOCUMENT under valgrind's
lackey tool, which lists every instruction run, and prints the linker script. Needs cmake, valgrind
and GNU ld. Regenerate it when the code on that road changes much; a function the script names no
longer, or not yet, is linked where it would be without the script, so a stale script costs speed
only.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

# Code that runs on real processors but not under valgrind, whose processor has AVX2 and no
# AVX-512 and which gives a program no vDSO: the other variants of the string functions that glibc
# chooses by processor, dravik's scanners for AVX-512, and glibc's reading of the vDSO.
EXTRA = [
    "*libc.a:dl-object.o(.text)",
    "*libc.a:dl-lookup.o(.text)",
    "*libc.a:dl-setup_hash.o(.text)",
    "*libc.a:strcmp-*.o(.text.avx .text.evex .text.evex512)",
    "*libc.a:pthread_mutex_lock.o(.text)",
    "*libc.a:pthread_mutex_unlock.o(.text)",
    "*(.text._ZN6dravik4json12_GLOBAL__N_1*Avx512* .text._ZN6dravik4json12_GLOBAL__N_1*Vbmi2*)",
]
# Members of libc.a named FAMILY-VARIANT.o hold the variants of one string function, each in a
# section named for the instructions it needs: those for AVX2 and AVX-512 are taken.
VARIANT_SECTIONS = ".text.avx .text.evex .text.evex512"
VARIANT = re.compile(r"^(mem\w*|str\w*|stp\w*|wcs\w*|wmem\w*|rawmemchr)-(avx|evex|sse)[\w-]*\.o$")


def run(*command, **options):
    subprocess.run(command, check=True, **options)


def build(build_dir):
    map_file = os.path.join(build_dir, "dravik.map")
    run("cmake", "-S", ".", "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
        "-DDRAVIK_BUILD_TESTS=OFF", "-DDRAVIK_STARTUP_ORDER=OFF", "-DDRAVIK_PGO=ON",
        "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=" + os.path.abspath(map_file), stdout=subprocess.DEVNULL)
    run("cmake", "--build", build_dir, "--target", "dravik", stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "dravik"), map_file


def read_map(map_file):
    """The input sections the link placed, as (address, size, name, file, output section), in
    address order; and the address of _start."""
    lines = open(map_file, encoding="utf-8").read().split("\n")
    lines = lines[lines.index("Linker script and memory map"):]
    sections, output, pending, start = [], None, None, None
    for line in lines:
        if not line.startswith(" "):
            m = re.match(r"^(\.\S+)", line)
            if m:
                output = m.group(1)
            continue
        m = re.match(r"^\s+0x([0-9a-f]+)\s+_start$", line)
        if m:
            start = int(m.group(1), 16)
            continue
        m = re.match(r"^ (\S+)\s*$", line)
        if m:
            pending = m.group(1)
            continue
        m = re.match(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        name = (m.group(1) or pending) if m else None
        pending = None
        if m and name and not name.startswith("*") and int(m.group(3), 16) > 0:
            sections.append((int(m.group(2), 16), int(m.group(3), 16), name, m.group(4).strip(), output))
    if start is None:
        sys.exit("startup_order.py: no _start in " + map_file)
    sections.sort()
    return sections, start


def trace(binary, document):
    """The addresses of the instructions run, in order, as valgrind saw them."""
    with tempfile.NamedTemporaryFile(suffix=".log") as log, open(document, "rb") as stdin:
        run("valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log.name, binary,
            "json-to-flags", stdin=stdin, stdout=subprocess.DEVNULL)
        for line in open(log.name, encoding="utf-8", errors="replace"):
            m = re.match(r"^I\s+([0-9a-f]+),", line)
            if m:
                yield int(m.group(1), 16)


def pattern(name, source):
    """The script's input section description for section `name` of object `source`."""
    m = re.match(r"^(?:.*/)?(lib[^/(]+\.a)\((.+)\)$", source)
    archive, member = (m.group(1), m.group(2)) if m else (None, os.path.basename(source))
    if archive is not None and not archive.startswith("libdravik"):
        if archive == "libc.a" and VARIANT.match(member):
            family = VARIANT.match(member).group(1)
            return "*libc.a:%s-*.o(%s)" % (family, VARIANT_SECTIONS)
        return "*%s:%s(%s)" % (archive, member, name)
    if archive is None and not member.endswith(".cpp.o"):
        # The C runtime's start files, whose names tell how the program is linked.
        member = re.sub(r"^[SMr]?crt1\.o$", "crt1.o", member)
        member = re.sub(r"^(crtbegin|crtend)\w*\.o$", r"\1*.o", member)
        return "*%s(%s)" % (member, name)
    # dravik's own code, by function: a section of GCC's clones (name.constprop.0 and the like)
    # stands for the function and all its clones, which another compiler may make differently. A
    # build with profiles puts a function that runs often into .text.hot.NAME, and the parts of one
    # that run seldom into .text.unlikely.NAME. A function met in .text.NAME or .text.hot.NAME is
    # named in both forms, so that one script serves builds with and without profiles; a part met
    # in .text.unlikely.NAME is named as it is.
    m = re.match(r"^\.text\.(hot\.|unlikely\.)?(_Z[^.]*)(\..*)?$", name)
    if m:
        kinds = ["unlikely."] if m.group(1) == "unlikely." else ["", "hot."]
        return "*(%s)" % " ".join(".text.%s%s%s" % (kind, m.group(2), tail) for kind in kinds
                                  for tail in ("", ".*"))
    return "*(%s)" % name


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().split("\n\n")[2])
    build_dir = os.path.abspath(sys.argv[1])
    documents = [os.path.abspath(document) for document in sys.argv[2:]]
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    binary, map_file = build(build_dir)
    sections, start = read_map(map_file)
    starts = [s[0] for s in sections]
    used = []
    seen = set()
    for document in documents:
        base = None
        for address in trace(binary, document):
            if base is None:
                base = address - start  # the first instruction run is _start
            offset = address - base
            i = bisect.bisect_right(starts, offset) - 1
            if i < 0 or offset >= sections[i][0] + sections[i][1] or sections[i][4] != ".text":
                continue
            line = pattern(sections[i][2], sections[i][3])
            if line not in seen:
                seen.add(line)
                used.append(line)
    for line in EXTRA:
        if line not in seen:
            used.append(line)
    print("/* SPDX-License-Identifier: MIT")
    print("   Written by tools/startup_order.py: the code a typical run of `dravik json-to-flags` executes,")
    print("   in the order it first runs, gathered before the rest of the text so that starting touches few")
    print("   of its pages. Added to the link of dravik by CMakeLists.txt. */")
    print("SECTIONS")
    print("{")
    print("  .text.startup_order :")
    print("  {")
    for line in used:
        print("    " + line)
    print("  }")
    print("}")
    print("INSERT BEFORE .text;")


if __name__ == "__main__":
    main()
