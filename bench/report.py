#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the benchmark table from the results that bench/run.sh wrote.

    report.py RESULTS WARMUP RUNS

RESULTS holds hyperfine's JSON exports, one per case and round (CASE-1.json,
CASE-2.json, ...), the window bench's JSON lines (each round adds WARMUP lines
from hyperfine's warm-up runs, which are skipped, then RUNS lines), and the
peak resident set sizes of the analysis bench. Each figure is the median of
all timed runs of all rounds.
"""
import glob
import json
import os
import statistics
import sys


def medians(results, case):
    times = {}
    for path in sorted(glob.glob(os.path.join(results, f"{case}-*.json"))):
        with open(path) as f:
            for result in json.load(f)["results"]:
                times.setdefault(result["command"], []).extend(result["times"])
    return {command: statistics.median(t) for command, t in times.items()}


def numbers(path):
    with open(path) as f:
        return [float(line) for line in f if line.strip()]


def timed_runs(results, name, warmup, runs):
    """The JSON lines of a bench-window report, less those of the warm-up runs."""
    with open(os.path.join(results, name)) as f:
        lines = [json.loads(line) for line in f if line.strip()]
    per_round = warmup + runs
    return [r for i, r in enumerate(lines) if i % per_round >= warmup]


def ms(seconds):
    return f"{seconds * 1000:.0f} ms" if seconds >= 0.1 else f"{seconds * 1000:.1f} ms"


def main():
    results, warmup, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rows = []  # case, ardelon, peers, ratio, target, met

    def row(case, ours, peers, target, ours_text=None, against=None):
        best = min(peers[name] for name in (against or peers))
        ratio = ours / best
        peer_text = ", ".join(f"{name} {ms(t)}" for name, t in peers.items())
        rows.append((case, ours_text or ms(ours), peer_text, f"{ratio:.2f} x", f"<= {target} x",
                     "yes" if ratio <= target else "**no**"))

    def ran(case):
        return bool(glob.glob(os.path.join(results, f"{case}-*.json")))

    for case, name in (("many small pictures", "small"), ("large pictures", "large")):
        if not ran(name):
            continue
        m = medians(results, name)
        row(case, m["ardelon-get"], {"curl": m["curl"], "wget": m["wget"]}, 1.0)

    # The files alone, on loopback: against copying the same files, the floor
    # of making them, at the default number in flight; against curl at 16.
    if ran("files"):
        m = medians(results, "files")
        files = int(open(os.path.join(results, "files-count.txt")).read())
        row(f"{files:,} x 20 KiB: ardelon-get (6 in flight) vs cp -r", m["ardelon-get"], {"cp -r": m["cp -r"]}, 1.2)
        row(f"{files:,} x 20 KiB onto tmpfs: ardelon-get vs cp -r", m["ardelon-get, tmpfs"],
            {"cp -r": m["cp -r, tmpfs"]}, 1.1)
        row(f"{files:,} x 20 KiB: ardelon-get --jobs 16 vs curl --parallel-max 16", m["ardelon-get --jobs 16"],
            {"curl --parallel-max 16": m["curl --parallel-max 16"], "cp -r": m["cp -r"]}, 0.9,
            against=["curl --parallel-max 16"])

    if ran("print"):
        count = int(numbers(os.path.join(results, "print-count.txt"))[0])
        m = medians(results, "print")
        row(f"-g on {count:,} addresses vs curl | grep | wc", m["ardelon-get -g"],
            {"curl | grep | wc": m["curl | grep | wc"]}, 0.7)

    # Uneven delays (6 to 54 ms a response): ardelon-get against curl and
    # aria2c at the same number in flight. Its own run includes the album
    # page's request, which the peers reading a list do not make; the column
    # shows the download alone too, less a run on an empty album of the same
    # server (its start, page request and exit).
    if glob.glob(os.path.join(results, "uneven-*.json")):
        counts = open(os.path.join(results, "uneven-counts.txt")).read().split()
        for set, count, size in (("small", counts[0], "20 KB"), ("large", counts[1], "200 KB")):
            for k in (6, 8, 16):
                if not ran(f"uneven-{set}-{k}"):
                    continue
                m = medians(results, f"uneven-{set}-{k}")
                ours = m[f"ardelon-get --jobs {k}"]
                row(f"uneven delays 6-54 ms, {count} x {size}, {k} in flight", ours,
                    {"curl --parallel": m["curl --parallel"], f"aria2c -j{k}": m[f"aria2c -j{k}"]}, 1.0,
                    ours_text=f"{ms(ours)} (less the page: {ms(ours - m['ardelon-get, empty album'])})",
                    against=["curl --parallel"])

    # Over TLS with HTTP/2: the whole job (ardelon-get's page request
    # included) against curl --parallel on the same list at the same number
    # in flight, on loopback and through the relay's added round trip.
    if glob.glob(os.path.join(results, "tls-*.json")):
        count, relay_ms = open(os.path.join(results, "tls-counts.txt")).read().split()
        for via, label in (("direct", "loopback"), ("relay", f"{relay_ms} ms round trip added")):
            for k in (6, 16):
                if not ran(f"tls-{via}-{k}"):
                    continue
                m = medians(results, f"tls-{via}-{k}")
                row(f"TLS + HTTP/2 ({label}), {count} x 20 KiB, {k} in flight", m[f"ardelon-get --jobs {k}"],
                    {f"curl --parallel-max {k}": m[f"curl --parallel-max {k}"]}, 1.0)

    if ran("window"):
        m = medians(results, "window")
        window_runs = timed_runs(results, "window.jsonl", warmup, runs)
        window = statistics.median(r["seconds"] for r in window_runs)
        # The peer's own download: ardelon-get less its start, page request and
        # exit, which a run on an album without pictures takes.
        download = m["ardelon-get"] - m["ardelon-get, empty album"]
        row("the window's worker (click to last file and label)", window,
            {"ardelon-get download": download}, 1.2)
        # The last 200 pictures against the first 200, in the window and, as a
        # control, in the same download without a window: what the machine itself
        # does over a long run (files made, connections kept) shows in both.
        control = timed_runs(results, "console.jsonl", warmup, runs)
        growths = {}
        for label, sample in (("window", window_runs), ("control, no window", control)):
            growth = statistics.median(r["last"] / r["first"] for r in sample)
            growths[label] = growth
            first = statistics.median(r["first"] for r in sample)
            last = statistics.median(r["last"] for r in sample)
            met = "yes" if growth <= 1.2 else "**no**"
            rows.append((f"{label}: last 200 pictures vs first 200", f"{ms(last)} vs {ms(first)}", "-",
                         f"{growth:.2f} x", "<= 1.2 x" if label == "window" else "-",
                         met if label == "window" else "-"))

        # The machine slows both down over a long run; the window may add at most
        # a tenth to what the control shows in the same run.
        relative = growths["window"] / growths["control, no window"]
        rows.append(("window's growth over the control's", f"{growths['window']:.2f} x vs {growths['control, no window']:.2f} x",
                     "-", f"{relative:.2f} x", "<= 1.1 x", "yes" if relative <= 1.1 else "**no**"))

    # A distant site: every response 30 ms late. ardelon-get at 8 pictures in
    # flight against the faster of the peers at 8 connections; at its default
    # against wget, one at a time; the window against ardelon-get's own
    # download at the same default.
    if ran("delayed"):
        delayed, whole = (int(n) for n in open(os.path.join(results, "delayed-counts.txt")).read().split())
        m = medians(results, "delayed")
        parallel = {"curl --parallel": m["curl --parallel"], "aria2c -j8": m["aria2c -j8"]}
        row(f"delayed 30 ms, {delayed} x 200 KB: ardelon-get --jobs 8", m["ardelon-get --jobs 8"], parallel, 1.0)
        one_at_a_time = {"wget": m["wget"]}
        if "gallery-dl" in m:
            one_at_a_time["gallery-dl"] = m["gallery-dl"]
        row("delayed: ardelon-get, default 6 in flight", m["ardelon-get"], one_at_a_time, 0.3, against=["wget"])
        m = medians(results, "delayed-window")
        window_runs = timed_runs(results, "delayed-window.jsonl", warmup, runs)
        window = statistics.median(r["seconds"] for r in window_runs)
        row("delayed: the window's worker, default 6", window,
            {"ardelon-get download": m["ardelon-get"] - m["ardelon-get, empty album"]}, 1.2)
    if ran("whole"):
        whole = int(open(os.path.join(results, "delayed-counts.txt")).read().split()[1])
        m = medians(results, "whole")
        row(f"whole job (page + pictures), {whole} x 20 KB, no delay", m["ardelon-get"], {"gallery-dl": m["gallery-dl"]}, 0.5)

    # Many small fetched pictures: the time of each, and the peak memory of
    # the whole run against curl's on the same list.
    if ran("fetched"):
        count = int(open(os.path.join(results, "fetched-count.txt")).read())
        m = medians(results, "fetched")
        per = m["ardelon-get"] / count
        rows.append((f"{count:,} x 2 KB: time per picture", f"{per * 1e6:.1f} us",
                     f"curl --parallel {m['curl --parallel'] / count * 1e6:.1f} us", "-", "<= 40 us",
                     "yes" if per <= 40e-6 else "**no**"))
        ours = statistics.median(numbers(os.path.join(results, "rss-fetched-ardelon.txt"))) / 1024
        theirs = statistics.median(numbers(os.path.join(results, "rss-fetched-curl.txt"))) / 1024
        ratio = ours / theirs
        rows.append((f"{count:,} x 2 KB: peak RSS", f"{ours:.1f} MiB", f"curl --parallel {theirs:.1f} MiB",
                     f"{ratio:.2f} x", "<= 1.0 x", "yes" if ratio <= 1.0 else "**no**"))

    # --limit-rate: bytes over the rate is the least a run may take.
    if ran("rate"):
        size, rate = numbers(os.path.join(results, "rate.txt"))
        m = medians(results, "rate")
        floor = size / rate
        ratio = m["ardelon-get"] / floor
        rows.append((f"--limit-rate {rate / 1024:.0f} KiB/s, {size / 1024:.0f} KiB of pictures: time over size / rate",
                     ms(m["ardelon-get"]), f"curl --limit-rate {ms(m['curl'])}, size / rate {ms(floor)}",
                     f"{ratio:.2f} x", ">= 0.95 x", "yes" if ratio >= 0.95 else "**no**"))

    if ran("gallery"):
        count = int(open(os.path.join(results, "gallery-count.txt")).read())
        m = medians(results, "gallery")
        peers = {name: t for name, t in m.items() if name != "ardelon-get --pictures"}
        row(f"gallery page of common markup, {count} full sizes behind thumbnails (--pictures)",
            m["ardelon-get --pictures"], peers, 1.0)

    if ran("relative"):
        # The program's own cost per picture, less its start, page request and
        # exit (a run on an album without pictures), at two album sizes.
        few, many = (int(n) for n in open(os.path.join(results, "relative-counts.txt")).read().split())
        m = medians(results, "relative")
        base = m["no pictures"]
        per_few = (m[f"{few} pictures"] - base) / few
        per_many = (m[f"{many} pictures"] - base) / many
        ratio = per_many / per_few
        rows.append((f"per picture, nothing fetched: {many:,} pictures vs {few:,}",
                     f"{per_many * 1e6:.1f} us vs {per_few * 1e6:.1f} us", "-", f"{ratio:.2f} x", "<= 1.2 x",
                     "yes" if ratio <= 1.2 else "**no**"))

    if ran("analyse-gbk"):
        for page, target in (("gbk", 1.0), ("utf8", 1.3)):
            m = medians(results, f"analyse-{page}")
            label = "analysis of a big page (GBK)" if page == "gbk" else "analysis with re-decoding (UTF-8)"
            row(label, m["ardelon"], {"curl | grep | wc": m["curl | grep | wc"]}, target)
        # The whole program: -g on each big page, its addresses written out.
        for page, target in (("gbk", 1.0), ("utf8", 1.1)):
            m = medians(results, f"analyse-{page}")
            size = numbers(os.path.join(results, f"size-{page}.txt"))[0] / 1e6
            row(f"-g on the big {page.upper()} page ({size:.0f} MB) vs curl | grep | wc", m["ardelon-get -g"],
                {"curl | grep | wc": m["curl | grep | wc"]}, target)

        for page in ("gbk", "utf8"):
            size = numbers(os.path.join(results, f"size-{page}.txt"))[0]
            idle = statistics.median(numbers(os.path.join(results, f"rss-idle-{page}.txt"))) * 1024
            peak = statistics.median(numbers(os.path.join(results, f"rss-{page}.txt"))) * 1024
            ratio = (peak - idle) / size
            mib = 1024 * 1024
            rows.append((f"memory: peak RSS of the analysis ({page.upper()} page)",
                         f"{peak / mib:.1f} MiB, idle {idle / mib:.1f} MiB", f"page {size / mib:.1f} MiB",
                         f"{ratio:.2f} x", "<= 2 x", "yes" if ratio <= 2 else "**no**"))


        # The whole program's peak on the largest album against curl's on the
        # same page, each the process's own peak.
        count = int(numbers(os.path.join(results, "album-rss-count.txt"))[0])
        ours = statistics.median(numbers(os.path.join(results, "rss-album-ardelon.txt"))) / 1024
        theirs = statistics.median(numbers(os.path.join(results, "rss-album-curl.txt"))) / 1024
        ratio = ours / theirs
        rows.append((f"memory: peak RSS of ardelon-get on {count:,} relative addresses", f"{ours:.1f} MiB",
                     f"curl {theirs:.1f} MiB", f"{ratio:.2f} x", "<= 1.2 x", "yes" if ratio <= 1.2 else "**no**"))

    rounds = max(len(glob.glob(os.path.join(results, f"{case}-*.json")))
                 for case in ("small", "files", "fetched", "uneven-small-6", "analyse-gbk"))
    print(f"Cores: {os.cpu_count()}; medians of {rounds * runs} runs per command ({rounds} rounds of {runs} "
          f"runs, each after {warmup} warm-up runs).\n")
    print("| case | Ardelon | peers | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(cell.replace("|", "\\|") for cell in r) + " |")


if __name__ == "__main__":
    main()
