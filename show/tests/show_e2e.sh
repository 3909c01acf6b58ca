#!/bin/sh
# The show end to end under Xvfb at 1920 x 1080: a presentation opened in the editor, Shift+F5, a
# few moves with screenshots, Esc back to the editor; then a show file named TALK.PPSX, played to its
# end screen, whose process must end with exit code 0; the same file named .pptx opens in the editor.
# Usage: show_e2e.sh <vlpresent> <deck.pptx> <output folder>
set -u
prog=$1 deck=$2 out=$3 orig=$2
mkdir -p "$out"
display=:${VL_E2E_DISPLAY:-87}
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb
shot() { sleep "${2:-0.6}"; import -window root "$out/$1.png"; }
key() { xdotool key --clearmodifiers "$@"; }
focus_show() { w=$(xdotool search --name '^Slide Show$' | tail -1); [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null; }

# The five-slide deck, made here from the one given: slide 2 dissolves in, 3 wipes, 4 flashes in.
five="$out/five.pptx"
python3 - "$deck" "$five" <<'PY'
import re, sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
want = {"ppt/slides/slide2.xml": "<p:dissolve/>", "ppt/slides/slide3.xml": "<p:wipe/>",
        "ppt/slides/slide4.xml": "<p:newsflash/>"}
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename in want:
            text = data.decode("utf-8")
            text = re.sub(r"<mc:AlternateContent[^>]*><mc:Choice[^>]*>(<p:transition.*?</p:transition>)</mc:Choice>"
                          r"<mc:Fallback[^>]*>.*?</mc:Fallback></mc:AlternateContent>", r"\1", text, flags=re.S)
            text = re.sub(r"<p:transition[^>]*>.*?</p:transition>",
                          '<p:transition spd="slow">' + want[item.filename] + "</p:transition>", text, flags=re.S)
            data = text.encode("utf-8")
        zout.writestr(item, data)
PY
deck=$five

# 1. The editor, Shift+F5, moves, black screen, pen, end screen, Esc.
home=$(mktemp -d)
HOME=$home "$prog" "$deck" >"$out/editor.log" 2>&1 &
app=$!
sleep 4
shot editor 0
main=$(xdotool search --onlyvisible --class vlpresent | head -1)
[ -n "$main" ] && xdotool windowfocus --sync "$main" 2>/dev/null
key shift+F5
sleep 1
focus_show
shot first-slide 1.5
key Right
shot mid-transition 0.35
shot after-transition 2
key b
shot black-screen 0.5
key b
sleep 0.5
key ctrl+p
xdotool mousemove 600 500 mousedown 1 mousemove 900 520 mousemove 1200 600 mouseup 1
shot pen-stroke 0.5
key Escape
sleep 0.3
# Far past the last slide: a typed number goes to the last slide, one more step to the end screen.
key 9 9 9 Return
sleep 2.5
key space
shot end-screen 2.5
key Escape
shot back-in-editor 1.5
kill $app 2>/dev/null
wait $app 2>/dev/null

# 2. The show-only start of TALK.PPSX: every slide, the end screen, a click, and the exit code.
talk=$(mktemp -d)
cp "$orig" "$talk/TALK.PPSX"
HOME=$home "$prog" "$talk/TALK.PPSX" >"$out/show-only.log" 2>&1 &
app=$!
sleep 4
focus_show
shot show-only-start 0
for i in $(seq 1 80); do kill -0 $app 2>/dev/null || break; key space; sleep 0.3; done
sleep 2
if kill -0 $app 2>/dev/null; then echo "show-only: still running"; kill $app; wait $app; echo "exit $?"; else wait $app; echo "show-only exit code $?"; fi

# 3. The same file named .pptx opens in the editor.
cp "$orig" "$talk/talk.pptx"
HOME=$home "$prog" "$talk/talk.pptx" >"$out/as-pptx.log" 2>&1 &
app=$!
sleep 4
shot as-pptx-editor 0
kill -0 $app 2>/dev/null && echo "as .pptx: the editor runs"
kill $app 2>/dev/null
wait $app 2>/dev/null
exit 0
