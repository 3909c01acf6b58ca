#!/usr/bin/env python3
"""Copies a presentation package, changing its page parts for the background renderings.

    pages_copy.py IN OUT [--empty-shapes] [--show-hidden]

--empty-shapes  every p:spTree of every slide, layout, master and notes part keeps only its
                group properties (p:nvGrpSpPr, p:grpSpPr), so that only backgrounds are drawn;
--show-hidden   the `show` attribute of every slide is dropped, so that hidden slides are drawn.

The parts are edited with ElementTree; the root's start tag is kept as it was (less `show`), so
that every namespace declaration the part had (those only mc:Ignorable names among them) stays.
Entries are copied in order with their dates, so that equal inputs give equal copies.
"""
import io
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

P = "http://schemas.openxmlformats.org/presentationml/2006/main"
PAGE_DIRS = ("ppt/slides/", "ppt/slideLayouts/", "ppt/slideMasters/", "ppt/notesSlides/", "ppt/notesMasters/")


def root_start_tag(text):
    """The root element's start tag of an XML text (after the declaration and comments)."""
    pos = 0
    while True:
        m = re.compile(r"<(\?|!--)").match(text, text.index("<", pos))
        if not m:
            break
        pos = text.index("?>" if m.group(1) == "?" else "-->", m.end()) + 2
    start = text.index("<", pos)
    end = start
    quote = None
    while True:  # the '>' that closes the tag, outside attribute values
        c = text[end]
        if quote:
            quote = None if c == quote else quote
        elif c in "\"'":
            quote = c
        elif c == ">":
            return start, end + 1
        end += 1


def edit(data, empty_shapes, show_hidden):
    text = data.decode("utf-8-sig")
    s, e = root_start_tag(text)
    tag = text[s:e]
    if show_hidden:
        tag = re.sub(r"\sshow\s*=\s*(\"[^\"]*\"|'[^']*')", "", tag)
    if not empty_shapes:
        return (text[:s] + tag + text[e:]).encode("utf-8")
    declared = r"xmlns:([\w.-]+)\s*=\s*[\"']([^\"']*)[\"']"
    for prefix, uri in re.findall(declared, text):  # descendants declare some of their own
        ET.register_namespace(prefix, uri)
    root = ET.fromstring(text.encode("utf-8"))
    for tree in root.iter("{%s}spTree" % P):
        for child in list(tree):
            if child.tag not in ("{%s}nvGrpSpPr" % P, "{%s}grpSpPr" % P):
                tree.remove(child)
    body = ET.tostring(root, encoding="unicode")
    bs, be = root_start_tag(body)
    if body[be - 2] == "/":  # an empty root written as <x/>
        body = body[:be - 2] + ">" + "</%s>" % tag[1:].split()[0].rstrip(">/")
        be = len(body) - len("</%s>" % tag[1:].split()[0].rstrip(">/"))
    if tag.endswith("/>"):
        tag = tag[:-2] + ">"
    # The declarations ElementTree gathered on its root that the original root lacks.
    have = set(p for p, _ in re.findall(declared, tag))
    extra = "".join(' xmlns:%s="%s"' % (p, u) for p, u in re.findall(declared, body[bs:be]) if p not in have)
    tag = tag[:-1] + extra + ">"
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + tag + body[be:]).encode("utf-8")


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    empty_shapes = "--empty-shapes" in argv[3:]
    show_hidden = "--show-hidden" in argv[3:]
    with zipfile.ZipFile(argv[1]) as src, zipfile.ZipFile(argv[2], "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info)
            name = info.filename
            if name.endswith(".xml") and name.startswith(PAGE_DIRS) and "/_rels/" not in name:
                if name.startswith("ppt/slides/") or empty_shapes:
                    data = edit(data, empty_shapes, show_hidden and name.startswith("ppt/slides/"))
            out = zipfile.ZipInfo(name, info.date_time)
            out.compress_type = zipfile.ZIP_DEFLATED
            out.external_attr = info.external_attr
            dst.writestr(out, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
