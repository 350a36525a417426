"""Writes the fidelity report (Markdown, to stdout) from the tables of
run.sh: one line per drawing, "area/feature/name.svg<TAB>share", share being
the fraction of pixels within 10 of the reference. Arguments: the resvg
suite's tables before and after, the real-world files' tables (against
librsvg) before and after, and hand-written notes appended as they are.
A table may be missing."""
import os
import sys

MATCH = 0.99
AREAS = ["filters", "painting", "structure", "masking", "paint-servers", "shapes", "extra", "text"]


def read(path):
    if not os.path.exists(path):
        return {}
    shares = {}
    with open(path) as table:
        for line in table:
            name, share = line.rstrip("\n").split("\t")
            shares[name] = float(share)
    return shares


def area(name):
    parts = name.split("/")
    return parts[1] if parts[0] == "tests" else parts[0]


def cell(shares, names):
    if not shares:
        return "-"
    matched = sum(1 for n in names if shares.get(n, 0) >= MATCH)
    return f"{matched} / {len(names)} ({100 * matched / len(names):.1f} %)"


def main():
    before, after = read(sys.argv[1]), read(sys.argv[2])
    names = sorted(after or before)
    by_area = {a: [n for n in names if area(n) == a] for a in AREAS}
    print("# Fidelity against the resvg test suite\n")
    print("Every resvg drawing of the shared corpus with a reference PNG, drawn by the")
    print("built 64-bit plug-in (`ListGetPreviewBitmapW` under wine64) at its")
    print("reference's size and compared with the reference composited onto white. A")
    print("file matches when no channel differs by more than 10 on at least 99 % of its")
    print("pixels. `text` is drawn with the suite's fonts (Noto), which the test prefix")
    print("holds.")
    print("Regenerate with `tools/fidelity/run.sh` (`--before` records the first column).\n")
    print("| area | before | after |")
    print("|---|---|---|")
    for a in AREAS:
        if by_area[a]:
            print(f"| {a} | {cell(before, by_area[a])} | {cell(after, by_area[a])} |")
    non_text = [n for n in names if area(n) != "text"]
    print(f"| **all but text** | {cell(before, non_text)} | {cell(after, non_text)} |")
    print(f"| all | {cell(before, names)} | {cell(after, names)} |\n")
    shares = after or before
    print("## Files that do not match" + (" (after)" if after else " (before)") + "\n")
    print("Share of pixels within tolerance in brackets.\n")
    for a in AREAS:
        failing = [n for n in by_area[a] if shares.get(n, 0) < MATCH]
        if failing:
            print(f"**{a}** ({len(failing)}):\n")
            for n in failing:
                print(f"- `{n}` ({100 * shares.get(n, 0):.1f} %)")
            print()
    realworld(read(sys.argv[3]), read(sys.argv[4]))
    if os.path.exists(sys.argv[5]):
        with open(sys.argv[5]) as notes:
            print(notes.read(), end="")


def realworld(before, after):
    """The real-world files against librsvg: matches per folder, and those
    that disagree."""
    names = sorted(after or before)
    if not names:
        return
    folders = sorted({n.split("/")[1] for n in names})
    print("## Real-world files against librsvg\n")
    print("Each real-world drawing of the shared corpus fitted into a 256 x 256")
    print("thumbnail by the plug-in, and drawn by librsvg's `rsvg-convert` at the same")
    print("size onto white; the same judge. librsvg is a second renderer, not the truth:")
    print("the notes below say where it is the one that is wrong.\n")
    print("| folder | before | after |")
    print("|---|---|---|")
    for f in folders:
        in_folder = [n for n in names if n.split("/")[1] == f]
        print(f"| {f} | {cell(before, in_folder)} | {cell(after, in_folder)} |")
    print(f"| **all** | {cell(before, names)} | {cell(after, names)} |\n")
    shares = after or before
    failing = [n for n in names if shares.get(n, 0) < MATCH]
    if failing:
        print("Disagreeing" + (" (after)" if after else " (before)") + ":\n")
        for n in failing:
            print(f"- `{n}` ({100 * shares.get(n, 0):.1f} %)")
        print()


main()
