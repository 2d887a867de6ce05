#!/usr/bin/env python3
"""Checks the Windows package's README.txt: UTF-8 with a byte-order mark and Windows line
endings, the Korean text first and the English after it, and in each half every hot key, where
files go, and the help for no picture, no sound and a SmartScreen warning. Prints what is
missing; exit 0 when nothing is."""
import re
import sys

# (what, Korean words, English words): each half must hold all of its words.
TOPICS = [
    ("keys F5-F8", ["F5", "F6", "F7", "F8"], ["F5", "F6", "F7", "F8"]),
    ("fast-forward and rewind", ["Tab", "Backspace", "빨리 감기", "되감기"],
     ["Tab", "Backspace", "fast-forward", "rewind"]),
    ("run-ahead", ["런어헤드"], ["Run-ahead"]),
    ("other hot keys", ["F2", "F11", "F12", "Esc"], ["F2", "F11", "F12", "Esc"]),
    ("where files go", ["vtrnk.ini", "%APPDATA%\\VTRN", "Pictures\\VTRN", "screenshots"],
     ["vtrnk.ini", "%APPDATA%\\VTRN", "Pictures folder\\VTRN", "screenshots"]),
    ("no picture", ["화면이 나오지 않을 때", "Software", "Renderer=0"], ["No picture", "Software", "Renderer=0"]),
    ("no sound", ["소리가 나지 않을 때"], ["No sound"]),
    ("SmartScreen", ["SmartScreen", "추가 정보", "실행"], ["SmartScreen", "More info", "Run anyway"]),
]


def main():
    data = open(sys.argv[1], "rb").read()
    problems = []
    if not data.startswith(b"\xef\xbb\xbf"):
        problems.append("no UTF-8 byte-order mark")
    if re.search(rb"(?<!\r)\n", data):
        problems.append("a line ends without CR LF")
    text = data.decode("utf-8-sig")
    hangul = re.compile("[\uac00-\ud7a3]")
    first = next((line for line in text.splitlines() if line.strip()), "")
    if not hangul.search(first):
        problems.append("the first line is not Korean: %r" % first)
    marker = text.find("[English]")
    if marker < 0:
        problems.append("no [English] part")
        korean, english = text, ""
    else:
        korean, english = text[:marker], text[marker:]
    if len(hangul.findall(korean)) < 10 * max(1, len(hangul.findall(english))):
        problems.append("the Korean part is not the Korean text")
    for what, ko_words, en_words in TOPICS:
        for half, name, words in ((korean, "Korean", ko_words), (english, "English", en_words)):
            missing = [w for w in words if w not in half]
            if missing:
                problems.append("%s part, %s: missing %s" % (name, what, missing))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
