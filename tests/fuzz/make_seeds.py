#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets; the files are committed, so rerun this only
after changing it (python3 tests/fuzz/make_seeds.py, from anywhere).

fuzz_terrain: small bitmaps and PNGs of every kind the terrain loader meets. A terrain must be
at least 640 x 480 to load, so the seeds that load are run-length encoded or compressed to stay
small; the small uncompressed ones reach the decoder and then the size check.

fuzz_game: call sequences in the encoding that fuzz_game.cpp decodes, one scenario a file.
"""
import os
import struct
import zlib

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS = 0, 1, 2, 3


def bitmap(width, height, bits, pixel_data, palette=b"", compression=BI_RGB, masks=b"",
           header_size=40):
    """A file header, an info header of header_size bytes (40 written) and the data."""
    offset = 14 + 40 + len(masks) + len(palette)
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                       len(pixel_data), 2835, 2835, len(palette) // 4, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset)
    return head + info + masks + palette + pixel_data


def rows_bottom_up(width, height, bits, pixel):
    """Uncompressed rows, each padded to four bytes; pixel(x, y) counts y from the top."""
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        if bits >= 8:
            for x in range(width):
                row += pixel(x, y).to_bytes(bits // 8, "little")
        else:
            acc, count = 0, 0
            for x in range(width):
                acc = (acc << bits) | pixel(x, y)
                count += bits
                if count == 8:
                    row.append(acc)
                    acc, count = 0, 0
            if count:
                row.append(acc << (8 - count))
        row += bytes(-len(row) % 4)
        data += row
    return bytes(data)


def palette(colours):
    return b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in colours)


def colour(x, y):
    return (x * 37 + y * 91) & 0xFFFFFF if (x + y) % 3 else 0


def rle_terrain(width, height, nibbles):
    """A terrain: open sky, then ground whose surface rises to the right, with one row in
    absolute mode and a delta; ends with the end-of-bitmap escape. Index 0 is black."""
    data = bytearray()
    per_byte = 2 if nibbles else 1
    for y in range(height - 1, height - 64, -1):  # bottom-up: the lowest rows first
        remaining = width
        ground = (height - y) * 8
        index = 0x12 if nibbles else 1
        while remaining > 0:
            run = min(254, remaining, ground) if ground > 0 else min(254, remaining)
            data += bytes([run, index if ground > 0 else 0])
            remaining -= run
            ground -= run
        data += b"\x00\x00"  # end of line
    data += b"\x00\x05" + bytes([0x34, 0x56, 0x78]) + (b"" if nibbles else b"\x9a\xbc") + b"\x00"
    data += b"\x00\x02\x10\x03"  # delta: 16 right, 3 up
    data += bytes([4 * per_byte, 0x21 if nibbles else 2])
    data += b"\x00\x01"  # end of bitmap: the rest stays black
    colours = [0, 0x806040, 0x00FF00, 0x0000FF] + [0x102030 * i & 0xFFFFFF for i in range(4, 16)]
    return bitmap(width, height, 4 if nibbles else 8, bytes(data), palette(colours),
                  BI_RLE4 if nibbles else BI_RLE8)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour_type, raw, plte=b"", trns=b"", interlace=0):
    """A PNG of the given filtered, uninterlaced or Adam7 data (each row led by its filter
    byte), compressed whole into one IDAT chunk."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
    if plte:
        out += png_chunk(b"PLTE", plte)
    if trns:
        out += png_chunk(b"tRNS", trns)
    return out + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")


def png_seeds():
    # Sky over ground of two colours at 4 bits a pixel: 640 x 480 in a few hundred bytes.
    rows = b"".join(b"\x00" + (bytes(320) if y < 300 else bytes([0x12, 0x21]) * 160)
                    for y in range(480))
    terrain = png(640, 480, 4, 3, rows, plte=bytes([0, 0, 0, 128, 96, 64, 0, 255, 0]),
                  trns=bytes([255, 0]))
    yield "palette4_640x480.png", terrain
    yield "truncated_640x480.png", terrain[:len(terrain) // 2]
    w, h = 8, 6
    rgba = b"".join(b"\x00" + b"".join(struct.pack(">I", (colour(x, y) << 8) | (x * 40 & 0xFF))
                                       for x in range(w)) for y in range(h))
    yield "rgba8.png", png(w, h, 8, 6, rgba)
    grey16 = b"".join(b"\x00" + b"".join(struct.pack(">H", x * 8191 + y) for x in range(w))
                      for y in range(h))
    yield "grey16.png", png(w, h, 16, 0, grey16)
    # Adam7's seven passes of an 8 x 8 picture are 1x1, 1x1, 2x1, 2x2, 4x2, 4x4 and 8x4 pixels.
    passes = [(1, 1), (1, 1), (2, 1), (2, 2), (4, 2), (4, 4), (8, 4)]
    yield "interlaced_grey8.png", png(8, 8, 8, 0, bytes(sum(r * (1 + c) for c, r in passes)),
                                      interlace=1)


def terrain_seeds():
    yield from png_seeds()
    w, h = 8, 6
    yield "rgb24.bmp", bitmap(w, h, 24, rows_bottom_up(w, h, 24, colour))
    yield "rgb32.bmp", bitmap(w, h, 32, rows_bottom_up(w, h, 32, lambda x, y: colour(x, y) | 0x5A000000))
    masks = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    yield "bitfields32.bmp", bitmap(w, h, 32, rows_bottom_up(w, h, 32, colour), masks=masks,
                                    compression=BI_BITFIELDS)
    odd = struct.pack("<III", 0xFF000000, 0x00000FF0, 0x00FF0000)
    yield "bitfields32_odd.bmp", bitmap(w, h, 32, rows_bottom_up(w, h, 32, colour), masks=odd,
                                        compression=BI_BITFIELDS)
    rgb565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    yield "bitfields16.bmp", bitmap(w, h, 16, rows_bottom_up(w, h, 16, lambda x, y: colour(x, y) & 0xFFFF),
                                    masks=rgb565, compression=BI_BITFIELDS)
    yield "palette8.bmp", bitmap(w, h, 8, rows_bottom_up(w, h, 8, lambda x, y: (x + y) % 4),
                                 palette([0, 0x806040, 0x00FF00, 0x0000FF]))
    yield "mono1.bmp", bitmap(w, h, 1, rows_bottom_up(w, h, 1, lambda x, y: (x ^ y) & 1),
                              palette([0, 0xFFFFFF]))
    yield "rle8_640x480.bmp", rle_terrain(640, 480, nibbles=False)
    yield "rle4_640x480.bmp", rle_terrain(640, 480, nibbles=True)
    full = bitmap(640, 480, 24, bytes(640 * 3 * 480))
    yield "truncated_640x480.bmp", full[:54 + 3 * 640 * 2 + 100]
    yield "top_down.bmp", bitmap(w, -h, 24, rows_bottom_up(w, h, 24, colour))
    huge = bytearray(bitmap(w, h, 24, rows_bottom_up(w, h, 24, colour)))
    huge[18:26] = struct.pack("<ii", 40000, 30000)  # beyond the program's 16-bit size
    yield "huge_header_size.bmp", bytes(huge)
    yield "huge_info_header.bmp", bitmap(w, h, 24, rows_bottom_up(w, h, 24, colour),
                                         header_size=0xFFFFFFF0)
    yield "short_header.bmp", huge[:20]


class Calls:
    """Writes an input for fuzz_game: the world, then one call after another."""

    OPS = {"add": 0, "advance": 3, "force": 6, "move": 7, "blt": 8, "render": 9, "update": 10,
           "mode": 11, "lists": 12, "cell": 13, "bind": 14}

    def __init__(self, cols, rows, cells, capacity, mode=1):
        self.out = bytearray([cols, rows, 0])
        self.out += bytes(cells)
        if 0 <= capacity <= 32:
            self.out.append(capacity)
        else:
            self.out.append(0xFF)
            self.word(capacity)
        self.out += bytes(max(capacity, 0))  # the records' stale bytes
        self.out.append(mode - 1)
        self.permutation(capacity)

    def word(self, value):
        self.out += struct.pack("<I", value & 0xFFFFFFFF)

    def small(self, value):
        self.out.append(value & 0xFF)

    def number(self, value):
        """A float as a quarter step (tag 2) when it is one, else as its bits (tag 0)."""
        if value == int(value * 4) / 4 and -32 <= value < 32:
            self.out += bytes([2, int(value * 4) & 0xFF])
        else:
            self.out.append(0)
            self.out += struct.pack("<f", value)

    def edge(self, index):
        """One of the edge values of the decoder's table: 0 NaN, 1 infinity."""
        self.out += bytes([1, index])

    def integer(self, value):
        if -128 <= value < 128:
            self.out += bytes([3, value & 0xFF])
        else:
            self.out.append(0)
            self.word(value)

    def permutation(self, capacity):
        self.out += bytes(range(capacity - 1, 0, -1))  # no swaps: the slots in order
        self.number(0.27)

    def op(self, name):
        self.out.append(self.OPS[name])

    def add(self, x, y, vx, vy, bounce=0.5, drag=1.0, explosive=True, life=100):
        self.op("add")
        self.word(0)
        self.word(0)
        for value in (x, y, vx, vy, bounce, 1.0, drag):
            self.number(value)
        if explosive:
            self.out.append(1)
        else:
            self.out.append(0)
            self.integer(0)
        self.word(0)
        self.integer(life)
        self.integer(0)

    def force(self, kind, x, y, strength=0.0, life=-1):
        self.op("force")
        self.number(x)
        self.number(y)
        self.out.append(0)
        self.out.append(0 if kind == 1 else 1)
        self.out += bytes(2)
        self.number(strength)
        self.integer(life)

    def advance(self, steps=1):
        for _ in range(steps):
            self.op("advance")

    def move(self, state, times_width=1, high=0):
        """The width passed is times_width (1 to 4) times the bound width, with the given high
        half; an edge value in state is (index,)."""
        self.op("move")
        for value in state:
            if isinstance(value, tuple):
                self.edge(value[0])
            else:
                self.number(value)
        if times_width == 1:
            self.out.append(2)
        else:
            self.out += bytes([1, times_width - 1])
        self.out += struct.pack("<H", high)

    def blt(self, width, height, dst, src):
        self.op("blt")
        for value in (width, height) + dst + src:
            self.small(value)
        self.out += bytes(16)

    def render(self, width, height, left, top):
        self.op("render")
        self.small(width)
        self.small(height)
        self.out += bytes([1, left & 0xFF, 1, top & 0xFF, 1])
        self.out += bytes(10)

    def simple(self, name, *args):
        self.op(name)
        self.out += bytes(args)


def floor_world(cols, rows, floor_rows):
    """Open above, rock (0x90) in the lowest floor_rows rows."""
    return [0x90 if y >= rows - floor_rows else 0x40 for y in range(rows) for x in range(cols)]


def game_seeds():
    # Bombs falling onto a floor under gravity, their craters copied to a screen and drawn.
    c = Calls(16, 12, floor_world(16, 12, 4), 16)
    c.force(1, 0, 0.25)
    for x in (2.5, 6.0, 9.75, 13.0):
        c.add(x, 2.0, 0.5, 1.5)
    c.add(8.0, 1.0, -0.75, 0.25, explosive=False, life=3)
    c.advance(6)
    c.simple("update")
    c.render(16, 12, 0, 0)
    c.force(2, 8.0, 6.0, strength=-30.0, life=4)
    c.advance(2)
    yield "bombs_on_a_floor", c.out

    # The player walks, falls and climbs on a stepped floor; then moves with a NaN velocity,
    # an infinite one and a width twice the bound width.
    cells = floor_world(24, 20, 3)
    for y in range(15, 17):
        for x in range(14, 24):
            cells[y * 24 + x] = 0x91
    c = Calls(24, 20, cells, 4)
    c.force(1, 0, 0.25)
    c.advance()
    c.move((8.5, 10.5, 3.0, 0.0, 3.0, 5.0))
    c.move((12.0, 11.0, 2.5, 1.0, 3.0, 5.0))
    c.move((12.0, 11.0, (0,), 0.0, 3.0, 5.0))
    c.move((12.0, 11.0, 0.0, (1,), 3.0, 5.0))
    c.move((12.0, 11.0, 0.0, 2.0, 3.0, 5.0), times_width=2, high=0xFFFF)
    yield "player_moves", c.out

    # A full pool of capacity 4: particles that run out of life and slots reused, then a
    # rebinding with the live list dropped.
    c = Calls(8, 8, [0x40] * 64, 4)
    for life in (1, 5, 1, 5, 5):
        c.add(3.0, 3.0, 0.25, 0.0, explosive=False, life=life)
    c.advance()
    c.add(4.0, 4.0, 0.0, 0.0, explosive=False)
    c.add(4.0, 4.0, 0.0, 0.0, explosive=False)
    c.simple("bind", 3, 2, 1, 2, 0)  # the slots in order, then the ignored float 0
    c.add(1.0, 1.0, 0.0, 0.0, explosive=False)
    yield "pool_reuse", c.out

    # Three-byte pixels: copies between buffers, particles drawn and a crater copied out.
    c = Calls(12, 10, floor_world(12, 10, 3), 8, mode=2)
    c.blt(5, 4, (2, 1, 12), (0, 3, 9))
    c.add(5.0, 5.0, 0.0, 2.0)
    c.render(12, 10, 0, 0)
    c.advance(3)
    c.simple("update")
    c.simple("mode", 1, 0)
    c.blt(6, 3, (-2, 0, 6), (1, 1, 8))
    yield "three_byte_pixels", c.out

    # A capacity of INT32_MIN: nothing is added, everything else still runs.
    c = Calls(6, 6, floor_world(6, 6, 2), -2 ** 31)
    c.add(2.0, 2.0, 0.0, 1.0)
    c.advance(2)
    c.move((3.0, 2.0, 0.5, 0.5, 1.0, 1.0))
    yield "capacity_int32_min", c.out


def write(folder, seeds, suffix):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(folder, name + suffix), "wb") as f:
            f.write(data)


def main():
    write(os.path.join(CORPUS, "fuzz_terrain"), terrain_seeds(), "")
    write(os.path.join(CORPUS, "fuzz_game"), game_seeds(), "")


if __name__ == "__main__":
    main()
