#!/usr/bin/env python3
"""Draws the program's cursors as text pictures into resources/cursor_pictures.inc.

Eight scroll arrows (resource ids 107, 108, 113..118) and the ordinary pointer (id 0), 32 x 32,
'.' transparent, 'X' outline, 'o' fill, 'w' highlight. Run again after changing a shape.
"""
import math
import os

SIZE = 32
# resource id -> direction (dx, dy) of the map scroll the cursor stands for
ARROWS = {
    107: (0, -1), 108: (0, 1), 114: (1, 0), 116: (1, -1),
    117: (1, 1), 113: (-1, 0), 115: (-1, -1), 118: (-1, 1),
}


def outline(fill):
    rows = []
    for y in range(SIZE):
        row = ''
        for x in range(SIZE):
            if fill[y][x]:
                row += fill[y][x]
                continue
            near = any(0 <= x + i < SIZE and 0 <= y + j < SIZE and fill[y + j][x + i]
                       for i in (-1, 0, 1) for j in (-1, 0, 1))
            row += 'X' if near else '.'
        rows.append(row)
    return rows


def arrow(dx, dy):
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    c = (SIZE - 1) / 2
    fill = [[''] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x - c, y - c
            along = px * ux + py * uy
            perp = px * nx + py * ny
            head = 1 <= along <= 13 and abs(perp) <= (13 - along) * 0.85
            shaft = -12 <= along <= 1.5 and abs(perp) <= 2.6
            if head or shaft:
                fill[y][x] = 'w' if (shaft and abs(perp) < 0.8 and along < -1) else 'o'
    rows = outline(fill)
    # The hot spot is the drawn pixel furthest along the arrow, nearest its axis.
    drawn = [(x, y) for y in range(SIZE) for x in range(SIZE) if rows[y][x] != '.']
    hx, hy = max(drawn, key=lambda p: ((p[0] - c) * ux + (p[1] - c) * uy,
                                       -abs((p[0] - c) * nx + (p[1] - c) * ny)))
    return rows, (hx, hy)


def pointer():
    fill = [[''] * SIZE for _ in range(SIZE)]
    for y in range(1, 20):
        for x in range(1, 14):
            if x <= y * 0.62 + 1 and (y < 16 or x <= 16 - y + 5 and x < 6):
                fill[y][x] = 'w'
    for y in range(14, 24):  # the tail
        for x in range(6, 10):
            if abs((x - 6) - (y - 14) * 0.4) <= 1.5:
                fill[y][x] = 'w'
    return outline(fill), (1, 1)


def main():
    pictures = [(0, *pointer())] + [(rid, *arrow(*d)) for rid, d in sorted(ARROWS.items())]
    out = ['R"CURSORS(']
    for rid, rows, (hx, hy) in pictures:
        out.append(f'cursor {rid} hotspot {hx} {hy}')
        out.extend(rows)
    out.append(')CURSORS"')
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, '..', '..', 'resources', 'cursor_pictures.inc')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
