"""Table of the scaling families for docs/robustness.md.

families.py --names            the family names, from tests/common/scaling_families.cpp
families.py SAMPLES DOC        replaces the table between the markers in DOC

The growth exponent is the least-squares slope of log(value) against
log(scale) over the five members: 1 is linear, 2 quadratic; a family that the
budget refuses at every size costs about the same at every size (near 0).
"""
import math
import re
import sys

BEGIN = "<!-- family table begin -->"
END = "<!-- family table end -->"


def names():
    with open("tests/common/scaling_families.cpp") as source:
        return re.findall(r'^\s*\{"([a-z0-9-]+)", "\.svgz?"', source.read(), re.M)


def slope(points):
    points = [(math.log(s), math.log(max(v, 1e-3))) for s, v in points]
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    num = sum((x - mean_x) * (y - mean_y) for x, y in points)
    den = sum((x - mean_x) ** 2 for x, _ in points)
    return num / den


def table(samples):
    rows = {}
    for line in open(samples):
        family, scale, size, outcome, seconds, peak = line.rstrip("\n").split("\t")
        rows.setdefault(family, []).append((int(scale), int(size), outcome, float(seconds), float(peak)))
    lines = ["| family | 1x | 2x | 4x | 8x | 16x | time exponent | memory exponent |",
             "|---|---|---|---|---|---|---|---|"]
    for family, members in rows.items():
        members.sort()
        cells = ["%s %.2f s %.0f MB" % ("drawn" if o == "drawn" else "**refused**", t, p)
                 for _, _, o, t, p in members]
        time_exp = slope([(s, t) for s, _, _, t, _ in members])
        memory_exp = slope([(s, max(p, 1.0)) for s, _, _, _, p in members])
        sizes = "%s to %s bytes" % (members[0][1], members[-1][1])
        lines.append("| %s (%s) | %s | %.2f | %.2f |" % (family, sizes, " | ".join(cells), time_exp, memory_exp))
    return "\n".join(lines)


def main():
    if sys.argv[1:] == ["--names"]:
        print("\n".join(names()))
        return
    samples, doc = sys.argv[1:3]
    text = open(doc).read()
    start, end = text.index(BEGIN) + len(BEGIN), text.index(END)
    open(doc, "w").write(text[:start] + "\n" + table(samples) + "\n" + text[end:])


main()
