#!/usr/bin/env bash
# The bash completion of the package: bash registers it for brindset, and
# it completes a partial option, the keys of --get and --set, and partial
# .CNF and .DAT names (whatever their case) in a folder of its own.
#   bash tests/packaging/completion_test.sh COMPLETION-FILE
set -uo pipefail
completion=$(realpath "$1") || exit 1
folder=$(mktemp -d "${TMPDIR:-/tmp}/brindset-completion.XXXXXX")
trap 'rm -rf "$folder"' EXIT
failures=0

# Completes the words as bash would with the cursor after the last one;
# prints the candidates one a line, sorted.
complete_words() {
  (
    cd "$folder" || exit 1
    # shellcheck source=/dev/null
    source "$completion"
    COMP_WORDS=(brindset "$@")
    COMP_CWORD=$#
    COMP_LINE="brindset $*"
    COMP_POINT=${#COMP_LINE}
    _brindset
    printf '%s\n' "${COMPREPLY[@]}" | sort
  )
}

expect() {  # NAME WANT GOT
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    echo "  want: $(tr '\n' ' ' <<<"$2")"
    echo "  got:  $(tr '\n' ' ' <<<"$3")"
    failures=$((failures + 1))
  fi
}

lines() { printf '%s\n' "$@"; }

touch "$folder/BASIC.DAT" "$folder/basic2.dat" "$folder/Bank.Dat" "$folder/BANNER.TXT" \
  "$folder/BOARD.CNF" "$folder/HARBOR.DAT" "$folder/doc.json"
mkdir "$folder/BACKUPS"

registered=$(bash --norc --noprofile -c "source '$completion' && complete -p brindset")
expect "complete -p names the function" "complete -F _brindset brindset" "$registered"

expect "a partial option" "$(lines --check)" "$(complete_words --ch)"
expect "options that share a start" "$(lines --set --show --strict)" "$(complete_words --s)"
expect "a partial .DAT name, of any case, and folders" \
  "$(lines BACKUPS BASIC.DAT Bank.Dat basic2.dat)" "$(complete_words --show ba)"
expect "the name typed in upper case finds lower-case files" \
  "$(lines BACKUPS BASIC.DAT Bank.Dat basic2.dat)" "$(complete_words BA)"
expect "a .CNF name for the menu" "$(lines BOARD.CNF)" "$(complete_words BO)"
expect "--get takes a configuration only" "$(lines BACKUPS BOARD.CNF)" "$(complete_words --get B)"
expect "the keys of --get after its file" "$(lines log_file log_no_upgrade)" \
  "$(complete_words --get BOARD.CNF log)"
expect "the keys of --set end in =" "$(lines bbs_name= byte_limit=)" \
  "$(complete_words --set --dry-run BOARD.CNF b)"
expect "the document of --apply" "$(lines doc.json)" "$(complete_words --apply BASIC.DAT d)"

[ "$failures" -eq 0 ] || exit 1
