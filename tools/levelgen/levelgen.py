#!/usr/bin/env python3
"""Writes assets/levels/NN.json from the hand-placed layouts in layouts.py.

Usage: tools/levelgen/levelgen.py [--game PATH] [levels-dir]   (default: assets/levels)
Each level keeps the solver's plan (its "plan": the layout it was solved for and one heading a
shot) from plans.json beside this script; with --game (a built ricochet-paint) the levels are
solved afresh by that game's --solve-levels and plans.json is rewritten. Then run
`ricochet-paint --check-levels` (tools/level_check): it solves every level and fails when a par
or a plan here is out of date."""

import json
import os
import subprocess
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


PLANS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plans.json")


def read_plans():
    """The kept plans by level name: {"layout": ..., "headings": [...]}."""
    if not os.path.exists(PLANS):
        return {}
    with open(PLANS) as f:
        return json.load(f)


def solve(game, out_dir, titles):
    """The plans that `game --solve-levels` finds for the files in out_dir, by level name."""
    env = dict(os.environ, RP_ASSETS_DIR=os.path.dirname(os.path.abspath(out_dir)))
    run = subprocess.run([game, "--solve-levels"], env=env, capture_output=True, text=True,
                         timeout=600)
    plans = {}
    for line in run.stdout.splitlines():
        answer = json.loads(line)
        number = int(os.path.basename(answer["file"]).split(".")[0])
        plans[titles[number]] = {"layout": answer["layout"], "headings": answer["headings"]}
    if run.returncode != 0 or len(plans) != len(titles):
        sys.exit("the game solved %d of %d levels:\n%s" % (len(plans), len(titles), run.stderr))
    return plans


def build(number, entry, plan=None):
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
        **({"plan": {"layout": plan["layout"], "headings": plan["headings"]}} if plan else {}),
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
    head = ["title", "shots", "par", "plan", "colors"]
    for key in (k for k in head if k in level):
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


def write_levels(out_dir, by_name, plans):
    seen = {}
    for n, entry in enumerate((by_name[name] for name in RAMP), 1):
        level = build(n, entry, plans.get(entry["name"]))
        sig = signature(level)
        if sig in seen:
            sys.exit("level %d \"%s\" repeats level %d's layout" % (n, entry["name"], seen[sig]))
        seen[sig] = n
        with open(os.path.join(out_dir, "%02d.json" % n), "w") as f:
            f.write(dump(level))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    game = None
    if args[:1] == ["--game"]:
        if len(args) < 2:
            sys.exit("--game needs the path of a built ricochet-paint")
        game, args = args[1], args[2:]
    out_dir = args[0] if args else os.path.join(here, "..", "..", "assets", "levels")
    by_name = {entry["name"]: entry for entry in LEVELS}
    if sorted(by_name) != sorted(RAMP) or len(RAMP) != len(LEVELS):
        sys.exit("RAMP must name every layout once")
    plans = read_plans()
    write_levels(out_dir, by_name, plans)
    if game:
        plans = solve(game, out_dir, {n: name for n, name in enumerate(RAMP, 1)})
        with open(PLANS, "w") as f:
            json.dump(plans, f, indent=1, sort_keys=True)
            f.write("\n")
        write_levels(out_dir, by_name, plans)
    print("wrote %d levels to %s" % (len(LEVELS), os.path.normpath(out_dir)))


if __name__ == "__main__":
    main()
