#!/usr/bin/env python3
"""Writes the effects seed of fuzz/corpus/swf_action_fuzz: a script that
filters a BitmapData with every filter kind (in place, past its edges,
onto a disposed bitmap), gives clips filter lists and caching, and fills a
drawing from the bitmap. The first byte picks SWF 8.
    fuzz/make_effects_seed.py fuzz/corpus/swf_action_fuzz/bitmap_filters
"""
import struct
import sys

GET_VAR, SET_VAR, GET_MEMBER, SET_MEMBER = 0x1C, 0x1D, 0x4E, 0x4F
NEW_METHOD, CALL_METHOD, POP, INIT_OBJECT, INIT_ARRAY, TRACE = 0x53, 0x52, 0x17, 0x43, 0x42, 0x26


class Code:
    def __init__(self):
        self.out = b""

    def push(self, *values):
        body = b""
        for v in values:
            if isinstance(v, bool):
                body += bytes([5, int(v)])
            elif isinstance(v, int):
                body += bytes([7]) + struct.pack("<i", v)
            else:
                body += bytes([0]) + v.encode() + b"\0"
        self.out += bytes([0x96]) + struct.pack("<H", len(body)) + body
        return self

    def op(self, code):
        self.out += bytes([code])
        return self

    def value(self, v):
        """Pushes a number, string, variable ('$name'), list (array) or dict (object)."""
        if isinstance(v, list):
            for x in reversed(v):
                self.value(x)
            self.push(len(v)).op(INIT_ARRAY)
        elif isinstance(v, dict):
            for k, x in v.items():
                self.push(k)
                self.value(x)
            self.push(len(v)).op(INIT_OBJECT)
        elif isinstance(v, str) and v.startswith("$"):
            self.path(v[1:])
        else:
            self.push(v)
        return self

    def path(self, dotted):
        parts = dotted.split(".")
        self.push(parts[0]).op(GET_VAR)
        for p in parts[1:]:
            self.push(p).op(GET_MEMBER)
        return self

    def new(self, name, cls, *args):
        self.push(name)
        for a in reversed(args):
            self.value(a)
        pkg, _, leaf = cls.rpartition(".")
        self.push(len(args)).path(pkg).push(leaf).op(NEW_METHOD).op(SET_VAR)
        return self

    def call(self, obj, method, *args, keep=False):
        for a in reversed(args):
            self.value(a)
        self.push(len(args)).path(obj).push(method).op(CALL_METHOD)
        self.op(TRACE if keep else POP)
        return self

    def set(self, obj, member, v):
        self.path(obj).push(member)
        self.value(v)
        return self.op(SET_MEMBER)


def script():
    c = Code()
    whole = {"x": 0, "y": 0, "width": 64, "height": 48}
    c.new("b", "flash.display.BitmapData", 64, 48, True, 0x7FFF8000)
    c.call("b", "noise", 3, 0, 255, 15, False)
    c.new("f0", "flash.filters.GlowFilter", 0xFF0000, 1, 8, 8, 2, 3, True, True)
    c.new("f1", "flash.filters.DropShadowFilter", 4, 45, 0, 1, 6, 6, 1, 2, False, False, True)
    c.new("f2", "flash.filters.BlurFilter", 40, 3, 2)
    c.new("f3", "flash.filters.BevelFilter", 5, 135, 0xFFFFFF, 1, 0, 1, 4, 4, 3, 2, "outer", True)
    c.new("f4", "flash.filters.GradientGlowFilter", 3, 30, [0, 0xFF00FF, 0xFFFF00], [0, 1, 1], [0, 100, 255],
          10, 10, 2, 2, "full", False)
    c.new("f5", "flash.filters.GradientBevelFilter", 4, 45, [0, 0xFFFFFF], [1, 1], [0, 255], 4, 4, 1, 1, "inner")
    c.new("f6", "flash.filters.ColorMatrixFilter", [0, 0, 1, 0, 0, 0, 1, 0, 0, 16, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0])
    c.new("f7", "flash.filters.ConvolutionFilter", 3, 3, [0, 1, 0, 1, -4, 1, 0, 1, 0], 1, 0, False, False, 0xFF, 1)
    for i in range(8):
        c.call("b", "applyFilter", "$b", whole, {"x": i - 4, "y": 3 - i}, "$f%d" % i, keep=True)
    c.call("b", "applyFilter", "$b", {"x": -100, "y": -100, "width": 9000, "height": 9000}, {"x": 0, "y": 0}, "$f0",
           keep=True)
    c.set("_root", "filters", ["$f0", "$f1", "$f3"])
    c.set("clip", "filters", ["$f2", "$f4", "$f5", "$f7"])
    c.set("clip", "cacheAsBitmap", True)
    c.call("_root", "beginBitmapFill", "$b", {"a": 2, "b": 0, "c": 0, "d": 2, "tx": 5, "ty": 5}, True, True)
    c.call("_root", "moveTo", 0, 0)
    c.call("_root", "lineTo", 300, 10)
    c.call("_root", "lineTo", 10, 200)
    c.call("_root", "endFill")
    c.call("b", "dispose")
    c.call("b", "applyFilter", "$b", whole, {"x": 0, "y": 0}, "$f0", keep=True)
    return c.out + b"\0"


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(bytes([3]) + script())
