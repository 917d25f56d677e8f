#!/usr/bin/env python3
"""Writes assets/levels/NN.json from the hand-placed layouts in layouts.py.

Usage: tools/levelgen/levelgen.py [levels-dir]   (default: assets/levels)
Then run `ricochet-paint --check-levels` (tools/level_check): it solves every level and fails
when a par here is out of date."""

import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the layouts

from arena import usual_walls, box, cyl
from colors import difference
from layouts import LEVELS, RAMP
from themes import THEMES


def decorations(theme):
    gems = theme["targets"]
    out = []
    for side, x in (("Left", -0.7), ("Right", 0.7)):
        out.append({"name": side + " Post", "shape": "cylinder", "position": [x, 0.1, 0.9],
                    "size": [0.08, 0.2, 0.08], "color": theme["walls"]})
        out.append({"name": side + " Gem", "shape": "box", "position": [x, 0.27, 0.9],
                    "size": [0.09, 0.09, 0.09], "color": gems[0 if x < 0 else 1],
                    "spin": [0, 90 if x < 0 else -90, 30]})
    return out


# Shots granted beyond par by place in the ramp (the level check allows at most 3 up to level
# 10, 2 up to 25 and 1 after that): up to level 8, 3; to 25, 2; to 40, 1; then none.
SPARE = [(8, 3), (25, 2), (40, 1), (51, 0)]


def spare_shots(number):
    return next(spare for last, spare in SPARE if number <= last)


def build(number, entry):
    theme = THEMES[entry["theme"]]
    walls, spots = entry["build"]()
    targets = []
    for i, spot in enumerate(spots):
        shape = spot[2] if len(spot) > 2 else entry["shape"]
        make = cyl if shape == "cylinder" else box
        targets.append(make(spot[0], spot[1], theme["targets"][i % len(theme["targets"])]))
    return {
        "title": entry["name"],
        "shots": entry["shots"] or entry["par"] + spare_shots(number),
        "par": entry["par"],
        "colors": {"walls": theme["walls"], "floor": theme["floor"], "paint": theme["paint"]},
        "arena": {
            "walls": usual_walls() + walls,
            "start": {"center": [0, 0.05, -0.6], "size": [1.0, 0.1, 0.3]},
            "floor": {"center": [0, -0.028, 0.15], "size": [1.1, 0.05, 1.9]},
        },
        "targets": targets,
        "decorations": decorations(theme),
    }


def signature(level):
    """The layout up to a mirror or a shift: to tell two levels apart."""
    points = [(t["position"][0], t["position"][2]) for t in level["targets"]]
    points += [(w["center"][0], w["center"][2]) for w in level["arena"]["walls"][4:]]
    cx = sum(p[0] for p in points) / len(points)
    cz = sum(p[1] for p in points) / len(points)
    shapes = []
    for mirror in (1, -1):
        shapes.append(tuple(sorted((round(mirror * (x - cx), 2), round(z - cz, 2))
                                   for x, z in points)))
    return min(shapes)


def dump(level):
    """One JSON object per line for walls, targets and decorations, as the files were written."""
    lines = ["{"]
    head = ["title", "shots", "par", "colors"]
    for key in head:
        lines.append("  %s: %s," % (json.dumps(key), json.dumps(level[key])))
    lines.append('  "arena": {')
    lines.append('    "walls": [')
    walls = level["arena"]["walls"]
    lines += ["      %s%s" % (json.dumps(w), "," if i + 1 < len(walls) else "")
              for i, w in enumerate(walls)]
    lines.append("    ],")
    lines.append('    "start": %s,' % json.dumps(level["arena"]["start"]))
    lines.append('    "floor": %s' % json.dumps(level["arena"]["floor"]))
    lines.append("  },")
    for key, last in (("targets", False), ("decorations", True)):
        items = level[key]
        lines.append('  "%s": [' % key)
        lines += ["    %s%s" % (json.dumps(t), "," if i + 1 < len(items) else "")
                  for i, t in enumerate(items)]
        lines.append("  ]" + ("" if last else ","))
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets",
                                                                  "levels")
    by_name = {entry["name"]: entry for entry in LEVELS}
    if sorted(by_name) != sorted(RAMP) or len(RAMP) != len(LEVELS):
        sys.exit("RAMP must name every layout once")
    seen = {}
    for n, entry in enumerate((by_name[name] for name in RAMP), 1):
        level = build(n, entry)
        sig = signature(level)
        if sig in seen:
            sys.exit("level %d \"%s\" repeats level %d's layout" % (n, entry["name"], seen[sig]))
        seen[sig] = n
        with open(os.path.join(out_dir, "%02d.json" % n), "w") as f:
            f.write(dump(level))
    print("wrote %d levels to %s" % (len(LEVELS), os.path.normpath(out_dir)))


if __name__ == "__main__":
    main()
