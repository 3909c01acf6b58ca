#!/usr/bin/python3
# For each compound file named on the command line: "file <path>", "root <class id or ->", then one
# "stream <size> <name/name>" line per stream, as the independent olefile module reads them.
import sys
import olefile

for path in sys.argv[1:]:
    print("file", path)
    try:
        ole = olefile.OleFileIO(path)
    except Exception as e:  # not a compound file for olefile
        print("refused", type(e).__name__)
        continue
    print("root", ole.root.clsid or "-")
    for s in ole.listdir(streams=True, storages=False):
        print("stream", ole.get_size(s), "/".join(s))
    ole.close()
