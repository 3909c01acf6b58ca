#!/usr/bin/env python3
"""Copies a presentation package without its graphic frames.

    shapes_copy.py IN OUT

Every p:graphicFrame of the slide, layout, master and notes parts is taken out (and an
mc:AlternateContent that holds one), as text, so that the rest of each part stays byte for byte.
Entries are copied in order with their dates, so that equal inputs give equal copies.
"""
import re
import sys
import zipfile

PAGE_DIRS = ("ppt/slides/", "ppt/slideLayouts/", "ppt/slideMasters/", "ppt/notesSlides/", "ppt/notesMasters/")
ALTERNATE = re.compile(rb"<mc:AlternateContent\b(?:(?!</mc:AlternateContent>).)*?graphicFrame.*?</mc:AlternateContent>", re.S)
FRAME = re.compile(rb"<p:graphicFrame\b.*?</p:graphicFrame>", re.S)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info)
            if info.filename.startswith(PAGE_DIRS) and info.filename.endswith(".xml"):
                data = FRAME.sub(b"", ALTERNATE.sub(b"", data))
            dst.writestr(info, data)


if __name__ == "__main__":
    main()
