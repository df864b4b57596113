#!/usr/bin/python3
"""The table of medians that scripts/bench prints after several rounds.

    medians.py TABLE...

Each TABLE is the table of one round, as scripts/bench writes it: rows of
"| figure | measured unit | reference unit | ratio | goal | met |". Prints, for
each figure, the medians of the measured value, of the reference and of
their ratio, the ratio's range across the rounds, and whether the median
meets the goal; a figure missing from a round, or not a number there, shows
as missing.
"""
import statistics
import sys

figures = {}
for path in sys.argv[1:]:
    seen = set()
    for line in open(path):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[0] not in seen:
            seen.add(cells[0])
            figures.setdefault(cells[0], []).append(cells)

print("| %-46s | %14s | %14s | %5s | %11s | %7s | %-3s |" % ("Figure", "Measured", "Reference", "Ratio", "Range",
                                                                "Goal", "Met"))
print("|%s|%s|%s|%s|%s|%s|%s|" % ("-" * 48, "-" * 16, "-" * 16, "-" * 7, "-" * 13, "-" * 9, "-" * 5))
for figure, runs in figures.items():
    try:
        if len(runs) != len(sys.argv) - 1:
            raise ValueError
        measured = [float(r[1].split()[0]) for r in runs]
        reference = [float(r[2].split()[0]) for r in runs]
        ratios = [m / r for m, r in zip(measured, reference)]
    except (ValueError, IndexError, ZeroDivisionError):
        print("| %-46s | %14s | %14s | %5s | %11s | %7s | %-3s |" % (figure, "missing", "missing", "-", "-", "-", "NO"))
        continue
    unit = runs[0][1].split()[1]
    ratio = statistics.median(ratios)
    goal = runs[0][4]
    met = "-" if goal == "-" else ("yes" if ratio <= float(goal.split()[1]) else "NO")
    print("| %-46s | %10.4g %-3s | %10.4g %-3s | %5.2f | %5.2f-%-5.2f | %7s | %-3s |" % (
        figure, statistics.median(measured), unit, statistics.median(reference), unit, ratio, min(ratios),
        max(ratios), goal, met))
