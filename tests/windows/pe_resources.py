#!/usr/bin/env python3
"""Checks the resources of a Windows .exe: an icon group with a given id, and a version
resource whose strings hold a given text. Exit 0 when both are there."""
import struct
import sys


def main():
    path = sys.argv[1]
    icon_id = int(sys.argv[sys.argv.index("--icon") + 1])
    text = sys.argv[sys.argv.index("--version") + 1]
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    rsrc = None
    for i in range(sections):
        name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            rsrc = (vaddr, raddr)
    if rsrc is None:
        print("no .rsrc section")
        return 1
    base = rsrc[1]

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, base + offset + 12)
        for k in range(named + ids):
            ident, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * k)
            yield ident, target

    types = {ident: target for ident, target in entries(0)}
    group_icon, version = 14, 16
    if group_icon not in types or version not in types:
        print("resource types present:", sorted(types))
        return 1
    icon_ids = [ident for ident, _ in entries(types[group_icon] & 0x7FFFFFFF)]
    if icon_id not in icon_ids:
        print("icon groups:", icon_ids)
        return 1
    if text.encode("utf-16-le") not in data[base:]:
        print("version text not found")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
