#!/usr/bin/env python3
"""Prints each benchmark figure of a scripts/bench run beside its peer's
figure and its goal.

  summary.py FIGURES.tsv RESULTS-DIR

FIGURES.tsv rows: binary, benchmark regex, peer ("binary:regex", or "-" for
none), goal; the first row whose binary and regex match a benchmark gives
its peer and goal. RESULTS-DIR holds the <binary>.json files of the run.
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
            rows.append((cells[0], re.compile(cells[1]), cells[2], cells[3]))
    return rows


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
                figures.append((name, "skipped: " + b.get("error_message", "")))
                continue
            text = "%.3g %s" % (b.get("real_time", 0.0), b.get("time_unit", "ns"))
            for counter in ("chars/s", "items_per_second", "bytes_per_second"):
                if counter in b:
                    text += ", %.3g %s" % (b[counter], counter.replace("_per_second", "/s"))
                    break
            figures.append((name, text))
        results[file[: -len(".json")]] = figures
    return results


def figure_of(results, binary, pattern):
    for name, text in results.get(binary, []):
        if re.search(pattern, name):
            return "%s %s" % (name, text)
    return "(not run)"


def main():
    rows = load_rows(sys.argv[1])
    results = load_results(sys.argv[2])
    lines = []
    for binary, figures in sorted(results.items()):
        for name, text in figures:
            if re.match(r"BM_Peer", name):
                continue  # shown beside the figure it is the peer of
            peer, goal = "-", "-"
            for row_binary, regex, row_peer, row_goal in rows:
                if row_binary == binary and regex.search(name):
                    if row_peer != "-":
                        peer_binary, _, peer_regex = row_peer.partition(":")
                        peer = figure_of(results, peer_binary, peer_regex)
                    goal = row_goal
                    break
            lines.append((binary + " " + name, text, peer, goal))
    print()
    print("%-70s | %-28s | %-60s | %s" % ("benchmark", "figure", "peer", "goal"))
    print("-" * 190)
    for row in lines:
        print("%-70s | %-28s | %-60s | %s" % row)


if __name__ == "__main__":
    main()
