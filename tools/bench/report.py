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

# Goals of the one-pass work order, as ratios of figures from one run.
COMPOSITE_GOAL = 1.3                 # the pass at 8192 x 8192 against memcpy
# ours / (lunasvg + the platform floor with the DIB written), median over files
BOX_GOALS = {"thumbnail": 1.15, "view": 1.05}
IDLE_GOAL_PERCENT = 0.05             # an idle renderer's processor time, % of one core
WHEEL_GOAL_MS = 16                   # SendMessageW(WM_MOUSEWHEEL) returns, median
SHARP_GOAL = 0.8                     # the sharp picture / lunasvg's parse + render
BEFORE_STEP_MS = (233.24, 577.09)    # a zoom step, median and p90, when the message waited
PREVIOUS_PEAK_MIB = 452.6            # an 8192 x 8192 render before the one pass
FORMS = ["Memcpy", "CompositeScalar", "CompositeSse2", "CompositeSsse3", "CompositeAvx2",
         "CompositeDispatched", "CompositeDispatchedCheckerboard"]
SOURCES = {0: "random", 1: "drawing"}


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
        name, w, h, source = b["run_name"].split("/")[:4]
        key = (name, int(w.split(":")[1]), int(h.split(":")[1]), int(source.split(":")[1]))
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


def per_file(rows, phase):
    """Per file: the medians of each side's repetitions."""
    times = defaultdict(lambda: defaultdict(list))
    for p, name, side, _, value, _, _ in rows:
        if p == phase:
            times[name][side].append(value)
    return {name: {side: median(v) for side, v in sides.items()} for name, sides in times.items()}


def verdict(met):
    return "**met**" if met else "**not met**"


def composite_section(runs, cpu, lines):
    lines += ["## The pass (native, Google Benchmark)", "",
              "The library's premultiplied pixels onto white into padded BGR rows, each form, "
              "against a plain `memcpy` of the same number of output bytes; the dispatched form "
              "also onto the viewer's checkerboard. Two sources: random pixels (every block "
              "takes the full arithmetic: the worst case) and a drawing rendered by lunasvg at "
              "the full size. Time per whole image over the repetitions of one run (interleaved "
              "at random). Wall-clock time decides; CPU time is given beside it because the "
              "machine is shared and a wall-clock sample also counts time spent waiting for a core.", "",
              "| figure | source | size | median ms | p90 ms | / memcpy (median) | CPU ms (median) | CPU / memcpy |",
              "|---|---|---|---|---|---|---|---|"]
    ratios = {}
    for (w, h, source) in sorted({k[1:] for k in runs}, key=lambda k: (-k[2], -k[0])):
        base = median(runs[("Memcpy", w, h, source)])
        cpu_base = median(cpu[("Memcpy", w, h, source)])
        for name in FORMS:
            values = runs.get((name, w, h, source))
            if not values:
                continue
            ratio = median(values) / base
            ratios[(name, w, h, source)] = (ratio, median(cpu[(name, w, h, source)]) / cpu_base)
            lines.append(f"| {name} | {SOURCES[source]} | {w}x{h} | {median(values):.2f} | "
                         f"{percentile(values, 0.9):.2f} | {ratio:.2f} | "
                         f"{median(cpu[(name, w, h, source)]):.2f} | {ratios[(name, w, h, source)][1]:.2f} |")
    lines.append("")
    return ratios


def box_section(rows, phase, title, lines):
    # A box the export drew nothing for (its budget spent) took no drawing's
    # time: its ratio would flatter ours.
    undrawn = {name for p, name, side, *_ in rows if p == "no_bitmap" and side == phase}
    files = {n: s for n, s in per_file(rows, phase).items()
             if {"ours", "lunasvg", "floor", "written"} <= s.keys() and n not in undrawn}
    lines += [f"## {title}", "",
              "Every `.svg` of the corpus that lunasvg renders, through `ListGetPreviewBitmapW` "
              "(file read, parse, render, DIB section, the pass), against lunasvg's parse + render "
              "of the same bytes at the same fitted size and against the platform floor (the file "
              "read with `CreateFileW`/`ReadFile`, and the DIB section of that size created on no "
              "device context, as the plug-in makes it, each "
              "of its bytes written once, which any render must do, and freed; the same without "
              "the write is given beside it), interleaved per file; a file the export drew no "
              "bitmap for is left out (see Pixels). Per file the median of its repetitions; the table gives "
              "the median and p90 over the files.", ""]
    if not files:
        lines += ["No samples of our side: the plug-in's exports were missing from the built DLL.", ""]
        return None
    ours = [s["ours"] for s in files.values()]
    luna = [s["lunasvg"] for s in files.values()]
    floor = [s["floor"] for s in files.values()]
    written = [s["written"] for s in files.values()]
    ratio = [(s["ours"] / (s["lunasvg"] + s["written"]), n, s) for n, s in files.items()]
    bare = [s["ours"] / (s["lunasvg"] + s["floor"]) for s in files.values()]
    alone = [s["ours"] / s["lunasvg"] for s in files.values() if s["lunasvg"] > 0]
    values = [r for r, *_ in ratio]
    lines += ["| figure | median | p90 |", "|---|---|---|",
              f"| ours, ms per file | {median(ours):.3f} | {percentile(ours, 0.9):.3f} |",
              f"| lunasvg parse+render, ms per file | {median(luna):.3f} | {percentile(luna, 0.9):.3f} |",
              f"| platform floor with the DIB written once, ms per file | {median(written):.3f} | {percentile(written, 0.9):.3f} |",
              f"| **ours / (lunasvg + floor with the DIB written) per file** | {median(values):.3f} | {percentile(values, 0.9):.3f} |",
              f"| platform floor, the DIB left unwritten, ms per file | {median(floor):.3f} | {percentile(floor, 0.9):.3f} |",
              f"| ours / (lunasvg + floor unwritten) per file | {median(bare):.3f} | {percentile(bare, 0.9):.3f} |",
              f"| ours / lunasvg per file | {median(alone):.3f} | {percentile(alone, 0.9):.3f} |",
              "", f"{len(files)} files. Highest ratios:", "",
              "| file | ours ms | lunasvg ms | floor (written) ms | ratio |", "|---|---|---|---|---|"]
    for r, name, s in sorted(ratio, key=lambda t: t[0], reverse=True)[:5]:
        lines.append(f"| `{short_name(name)}` | {s['ours']:.3f} | {s['lunasvg']:.3f} | {s['written']:.3f} | {r:.2f} |")
    lines.append("")
    return {"ratio": median(values), "p90": percentile(values, 0.9), "ours": median(ours),
            "lunasvg": median(luna), "floor": median(floor), "values": values,
            "written": median(written)}


def folder_section(rows, lines):
    runs = defaultdict(list)
    name = None
    for p, n, side, threads, value, _, _ in rows:
        if p == "folder":
            runs[(side, threads)].append(value)
            name = n
    lines += ["## A folder of small drawings as thumbnails (64-bit DLL under wine64)", "",
              "The smallest drawings of the corpus that lunasvg renders, each file again from the "
              "start when there are fewer than asked for, as a folder a host shows as thumbnails "
              "at 256 x 256: host threads take the files in turn, each through "
              "`ListGetPreviewBitmapW`; in process, the same threads draw the same files with "
              "lunasvg (parse + render at the fitted size) and the platform floor with the DIB "
              "written. The folder is shown once through the DLL before the timed rounds (its "
              "renderers started, as a host's later folders find them); then each round times "
              "the whole folder both ways from one thread and from four, alternating. Medians "
              "over the rounds.", ""]
    if not runs:
        lines += ["No samples.", ""]
        return None
    count = int(name.split()[0])
    lines += [f"{name}.", "",
              "| host threads | rounds | ours ms | ours files/s | in process ms | in process files/s | ours / in process |",
              "|---|---|---|---|---|---|---|"]
    figures = {}
    for threads in sorted({t for _, t in runs}):
        ours, here = runs.get(("ours", threads)), runs.get(("inprocess", threads))
        if not ours or not here:
            continue
        figures[threads] = (median(ours), median(here), median(ours) / median(here))
        lines.append(f"| {threads} | {len(ours)} | {median(ours):.0f} | {1000 * count / median(ours):.0f} | "
                     f"{median(here):.0f} | {1000 * count / median(here):.0f} | {figures[threads][2]:.2f} |")
    lines.append("")
    return {"count": count, "threads": figures}


def idle_section(rows, lines):
    idle = [value for p, _, side, _, value, _, _ in rows if p == "idle" and side == "percent"]
    lines += ["## An idle renderer", "",
              "`tools/bench/renderer_idle.sh`: one thumbnail through the built plug-in starts a "
              "renderer; after a second, the renderer's processor time over 10 s, read from "
              "Linux's own account of its threads (`/proc/PID/task/*/schedstat`), as a share of "
              "one core.", ""]
    if not idle:
        lines += ["No sample.", ""]
        return None
    lines += [f"An idle renderer used {idle[0]:.3f} % of a core over 10 s.", ""]
    return idle[0]


def platform_section(rows, lines):
    costs = [(name, value) for p, name, _, _, value, _, _ in rows if p == "platform"]
    lines += ["## The platform's calls, each on its own", "",
              "`platform_costs.exe` under wine64: the average of each Windows call that a request "
              "through the renderer makes, repeated on its own (microseconds).", ""]
    if not costs:
        lines += ["No samples.", ""]
        return {}
    lines += ["| call | us |", "|---|---|"] + [f"| {name} | {value:.1f} |" for name, value in costs] + [""]
    return dict(costs)


def start_section(rows, lines):
    lines += ["## The renderer's start", "",
              "Cold: the first thumbnail (256 x 256) of a tiny drawing in a fresh process, which "
              "starts the renderer for it, one process after another. Warm: later thumbnails of "
              "the same drawing, to a renderer the plug-in keeps, in the process of the thumbnails "
              "above, interleaved with lunasvg's parse + render of it and the platform floor with "
              "the DIB written: what a request costs beyond its drawing. Medians over the "
              "processes and the requests.", ""]
    cold, warm = [], defaultdict(list)
    renderers = set()
    for p, name, side, _, value, _, _ in rows:
        if p == "start":
            cold.append(value)
        elif p == "renderers" and name == "tiny.svg":
            renderers.add(int(value))
        elif p == "warm":
            warm[side].append(value)
    lines += ["| start | samples | ours ms (median) | p90 | lunasvg + floor (written) ms | ours / (lunasvg + floor) |",
              "|---|---|---|---|---|---|"]
    if cold:
        lines.append(f"| cold | {len(cold)} | {median(cold):.2f} | {percentile(cold, 0.9):.2f} | | |")
    if warm.get("ours") and warm.get("lunasvg") and warm.get("written"):
        floor = median(warm["lunasvg"]) + median(warm["written"])
        lines.append(f"| warm | {len(warm['ours'])} | {median(warm['ours']):.3f} | "
                     f"{percentile(warm['ours'], 0.9):.3f} | {floor:.3f} | {median(warm['ours']) / floor:.2f} |")
    lines += ["", f"Renderer processes after the cold start's thumbnail: {sorted(renderers)} "
              "(counted by a toolhelp snapshot of this process's children).", ""]
    return {"warm": median(warm["ours"]) if warm.get("ours") else None}


def renderer_memory_section(rows, lines):
    memory = {side: (value, name, w, h) for p, name, side, _, value, w, h in rows if p == "renderer_memory"}
    lines += ["## Memory per renderer", "",
              "One renderer, measured from outside (`K32GetProcessMemoryInfo` on the child, found by a "
              "toolhelp snapshot, polled every millisecond during a render): its committed private "
              "memory (`PagefileUsage`) and its working set. Idle: after its first answer (a tiny "
              "drawing); typical: at most while it draws the pass's drawing at a view's box; large: "
              "at most during an 8192 x 8192 thumbnail. The renderer draws a raster of up to 16 MB "
              "of pixels into memory it keeps for the next request (its commitment), and a larger "
              "one straight into the pixel section the plug-in hands it, which is the plug-in's "
              "commitment, not the renderer's: those pages show in its working set only.", ""]
    if "idle" not in memory:
        lines += ["No samples (no renderer process was found).", ""]
        return None
    lines += ["| state | drawing | size | committed MiB | working set MiB |", "|---|---|---|---|---|"]
    for state in ("idle", "typical", "large"):
        if state not in memory:
            continue
        value, name, w, h = memory[state]
        working = memory.get(f"{state} working set", (float("nan"),))[0]
        lines.append(f"| {state} | `{short_name(name)}` | {w} x {h} | {value / 2**20:.1f} | {working / 2**20:.1f} |")
    lines.append("")
    return {state: memory[state][0] for state in ("idle", "typical", "large") if state in memory}


def viewer_files(rows, phase, sides):
    return {n: s for n, s in per_file(rows, phase).items() if set(sides) <= s.keys()}


def plot_name(rows):
    return next((name for p, name, *_ in rows if p == "plot"), None)


def viewer_section(rows, lines):
    wheel = viewer_files(rows, "wheel", ["ours"])
    sharp = viewer_files(rows, "sharp", ["ours", "lunasvg", "render"])
    plot = plot_name(rows)
    plot_bytes = next((value for p, _, _, _, value, _, _ in rows if p == "plot"), 0)
    lines += ["## The viewer never waits (64-bit DLL under wine64, through its renderer)", "",
              "The twenty files slowest at the view's box and a generated plot of "
              f"{plot_bytes / 1e6:.1f} MB (160,000 `<circle>`s, each with its coordinates and a fill), "
              "each opened with `ListLoadW` in a 1920 x 1080 client area, then five wheel notches in "
              "and five out. Each notch is timed from sending `WM_MOUSEWHEEL` until `SendMessageW` "
              "returns (the host's thread is free again), and until the sharp picture is painted: "
              "the window's messages are handled until the viewer no longer shows the app-starting "
              "pointer on `WM_SETCURSOR`, then `UpdateWindow`. The sharp picture is held against "
              "lunasvg's parse + render at the size that notch fits, and against lunasvg's render "
              "alone from a parse made once (the floor for a viewer that keeps its parse, as ours "
              "does). Per file the median over its notches; the table gives the median and p90 "
              "over the files. A notch waits up to 50 ms for its render, to show it in the same "
              "message, only when the window's last render, scaled by its pixels, says it will be "
              "done by then.", ""]
    if not wheel or not sharp:
        lines += ["No samples.", ""]
        return None
    returns = [s["ours"] for s in wheel.values()]
    pictures = [s["ours"] for s in sharp.values()]
    luna = [s["lunasvg"] for s in sharp.values()]
    ratios = [s["ours"] / s["lunasvg"] for s in sharp.values()]
    alone = [s["render"] for s in sharp.values()]
    over_render = [s["ours"] / s["render"] for s in sharp.values()]
    parse_share = [1 - s["render"] / s["lunasvg"] for s in sharp.values()]
    lines += ["| figure | median | p90 |", "|---|---|---|",
              f"| `SendMessageW(WM_MOUSEWHEEL)` returns, ms per notch | {median(returns):.2f} | {percentile(returns, 0.9):.2f} |",
              f"| the sharp picture painted, ms per notch | {median(pictures):.2f} | {percentile(pictures, 0.9):.2f} |",
              f"| lunasvg parse + render at that size, ms | {median(luna):.2f} | {percentile(luna, 0.9):.2f} |",
              f"| sharp picture / lunasvg parse + render | {median(ratios):.3f} | {percentile(ratios, 0.9):.3f} |",
              f"| lunasvg render alone, parse kept, ms | {median(alone):.2f} | {percentile(alone, 0.9):.2f} |",
              f"| sharp picture / lunasvg render alone | {median(over_render):.3f} | {percentile(over_render, 0.9):.3f} |",
              f"| the parse's share of lunasvg's parse + render | {median(parse_share):.3f} | {percentile(parse_share, 0.9):.3f} |",
              f"| before: a notch while the message waited for the render, ms | {BEFORE_STEP_MS[0]:.2f} | {BEFORE_STEP_MS[1]:.2f} |",
              "", f"{len(sharp)} files. Slowest to return:", "",
              "| file | returns ms | sharp ms | lunasvg ms | render alone ms |", "|---|---|---|---|---|"]
    for name in sorted(wheel, key=lambda n: wheel[n]["ours"], reverse=True)[:5]:
        label = "the generated plot" if name == plot else f"`{short_name(name)}`"
        lines.append(f"| {label} | {wheel[name]['ours']:.2f} | {sharp[name]['ours']:.2f} | "
                     f"{sharp[name]['lunasvg']:.2f} | {sharp[name]['render']:.2f} |")
    lines.append("")
    opened = viewer_files(rows, "open", ["returned", "drawn", "lunasvg"])
    if plot in opened:
        o = opened[plot]
        lines += [f"Opening the plot: `ListLoadW` returns after {o['returned']:.1f} ms; its first "
                  f"picture is painted {o['drawn']:.1f} ms after the call (lunasvg's parse + render "
                  f"at the fitted size: {o['lunasvg']:.1f} ms).", ""]
    others = [s for n, s in opened.items() if n != plot]
    if others:
        lines += [f"Opening the other {len(others)} files: `ListLoadW` returns after "
                  f"{median([s['returned'] for s in others]):.1f} ms (median; p90 "
                  f"{percentile([s['returned'] for s in others], 0.9):.1f}), the first picture "
                  f"after {median([s['drawn'] for s in others]):.1f} ms (p90 "
                  f"{percentile([s['drawn'] for s in others], 0.9):.1f}).", ""]
    return {"wheel": median(returns), "wheel_p90": percentile(returns, 0.9), "sharp": median(ratios),
            "over_render": median(over_render), "parse_share": median(parse_share),
            "sharp_p90": percentile(ratios, 0.9), "returns": returns, "ratios": ratios,
            "open": opened.get(plot)}


def identity_section(rows, lines):
    results = defaultdict(list)
    undrawn = defaultdict(list)
    for p, name, side, _, value, _, _ in rows:
        if p == "identical":
            results[(p, side)].append((value == 1.0, name))
        elif p == "no_bitmap":
            undrawn[side].append(name)
    lines += ["## Pixels", "",
              "Each file's bitmap from the export (drawn in the renderer), compared byte for byte "
              "with lunasvg's own drawing placed in the raster as the pipeline places it, "
              "un-premultiplied by the library (`convertToRGBA`) and composited onto white by "
              "(A x C + 255 x (255 - A)) / 255. A file the export drew no bitmap for (its "
              "thumbnail budget spent at that size) has nothing to compare and is listed apart.", "",
              "| comparison | box | files | identical |", "|---|---|---|---|"]
    labels = {"identical": "lunasvg + exact formula"}
    for (phase, side), outcomes in sorted(results.items()):
        same = sum(1 for ok, _ in outcomes if ok)
        lines.append(f"| {labels[phase]} | {side} | {len(outcomes)} | {same} |")
        for ok, name in outcomes:
            if not ok:
                lines.append(f"| differs: `{short_name(name)}` | | | |")
    for side, names in sorted(undrawn.items()):
        for name in names:
            lines.append(f"| no bitmap: `{short_name(name)}` | {side} | | |")
    lines.append("")
    return ({key: (sum(1 for ok, _ in o if ok), len(o)) for key, o in results.items()},
            {side: len(names) for side, names in undrawn.items()})


def memory_section(rows, lines):
    lines += ["## Peak working set of one 8192 x 8192 render", "",
              "Growth of `PeakWorkingSetSize` (`K32GetProcessMemoryInfo`) across one call in a "
              "fresh process: the DLL through `ListGetPreviewBitmapW` (the calling process only; "
              "the render's memory is the renderer's, above), and lunasvg alone through "
              "`loadFromData` + `renderToBitmap` (the whole render in the calling process).", ""]
    memory = {side: (value, w, h, name) for p, name, side, _, value, w, h in rows if p == "memory"}
    if "ours" not in memory:
        lines += ["No sample of the DLL (export missing or the render failed).", ""]
        return None
    value, w, h, name = memory["ours"]
    lines += [f"File `{short_name(name)}` fitted to {w} x {h}: lunasvg's bitmap is "
              f"{4 * w * h / 2**20:.1f} MiB, the DIB {bgr_stride(w) * h / 2**20:.1f} MiB.", "",
              "| figure | MiB |", "|---|---|",
              f"| the DLL, the calling process's peak growth | {value / 2**20:.1f} |"]
    if "lunasvg" in memory:
        lines.append(f"| lunasvg alone, peak growth | {memory['lunasvg'][0] / 2**20:.1f} |")
    lines += [f"| before the one pass (the whole render in process) | {PREVIOUS_PEAK_MIB:.1f} |", ""]
    return value


def sorted_panel(axis, series, goal, title, ylabel, log=False):
    """Per-file values sorted, one series a label, and each goal as a dashed line."""
    for label, values in series:
        if values:
            axis.plot(range(len(values)), sorted(values), marker=".", linestyle="none",
                      label=f"{label} (median {median(values):.3f})")
    for (value, label), colour in zip(goal, ("red", "purple")):
        axis.axhline(value, color=colour, linestyle="--", label=label)
    if log:
        axis.set_yscale("log")
    axis.set_xlabel("files, sorted")
    axis.set_ylabel(ylabel)
    axis.set_title(title)
    axis.legend(fontsize=7)


def chart(runs, boxes, folder, viewer, png):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, grid = plt.subplots(2, 3, figsize=(15, 9))
    axes = grid[0]
    names = [n for n in FORMS if any(k[0] == n for k in runs)]
    keys = sorted({k[1:] for k in runs}, key=lambda k: (-k[2], -k[0]))
    width = 0.8 / max(1, len(keys))
    for i, (w, h, source) in enumerate(keys):
        base = median(runs[("Memcpy", w, h, source)])
        meds = [median(runs[(n, w, h, source)]) / base for n in names]
        p90s = [percentile(runs[(n, w, h, source)], 0.9) / base for n in names]
        xs = [j + i * width for j in range(len(names))]
        axes[0].bar(xs, meds, width * 0.9, label=f"{SOURCES[source]} {w}x{h}")
        axes[0].errorbar(xs, meds, yerr=[[0] * len(names), [p - m for p, m in zip(p90s, meds)]],
                         fmt="none", ecolor="black", capsize=2)
    axes[0].axhline(COMPOSITE_GOAL, color="red", linestyle="--", label="goal")
    axes[0].set_xticks([j + 0.4 for j in range(len(names))],
                       [n.replace("Composite", "").replace("Checkerboard", "\nchecker") or n for n in names],
                       fontsize=7)
    axes[0].set_yscale("log")
    axes[0].set_ylabel("time / memcpy (median, p90 whisker)")
    axes[0].set_title("The pass")
    axes[0].legend(fontsize=7)
    for axis, phase, title in ((axes[1], "thumbnail", "Thumbnails 256x256"),
                               (axes[2], "view", "View 1920x1920")):
        figures = boxes.get(phase)
        if figures:
            values = sorted(figures["values"])
            axis.plot(range(len(values)), values, marker=".", linestyle="none")
            axis.axhline(median(values), color="gray", label=f"median {median(values):.3f}")
        axis.axhline(BOX_GOALS[phase], color="red", linestyle="--", label="goal")
        axis.set_yscale("log")
        axis.set_xlabel("files, sorted by ratio")
        axis.set_ylabel("ours / (lunasvg + floor, DIB written)")
        axis.set_title(title)
        axis.legend()
    axis = grid[1][0]
    threads = sorted((folder or {}).get("threads", {}))
    count = (folder or {}).get("count", 0)
    for k, (label, index) in enumerate((("through the DLL", 0), ("in process", 1))):
        rates = [1000 * count / folder["threads"][t][index] for t in threads]
        axis.bar([j + 0.4 * k for j in range(len(threads))], rates, 0.38, label=label)
    axis.set_xticks([j + 0.2 for j in range(len(threads))], [f"{t} host thread(s)" for t in threads])
    axis.set_ylabel("thumbnails per second (median round)")
    axis.set_title(f"A folder of {count} small drawings")
    axis.legend(fontsize=7)
    sorted_panel(grid[1][1], [("notch", (viewer or {}).get("returns", []))],
                 [(WHEEL_GOAL_MS, f"goal {WHEEL_GOAL_MS} ms")],
                 "Viewer: SendMessageW(WM_MOUSEWHEEL) returns", "ms per notch (median per file)")
    sorted_panel(grid[1][2], [("notch", (viewer or {}).get("ratios", []))],
                 [(SHARP_GOAL, f"goal {SHARP_GOAL}x")],
                 "Viewer: sharp picture painted", "sharp / lunasvg parse + render, per file", log=True)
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
    boxes = {"thumbnail": box_section(rows, "thumbnail", "Thumbnails 256 x 256 (64-bit DLL under wine64)", body),
             "view": box_section(rows, "view", "A view's box, 1920 x 1920 (64-bit DLL under wine64)", body)}
    folder = folder_section(rows, body)
    idle = idle_section(rows, body)
    identical = identity_section(rows, body)
    start = start_section(rows, body)
    renderer_memory_section(rows, body)
    viewer = viewer_section(rows, body)
    peak = memory_section(rows, body)
    costs = platform_section(rows, body)

    goals = ["## Goals", "", "| goal | measured | verdict |", "|---|---|---|"]
    notes = []
    for label, phase in (("thumbnail 256x256", "thumbnail"), ("view 1920x1920", "view")):
        f = boxes[phase]
        goal = BOX_GOALS[phase]
        if f is None:
            goals.append(f"| {label} <= {goal}x (lunasvg + floor) | no samples | not measured |")
            continue
        goals.append(f"| {label}: ours <= {goal}x (lunasvg + platform floor with the DIB written), median over files "
                     f"| {f['ratio']:.3f}x (p90 {f['p90']:.3f}x) | {verdict(f['ratio'] <= goal)} |")
        if f["ratio"] > goal:
            rest = f["ours"] - f["lunasvg"] - f["written"]
            note = (f"- {label}: the median file takes {f['ours']:.3f} ms against "
                    f"{f['lunasvg']:.3f} ms for lunasvg and {f['written']:.3f} ms for the platform "
                    f"floor with the DIB written (medians over files), leaving {rest:.3f} ms for the "
                    "request to the renderer and its answer, the pixel section and the pass.")
            if phase == "thumbnail" and start.get("warm") is not None:
                note += (f" A thumbnail of a tiny drawing, whose drawing costs next to nothing, "
                         f"takes {start['warm']:.3f} ms through the renderer.")
            thread = costs.get("thread started and ended")
            if phase == "thumbnail" and thread is not None:
                note += (f" A thumbnail starts no thread (one started and ended costs "
                         f"{thread / 1000:.3f} ms on its own under Wine).")
            notes.append(note)
    for source in (1, 0):
        r = composite.get(("CompositeDispatched", 8192, 8192, source))
        if r is None:
            continue
        goals.append(f"| the pass at 8192x8192 ({SOURCES[source]}) <= {COMPOSITE_GOAL}x memcpy "
                     f"| {r[0]:.2f}x (CPU {r[1]:.2f}x) | {verdict(r[0] <= COMPOSITE_GOAL)} |")
        if r[0] > COMPOSITE_GOAL:
            cached = composite.get(("CompositeDispatched", 1920, 1080, source), (float("nan"),) * 2)
            notes.append(f"- The pass ({SOURCES[source]} pixels): {r[0]:.2f}x a memcpy at 8192x8192 "
                         f"and {cached[0]:.2f}x at 1920x1080. It reads 4 bytes for every 3 that "
                         "memcpy reads, so at full memory speed it would take 7/6 of the copy's time; "
                         "where pixels are neither opaque nor transparent it also un-premultiplies "
                         "(a table load and two 16-bit multiplies per channel pair) before the exact "
                         "divide by 255.")
    if idle is None:
        goals.append(f"| an idle renderer uses < {IDLE_GOAL_PERCENT} % of a core over 10 s | no sample | not measured |")
    else:
        goals.append(f"| an idle renderer uses < {IDLE_GOAL_PERCENT} % of a core over 10 s | {idle:.3f} % "
                     f"| {verdict(idle < IDLE_GOAL_PERCENT)} |")
    for threads, (ours, here, ratio) in sorted((folder or {}).get("threads", {}).items()):
        goals.append(f"| a folder of {folder['count']} small drawings as thumbnails, {threads} host "
                     f"thread(s): through the DLL / in process (time) | {ratio:.2f}x "
                     f"({1000 * folder['count'] / ours:.0f} against {1000 * folder['count'] / here:.0f} files/s) "
                     "| no goal: reported |")
    if viewer is None:
        goals += [f"| viewer: wheel notch returns in <= {WHEEL_GOAL_MS} ms | no samples | not measured |",
                  f"| viewer: sharp picture <= {SHARP_GOAL}x lunasvg parse + render | no samples | not measured |"]
    else:
        goals += [f"| viewer: `SendMessageW(WM_MOUSEWHEEL)` returns in <= {WHEEL_GOAL_MS} ms, median over files "
                  f"| {viewer['wheel']:.2f} ms (p90 {viewer['wheel_p90']:.2f} ms) | {verdict(viewer['wheel'] <= WHEEL_GOAL_MS)} |",
                  f"| viewer: sharp picture painted <= {SHARP_GOAL}x lunasvg parse + render, median over files "
                  f"| {viewer['sharp']:.3f}x (p90 {viewer['sharp_p90']:.3f}x) | {verdict(viewer['sharp'] <= SHARP_GOAL)} |"]
        if viewer["wheel"] > WHEEL_GOAL_MS:
            waited = sum(1 for r in viewer["returns"] if r >= 50)
            notes.append(f"- Wheel notch: the median file's notch returns after {viewer['wheel']:.2f} ms; "
                         f"{waited} of {len(viewer['returns'])} files return after 50 ms or more. The "
                         "viewer waits up to 50 ms in the message for the render it asked for when the "
                         "window's last render says it will be done by then.")
        if viewer["sharp"] > SHARP_GOAL:
            notes.append(f"- Sharp picture: {viewer['sharp']:.3f}x lunasvg's parse + render, and "
                         f"{viewer['over_render']:.3f}x lunasvg's render alone from a kept parse. "
                         f"The parse is {viewer['parse_share']:.1%} of lunasvg's parse + render for the "
                         "median file, so keeping it can save no more than that: these files' time is "
                         "their drawing (filters, most of them), which a kept parse does not shorten.")
    if peak is not None:
        goals.append(f"| peak of an 8192x8192 render in the calling process below {PREVIOUS_PEAK_MIB} MiB "
                     f"| {peak / 2**20:.1f} MiB | {verdict(peak / 2**20 < PREVIOUS_PEAK_MIB)} |")
    else:
        goals.append("| peak of an 8192x8192 render | no sample | not measured |")
    labels = {"identical": "identical to lunasvg + exact formula"}
    compared, undrawn = identical
    for (phase, side), (same, total) in sorted(compared.items()):
        apart = f" ({undrawn[side]} drew no bitmap)" if undrawn.get(side) else ""
        goals.append(f"| every file drawn {labels[phase]} ({side}) | {same} of {total}{apart} "
                     f"| {verdict(same == total)} |")
    goals.append("")
    if notes:
        goals += ["Where a goal is not met:", ""] + notes + [""]
    goals += ["![charts](performance.png)", ""]

    with open(markdown, "w") as f:
        f.write("\n".join(lines + goals + body))
    chart(runs, boxes, folder, viewer, png)


if __name__ == "__main__":
    main(*sys.argv[1:5])
