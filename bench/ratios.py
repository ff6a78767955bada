#!/usr/bin/env python3
"""Ours beside each peer, as ratios that hold on a shared, noisy machine.

Usage: bench/ratios.py BENCHMARK [RUNS] [FILTER] [--against EARLIER]

Runs the Google Benchmark program RUNS times (5 by default), each time with 5 repetitions
in random interleaving (so that a change in the machine's load falls on ours and on the
peers alike), and takes in every run the median time of each benchmark. A benchmark named
OP_Ours is set beside every OP_PEER of the same run: the ratio of the two medians, so
that both saw the same state of the machine. Prints, for each pair in the order of the
program, the median of those ratios over the runs and their range. OP may be any name
without "_": TextToReal and TextToRealLong are two operations, each with its own peers.

With --against, EARLIER is another build of the same benchmark program (an earlier
version of the code): each run then runs both, one right after the other and in turns
first, and prints the ratios of EARLIER too, and for each OP_Ours the ratio of its time in
BENCHMARK to its time in EARLIER.
"""
import argparse
import json
import statistics
import subprocess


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


def add_peer_ratios(times, ratios, label=""):
    for name, ours in times.items():
        if not name.endswith("_Ours"):
            continue
        op = name[:-len("_Ours")]
        for peer_name, peer in times.items():
            if peer_name.startswith(op + "_") and peer_name != name:
                key = (op, peer_name[len(op) + 1:] + label)
                ratios.setdefault(key, []).append(ours / peer)


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].removeprefix("Usage: "))
    parser.add_argument("benchmark")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("filter", nargs="?", default=".")
    parser.add_argument("--against")
    args = parser.parse_args()
    ratios = {}
    for run in range(args.runs):
        if not args.against:
            add_peer_ratios(medians(args.benchmark, args.filter), ratios)
            continue
        order = [args.benchmark, args.against]
        if run % 2:
            order.reverse()
        times = {program: medians(program, args.filter) for program in order}
        now, earlier = times[args.benchmark], times[args.against]
        add_peer_ratios(now, ratios)
        add_peer_ratios(earlier, ratios, " (earlier)")
        for name, ours in now.items():
            if name.endswith("_Ours") and name in earlier:
                key = (name[:-len("_Ours")], "earlier Ours")
                ratios.setdefault(key, []).append(ours / earlier[name])
    for (op, peer), values in ratios.items():
        print(f"{op:14s} vs {peer:20s} {statistics.median(values):7.3f}x"
              f"   ({min(values):.3f} to {max(values):.3f} over {len(values)} runs)")


if __name__ == "__main__":
    main()
