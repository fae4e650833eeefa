#!/usr/bin/env python3
"""Writes the XML seed of fuzz/corpus/swf_action_fuzz: documents with every
parse error, trees edited until a node would hold itself, tangled through
their hidden properties and printed, a deep clone, and LoadVars decoding,
encoding and loads from the movie's folder and a network. SWF 8.
    fuzz/make_xml_seed.py fuzz/corpus/swf_action_fuzz/xml_loadvars
"""
import sys

from make_effects_seed import Code, SET_VAR

NEW_OBJECT = 0x40


def new(c, name, cls, *args):
    c.push(name)
    for a in reversed(args):
        c.value(a)
    c.push(len(args), cls).op(NEW_OBJECT).op(SET_VAR)
    return c


def script():
    c = Code()
    new(c, "x", "XML", '<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e "]>">]>'
                       '<r a="1" b=\'&quot;\'><k id="i"/>t&#x41;&#0;&#xFFFFFFFF;<![CDATA[<]]><!-- c --></r>')
    for bad in ["<a><![CDATA[", "<?x", "<!D [", "<a><!--", "<a", "<a b=\"", "<a><b></a>", "</a>", "<a b></a>"]:
        c.call("x", "parseXML", bad, keep=True)
        c.path("x.status").op(0x26)
    c.call("x", "parseXML", "<r><a/><b>t</b></r>")
    c.push("r").path("x.firstChild").op(SET_VAR)
    c.call("r.firstChild", "appendChild", "$r")
    c.call("r", "appendChild", "$x")
    c.call("r", "insertBefore", "$r.lastChild", "$r.firstChild")
    c.call("r.lastChild", "insertBefore", "$r", "$r")
    # A node made its own child through the hidden links.
    c.set("r.firstChild", "$xml.parent", "$r.firstChild")
    c.call("r.childNodes", "push", "$r", "$x", 5, keep=True)
    c.set("r", "$xml.kids", 7)
    c.call("x", "toString", keep=True)
    c.call("r", "cloneNode", True, keep=True)
    c.path("r.nextSibling").op(0x26)
    c.path("r.firstChild.previousSibling").op(0x26)
    new(c, "n", "XMLNode", 1, "p:q")
    c.set("n.attributes", "xmlns:p", "u")
    c.call("n", "getPrefixForNamespace", "u", keep=True)
    c.path("n.namespaceURI").op(0x26)
    new(c, "v", "LoadVars")
    c.call("v", "decode", "a=1&%=&b=%4&&=x&c=%41%2", keep=True)
    c.call("v", "toString", keep=True)
    c.call("v", "load", "vars.txt", keep=True)
    c.call("x", "load", "http://example.com/x.xml", keep=True)
    c.call("x", "sendAndLoad", "a", "$v", keep=True)
    c.call("v", "send", "a.cgi", "_blank", "GET", keep=True)
    return c.out + b"\0"


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(bytes([3]) + script())
