#!/usr/bin/env bash
# The folders of src are layers, bottom first; a file includes only its own
# folder and the layers below it. The commands and the check stand side by
# side and include nothing of each other; so do the backends
# (platform/terminal, platform/dos_files, platform/virtual), which share
# only what lies in platform itself. Only the program's entry
# (src/app/main.cpp), which wires the real services together, includes a
# file of a backend from above; everything else uses the platform's
# interfaces.
# Prints every include that breaks the rule; fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

# The rank of each layer; equal ranks are siblings, which may not meet.
declare -A rank=(
  [text]=0 [platform]=1
  [platform/terminal]=2 [platform/dos_files]=2 [platform/virtual]=2
  [state]=3 [console]=4 [files]=5 [formats]=6
  [script]=7 [config]=7 [check]=7 [app]=8
)

layer_of() {  # PATH-BELOW-SRC: the layer that holds it
  local path=$1 top=${1%%/*}
  if [ "$top" = platform ]; then
    local rest=${path#platform/}
    case "$rest" in
      */*) echo "platform/${rest%%/*}" ;;
      *) echo platform ;;
    esac
  else
    echo "$top"
  fi
}

faults=0
while IFS= read -r file; do
  from=$(layer_of "${file#src/}")
  [ -n "${rank[$from]:-}" ] || { echo "$file: no layer for the folder $from"; faults=1; continue; }
  while IFS= read -r included; do
    to=$(layer_of "$included")
    [ "$to" = "$from" ] && continue
    why=""
    if [ -z "${rank[$to]:-}" ]; then
      why="no such layer"
    elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      why="$to is above $from"
    elif [ "${rank[$to]}" -eq "${rank[$from]}" ]; then
      why="$to stands beside $from"
    elif [ "${rank[$to]}" -eq 2 ] && [ "${rank[$from]}" -gt 2 ] && [ "$file" != src/app/main.cpp ]; then
      [ "$to" != platform/virtual ] && why="$to is a backend: use the platform's interfaces"
    fi
    if [ "$to" = platform/virtual ] && [ "$from" != platform/virtual ]; then
      why="platform/virtual is test equipment"
    fi
    if [ -n "$why" ]; then
      echo "$file includes $included: $why"
      faults=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.cpp' -o -name '*.h' | sort)
[ "$faults" -eq 0 ] && echo "every include points down"
exit "$faults"
