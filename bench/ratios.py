#!/usr/bin/env python3
"""Ours beside each peer, as ratios that hold on a shared, noisy machine.

Usage: bench/ratios.py BENCHMARK [RUNS] [FILTER]

Runs the Google Benchmark program RUNS times (5 by default), each time with 5 repetitions
in random interleaving (so that a change in the machine's load falls on ours and on the
peers alike), and takes in every run the median time of each benchmark. A benchmark named
OP_Ours is set beside every OP_PEER of the same run: the ratio of the two medians, so
that both saw the same state of the machine. Prints, for each pair in the order of the
program, the median of those ratios over the runs and their range. OP may be any name
without "_": TextToReal and TextToRealLong are two operations, each with its own peers.
"""
import json
import statistics
import subprocess
import sys


def medians(benchmark, name_filter):
    names = subprocess.run(
        [benchmark, f"--benchmark_filter={name_filter}", "--benchmark_list_tests=true"],
        capture_output=True, text=True, check=True).stdout.split()
    out = subprocess.run(
        [benchmark, f"--benchmark_filter={name_filter}", "--benchmark_repetitions=5",
         "--benchmark_enable_random_interleaving=true",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        capture_output=True, text=True, check=True).stdout
    times = {b["run_name"]: b["cpu_time"] for b in json.loads(out)["benchmarks"]
             if b.get("aggregate_name") == "median"}
    return {name: times[name] for name in names if name in times}  # the program's order


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    benchmark = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    name_filter = sys.argv[3] if len(sys.argv) > 3 else "."
    ratios = {}
    for _ in range(runs):
        times = medians(benchmark, name_filter)
        for name, ours in times.items():
            if not name.endswith("_Ours"):
                continue
            op = name[:-len("_Ours")]
            for peer_name, peer in times.items():
                if peer_name.startswith(op + "_") and peer_name != name:
                    ratios.setdefault((op, peer_name[len(op) + 1:]), []).append(ours / peer)
    for (op, peer), values in ratios.items():
        print(f"{op:14s} vs {peer:10s} {statistics.median(values):7.3f}x"
              f"   ({min(values):.3f} to {max(values):.3f} over {len(values)} runs)")


if __name__ == "__main__":
    main()
