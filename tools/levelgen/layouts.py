"""The 51 levels, in the order they are played: a tutorial stretch, then variety, then
challenge. Each layout is hand-placed with the helpers of arena.py; `par` is the level
solver's fewest shots (the level check fails when it changes without this file saying so);
levelgen.py grants shots beyond it by the level's place in the ramp."""

import math

from arena import grid, line, on_path, post, ring, segment_wall, wall

LEVELS = []

# The order of play. After the tutorial come three stretches that grant 2, then 1, then no
# shot beyond par (levelgen.py); within each the levels run from the most forgiving to the
# least, by how many first headings still let the shots granted clear it (the level check's
# open@shots).
RAMP = [
    # Tutorial: straight shots, then one bank.
    "First Splash", "Slight Turn", "First Bank", "Fork in the Road", "Off the Wall",
    "Side to Side", "Two Banks", "Far Row",
    # Variety, two shots to spare.
    "Big Burst", "Lantern", "Checkerboard", "Prism", "Pinball", "Starburst", "Angled Mirror",
    "The Wedge", "Funnel", "Hidden Nook", "Diamond", "Four Corners", "Zigzag", "Side Pockets",
    "Needle", "Vault", "Eye of the Needle",
    # One to spare.
    "Paint Storm", "Ring Around", "Spiral", "Back Alley", "Crown Jewels", "Crosswalls",
    "Corridor", "Arrowhead", "Shelves", "Comb", "Trapdoor", "Twin Vaults", "Staggered Shelves",
    "Mirror Maze", "Labyrinth",
    # Challenge: par and nothing more.
    "Lattice", "Cathedral", "Chamfers", "Twin Diamonds", "Hourglass", "Double Gap", "Bunker",
    "Gauntlet", "Tight Squeeze", "Storm Front", "Keyhole",
]


def level(name, theme, par, shape="box", shots=None):
    """`shots` grants a number of its own instead of the ramp's."""
    def register(build):
        LEVELS.append({"name": name, "theme": theme, "par": par, "shape": shape,
                       "shots": shots, "build": build})
        return build
    return register


# --- Tutorial: straight shots, then one bank -------------------------------------------

@level("First Splash", "cream", 2, shots=3)
def _():
    return [], [(0, 0.0), (0, 0.25), (0, 0.5), (0, 0.75), (-0.3, 0.45, "cylinder"),
                (0.3, 0.45, "cylinder")]


@level("Slight Turn", "navy", 1)
def _():
    return [], on_path(14, [(0, f) for f in (0.3, 0.5, 0.7, 0.88)])


@level("First Bank", "lilac", 1, "cylinder")
def _():
    return [], on_path(40, [(1, 0.3), (1, 0.5), (1, 0.7)]) + [(-0.4, -0.25), (0.25, 0.75)]


@level("Fork in the Road", "ice", 1, "cylinder")
def _():
    return [], on_path(-22, [(0, 0.35), (0, 0.55), (0, 0.75)]) + \
        on_path(22, [(0, 0.45), (0, 0.75)])


@level("Off the Wall", "mint", 1, "cylinder")
def _():
    return [], on_path(-50, [(1, 0.2), (1, 0.5), (1, 0.8), (2, 0.4)])


@level("Side to Side", "sand", 1)
def _():
    return [], on_path(62, [(0, 0.7), (1, 0.5), (2, 0.5), (3, 0.5)])


@level("Two Banks", "deep", 1)
def _():
    return [], on_path(33, [(1, 0.45), (1, 0.7)]) + on_path(-57, [(1, 0.3), (2, 0.6)])


@level("Far Row", "grape", 1, "cylinder")
def _():
    return [], line((-0.36, 0.85), (0.36, 0.85), 5)


# --- Variety ---------------------------------------------------------------------------

@level("Diamond", "cream", 1)
def _():
    walls = [post("Diamond", 0, 0.35, 0.16)]
    return walls, [(0, 0.1), (-0.25, 0.35), (0.25, 0.35), (0, 0.62), (-0.3, 0.8), (0.3, 0.8)]


@level("Side Pockets", "navy", 2, "cylinder")
def _():
    walls = [wall("Left Pocket", -0.39, 0.25, 0.22), wall("Right Pocket", 0.39, 0.55, 0.22)]
    return walls, [(-0.42, 0.38), (-0.42, 0.12), (0.42, 0.68), (0.42, 0.42), (0, 0.9), (0, 0.5)]


@level("Shelves", "ice", 2)
def _():
    walls = [wall("Left Shelf", -0.3, 0.15, 0.4), wall("Right Shelf", 0.3, 0.6, 0.4)]
    return walls, [(-0.3, 0.3), (-0.15, 0.42), (0.3, 0.45), (0.15, 0.3), (-0.3, 0.85),
                   (0.3, 0.85), (0.0, 0.0), (0.3, -0.2), (-0.3, -0.2)]


@level("Chamfers", "lilac", 2, "cylinder")
def _():
    walls = [wall("Far Left Corner", -0.42, 0.95, 0.3, rotation=-45),
             wall("Far Right Corner", 0.42, 0.95, 0.3, rotation=45),
             post("Left Post", -0.2, 0.45), post("Right Post", 0.2, 0.45)]
    return walls, [(-0.2, 0.65), (0.2, 0.65), (-0.2, 0.25), (0.2, 0.25), (0, 0.8),
                   (0, 0.1), (-0.4, 0.45), (0.4, 0.45), (-0.35, 0.0), (0.35, 0.0)]


@level("Ring Around", "mint", 2, "cylinder")
def _():
    return [], ring(0, 0.35, 0.32, 12)


@level("Corridor", "sand", 2)
def _():
    walls = [wall("Corridor Left", -0.16, 0.45, 0.7, rotation=90),
             wall("Corridor Right", 0.16, 0.45, 0.7, rotation=90)]
    return walls, [(0, 0.2), (0, 0.45), (0, 0.7), (-0.35, 0.3), (-0.35, 0.65), (0.35, 0.3),
                   (0.35, 0.65)]


@level("Angled Mirror", "deep", 1)
def _():
    walls = [wall("Mirror", 0.1, 0.5, 0.45, rotation=30)]
    return walls, [(-0.3, 0.35), (-0.3, 0.65), (0.35, 0.85), (0.38, 0.2), (-0.1, 0.88),
                   (0.0, 0.05), (0.35, 0.55)]


@level("Big Burst", "grape", 2)
def _():
    return [], grid(-0.36, 0.36, 0.05, 0.85, 5, 6)


@level("Twin Diamonds", "cream", 2, "cylinder")
def _():
    walls = [post("Left Diamond", -0.22, 0.45, 0.14), post("Right Diamond", 0.22, 0.45, 0.14)]
    return walls, [(-0.22, 0.65), (0.22, 0.65), (-0.22, 0.25), (0.22, 0.25), (0, 0.45),
                   (-0.42, 0.45), (0.42, 0.45), (0, 0.85)]


@level("Funnel", "navy", 3)
def _():
    walls = [segment_wall("Funnel Left", (-0.48, 0.75), (-0.12, 0.35)),
             segment_wall("Funnel Right", (0.48, 0.75), (0.12, 0.35))]
    return walls, [(0, 0.25), (0, 0.5), (0, 0.75), (-0.35, 0.9), (0.35, 0.9), (-0.38, 0.35),
                   (0.38, 0.35), (0, 0.0)]


@level("Checkerboard", "ice", 2)
def _():
    return [], [(x, z) for (x, z) in grid(-0.4, 0.4, -0.2, 0.9, 7, 7)
                if round((x + 0.4) / 0.1333 + (z + 0.2) / 0.1833) % 2 == 0]


@level("Comb", "lilac", 2, "cylinder")
def _():
    walls = [wall("Tooth %d" % (i + 1), x, 0.85, 0.36, rotation=90)
             for i, x in enumerate((-0.25, 0, 0.25))]
    return walls, [(-0.38, 0.85), (-0.125, 0.85), (0.125, 0.85), (0.38, 0.85), (-0.25, 0.5),
                   (0.25, 0.5), (0, 0.4)]


@level("Spiral", "mint", 2, "cylinder")
def _():
    pts = []
    for i in range(14):
        a = math.radians(i * 55)
        rad = 0.1 + i * 0.026
        pts.append((rad * math.sin(a), 0.4 + rad * math.cos(a)))
    return [], pts


@level("Staggered Shelves", "sand", 1)
def _():
    walls = [wall("Shelf 1", -0.25, -0.05, 0.3), wall("Shelf 2", 0.25, 0.3, 0.3),
             wall("Shelf 3", -0.25, 0.65, 0.3)]
    return walls, [(-0.25, 0.08), (0.25, 0.43), (-0.25, 0.78), (0.25, 0.05), (-0.25, 0.45),
                   (0.25, 0.8), (0.0, 0.95), (0.4, -0.25)]


@level("Back Alley", "deep", 2, "cylinder")
def _():
    walls = [wall("Awning", 0, 0.1, 0.5)]
    return walls, [(-0.4, -0.35), (0.4, -0.35), (-0.4, -0.1), (0.4, -0.1), (0, -0.2),
                   (-0.2, 0.0), (0.2, 0.0), (0, 0.6)]


@level("Lantern", "grape", 1)
def _():
    walls = [post("Lantern", 0, 0.45, 0.2)]
    return walls, ring(0, 0.45, 0.26, 10, 18)


@level("Trapdoor", "cream", 1)
def _():
    walls = [wall("Door Left", -0.3, 0.35, 0.4), wall("Door Right", 0.32, 0.35, 0.36)]
    return walls, [(-0.3, 0.6), (0.3, 0.6), (0, 0.85), (-0.35, 0.9), (0.35, 0.9), (0.05, 0.5),
                   (-0.3, 0.1), (0.3, 0.1)]


@level("Crosswalls", "navy", 2, "cylinder")
def _():
    walls = [wall("Cross Bar", 0, 0.4, 0.36), wall("Cross Post", 0, 0.4, 0.36, rotation=90)]
    return walls, [(-0.12, 0.28), (0.12, 0.28), (-0.12, 0.52), (0.12, 0.52), (-0.4, 0.4),
                   (0.4, 0.4), (0, 0.8), (0, 0.0)]


@level("Starburst", "ice", 2, "cylinder")
def _():
    # A centre and eight rays of three.
    rays = [ring(0, 0.45, radius, 8) for radius in (0.14, 0.28, 0.42)]
    pts = [(0, 0.45)]
    for k in range(8):
        pts += [ray[k] for ray in rays]
    return [], [p for p in pts if -0.46 < p[0] < 0.46 and -0.35 < p[1] < 1.0]


@level("Hourglass", "lilac", 3)
def _():
    walls = [segment_wall("Upper Left", (-0.48, 0.85), (-0.1, 0.45)),
             segment_wall("Upper Right", (0.48, 0.85), (0.1, 0.45)),
             segment_wall("Lower Left", (-0.48, 0.05), (-0.1, 0.45)),
             segment_wall("Lower Right", (0.48, 0.05), (0.1, 0.45))]
    return walls, [(0, 0.3), (0, 0.6), (0, 0.9), (-0.4, 0.45), (0.4, 0.45), (0, 0.0),
                   (-0.3, 0.45), (0.3, 0.45)]


@level("Hidden Nook", "mint", 1, "cylinder")
def _():
    walls = [wall("Nook Roof", 0.3, 0.55, 0.36), wall("Nook Side", 0.14, 0.7, 0.26, rotation=90)]
    return walls, [(0.36, 0.68), (0.36, 0.82), (-0.3, 0.3), (-0.3, 0.7), (0.3, 0.2),
                   (0.0, 0.3)]


@level("Zigzag", "sand", 2)
def _():
    walls = [wall("Zig", -0.25, 0.15, 0.5, rotation=-20), wall("Zag", 0.25, 0.55, 0.5, rotation=20)]
    return walls, [(0.3, 0.0), (0.1, 0.3), (-0.3, 0.45), (-0.1, 0.7), (0.3, 0.9), (-0.35, 0.9),
                   (-0.35, -0.1), (0.35, 0.3)]


@level("Paint Storm", "deep", 2)
def _():
    return [], grid(-0.4, 0.4, -0.25, 0.95, 6, 10)


# --- Challenge -------------------------------------------------------------------------

@level("Needle", "grape", 2)
def _():
    walls = [wall("Barrier Left", -0.29, 0.45, 0.42), wall("Barrier Right", 0.29, 0.45, 0.42)]
    return walls, [(-0.3, 0.7), (0, 0.7), (0.3, 0.7), (-0.15, 0.9), (0.15, 0.9), (0, 0.2),
                   (-0.42, 0.32), (0.42, 0.32), (-0.42, 0.95), (0.42, 0.95)]


@level("Vault", "cream", 2, "cylinder")
def _():
    walls = [wall("Vault Back", 0, 0.85, 0.4), wall("Vault Left", -0.2, 0.65, 0.4, rotation=90),
             wall("Vault Right", 0.2, 0.65, 0.4, rotation=90), wall("Vault Lid", 0.09, 0.45, 0.18)]
    return walls, [(-0.08, 0.6), (0.08, 0.72), (-0.08, 0.75), (-0.36, 0.5), (0.36, 0.5),
                   (-0.36, 0.97), (0.36, 0.97), (0.3, -0.3)]


@level("Double Gap", "navy", 2)
def _():
    walls = [wall("Low Left", -0.2, 0.2, 0.6), wall("High Right", 0.2, 0.6, 0.6)]
    return walls, [(0.35, 0.4), (-0.35, 0.85), (0, 0.9), (-0.3, 0.4), (0.3, 0.0),
                   (-0.1, 0.4), (0.15, 0.4), (-0.43, 0.08), (0.43, 0.75), (-0.15, -0.3)]


@level("Mirror Maze", "ice", 3, "cylinder")
def _():
    walls = [wall("Mirror 1", -0.25, 0.15, 0.3, rotation=45),
             wall("Mirror 2", 0.25, 0.3, 0.3, rotation=-45),
             wall("Mirror 3", -0.2, 0.7, 0.3, rotation=-30),
             wall("Mirror 4", 0.25, 0.8, 0.25, rotation=60)]
    return walls, [(0, 0.2), (0, 0.5), (-0.4, 0.45), (0.4, 0.55), (0, 0.9), (-0.4, 0.9),
                   (0.4, 0.05), (-0.43, -0.05), (0.42, 0.97), (0.05, 0.7)]


@level("Keyhole", "lilac", 2)
def _():
    walls = [wall("Key Left", -0.3, 0.5, 0.4), wall("Key Right", 0.3, 0.5, 0.4),
             post("Key Bit", 0, 0.75, 0.12)]
    return walls, [(-0.25, 0.75), (0.25, 0.75), (0, 0.95), (-0.4, 0.92), (0.4, 0.92),
                   (0, 0.3), (-0.3, 0.35), (0.3, 0.35), (-0.42, -0.3), (0.42, -0.3)]


@level("Pinball", "mint", 2, "cylinder")
def _():
    walls = [post("Bumper %d" % (i + 1), x, z, 0.1)
             for i, (x, z) in enumerate([(-0.25, 0.2), (0.25, 0.2), (0, 0.45), (-0.25, 0.7),
                                         (0.25, 0.7)])]
    return walls, [(0, 0.2), (-0.25, 0.45), (0.25, 0.45), (0, 0.7), (-0.4, 0.9), (0.4, 0.9),
                   (0, 0.92), (-0.4, 0.05), (0.4, 0.05), (-0.25, -0.05), (0.25, -0.05)]


@level("Gauntlet", "sand", 2)
def _():
    walls = [wall("Gate 1", -0.3, 0.0, 0.4), wall("Gate 2", 0.3, 0.3, 0.4),
             wall("Gate 3", -0.3, 0.6, 0.4), wall("Gate 4", 0.3, 0.85, 0.4)]
    return walls, [(0.3, 0.15), (-0.3, 0.45), (0.3, 0.72), (-0.3, 0.95), (0.0, -0.25),
                   (0.35, -0.2), (-0.3, 0.15), (0.3, 0.45), (-0.3, 0.75), (0.3, 0.97)]


@level("Four Corners", "deep", 4, "cylinder")
def _():
    walls = [segment_wall("Corner NW", (-0.5, 0.75), (-0.2, 1.05)),
             segment_wall("Corner NE", (0.5, 0.75), (0.2, 1.05)),
             segment_wall("Corner SW", (-0.5, -0.1), (-0.25, -0.45)),
             segment_wall("Corner SE", (0.5, -0.1), (0.25, -0.45))]
    return walls, [(-0.22, 0.93), (0.22, 0.93), (-0.44, -0.38), (0.44, -0.38), (0, 0.5),
                   (-0.3, 0.7), (0.3, 0.7), (-0.3, 0.0), (0.3, 0.0)]


@level("Bunker", "grape", 2)
def _():
    walls = [wall("Bunker Roof", 0, 0.45, 0.5), wall("Bunker Left", -0.25, 0.6, 0.3, rotation=90),
             wall("Bunker Right", 0.25, 0.6, 0.3, rotation=90)]
    return walls, [(-0.1, 0.6), (0.1, 0.6), (0, 0.72), (-0.4, 0.3), (0.4, 0.3),
                   (-0.4, 0.95), (0.4, 0.95), (0, 0.95), (-0.15, 0.25), (0.15, 0.25)]


@level("Lattice", "cream", 2, "cylinder")
def _():
    walls = [post("Lattice %d" % (i + 1), x, z, 0.08)
             for i, (x, z) in enumerate(grid(-0.3, 0.3, 0.15, 0.75, 3, 3))]
    return walls, [(x, z) for (x, z) in grid(-0.15, 0.15, 0.3, 0.6, 2, 2)] + \
        [(-0.43, 0.45), (0.43, 0.45), (0, 0.9), (0, 0.0), (-0.43, 0.95), (0.43, -0.05),
         (-0.15, 0.9), (0.15, 0.0)]


@level("Arrowhead", "navy", 2)
def _():
    walls = [segment_wall("Arrow Left", (-0.3, 0.35), (0, 0.65)),
             segment_wall("Arrow Right", (0.3, 0.35), (0, 0.65))]
    return walls, [(0, 0.45), (-0.12, 0.33), (0.12, 0.33), (0, 0.85), (-0.4, 0.7), (0.4, 0.7),
                   (-0.43, 0.2), (0.43, 0.2), (-0.2, 0.95), (0.2, 0.95)]


@level("Tight Squeeze", "ice", 2)
def _():
    walls = [wall("Squeeze Left", -0.27, 0.55, 0.46), wall("Squeeze Right", 0.29, 0.55, 0.42)]
    return walls, [(-0.3, 0.8), (0.3, 0.8), (0, 0.95), (-0.3, 0.25), (0.3, 0.25),
                   (-0.43, 0.97), (0.43, 0.68), (-0.43, 0.42), (0.1, 0.42)]


@level("The Wedge", "lilac", 2, "cylinder")
def _():
    walls = [segment_wall("Wedge", (-0.5, 0.95), (0.1, 0.35))]
    return walls, [(-0.38, 0.55), (-0.25, 0.4), (-0.4, 0.3), (0.3, 0.8), (0.35, 0.4),
                   (0.1, 0.9), (-0.44, 0.75), (0.43, 0.97), (-0.1, 0.2), (0.43, -0.3)]


@level("Prism", "mint", 3)
def _():
    walls = [segment_wall("Prism Left", (-0.2, 0.3), (0, 0.65)),
             segment_wall("Prism Right", (0.2, 0.3), (0, 0.65)),
             wall("Prism Base", 0, 0.3, 0.4)]
    return walls, [(0, 0.8), (-0.3, 0.6), (0.3, 0.6), (-0.35, 0.15), (0.35, 0.15), (0, 0.1),
                   (-0.43, 0.97), (0.43, 0.97), (0, 0.45)]


@level("Twin Vaults", "sand", 2, "cylinder")
def _():
    walls = [wall("West Roof", -0.3, 0.5, 0.36), wall("West Wall", -0.14, 0.7, 0.36, rotation=90),
             wall("East Roof", 0.3, 0.7, 0.36), wall("East Wall", 0.14, 0.85, 0.26, rotation=90)]
    return walls, [(-0.35, 0.7), (0.36, 0.86), (0, 0.55), (0.3, 0.3), (-0.3, 0.2),
                   (-0.38, 0.85), (0.4, 0.97), (-0.43, 0.35), (0.43, 0.55), (0, 0.95)]


@level("Labyrinth", "deep", 2)
def _():
    walls = [wall("Maze 1", -0.15, 0.05, 0.7), wall("Maze 2", 0.15, 0.35, 0.7),
             wall("Maze 3", -0.15, 0.65, 0.7)]
    return walls, [(0.3, 0.2), (-0.3, 0.5), (0.3, 0.8), (-0.35, -0.2), (0.0, 0.95),
                   (-0.35, 0.2), (0.43, 0.5), (-0.1, 0.82), (0.43, -0.1), (-0.3, 0.97)]


@level("Storm Front", "grape", 2)
def _():
    walls = [wall("Front", 0, 0.3, 0.3)]
    return walls, [p for p in grid(-0.42, 0.42, -0.3, 0.95, 7, 9)
                   if not (abs(p[0]) < 0.22 and abs(p[1] - 0.3) < 0.1)]


@level("Eye of the Needle", "cream", 2, "cylinder")
def _():
    walls = [wall("Needle Left", -0.28, 0.6, 0.44), wall("Needle Right", 0.28, 0.6, 0.44),
             post("Needle Eye", 0, 0.3, 0.1)]
    return walls, [(0, 0.85), (-0.3, 0.85), (0.3, 0.85), (-0.3, 0.35), (0.3, 0.35),
                   (-0.43, 0.97), (0.43, 0.97), (-0.43, 0.72), (0.43, 0.72), (0, 0.12)]


@level("Cathedral", "navy", 3)
def _():
    walls = [wall("Nave Left", -0.2, 0.5, 0.6, rotation=90),
             wall("Nave Right", 0.2, 0.5, 0.6, rotation=90),
             segment_wall("Apse Left", (-0.2, 0.8), (0, 0.95)),
             segment_wall("Apse Right", (0.2, 0.8), (0, 0.95)),
             post("Altar", 0, 0.45, 0.1)]
    return walls, [(0, 0.7), (0, 0.25), (-0.38, 0.6), (0.38, 0.6), (-0.38, 0.95), (0.38, 0.95),
                   (-0.38, 0.1), (0.38, 0.1), (-0.1, 0.55), (0.1, 0.35), (-0.43, 0.35),
                   (0.43, 0.35)]


@level("Crown Jewels", "ice", 2)
def _():
    walls = [post("Finale Diamond", 0, 0.5, 0.16), wall("Finale Left", -0.32, 0.25, 0.3),
             wall("Finale Right", 0.32, 0.75, 0.3), wall("Finale Mirror", -0.3, 0.8, 0.25,
                                                          rotation=30)]
    return walls, [(0, 0.75), (0, 0.25), (-0.35, 0.4), (0.35, 0.6), (-0.4, 0.95), (0.4, 0.95),
                   (-0.25, 0.55), (0.25, 0.4), (0.38, 0.1), (-0.38, 0.1), (-0.43, 0.65),
                   (0.15, 0.95), (-0.2, -0.3), (0.2, -0.3)]
