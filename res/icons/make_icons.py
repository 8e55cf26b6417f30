#!/usr/bin/env python3
"""Draws the built-in menu, tool and window icons and writes them as XPM.

The pictures are simple shapes rasterised with 4x4 supersampling; a pixel
takes the colour most of its samples got, transparent when most got none.
Run it from this folder after changing a picture; the .xpm files it writes
are compiled into the program.
"""
import math

SUB = 4


class Canvas:
    def __init__(self, size):
        self.size = size
        n = size * SUB
        self.samples = [[None] * n for _ in range(n)]

    def paint(self, colour, inside):
        n = self.size * SUB
        for j in range(n):
            y = (j + 0.5) / SUB
            row = self.samples[j]
            for i in range(n):
                if inside((i + 0.5) / SUB, y):
                    row[i] = colour

    def pixels(self):
        out = []
        for py in range(self.size):
            line = []
            for px in range(self.size):
                votes = {}
                for j in range(py * SUB, py * SUB + SUB):
                    for i in range(px * SUB, px * SUB + SUB):
                        c = self.samples[j][i]
                        votes[c] = votes.get(c, 0) + 1
                line.append(max(votes.items(), key=lambda kv: (kv[1], kv[0] is not None))[0])
            out.append(line)
        return out


def in_poly(pts):
    def inside(x, y):
        c = False
        k = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xk, yk = pts[k]
            if (yi > y) != (yk > y) and x < (xk - xi) * (y - yi) / (yk - yi) + xi:
                c = not c
            k = i
        return c
    return inside


def seg_dist(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / length2))
    px, py = x0 + t * dx, y0 + t * dy
    return math.hypot(x - px, y - py)


def poly(cv, colour, pts, outline=None, width=1.0):
    cv.paint(colour, in_poly(pts))
    if outline:
        polyline(cv, outline, pts + [pts[0]], width)


def polyline(cv, colour, pts, width):
    for a, b in zip(pts, pts[1:]):
        line(cv, colour, a[0], a[1], b[0], b[1], width)


def line(cv, colour, x0, y0, x1, y1, width):
    cv.paint(colour, lambda x, y: seg_dist(x, y, x0, y0, x1, y1) <= width / 2)


def rect(cv, colour, x0, y0, x1, y1):
    cv.paint(colour, lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)


def disc(cv, colour, cx, cy, r):
    cv.paint(colour, lambda x, y: math.hypot(x - cx, y - cy) <= r)


def ring(cv, colour, cx, cy, rin, rout, a0=-180, a1=180):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not rin <= d <= rout:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx))
        return a0 <= a <= a1 or a0 <= a + 360 <= a1
    cv.paint(colour, inside)


def capsule_ring(cv, colour, x0, y0, x1, y1, rin, rout):
    cv.paint(colour, lambda x, y: rin <= seg_dist(x, y, x0, y0, x1, y1) <= rout)


# Shared pieces ------------------------------------------------------------

DARK = '#404040'


def page(cv):
    body = [(2.5, 0.5), (10, 0.5), (13.5, 4), (13.5, 15.5), (2.5, 15.5)]
    poly(cv, '#ffffff', body, '#707070')
    poly(cv, '#d8d8d8', [(10, 0.5), (10, 4), (13.5, 4)], '#707070')


def floppy(cv):
    poly(cv, '#2858a8', [(1, 1), (13, 1), (15, 3), (15, 15), (1, 15)], '#142c58')
    rect(cv, '#f4f4f4', 4, 1.6, 12, 6.6)
    rect(cv, '#a0a0a0', 4, 1.6, 12, 2.4)
    rect(cv, '#c0c8d0', 4.5, 9.5, 11.5, 15)
    rect(cv, '#2858a8', 6, 10.5, 7.5, 14)


def round_sign(cv, fill, edge):
    disc(cv, edge, 8, 8, 7.5)
    disc(cv, fill, 8, 8, 6.5)


def chain_link(cv, x0, y0, x1, y1):
    capsule_ring(cv, '#3a4658', x0, y0, x1, y1, 0.9, 3.6)
    capsule_ring(cv, '#9fb0cc', x0, y0, x1, y1, 1.7, 2.8)


# The pictures --------------------------------------------------------------

def icon_new(cv):
    page(cv)


def icon_open(cv):
    poly(cv, '#c89a30', [(0.5, 3), (5.5, 3), (7, 4.5), (14, 4.5), (14, 14), (0.5, 14)], '#705010')
    poly(cv, '#f6d36a', [(3, 7), (15.5, 7), (13.5, 14), (0.5, 14)], '#705010')


def icon_save(cv):
    floppy(cv)


def icon_save_as(cv):
    floppy(cv)
    line(cv, '#302010', 15, 6.5, 7.5, 14, 4.4)
    line(cv, '#f0b030', 15, 6.5, 8.5, 13, 2.6)
    poly(cv, '#302010', [(6.2, 15.6), (7, 12.6), (9.2, 14.8)])


def icon_run(cv):
    poly(cv, '#3b7de0', [(1, 5.5), (8.5, 5.5), (8.5, 1.5), (15, 8), (8.5, 14.5), (8.5, 10.5), (1, 10.5)],
         '#173f86')


def icon_exit(cv):
    rect(cv, '#5a3818', 6, 0.5, 15, 15.5)
    rect(cv, '#a86a34', 7, 1.5, 14, 15.5)
    rect(cv, '#8a5226', 8, 2.5, 13, 7)
    rect(cv, '#8a5226', 8, 8.5, 13, 13.5)
    disc(cv, '#f0d040', 12.2, 8, 0.8)
    poly(cv, '#34b034', [(10, 6.3), (5, 6.3), (5, 3.5), (0.5, 8), (5, 12.5), (5, 9.7), (10, 9.7)], '#176a17')


def icon_link(cv):
    chain_link(cv, 3.8, 12.2, 6.6, 9.4)
    chain_link(cv, 9.4, 6.6, 12.2, 3.8)


def icon_unlink(cv):
    chain_link(cv, 3.4, 12.6, 5.2, 10.8)
    chain_link(cv, 10.8, 5.2, 12.6, 3.4)
    line(cv, '#d02020', 6.5, 3, 7.5, 6, 1.3)
    line(cv, '#d02020', 3, 6.5, 6, 7.5, 1.3)
    line(cv, '#d02020', 13, 9.5, 10, 8.5, 1.3)
    line(cv, '#d02020', 9.5, 13, 8.5, 10, 1.3)


def icon_map_all(cv):
    line(cv, '#202020', 1.5, 14.5, 10, 6, 2.6)
    line(cv, '#f0f0f0', 8.3, 7.7, 10, 6, 2.0)
    star = []
    for k in range(10):
        r = 4.2 if k % 2 == 0 else 1.7
        a = math.radians(-90 + k * 36)
        star.append((11.5 + r * math.cos(a), 4.5 + r * math.sin(a)))
    poly(cv, '#f8d020', star, '#a07800', 0.8)
    disc(cv, '#f8d020', 4, 4, 0.9)
    disc(cv, '#f8d020', 14.5, 11.5, 0.9)


def icon_cross(cv):
    line(cv, '#7a0c0c', 3, 3, 13, 13, 5.0)
    line(cv, '#7a0c0c', 13, 3, 3, 13, 5.0)
    line(cv, '#e02828', 3, 3, 13, 13, 3.2)
    line(cv, '#e02828', 13, 3, 3, 13, 3.2)


def icon_add_virtual(cv):
    page(cv)
    rect(cv, '#176a17', 8, 10, 16, 14)
    rect(cv, '#176a17', 10, 8, 14, 16)
    rect(cv, '#34b034', 9, 11, 15, 13)
    rect(cv, '#34b034', 11, 9, 13, 15)


def icon_master(cv):
    page(cv)
    polyline(cv, '#d02020', [(7.3, 6), (4.3, 9.5), (7.3, 13)], 1.6)
    polyline(cv, '#d02020', [(9.7, 6), (12.7, 9.5), (9.7, 13)], 1.6)


def icon_remove_virtual(cv):
    page(cv)
    rect(cv, '#7a0c0c', 6.5, 10, 16, 14)
    rect(cv, '#e02828', 7.5, 11, 15, 13)


def icon_sample(cv):
    line(cv, '#3a2410', 10, 10, 14.5, 14.5, 3.6)
    line(cv, '#8a5a30', 10.5, 10.5, 14.3, 14.3, 2.0)
    disc(cv, '#cfe6ff', 6.5, 6.5, 4.2)
    ring(cv, '#303848', 6.5, 6.5, 3.8, 5.6)
    ring(cv, '#9aa4b4', 6.5, 6.5, 4.2, 5.1)
    ring(cv, '#ffffff', 6.5, 6.5, 2, 2.9, -170, -100)


def icon_refresh(cv):
    # two arcs running clockwise, each ending in an arrow head
    rm = 5.0
    for a0, a1 in ((-175, -45), (5, 135)):
        ring(cv, '#176a17', 8, 8, rm - 1.9, rm + 1.9, a0, a1)
        ring(cv, '#40c040', 8, 8, rm - 1.1, rm + 1.1, a0 + 4, a1)
        a = math.radians(a1)
        t = math.radians(a1 + 50)
        head = [(8 + (rm - 3.2) * math.cos(a), 8 + (rm - 3.2) * math.sin(a)),
                (8 + (rm + 3.2) * math.cos(a), 8 + (rm + 3.2) * math.sin(a)),
                (8 + rm * math.cos(t), 8 + rm * math.sin(t))]
        poly(cv, '#40c040', head, '#176a17', 0.9)


def icon_query(cv):
    rect(cv, '#303848', 0.5, 1.5, 15.5, 14.5)
    rect(cv, '#3a68c8', 1.5, 2.5, 14.5, 5)
    rect(cv, '#ffffff', 1.5, 5.5, 14.5, 13.5)
    rect(cv, '#e8e8e8', 12, 3, 13.8, 4.5)
    rect(cv, '#909090', 3, 7.5, 11, 8.5)
    rect(cv, '#909090', 3, 10, 9, 11)


def icon_delete(cv):
    round_sign(cv, '#e02020', '#7a0c0c')
    rect(cv, '#ffffff', 3.5, 6.5, 12.5, 9.5)


def icon_key(cv):
    outline, gold = '#7a5800', '#f0c020'
    ring(cv, outline, 4.5, 8, 1.3, 4.3)
    line(cv, outline, 7, 8, 15, 8, 3.4)
    rect(cv, outline, 10.5, 8, 12.8, 12)
    rect(cv, outline, 13.2, 8, 15.5, 11)
    ring(cv, gold, 4.5, 8, 2.0, 3.5)
    line(cv, gold, 7.5, 8, 14.5, 8, 1.8)
    rect(cv, gold, 11.2, 8, 12.1, 11.2)
    rect(cv, gold, 13.9, 8, 14.8, 10.2)


def icon_info(cv):
    round_sign(cv, '#2a6ad8', '#123a80')
    disc(cv, '#ffffff', 8, 4.3, 1.3)
    rect(cv, '#ffffff', 7, 6.5, 9, 11.8)
    rect(cv, '#ffffff', 6, 6.5, 9, 7.6)
    rect(cv, '#ffffff', 6, 11, 10, 12.4)


def icon_help(cv):
    round_sign(cv, '#2a6ad8', '#123a80')
    ring(cv, '#ffffff', 8, 6, 1.3, 3.0, -200, 60)
    line(cv, '#ffffff', 9.0, 7.8, 8, 9.8, 1.8)
    disc(cv, '#ffffff', 8, 12.3, 1.2)


def icon_about(cv):
    rect(cv, '#505050', 0.5, 3, 15.5, 13)
    rect(cv, '#fbf6e4', 1.5, 4, 14.5, 12)
    polyline(cv, '#505050', [(1.5, 4), (8, 9), (14.5, 4)], 1.1)
    polyline(cv, '#b0a890', [(1.5, 12), (6, 8)], 0.8)
    polyline(cv, '#b0a890', [(14.5, 12), (10, 8)], 0.8)


def cube(cv, cx, cy, s, top, left, right, edge):
    w = s * 0.866
    t = [(cx, cy - s), (cx + w, cy - s / 2), (cx, cy), (cx - w, cy - s / 2)]
    l = [(cx - w, cy - s / 2), (cx, cy), (cx, cy + s), (cx - w, cy + s / 2)]
    r = [(cx, cy), (cx + w, cy - s / 2), (cx + w, cy + s / 2), (cx, cy + s)]
    poly(cv, top, t)
    poly(cv, left, l)
    poly(cv, right, r)
    polyline(cv, edge, t + [t[0]], 1.0)
    polyline(cv, edge, l + [l[0]], 1.0)
    polyline(cv, edge, r + [r[0]], 1.0)


def icon_app(cv):
    cube(cv, 12, 12.5, 9.5, '#7ab0ff', '#3a74d8', '#1f4fa6', '#0e2a60')
    cube(cv, 20.5, 19.5, 9.5, '#ff8a7a', '#e03a2a', '#a82010', '#5a0c04')


ICONS = [
    ('new_project', 16, icon_new),
    ('load_project', 16, icon_open),
    ('save_project', 16, icon_save),
    ('save_project_as', 16, icon_save_as),
    ('run_import', 16, icon_run),
    ('exit', 16, icon_exit),
    ('map_to_database', 16, icon_link),
    ('clear_mapping', 16, icon_unlink),
    ('map_all', 16, icon_map_all),
    ('clear_all_mappings', 16, icon_cross),
    ('add_virtual_column', 16, icon_add_virtual),
    ('map_master_columns', 16, icon_master),
    ('remove_virtual_column', 16, icon_remove_virtual),
    ('show_data_sample', 16, icon_sample),
    ('refresh', 16, icon_refresh),
    ('run_query', 16, icon_query),
    ('delete_from_table', 16, icon_delete),
    ('add_primary_key', 16, icon_key),
    ('connection_information', 16, icon_info),
    ('manual', 16, icon_help),
    ('about', 16, icon_about),
    ('app', 32, icon_app),
]

CHARS = '.#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'


def write_xpm(name, size, draw):
    cv = Canvas(size)
    draw(cv)
    pix = cv.pixels()
    colours = sorted({c for row in pix for c in row if c is not None})
    code = {None: ' '}
    for k, c in enumerate(colours):
        code[c] = CHARS[k]
    lines = ['"%d %d %d 1",' % (size, size, len(colours) + 1), '"  c None",']
    lines += ['"%s c %s",' % (code[c], c) for c in colours]
    lines += ['"%s",' % ''.join(code[c] for c in row) for row in pix]
    lines[-1] = lines[-1].rstrip(',')
    with open(name + '.xpm', 'w') as f:
        f.write('/* XPM */\nstatic const char* const %s_xpm[] = {\n' % name)
        f.write('\n'.join(lines))
        f.write('\n};\n')


if __name__ == '__main__':
    for name, size, draw in ICONS:
        write_xpm(name, size, draw)
