"""Building blocks of a level: the usual arena, walls, targets and the shapes they make."""

import math

# The usual arena's inner faces and where the ball rests.
LEFT, RIGHT, FAR, NEAR = -0.5, 0.5, 1.05, -0.45
HOME = (0.0, -0.562)
WALL_HEIGHT = 0.12


def usual_walls():
    return [
        {"name": "Left", "center": [-0.525, 0.06, 0.15], "size": [0.05, 0.12, 1.9]},
        {"name": "Right", "center": [0.525, 0.06, 0.15], "size": [0.05, 0.12, 1.9]},
        {"name": "Top", "center": [0, 0.06, 1.075], "size": [1.1, 0.12, 0.05]},
        {"name": "Back", "center": [0, 0.06, -0.775], "size": [1.1, 0.12, 0.05]},
    ]


def r(v):
    return round(v, 4)


def wall(name, x, z, length, thickness=0.04, rotation=0):
    """A wall `length` long across x (before its turn) and `thickness` deep."""
    w = {"name": name, "center": [r(x), 0.06, r(z)], "size": [r(length), WALL_HEIGHT, r(thickness)]}
    if rotation:
        w["rotation"] = rotation
    return w


def post(name, x, z, side=0.08, rotation=45):
    """A square post, by default turned into a diamond."""
    return wall(name, x, z, side, side, rotation)


def segment_wall(name, a, b, thickness=0.04):
    """A wall from point a to point b (x, z)."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dz)
    # rotation turns +X (the wall's length) towards -Z for positive angles about +Y.
    rotation = -math.degrees(math.atan2(dz, dx))
    return wall(name, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, length, thickness, r(rotation))


def box(x, z, color, rotation=0, size=0.1):
    t = {"position": [r(x), 0.05, r(z)], "shape": "box", "color": color}
    if size != 0.1:
        t["size"] = [size, 0.1, size]
    if rotation:
        t["rotation"] = rotation
    return t


def cyl(x, z, color, diameter=0.1):
    t = {"position": [r(x), 0.05, r(z)], "shape": "cylinder", "color": color}
    if diameter != 0.1:
        t["size"] = [diameter, 0.1, diameter]
    return t


def bounce_path(heading, legs=6):
    """The ball centre's polyline in the empty usual arena for a heading in degrees."""
    a = math.radians(heading)
    x, z = HOME
    dx, dz = math.sin(a), math.cos(a)
    points = [(x, z)]
    for _ in range(legs):
        ts = []
        if dx > 1e-9:
            ts.append(((RIGHT - x) / dx, "x"))
        if dx < -1e-9:
            ts.append(((LEFT - x) / dx, "x"))
        if dz > 1e-9:
            ts.append(((FAR - z) / dz, "z"))
        if dz < -1e-9:
            ts.append(((NEAR - z) / dz, "end"))
        t, kind = min(ts)
        x, z = x + dx * t, z + dz * t
        points.append((x, z))
        if kind == "end":
            break
        if kind == "x":
            dx = -dx
        else:
            dz = -dz
    return points


def on_path(heading, spots):
    """Points along a bounce path: each spot is (leg, fraction of the leg)."""
    pts = bounce_path(heading)
    out = []
    for leg, f in spots:
        (x0, z0), (x1, z1) = pts[leg], pts[leg + 1]
        out.append((x0 + (x1 - x0) * f, z0 + (z1 - z0) * f))
    return out


def line(a, b, n):
    return [(a[0] + (b[0] - a[0]) * i / (n - 1), a[1] + (b[1] - a[1]) * i / (n - 1)) for i in range(n)]


def ring(cx, cz, radius, n, start=0):
    return [(cx + radius * math.sin(math.radians(start + 360 * i / n)),
             cz + radius * math.cos(math.radians(start + 360 * i / n))) for i in range(n)]


def grid(x0, x1, z0, z1, nx, nz):
    return [(x0 + (x1 - x0) * i / max(nx - 1, 1), z0 + (z1 - z0) * j / max(nz - 1, 1))
            for j in range(nz) for i in range(nx)]
