#!/usr/bin/env python3
"""What including a public header costs a user's build, against the standard library alone.

Usage: bench/header_cost.py [--runs N] [--cxx COMPILER] [HEADER ...]

For each header (feldwerk/real6.h, feldwerk/fieldio.h and feldwerk/feldwerk.h unless named),
compiles two one-line files with COMPILER -std=c++20 -O2 -c: one that includes the header
alone, and one that includes only the standard headers that it and the feldwerk headers it
includes name (found by reading their #include lines, conditional ones too). The two are
compiled in turn, N times each (5 by default), and the median compiler time of each is
taken: user plus system time of the compiler's processes, which a busy machine disturbs
less than the clock does. Prints both medians and their ratio; the ratio is what the
header adds on top of what any file using the same standard headers pays anyway.

Reads include/ beside this script's folder; writes only to a temporary folder.
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = os.path.join(ROOT, "include")
INCLUDE_LINE = re.compile(r"^\s*#\s*include\s*<([^>]+)>", re.MULTILINE)
DEFAULT_HEADERS = ["feldwerk/real6.h", "feldwerk/fieldio.h", "feldwerk/feldwerk.h"]


def standard_headers(header):
    """The non-feldwerk headers named by header and the feldwerk headers it includes,
    in the order first met."""
    seen, found = set(), []

    def visit(name):
        if name in seen:
            return
        seen.add(name)
        with open(os.path.join(INCLUDE, name), encoding="utf-8") as f:
            for included in INCLUDE_LINE.findall(f.read()):
                if included.startswith("feldwerk/"):
                    visit(included)
                elif included not in found:
                    found.append(included)

    visit(header)
    return found


def compile_time(cxx, source):
    """User plus system seconds that compiling source took."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        subprocess.run([cxx, "-std=c++20", "-O2", f"-I{INCLUDE}", "-c", source, "-o", os.devnull],
                       check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"header_cost: {cxx} could not compile {os.path.basename(source)}: {e}")
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cxx", default=os.environ.get("CXX", "g++"))
    parser.add_argument("headers", nargs="*", default=DEFAULT_HEADERS)
    args = parser.parse_args()
    if args.runs < 1:
        sys.exit("header_cost: --runs must be at least 1")
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'header':24s} {'alone':>8s} {'standard':>8s}  ratio   ({args.cxx} -O2, "
              f"median of {args.runs})")
        for header in args.headers:
            if not os.path.isfile(os.path.join(INCLUDE, header)):
                sys.exit(f"header_cost: no header {header} under {INCLUDE}")
            alone = os.path.join(folder, "alone.cpp")
            standard = os.path.join(folder, "standard.cpp")
            with open(alone, "w", encoding="utf-8") as f:
                f.write(f"#include <{header}>\n")
            with open(standard, "w", encoding="utf-8") as f:
                f.writelines(f"#include <{name}>\n" for name in standard_headers(header))
            times = {alone: [], standard: []}
            for _ in range(args.runs):
                for source in times:
                    times[source].append(compile_time(args.cxx, source))
            a, s = statistics.median(times[alone]), statistics.median(times[standard])
            print(f"{header:24s} {a:7.3f}s {s:7.3f}s  {a / s:5.2f}x")


if __name__ == "__main__":
    main()
