#!/usr/bin/env python3
"""Packs ROM members into a ZIP archive with identical bytes on every run.

Usage: mkzip.py OUT.zip MEMBER_NAME=FILE ...
Members are stored in the order given, deflated, with a fixed time stamp and fixed attributes.
"""
import os
import sys
import zipfile

FIXED_TIME = (2026, 1, 1, 0, 0, 0)


def main():
    out = sys.argv[1]
    tmp = out + '.tmp'
    with zipfile.ZipFile(tmp, 'w') as z:
        for pair in sys.argv[2:]:
            name, path = pair.split('=', 1)
            with open(path, 'rb') as f:
                data = f.read()
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            z.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(tmp, out)


if __name__ == '__main__':
    main()
