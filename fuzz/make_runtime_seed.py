#!/usr/bin/env python3
"""Writes the runtime seed of fuzz/corpus/swf_action_fuzz: watchpoints that
unwatch, rewatch and write from their own callback (on objects and on the
timeline), sparse arrays with 32-bit lengths, and a sort whose comparator
changes the array it sorts. The first byte picks SWF 8.
    fuzz/make_runtime_seed.py fuzz/corpus/swf_action_fuzz/watch_arrays
"""
import struct
import sys

from make_effects_seed import Code, SET_MEMBER, SET_VAR

DEFINE_FUNCTION, RETURN, DELETE, ADD2 = 0x9B, 0x3E, 0x3A, 0x47


def function(c, name, params, body):
    """Defines a function from a Code body; unnamed ones stay on the stack."""
    payload = name.encode() + b"\0" + struct.pack("<H", len(params))
    payload += b"".join(p.encode() + b"\0" for p in params) + struct.pack("<H", len(body.out))
    c.out += bytes([DEFINE_FUNCTION]) + struct.pack("<H", len(payload)) + payload + body.out
    return c


def script():
    c = Code()
    # w(p, old, now): writes the property itself, drops and sets watchpoints.
    w = Code()
    w.path("this").push("x").value("$now").op(SET_MEMBER)
    w.call("this", "unwatch", "x")
    w.call("this", "watch", "y", "$w", 7)
    w.path("now").push(1).op(ADD2).op(RETURN)
    function(c, "w", ["p", "old", "now"], w)
    c.push("o").value({"x": 1, "y": 2}).op(SET_VAR)
    c.call("o", "watch", "x", "$w", "data", keep=True)
    c.set("o", "x", 5)
    c.set("o", "y", 6)
    c.path("o").push("y").op(DELETE).op(0x17)
    c.set("o", "y", 7)
    c.call("_root", "watch", "v", "$w", keep=True)
    c.push("v", 3).op(SET_VAR)
    c.call("o", "isPropertyEnumerable", "x", keep=True)
    c.call("o", "isPrototypeOf", "$_root", keep=True)
    # Sparse arrays near the 32-bit edges.
    c.push("a").value([3, 1, 2]).op(SET_VAR)
    c.set("a", "4294967296", 9)
    c.set("a", "2147483647", 8)
    c.set("a", "length", -1)
    c.set("a", "length", 5)
    c.call("a", "push", 4, 0, keep=True)
    cmp = Code()
    cmp.path("a").push("length", 2).op(SET_MEMBER)
    cmp.path("x").path("y").op(0x0B).op(RETURN)
    function(c, "cmp", ["x", "y"], cmp)
    c.call("a", "sort", "$cmp", keep=True)
    c.call("a", "sort", 18, keep=True)
    return c.out + b"\0"


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(bytes([3]) + script())
