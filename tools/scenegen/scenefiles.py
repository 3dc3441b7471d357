"""Small binary files the built-in scenes use, drawn in code so that the same bytes come
out on every run: RGBA PNG sprites and a glTF 2.0 binary floor mesh."""

import json
import math
import struct
import zlib


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..255 for the pixel centre (x, y),
    y measured downwards from the top row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x + 0.5, y + 0.5)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def _coverage(d, edge):
    """Antialiased coverage of a point at distance d inside (negative) an edge."""
    return max(0.0, min(1.0, 0.5 - (d - edge)))


def disc_sprite(size, ring=None, color=(255, 255, 255)):
    """A white disc filling the square, or with ring=w only its outer ring w pixels wide."""
    c = size / 2

    def pixel(x, y):
        r = math.hypot(x - c, y - c)
        a = _coverage(r, c - 1)
        if ring is not None:
            a *= 1.0 - _coverage(r, c - 1 - ring)
        return (*color, int(round(255 * a)))

    return png(size, size, pixel)


def rounded_rect_sprite(width, height, radius, color=(255, 255, 255)):
    """A white rectangle with round corners."""

    def pixel(x, y):
        dx = max(radius - x, 0, x - (width - radius))
        dy = max(radius - y, 0, y - (height - radius))
        a = _coverage(math.hypot(dx, dy), radius - 0.5) if dx > 0 and dy > 0 else 1.0
        return (*color, int(round(255 * a)))

    return png(width, height, pixel)


def glb_disc(radius, segments, name="Floor"):
    """A flat disc in the x-z plane facing +y, centred at the origin: positions, normals
    and uvs, one triangle fan as a triangle list."""
    positions = [(0.0, 0.0, 0.0)]
    uvs = [(0.5, 0.5)]
    for i in range(segments):
        a = 2 * math.pi * i / segments
        x, z = math.cos(a) * radius, math.sin(a) * radius
        positions.append((x, 0.0, z))
        uvs.append((0.5 + 0.5 * math.cos(a), 0.5 + 0.5 * math.sin(a)))
    indices = []
    for i in range(segments):
        # Counter-clockwise seen from above (+y).
        indices += [0, 1 + (i + 1) % segments, 1 + i]
    return glb_mesh(name, positions, uvs, indices, bounds=([-radius, 0, -radius], [radius, 0, radius]))


def glb_ring(inner, outer, segments, name="Ring"):
    """A flat ring in the x-z plane facing +y, with a small dot at its centre."""
    positions, uvs, indices = [], [], []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        for r in (inner, outer):
            positions.append((math.cos(a) * r, 0.0, math.sin(a) * r))
            uvs.append((0.5 + 0.5 * math.cos(a) * r / outer, 0.5 + 0.5 * math.sin(a) * r / outer))
    for i in range(segments):
        a, b = 2 * i, 2 * ((i + 1) % segments)
        indices += [a, b + 1, a + 1, a, b, b + 1]
    centre = len(positions)
    positions.append((0.0, 0.0, 0.0))
    uvs.append((0.5, 0.5))
    dot, dots = inner * 0.18, 16
    for i in range(dots):
        a = 2 * math.pi * i / dots
        positions.append((math.cos(a) * dot, 0.0, math.sin(a) * dot))
        uvs.append((0.5, 0.5))
    for i in range(dots):
        indices += [centre, centre + 1 + (i + 1) % dots, centre + 1 + i]
    return glb_mesh(name, positions, uvs, indices)


def radial_shadow_png(size):
    """A soft round shadow: white, opaque in the middle and fading out to the edge."""
    c = size / 2

    def pixel(x, y):
        r = math.hypot(x - c, y - c) / c
        a = max(0.0, 1.0 - r) ** 2.2
        return (255, 255, 255, int(round(255 * a)))

    return png(size, size, pixel)


def glb_mesh(name, positions, uvs, indices, bounds=None):
    """A glTF 2.0 binary holding one mesh facing +y: positions, normals (all up), uvs and
    16-bit indices; `bounds` (min, max) when the positions' own would not do."""
    normals = [(0.0, 1.0, 0.0)] * len(positions)
    pos = b"".join(struct.pack("<3f", *p) for p in positions)
    nor = b"".join(struct.pack("<3f", *n) for n in normals)
    uv = b"".join(struct.pack("<2f", *t) for t in uvs)
    idx = b"".join(struct.pack("<H", i) for i in indices)
    idx += b"\x00" * (-len(idx) % 4)
    blob = pos + nor + uv + idx
    n = len(positions)
    lo, hi = bounds or ([min(p[k] for p in positions) for k in range(3)], [max(p[k] for p in positions) for k in range(3)])
    views = [(0, len(pos)), (len(pos), len(nor)), (len(pos) + len(nor), len(uv)),
             (len(pos) + len(nor) + len(uv), len(indices) * 2)]
    doc = {
        "asset": {"version": "2.0", "generator": "make_scenes.py"},
        "buffers": [{"byteLength": len(blob)}],
        "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": l} for o, l in views],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": n, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": n, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
        "meshes": [{"name": name, "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                                                  "indices": 3}]}],
        "nodes": [{"mesh": 0}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }
    js = json.dumps(doc, separators=(",", ":")).encode()
    js += b" " * (-len(js) % 4)
    body = struct.pack("<II", len(js), 0x4E4F534A) + js + struct.pack("<II", len(blob), 0x004E4942) + blob
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def glyph_sprite(size, segments, dots=(), width=12, color=(255, 255, 255)):
    """A white glyph drawn from round-capped strokes (segments of ((x0, y0), (x1, y1)) in
    pixels, y downwards) and round dots ((x, y, r)), antialiased."""

    def dist_to_segment(px, py, a, b):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - (ax + t * dx), py - (ay + t * dy))

    def pixel(x, y):
        a = 0.0
        for s in segments:
            a = max(a, _coverage(dist_to_segment(x, y, *s), width / 2))
        for (cx, cy, r) in dots:
            a = max(a, _coverage(math.hypot(x - cx, y - cy), r))
        return (*color, int(round(255 * a)))

    return png(size, size, pixel)
