#!/usr/bin/env python3
"""Checks a Windows .exe: an icon group with a given id, a version resource whose strings hold a
given text, and optionally (--manifest) the application manifest read from the resources and
parsed as XML, and (--stripped) no symbol table and no debugging sections. Prints what is wrong;
exit 0 when every asked check holds."""
import struct
import sys
import xml.etree.ElementTree as ET

RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 14, 16, 24
WIN10_ID = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
COMCTL = ("Microsoft.Windows.Common-Controls", "6.0.0.0")


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        count = struct.unpack_from("<H", data, pe + 6)[0]
        self.symbol_table, self.symbol_count = struct.unpack_from("<II", data, pe + 12)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        table = pe + 24 + optional_size
        strings = self.symbol_table + 18 * self.symbol_count
        self.sections = []
        for i in range(count):
            raw, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            name = raw.rstrip(b"\0").decode("latin-1")
            if name.startswith("/") and self.symbol_table:  # long name in the string table
                start = strings + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("latin-1")
            self.sections.append((name, vsize, vaddr, rsize, raddr))

    def section(self, name):
        return next((s for s in self.sections if s[0] == name), None)

    def resources(self):
        """{type: {id: bytes}} of the first language of each resource."""
        rsrc = self.section(".rsrc")
        if rsrc is None:
            return {}
        _, _, vaddr, _, raddr = rsrc
        data = self.data

        def entries(offset):
            named, ids = struct.unpack_from("<HH", data, raddr + offset + 12)
            for k in range(named + ids):
                yield struct.unpack_from("<II", data, raddr + offset + 16 + 8 * k)

        out = {}
        for kind, names in entries(0):
            out[kind] = {}
            for ident, langs in entries(names & 0x7FFFFFFF):
                target = next(iter(entries(langs & 0x7FFFFFFF)))[1]
                rva, size = struct.unpack_from("<II", data, raddr + target)
                start = raddr + rva - vaddr
                out[kind][ident] = data[start:start + size]
        return out


def local(tag):
    return tag.rsplit("}", 1)[-1]


def manifest_problems(text):
    """What the manifest lacks: per-monitor v2 DPI awareness with the system-aware fallback,
    common controls 6, Windows 10/11 among the supported systems."""
    problems = []
    root = ET.fromstring(text)
    values = {}
    for node in root.iter():
        if node.text and node.text.strip():
            values.setdefault(local(node.tag), []).append(node.text.strip())
    awareness = [v.replace(" ", "").lower().split(",") for v in values.get("dpiAwareness", [])]
    if len(awareness) != 1 or awareness[0][:1] != ["permonitorv2"] or "system" not in awareness[0]:
        problems.append("dpiAwareness is not PerMonitorV2 with System after it: %s" % values.get("dpiAwareness"))
    if [v.lower() for v in values.get("dpiAware", [])] != ["true"]:
        problems.append("dpiAware (the fallback before Windows 10 1607) is %s" % values.get("dpiAware"))
    comctl = False
    for node in root.iter():
        if local(node.tag) == "assemblyIdentity":
            if (node.get("name"), node.get("version")) == COMCTL:
                comctl = True
    if not comctl:
        problems.append("no dependency on common controls 6")
    os_ids = [n.get("Id", "").lower() for n in root.iter() if local(n.tag) == "supportedOS"]
    if WIN10_ID not in os_ids:
        problems.append("Windows 10/11 is not a supported OS: %s" % os_ids)
    return problems


def main():
    args = sys.argv[1:]
    pe = Pe(open(args[0], "rb").read())
    res = pe.resources()
    problems = []
    if "--icon" in args:
        icon_id = int(args[args.index("--icon") + 1])
        if icon_id not in res.get(RT_GROUP_ICON, {}):
            problems.append("icon groups: %s" % sorted(res.get(RT_GROUP_ICON, {})))
    if "--version" in args:
        text = args[args.index("--version") + 1].encode("utf-16-le")
        if not any(text in blob for blob in res.get(RT_VERSION, {}).values()):
            problems.append("version text not found")
    if "--manifest" in args:
        manifest = res.get(RT_MANIFEST, {}).get(1)
        if manifest is None:
            problems.append("no manifest resource with id 1: types %s" % sorted(res))
        else:
            try:
                problems += manifest_problems(manifest)
            except ET.ParseError as e:
                problems.append("manifest is not XML: %s" % e)
    if "--stripped" in args:
        if pe.symbol_count:
            problems.append("symbol table with %d entries" % pe.symbol_count)
        debug = [s[0] for s in pe.sections if s[0].startswith(".debug") or s[0].startswith("/")]
        if debug:
            problems.append("debugging sections: %s" % debug)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
