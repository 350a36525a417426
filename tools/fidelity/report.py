"""Writes the fidelity report (Markdown, to stdout) from the tables of
run.sh, one line per drawing, "name<TAB>share" (share: the judge's share of
good pixels; 0.99 or more passes):
- docs/fidelity-suite.tsv: the resvg suite against its references;
- docs/librsvg-suite.tsv: librsvg against the same references;
- docs/fidelity-realworld.tsv: the real files, ours against Chromium;
- docs/librsvg-realworld.tsv: the same files, librsvg against Chromium.
"after" is the tables as they are now; "before" the same tables as committed
at the revision given as the argument (HEAD when none is). Files that do
not pass are grouped by the first pattern of tools/fidelity/causes.tsv that
matches their name ("unexplained" when none does). The hand-written
docs/fidelity-notes.md follows as it is. A missing table is left out."""
import collections
import fnmatch
import os
import subprocess
import sys

PASS = 0.99
SUITE, SUITE_LIBRSVG = "docs/fidelity-suite.tsv", "docs/librsvg-suite.tsv"
OURS, LIBRSVG = "docs/fidelity-realworld.tsv", "docs/librsvg-realworld.tsv"
AREAS = ["filters", "structure", "painting", "paint-servers", "masking", "shapes", "extra", "text"]
UNEXPLAINED = ("unexplained", "ours")


def parse(text):
    shares = {}
    for line in text.splitlines():
        name, share = line.split("\t")
        shares[name] = float(share)
    return shares


def now(path):
    if not os.path.exists(path):
        return {}
    with open(path) as table:
        return parse(table.read())


def at(revision, path):
    shown = subprocess.run(["git", "show", f"{revision}:{path}"], capture_output=True, text=True)
    return parse(shown.stdout) if shown.returncode == 0 else {}


def read_causes(path):
    """(pattern, whose, cause) in the file's order; '#' starts a comment."""
    causes = []
    with open(path) as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                pattern, whose, cause = line.rstrip("\n").split("\t")
                causes.append((pattern, whose, cause))
    return causes


def cause_of(name, causes):
    for pattern, whose, cause in causes:
        if fnmatch.fnmatchcase(name, pattern):
            return cause, whose
    return UNEXPLAINED


def area(name):
    parts = name.split("/")
    return parts[1] if parts[0] == "tests" else parts[0]


def feature(name):
    parts = name.split("/")
    return "/".join(parts[1:3]) if parts[0] == "tests" else parts[0]


def cell(shares, names):
    present = [n for n in names if n in shares]
    if not present:
        return "-"
    passed = sum(1 for n in present if shares[n] >= PASS)
    return f"{passed} / {len(present)} ({100 * passed / len(present):.1f} %)"


def percent(shares, name):
    return f"{100 * shares[name]:.1f} %" if name in shares else "-"


def by_cause(failing, before, after, librsvg, causes):
    """The failing files grouped by cause, largest group first, each file
    with its share before and after, and librsvg's."""
    groups = collections.defaultdict(list)
    for n in failing:
        groups[cause_of(n, causes)].append(n)
    for (cause, whose), names in sorted(groups.items(), key=lambda g: (-len(g[1]), g[0])):
        agreeing = sum(1 for n in names if librsvg.get(n, 0) >= PASS)
        print(f"**{cause}** ({whose}; {len(names)}; librsvg matches {agreeing}):\n")
        for n in names:
            print(f"- `{n}` ({percent(before, n)} → {percent(after, n)}; librsvg {percent(librsvg, n)})")
        print()


def changed(before, after):
    """The files whose verdict changed between the two tables."""
    common = sorted(set(before) & set(after))
    gained = [n for n in common if before[n] < PASS <= after[n]]
    lost = [n for n in common if after[n] < PASS <= before[n]]
    for title, names in (("Now passing", gained), ("No longer passing", lost)):
        if names:
            print(f"{title} ({len(names)}): " + ", ".join(f"`{n}`" for n in names) + "\n")
    if not gained and not lost:
        print("No file changed its verdict.\n")


def suite(revision, causes):
    before, after, librsvg = at(revision, SUITE), now(SUITE), now(SUITE_LIBRSVG)
    if not after:
        return
    names = sorted(after)
    print("## The resvg suite\n")
    print("Every drawing of `resvg/tests` and `resvg/extra` in the shared corpus")
    print(f"({len(names):,} files), drawn by the built 64-bit plug-in")
    print("(`ListGetPreviewBitmapW` under wine64) at its reference's size, in the test")
    print("prefix with the suite's fonts (`resvg/fonts`) in its Windows font folder,")
    print("and compared with the reference PNG composited onto white. A file matches")
    print("when no channel differs by more than 10 on at least 99 % of its pixels.")
    print(f"\"before\" is the table committed at `{revision}`, \"after\" this run.")
    print("librsvg's `rsvg-convert`, drawing the same files at the same size with the")
    print("machine's fonts (not the suite's), is a second opinion: where it matches the")
    print("reference and ours does not, the fault is most likely ours.\n")
    print("| area | files | before | after | librsvg |")
    print("|---|---|---|---|---|")
    groups = [(a, [n for n in names if area(n) == a]) for a in AREAS]
    groups += [("**all but text**", [n for n in names if area(n) != "text"]), ("all", names)]
    for a, inside in groups:
        if inside:
            print(f"| {a} | {len(inside)} | {cell(before, inside)} | {cell(after, inside)} | "
                  f"{cell(librsvg, inside)} |")
    print()

    print("### Per feature\n")
    print("| feature | files | before | after | failing |")
    print("|---|---|---|---|---|")
    features = collections.defaultdict(list)
    for n in names:
        features[feature(n)].append(n)
    ordered = sorted(features, key=lambda f: (AREAS.index(area_of_feature(f)), f))
    for f in ordered:
        failing = sum(1 for n in features[f] if after[n] < PASS)
        print(f"| `{f}` | {len(features[f])} | {cell(before, features[f])} | "
              f"{cell(after, features[f])} | {failing} |")
    print()

    print("### The largest failing clusters\n")
    print("| feature | failing before | failing after |")
    print("|---|---|---|")

    def failing_in(shares, f):
        return sum(1 for n in features[f] if n in shares and shares[n] < PASS)

    largest = sorted(features, key=lambda f: (-failing_in(after, f), f))[:15]
    for f in largest:
        if failing_in(after, f):
            print(f"| `{f}` | {failing_in(before, f) if before else '-'} | {failing_in(after, f)} |")
    print()

    print("### Files that do not match, by cause\n")
    print("Causes from `tools/fidelity/causes.tsv`, and whose they are: ours to fix,")
    print("the reference's (shown wrong in the notes below) or ours by design. Each")
    print("file with its share of pixels within tolerance, before → after, and")
    print("librsvg's.\n")
    by_cause([n for n in names if after[n] < PASS], before, after, librsvg, causes)
    if before:
        print("### Verdicts that changed\n")
        changed(before, after)


def area_of_feature(f):
    return f.split("/")[0] if f.split("/")[0] in AREAS else "extra"


def realworld(revision, causes):
    before, after, librsvg = at(revision, OURS), now(OURS), now(LIBRSVG)
    if not after:
        return
    names = sorted(after)
    print("## Real files against Chromium\n")
    print(f"The corpus's real-world drawings (`realworld/`, `realworld2/`; {len(names)}")
    print("files) fitted into a 256 x 256 thumbnail by the plug-in, and drawn by")
    print("headless Chromium (Debian's `chromium`, GPU raster through SwiftShader) as")
    print("an `<img>` of the same size in a page on white; librsvg's `rsvg-convert`")
    print("draws them at the same size as a second opinion (there is no resvg here to")
    print("draw them). The plug-in draws in the report's own prefix, which holds the")
    print("Liberation fonts under the names Windows has (Arial, Times New Roman,")
    print("Courier New), as Chromium's fontconfig maps those names to them. The judge")
    print("is \"near\": a pixel is bad when either picture has a colour there that the")
    print("other has nowhere within 1 px (within 24 levels), and the 3 x 3 means there")
    print("also differ by more than 12; a file agrees when at most 1 % of its pixels")
    print(f"are bad. \"before\" is ours as committed at `{revision}`.\n")
    print("| folder | files | ours before | ours after | librsvg |")
    print("|---|---|---|---|---|")
    folders = sorted({"/".join(n.split("/")[:2]) for n in names})
    for f in folders:
        inside = [n for n in names if n.startswith(f + "/")]
        print(f"| `{f}` | {len(inside)} | {cell(before, inside)} | {cell(after, inside)} | "
              f"{cell(librsvg, inside)} |")
    print(f"| **all** | {len(names)} | {cell(before, names)} | {cell(after, names)} | "
          f"{cell(librsvg, names)} |\n")
    print("### Where ours disagrees with Chromium, by cause\n")
    print("Each file with its share of good pixels, before → after, and librsvg's.\n")
    groups = collections.defaultdict(list)
    for n in (n for n in names if after[n] < PASS):
        groups[cause_of(n, causes)].append(n)
    for (cause, whose), inside in sorted(groups.items(), key=lambda g: (-len(g[1]), g[0])):
        print(f"**{cause}** ({whose}; {len(inside)}):\n")
        for n in inside:
            print(f"- `{n}` ({percent(before, n)} → {percent(after, n)}; librsvg {percent(librsvg, n)})")
        print()
    if librsvg:
        failing = [n for n in names if librsvg.get(n, 0) < PASS]
        print(f"librsvg disagrees with Chromium on {len(failing)}: " +
              ", ".join(f"`{n}`" for n in failing) + "\n")
    if before:
        print("### Verdicts that changed\n")
        changed(before, after)


def main():
    revision = sys.argv[1] if len(sys.argv) > 1 else "HEAD"
    named = subprocess.run(["git", "rev-parse", "--short", revision], capture_output=True, text=True)
    if named.returncode == 0:
        revision = named.stdout.strip()
    causes = read_causes("tools/fidelity/causes.tsv")
    print("# Fidelity\n")
    print("How closely the plug-in draws the shared corpus (`../shared/corpus`).")
    print("Written by `tools/fidelity/run.sh` (which says how); the notes at the end")
    print("are written by hand.\n")
    suite(revision, causes)
    realworld(revision, causes)
    with open("docs/fidelity-notes.md") as notes:
        print(notes.read(), end="")


main()
