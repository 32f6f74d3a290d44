#!/usr/bin/env bash
# Makes the README's pictures from the real program: doc/images/menu.png
# (the main menu) and doc/images/review.png (C reviewing the example
# board's BASIC.DAT). The program runs in a tmux window of 80 by 25 on a
# copy of examples/; each screen is taken once it shows what it waits
# for, and drawn as light grey on black in DejaVu Sans Mono with
# ImageMagick. It installs with apt-get what it needs, builds the program
# into ./build when it is not there, and leaves examples/ untouched (the
# review is left with Ctrl-C, which writes nothing).
#   bash tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh
# The no-break space below is written in UTF-8.
export LC_ALL=C.UTF-8

install_missing tmux imagemagick fonts-dejavu-core cmake g++
[ -x build/brindset ] ||
  { cmake -S . -B build >/dev/null && cmake --build build -j "$(nproc)" --target brindset; }
program=$PWD/build/brindset
out=$PWD/doc/images
mkdir -p "$out"

board=$(mktemp -d "${TMPDIR:-/tmp}/brindset-screens.XXXXXX")
session=brindset-screens-$$
finish() {
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$board"
}
trap finish EXIT
cp examples/* "$board"/

# The window's text, every row, each 80 wide.
screen() {
  tmux capture-pane -t "$session" -p | awk '{ printf "%-80s\n", $0 }'
}

# Waits, within 10 s, until the window shows TEXT.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "the screen never showed: $1" >&2
  screen >&2
  return 1
}

# Draws the window as a PNG, a row at a time in cells of 9 by 18 pixels.
# ImageMagick reads "%" and "\" in a text as escapes: they are doubled;
# and it drops a text's leading blanks: every blank is drawn as a
# no-break space, which is as wide.
picture() {  # NAME
  local args=() row=0 line
  while IFS= read -r line; do
    line=${line//\\/\\\\}
    line=${line// /$'\u00a0'}
    args+=(-annotate "+12+$((26 + row * 18))" "${line//%/%%}")
    row=$((row + 1))
  done < <(screen)
  /usr/bin/convert -size $((80 * 9 + 24))x$((row * 18 + 24)) xc:black -fill '#c0c0c0' \
    -font DejaVu-Sans-Mono -pointsize 15 "${args[@]}" -strip "$out/$1.png"
  echo "$out/$1.png: $(identify -format '%wx%h' "$out/$1.png")"
}

tmux new-session -d -s "$session" -x 80 -y 25 -c "$board" \
  "env TERM=xterm-256color LANG=C.UTF-8 '$program' BRINDLEX.CNF"
wait_for "Please Enter Your Choice"
picture menu
tmux send-keys -t "$session" c
wait_for "Name of script configuration to view/change?"
tmux send-keys -t "$session" BASIC Enter
# ENTER keeps the bulletin, its comment, its question and the answer's
# lengths: the picture is the check's type, with its menu.
wait_for "Change this BULLETIN"
for next in "Change this bulletin COMMENT" "Change this bulletin QUESTION" \
  "Minimum length of caller answer" "Maximum length of caller answer" "What type of editing"; do
  tmux send-keys -t "$session" Enter
  wait_for "$next"
done
picture review
tmux send-keys -t "$session" C-c
