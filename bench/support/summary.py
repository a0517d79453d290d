#!/usr/bin/env python3
"""Prints each benchmark figure of a scripts/bench run beside its peer's
figure and its goal.

  summary.py FIGURES.tsv RESULTS-DIR

FIGURES.tsv rows: binary, benchmark regex, peer ("binary:regex", or "-" for
none; a regex ending in {args} takes the peer run with the same arguments,
and {key} the value of the figure's key:value argument), goal, and optionally counters to show (comma-separated); the first row
whose binary and regex match a benchmark gives its peer and goal. RESULTS-DIR holds the <binary>.json files of the run.
"""
import json
import os
import re
import sys


def load_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) < 4:
                continue
            counters = [c for c in cells[4].split(",") if c] if len(cells) > 4 else []
            rows.append((cells[0], re.compile(cells[1]), cells[2], cells[3], counters))
    return rows


def number(v):
    return "%.0f" % v if abs(v) >= 100 else "%.3g" % v


def load_results(folder):
    """binary -> [(name, figure text)] in run order; repeated runs give their median."""
    results = {}
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".json"):
            continue
        try:
            with open(os.path.join(folder, file), encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        figures = []
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            name = b.get("run_name", b.get("name", ""))
            if b.get("error_occurred"):
                figures.append((name, "skipped: " + b.get("error_message", ""), b))
                continue
            text = "%s %s" % (number(b.get("real_time", 0.0)), b.get("time_unit", "ns"))
            if "chars/s" in b:
                text += ", %s chars/s" % number(b["chars/s"])
            elif "bytes_per_second" in b:
                text += ", %s MB/s" % number(b["bytes_per_second"] / 1e6)
            elif "items_per_second" in b:
                text += ", %s items/s" % number(b["items_per_second"])
            figures.append((name, text, b))
        results[file[: -len(".json")]] = figures
    return results


RUN_PARTS = re.compile(r"^(iterations|repeats|min_time|threads):|^(real_time|manual_time|process_time)$")


def split_name(name):
    """The benchmark's base name and its arguments, run settings left out."""
    parts = name.split("/")
    return parts[0], tuple(p for p in parts[1:] if not RUN_PARTS.search(p))


def figure_of(results, binary, pattern, args):
    """The first figure of binary whose name matches pattern; a pattern
    ending in {args} asks for the same arguments as the figure's."""
    same_args = pattern.endswith("{args}")
    if same_args:
        pattern = pattern[: -len("{args}")]
    # {key} takes the value of the figure's own "key:value" argument.
    values = dict(a.split(":", 1) for a in args if ":" in a)
    pattern = re.sub(r"\{(\w+)\}", lambda m: re.escape(values.get(m.group(1), m.group(0))), pattern)
    for name, text, _ in results.get(binary, []):
        base, its_args = split_name(name)
        if re.search(pattern, name) and (not same_args or its_args == args):
            return "%s %s" % (name, text), name
    return "(not run)", None


def main():
    rows = load_rows(sys.argv[1])
    results = load_results(sys.argv[2])
    lines, peers_shown = [], set()
    for binary, figures in sorted(results.items()):
        for name, text, bench in figures:
            peer, goal = "-", "-"
            for row_binary, regex, row_peer, row_goal, counters in rows:
                if row_binary == binary and regex.search(name):
                    for counter in counters:
                        if counter in bench:
                            text += ", %s %s" % (counter, number(bench[counter]))
                    if row_peer != "-":
                        peer_binary, _, peer_regex = row_peer.partition(":")
                        peer, peer_name = figure_of(results, peer_binary, peer_regex, split_name(name)[1])
                        peers_shown.add((peer_binary, peer_name))
                    goal = row_goal
                    break
            lines.append((binary, name, text, peer, goal))
    print()
    print("%-75s | %-40s | %-70s | %s" % ("benchmark", "figure", "peer", "goal"))
    print("-" * 200)
    for binary, name, text, peer, goal in lines:
        # A peer is shown beside the figure it is the peer of.
        if (binary, name) in peers_shown or (name.startswith("BM_Peer") and goal == "-"):
            continue
        print("%-75s | %-40s | %-70s | %s" % (binary + " " + name, text, peer, goal))
    # Benches with mains of their own print their tables (peers beside them).
    for file in sorted(os.listdir(sys.argv[2])):
        stem = file[: -len(".txt")]
        if file.endswith(".txt") and stem not in results:
            print("%-75s | see %s" % (stem, os.path.join(sys.argv[2], file)))


if __name__ == "__main__":
    main()
