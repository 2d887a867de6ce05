#!/bin/bash
# Screen capture of Wine windows on an Xvfb display that shows what a user would see.
# `xwd -root` alone shows Wine's menu popups and message boxes as black (or see-through)
# rectangles while they are open; `xwd -id` of each window returns its real content. So: take
# the root, then paste every viewable window of a Windows program (WM_CLASS "*.exe"), in
# stacking order, at its absolute position.
# Usage: DISPLAY=:161 bash xcapture.sh OUT.png
set -u
out=${1:?out.png}
tmp=$(mktemp -d)
xwd -root -silent | convert xwd:- "$tmp/root.png" || exit 1
args=()
n=0
# xwininfo -tree lists the top-most window first: reverse, so that upper windows are pasted last.
# explorer.exe (Wine's virtual desktop window, if any) is already in the root picture.
for id in $(xwininfo -root -tree | grep -E '\(".*\.exe" ".*\.exe"\)' | grep -v '"explorer.exe"' | awk '{print $1}' | tac); do
  info=$(xwininfo -id "$id" 2>/dev/null) || continue
  grep -q "Map State: IsViewable" <<<"$info" || continue
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info"); y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  w=$(awk '/^  Width/ {print $NF}' <<<"$info"); h=$(awk '/^  Height/ {print $NF}' <<<"$info")
  [ "$w" -gt 2 ] && [ "$h" -gt 2 ] || continue
  n=$((n + 1))
  xwd -id "$id" -silent 2>/dev/null | convert xwd:- "$tmp/w$n.png" 2>/dev/null || continue
  args+=("$tmp/w$n.png" -geometry "+$x+$y" -composite)
done
convert "$tmp/root.png" "${args[@]}" "$out"
rm -rf "$tmp"
