#!/usr/bin/env python3
"""Turns the two benchmarks' raw samples into docs/performance.md and .png.

Inputs: the JSON of composite_bench (one entry per repetition) and the
tab-separated samples of plugin_bench (phase, file, side, step, value, width,
height). Every figure is a median and a 90th percentile (nearest rank) over
the samples named in its row; every ratio compares two figures of one run.

    report.py composite.json plugin_samples.tsv performance.md performance.png
"""
import json
import math
import os
import platform
import statistics
import sys
from collections import defaultdict

COMPOSITE_GOAL = 1.5
OVERHEAD_GOAL = 1.10
MEMORY_SLACK = 0.10


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def median(values):
    return statistics.median(values)


def bgr_stride(width):
    return (width * 3 + 3) & ~3


def load_composite(path):
    with open(path) as f:
        data = json.load(f)
    runs, cpu = defaultdict(list), defaultdict(list)
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name, w, h = b["run_name"].split("/")[:3]
        key = (name, int(w.split(":")[1]), int(h.split(":")[1]))
        runs[key].append(b["real_time"])
        cpu[key].append(b["cpu_time"])
    return data["context"], runs, cpu


def load_samples(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\r\n").split("\t")
            if len(parts) == 7:
                phase, name, side, step, value, w, h = parts
                rows.append((phase, name, side, int(step), float(value), int(w), int(h)))
    return rows


def short_name(path):
    marker = "corpus\\"
    return path[path.find(marker) + len(marker):] if marker in path else path


def per_file_ratios(rows, phase):
    """Per file (and zoom step): our median over lunasvg's median."""
    times = defaultdict(lambda: defaultdict(list))
    for p, name, side, step, value, _, _ in rows:
        if p == phase:
            times[name][side].append(value)
    ours, theirs, ratios = [], [], []
    for name, sides in sorted(times.items()):
        if sides["ours"] and sides["lunasvg"]:
            o, t = median(sides["ours"]), median(sides["lunasvg"])
            ours.append(o)
            theirs.append(t)
            ratios.append((o / t if t > 0 else float("inf"), name, o, t))
    return ours, theirs, ratios


def verdict(met):
    return "**met**" if met else "**not met**"


def composite_section(runs, cpu, lines):
    lines += ["## Compositing (native, Google Benchmark)", "",
              "Straight RGBA onto white into padded BGR rows, random pixels, against a plain "
              "`memcpy` of the same number of output bytes. Time per whole image, over the "
              "repetitions of one run (interleaved at random). Wall-clock time decides; the "
              "process's CPU time is given beside it because the machine is shared and a "
              "wall-clock sample also counts time spent waiting for a core.", "",
              "| figure | size | median ms | p90 ms | / memcpy (median) | CPU ms (median) | CPU / memcpy |",
              "|---|---|---|---|---|---|---|"]
    ratios = {}
    for (w, h) in sorted({(w, h) for (_, w, h) in runs}, reverse=True):
        base = median(runs[("Memcpy", w, h)])
        cpu_base = median(cpu[("Memcpy", w, h)])
        for name in ("Memcpy", "CompositeScalar", "CompositeSse2", "CompositeDispatched"):
            values = runs.get((name, w, h))
            if not values:
                continue
            ratio = median(values) / base
            ratios[(name, w, h)] = ratio
            cpu_median = median(cpu[(name, w, h)])
            lines.append(f"| {name} | {w}x{h} | {median(values):.2f} | {percentile(values, 0.9):.2f} "
                         f"| {ratio:.2f} | {cpu_median:.2f} | {cpu_median / cpu_base:.2f} |")
    lines.append("")
    return ratios


def overhead_section(title, rows, phase, lines, explain):
    ours, theirs, ratios = per_file_ratios(rows, phase)
    lines += [f"## {title}", ""] + explain + [""]
    if not ratios:
        lines += ["No samples of our side: the plug-in's exports were missing from the built DLL.", ""]
        return None, None
    values = [r for r, *_ in ratios]
    extra = [o - t for _, _, o, t in ratios]
    lines += ["| figure | median | p90 |", "|---|---|---|",
              f"| ours, ms per file | {median(ours):.2f} | {percentile(ours, 0.9):.2f} |",
              f"| lunasvg parse+render, ms per file | {median(theirs):.2f} | {percentile(theirs, 0.9):.2f} |",
              f"| ratio ours / lunasvg per file | {median(values):.3f} | {percentile(values, 0.9):.3f} |",
              f"| extra ms per file | {median(extra):.3f} | {percentile(extra, 0.9):.3f} |",
              "", f"{len(ratios)} files. Highest ratios:", "", "| file | ours ms | lunasvg ms | ratio |",
              "|---|---|---|---|"]
    for ratio, name, o, t in sorted(ratios, reverse=True)[:5]:
        lines.append(f"| `{short_name(name)}` | {o:.2f} | {t:.2f} | {ratio:.2f} |")
    lines.append("")
    return median(values), median(extra)


def memory_section(rows, lines):
    lines += ["## Peak working set of one 8192 x 8192 render", "",
              "Growth of `PeakWorkingSetSize` (`K32GetProcessMemoryInfo`) across one call in a "
              "fresh process: ours through `ListGetPreviewBitmapW`, lunasvg alone through "
              "`loadFromData` + `renderToBitmap`. Budget: lunasvg's bitmap (4 bytes per pixel) "
              "plus our DIB (padded BGR rows) plus 10 %.", ""]
    memory = {side: (value, w, h, name) for p, name, side, _, value, w, h in rows if p == "memory"}
    if "ours" not in memory:
        lines += ["No sample of our side (export missing or the render failed).", ""]
        return None, None
    value, w, h, name = memory["ours"]
    budget = (4 * w * h + bgr_stride(w) * h) * (1 + MEMORY_SLACK)
    lines += [f"File `{short_name(name)}` fitted to {w} x {h}.", "", "| figure | MiB |", "|---|---|",
              f"| ours, peak growth | {value / 2**20:.1f} |"]
    if "lunasvg" in memory:
        lines.append(f"| lunasvg alone, peak growth | {memory['lunasvg'][0] / 2**20:.1f} |")
    lines += [f"| budget | {budget / 2**20:.1f} |", ""]
    return value, budget


def chart(runs, rows, png):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(1, 3, figsize=(15, 4.5))
    sizes = sorted({(w, h) for (_, w, h) in runs}, reverse=True)
    names = ["Memcpy", "CompositeScalar", "CompositeSse2", "CompositeDispatched"]
    for i, (w, h) in enumerate(sizes):
        base = median(runs[("Memcpy", w, h)])
        meds = [median(runs[(n, w, h)]) / base for n in names]
        p90s = [percentile(runs[(n, w, h)], 0.9) / base for n in names]
        xs = [j + i * 0.27 for j in range(len(names))]
        axes[0].bar(xs, meds, 0.25, label=f"{w}x{h}")
        axes[0].errorbar(xs, meds, yerr=[[0] * len(names), [p - m for p, m in zip(p90s, meds)]],
                         fmt="none", ecolor="black", capsize=3)
    axes[0].axhline(COMPOSITE_GOAL, color="red", linestyle="--", label="goal")
    axes[0].set_xticks([j + 0.27 for j in range(len(names))], ["memcpy", "scalar", "SSE2", "plug-in"])
    axes[0].set_yscale("log")
    axes[0].set_ylabel("time / memcpy (median, p90 whisker)")
    axes[0].set_title("Compositing")
    axes[0].legend()

    for axis, phase, title in ((axes[1], "thumbnail", "Thumbnails 256x256"),
                               (axes[2], "zoom", "Zoom steps, 1920x1080 viewer")):
        _, _, ratios = per_file_ratios(rows, phase)
        values = sorted(r for r, *_ in ratios)
        if values:
            axis.plot(range(len(values)), values, marker=".", linestyle="none")
            axis.axhline(median(values), color="gray", label=f"median {median(values):.3f}")
        axis.axhline(OVERHEAD_GOAL, color="red", linestyle="--", label="goal")
        axis.set_yscale("log")
        axis.set_xlabel("files, sorted by ratio")
        axis.set_ylabel("ours / lunasvg parse+render")
        axis.set_title(title)
        axis.legend()
    fig.tight_layout()
    fig.savefig(png, dpi=90)


def main(composite_json, samples_tsv, markdown, png):
    context, runs, cpu = load_composite(composite_json)
    rows = load_samples(samples_tsv)
    lines = ["# Performance", "",
             "Generated by `tools/bench/run.sh`; do not edit by hand. Figures come from one run "
             f"on {context.get('host_name', '?')} ({context.get('num_cpus', '?')} CPUs, "
             f"{platform.processor() or platform.machine()}, load average at start "
             f"{', '.join(f'{x:.1f}' for x in context.get('load_avg', []))}), "
             f"{context.get('date', '')}. Ratios compare figures measured in the same process.", ""]
    body = []
    composite = composite_section(runs, cpu, body)
    pixel_ms = median(runs[("CompositeDispatched", 8192, 8192)]) / (8192 * 8192) if runs else 0
    thumb, thumb_extra = overhead_section(
        "Thumbnails (64-bit DLL under wine64)", rows, "thumbnail", body,
        ["Every `.svg` of the corpus that lunasvg renders: `ListGetPreviewBitmapW` at 256 x 256 "
         "(file read, parse, render, DIB section, compositing) against lunasvg's parse + render "
         "of the same bytes at the same fitted size. Per file the median of the repetitions; "
         "the table gives the median and p90 over the files."])
    zoom, zoom_extra = overhead_section(
        "Zoom steps (64-bit DLL under wine64)", rows, "zoom", body,
        ["The twenty files slowest as thumbnails, each opened with `ListLoadW` in a 1920 x 1080 "
         "client area, then wheel notches in and out; each step is timed from `WM_MOUSEWHEEL` "
         "until the paint is done and the queue is empty, against lunasvg's parse + render at "
         "the size that step fits. Per file the median over its steps."])
    peak, budget = memory_section(rows, body)

    goals = ["## Goals", "", "| goal | measured | verdict |", "|---|---|---|"]
    notes = []
    big = composite.get(("CompositeDispatched", 8192, 8192))
    if big is not None:
        goals.append(f"| compositing 8192x8192 <= {COMPOSITE_GOAL}x memcpy | {big:.2f}x | {verdict(big <= COMPOSITE_GOAL)} |")
        if big > COMPOSITE_GOAL:
            scalar = composite.get(("CompositeScalar", 8192, 8192), float("nan"))
            sse2 = composite.get(("CompositeSse2", 8192, 8192), float("nan"))
            cached_ns = median(runs[("CompositeDispatched", 256, 256)]) / (256 * 256) * 1e6
            compute_ms = cached_ns * 8192 * 8192 / 1e6
            copy_ms = median(runs[("Memcpy", 8192, 8192)])
            notes.append(
                f"- Compositing: the form the plug-in runs (SSSE3 where the processor has it, "
                f"with streaming stores for large images) is {scalar / big:.1f}x faster than the "
                f"scalar one and {sse2 / big:.2f}x faster than SSE2, but {big:.2f}x a memcpy. It "
                "reads 4 bytes and writes 3 for every 3 that memcpy reads and writes, so even at "
                "full memory speed it would take 7/6 of the copy's time; and its instructions "
                f"alone, measured on a 256x256 image that stays in the cache ({cached_ns:.2f} ns "
                f"per pixel), come to {compute_ms:.0f} ms for 8192x8192 against {copy_ms:.0f} ms "
                "for the copy, and overlap with the memory traffic only in part. Two 16-bit "
                "multiplies and an exact divide per channel pair are the floor of the exact formula.")
    platform_ms = [v for p, _, _, _, v, _, _ in rows if p == "platform"]
    zoom_pixels = [w * h for p, _, side, _, _, w, h in rows if p == "zoom" and side == "ours"]
    load = context.get("load_avg", [0])[0]
    for label, value, extra in (("thumbnail", thumb, thumb_extra), ("zoom step", zoom, zoom_extra)):
        if value is None:
            goals.append(f"| {label} <= {OVERHEAD_GOAL}x lunasvg | no samples | not measured |")
            continue
        goals.append(f"| {label} <= {OVERHEAD_GOAL}x lunasvg (median over files) | {value:.3f}x | {verdict(value <= OVERHEAD_GOAL)} |")
        if value <= OVERHEAD_GOAL:
            continue
        note = f"- {label.capitalize()}: the median file costs {extra:.3f} ms more than lunasvg alone. "
        if label == "thumbnail" and platform_ms:
            note += (f"The Windows calls of one thumbnail alone (open, size, read and close the file; "
                     f"screen DC, DIB section, release), timed in the same run without lunasvg, take "
                     f"{median(platform_ms):.3f} ms (median, p90 {percentile(platform_ms, 0.9):.3f} ms), "
                     f"against {median([t for *_, t in per_file_ratios(rows, 'thumbnail')[2]]):.3f} ms "
                     "for lunasvg's parse and render of the median file: under Wine each of these "
                     "calls is a round trip to the wineserver process (load average "
                     f"{load:.1f} on {context.get('num_cpus', '?')} CPUs during the run), where "
                     "Windows serves most of them inside the calling process. Compositing 256x256 pixels costs "
                     f"{pixel_ms * 256 * 256:.3f} ms at the measured rate. The corpus is "
                     "mostly small test drawings that lunasvg renders in well under a millisecond, "
                     "so a fixed cost per file that is independent of our code dominates the ratio.")
        elif label == "zoom step" and zoom_pixels:
            note += (f"Compositing the median step ({median(zoom_pixels) / 1e6:.1f} Mpixels) costs about "
                     f"{pixel_ms * median(zoom_pixels):.1f} ms at the measured rate; the rest is the "
                     "paint of the new raster into the 1920x1080 window (copied through Wine's X11 "
                     "driver to the X server), lunasvg's conversion to straight RGBA, and the file "
                     "and DIB-section calls through the wineserver.")
        notes.append(note)
    if peak is not None:
        goals.append(f"| peak of an 8192x8192 render <= lunasvg bitmap + DIB + 10 % | {peak / 2**20:.1f} MiB of {budget / 2**20:.1f} MiB | {verdict(peak <= budget)} |")
        if peak > budget:
            notes.append("- Memory: the peak exceeds the budget; see the table above for lunasvg's "
                         "own peak in the same situation.")
    else:
        goals.append("| peak of an 8192x8192 render | no sample | not measured |")
    goals.append("")
    if notes:
        goals += ["Where a goal is not met:", ""] + notes + [""]
    goals += ["![charts](performance.png)", ""]

    with open(markdown, "w") as f:
        f.write("\n".join(lines + goals + body))
    chart(runs, rows, png)


if __name__ == "__main__":
    main(*sys.argv[1:5])
