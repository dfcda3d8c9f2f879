#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the benchmark table from the results that bench/run.sh wrote.

    report.py RESULTS WARMUP

RESULTS holds hyperfine's JSON exports, the window bench's JSON lines (the
first WARMUP of them come from hyperfine's warm-up runs and are skipped), and
the peak resident set sizes of the analysis bench.
"""
import json
import os
import statistics
import sys


def medians(results, name):
    with open(os.path.join(results, name)) as f:
        data = json.load(f)
    return {r["command"]: r["median"] for r in data["results"]}


def numbers(path):
    with open(path) as f:
        return [float(line) for line in f if line.strip()]


def ms(seconds):
    return f"{seconds * 1000:.0f} ms" if seconds >= 0.1 else f"{seconds * 1000:.1f} ms"


def main():
    results, warmup = sys.argv[1], int(sys.argv[2])
    rows = []  # case, ardelon, peers, ratio, target, met

    def row(case, ours, peers, target, ours_text=None):
        best = min(peers.values())
        ratio = ours / best
        peer_text = ", ".join(f"{name} {ms(t)}" for name, t in peers.items())
        rows.append((case, ours_text or ms(ours), peer_text, f"{ratio:.2f} x", f"<= {target} x",
                     "yes" if ratio <= target else "**no**"))

    for case, name in (("many small pictures", "small.json"), ("large pictures", "large.json")):
        m = medians(results, name)
        row(case, m["ardelon-get"], {"curl": m["curl"], "wget": m["wget"]}, 1.0)

    m = medians(results, "window.json")
    with open(os.path.join(results, "window.jsonl")) as f:
        runs = [json.loads(line) for line in f if line.strip()][warmup:]
    window = statistics.median(r["seconds"] for r in runs)
    # The peer's own download: ardelon-get less its start, page request and
    # exit, which a run on an album without pictures takes.
    download = m["ardelon-get"] - m["ardelon-get, empty album"]
    row("the window's worker (click to last file and label)", window,
        {"ardelon-get download": download}, 1.2)
    growth = statistics.median(r["last"] / r["first"] for r in runs)
    first = statistics.median(r["first"] for r in runs)
    last = statistics.median(r["last"] for r in runs)
    rows.append(("window: last 200 pictures vs first 200", f"{ms(last)} vs {ms(first)}", "-",
                 f"{growth:.2f} x", "<= 1.2 x", "yes" if growth <= 1.2 else "**no**"))

    for page, target in (("gbk", 1.0), ("utf8", 1.5)):
        m = medians(results, f"analyse-{page}.json")
        label = "analysis of a big page (GBK)" if page == "gbk" else "analysis with re-decoding (UTF-8)"
        row(label, m["ardelon"], {"curl | grep | wc": m["curl | grep | wc"]}, target)

    for page in ("gbk", "utf8"):
        size = numbers(os.path.join(results, f"size-{page}.txt"))[0]
        idle = statistics.median(numbers(os.path.join(results, f"rss-idle-{page}.txt"))) * 1024
        peak = statistics.median(numbers(os.path.join(results, f"rss-{page}.txt"))) * 1024
        ratio = (peak - idle) / size
        mib = 1024 * 1024
        rows.append((f"memory: peak RSS of the analysis ({page.upper()} page)",
                     f"{peak / mib:.1f} MiB, idle {idle / mib:.1f} MiB", f"page {size / mib:.1f} MiB",
                     f"{ratio:.2f} x", "<= 5 x", "yes" if ratio <= 5 else "**no**"))

    print(f"Cores: {os.cpu_count()}; medians of hyperfine runs after {warmup} warm-up runs.\n")
    print("| case | Ardelon | peers | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(cell.replace("|", "\\|") for cell in r) + " |")


if __name__ == "__main__":
    main()
