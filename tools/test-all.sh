#!/usr/bin/env bash
# The whole gate, as CI runs it. Stages, each with its output as it comes:
#   install          installs with apt-get what the stages need (it says which)
#   format           clang-format on every C++ source of the tree
#   layers           every include of src points down (tools/check-layers.sh)
#   build            the program and every test (the pseudo-terminal tests are required)
#   documents        README.md short and its links whole, the figures it quotes
#                    as bench/README.md has them, the manual pages free of
#                    warnings, the program holding the exit statuses they list
#   unit             the unit tests
#   pseudo-terminal  the real program on a pseudo-terminal, read by libvterm
#   tidy             clang-tidy (.clang-tidy) on src/, tests/ and bench/
#   examples         --check on examples/ finds no error
#   package          the program and manual built alone in two fresh folders, a
#                    package from each: what it holds, its hardening, lintian,
#                    and the two the same byte for byte
#   sanitized build  the program and the tests with AddressSanitizer and
#                    UndefinedBehaviorSanitizer
#   sanitizers       the unit tests there
#   sanitizers pseudo-terminal  the pseudo-terminal tests on the sanitized program
#   fuzz build       the libFuzzer targets, with clang
#   fuzz TARGET      each target for BRINDSET_FUZZ_SECONDS (10) seconds
#   temporary folder the tests left nothing in the temporary folder
# A failed stage does not stop the run; the stages that need it are skipped.
# It ends with a verdict: a line for each stage with its result and time,
# then whether all passed (the exit status is 1 if not). It builds into
# ./build, ./build-asan, ./build-package, ./build-package-again and
# ./build-fuzz, with BRINDSET_JOBS (all processors) jobs, every warning an
# error.
#
#   bash tools/test-all.sh --repeat N
# runs instead the pseudo-terminal tests N times in both builds (ordinary
# and sanitized) while every processor is kept busy by a loop of its own,
# as on a loaded machine; any failure is a flaky test.
# shellcheck disable=SC2317  # the stages' functions are called through stage
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/lib.sh
source tools/lib.sh

jobs=${BRINDSET_JOBS:-$(nproc)}
# Warnings are errors here (and in the fuzz build), not in a sysop's build.
export BRINDSET_WERROR=ON
# The package's timestamps: the commit's time, unless given.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH
repeat=0
case "${1:-}" in
  --repeat)
    [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--repeat N]" >&2; exit 2; }
    repeat=$2
    ;;
  "") ;;
  *) echo "usage: $0 [--repeat N]" >&2; exit 2 ;;
esac
fuzz_seconds=${BRINDSET_FUZZ_SECONDS:-10}
started=$(now_ms)

# The tests' temporary files go in a folder of the run's own, which must be
# empty at the end. Others may pass through it: some tests run a child as
# an ordinary user in a folder inside.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindset-test-all.XXXXXX")
chmod 755 "$scratch"
remove_scratch() {
  chmod -R u+rwX "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap 'stop_load; remove_scratch' EXIT

verdict=()
failures=()
passed=()

note() {  # NAME RESULT TEXT
  verdict+=("$(printf '%-5s %-28s %s' "$2" "$1" "$3")")
  case "$2" in
    pass) passed+=("$1") ;;
    *) failures+=("$1") ;;
  esac
}

# Runs a stage: STAGE NAME COMMAND... Its result is noted for the verdict.
stage() {
  local name=$1
  shift
  echo
  echo "== $name"
  local start status=0
  start=$(now_ms)
  "$@" || status=$?
  local took
  took=$(format_ms $(($(now_ms) - start)))
  if [ "$status" -eq 0 ]; then
    note "$name" pass "$took"
  else
    echo "== $name: FAILED (status $status)"
    note "$name" FAIL "$took"
  fi
  return "$status"
}

skip() {  # NAME WHY
  echo
  echo "== $1: skipped, $2"
  note "$1" skip "($2)"
}

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc'
  else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) -print
  fi
}

check_format() {
  local files=() f
  while IFS= read -r f; do
    [ -f "$f" ] && files+=("$f")
  done < <(sources)
  echo "${#files[@]} files"
  clang-format --dry-run --Werror "${files[@]}"
}

# clang-tidy with the root's .clang-tidy on the program, the tests and the
# benchmark, in parallel; any finding fails. clang knows no -Wno-restrict
# (a GCC option of the build).
tidy() {
  local log status=0
  log=$(mktemp)
  run-clang-tidy -p build -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
    "$PWD/(src|tests|bench)/" >"$log" 2>&1 || status=$?
  grep -E '(warning|error): ' "$log" | sort -u
  rm -f "$log"
  [ "$status" -eq 0 ] && echo "no findings"
  return "$status"
}

build() {
  cmake -S . -B build -DBRINDSET_TESTS=ON -DBRINDSET_E2E=ON -DBRINDSET_WERROR=ON >/dev/null &&
    cmake --build build -j "$jobs"
}

run_tests() {  # FOLDER CTEST-OPTION...
  local folder=$1
  shift
  (cd "$folder" && TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 300 "$@")
}

build_sanitized() {
  cmake -S . -B build-asan -DBRINDSET_SANITIZE=ON -DBRINDSET_TESTS=ON -DBRINDSET_E2E=ON \
    -DBRINDSET_WERROR=ON >/dev/null &&
    cmake --build build-asan -j "$jobs" --target brindset_tests brindset_e2e
}

# A busy loop on every processor while the pseudo-terminal tests run
# N times in a build.
load_pids=()
start_load() {
  local i
  for ((i = 0; i < $(nproc); i++)); do
    (while :; do :; done) &
    load_pids+=($!)
  done
  echo "${#load_pids[@]} busy loops"
}
stop_load() {
  [ ${#load_pids[@]} -eq 0 ] && return 0
  kill "${load_pids[@]}" 2>/dev/null
  wait "${load_pids[@]}" 2>/dev/null
  load_pids=()
}
repeated() {  # FOLDER
  run_tests "$1" -L e2e --repeat "until-fail:$repeat"
}

# The package holds the program, its two manual pages, the bash completion
# and its documents (compressed where they are over 4 KB), names its
# dependencies, and the program in it runs, is hardened and carries no
# .comment; lintian, with its informational tags, finds nothing to say
# but what the package's overrides explain; and two builds of the commit
# in two folders, each building the program alone, give it byte for byte.
check_package() {
  local first second ok=0
  first=$(make_package build-package) || return 1
  second=$(make_package build-package-again) || return 1
  echo "$first:"
  dpkg-deb -f "$first" Package Version Maintainer Depends
  check_contents "$first" || ok=1
  check_hardening "$first" || ok=1
  echo "lintian:"
  lintian --display-info --fail-on error,warning,info "$first" || ok=1
  if cmp "$first" "$second"; then
    echo "the package is the same from two folders: $(sha256sum <"$first" | cut -c1-16)"
  else
    echo "two builds of one commit gave different packages: $first, $second"
    ok=1
  fi
  return "$ok"
}

# Configures FOLDER as a sysop would, builds the program (and only it),
# makes the package; prints its name.
make_package() {  # FOLDER
  local folder=$1 start
  rm -rf "$folder"
  start=$(now_ms)
  { cmake -S . -B "$folder" -DBRINDSET_WERROR=ON >/dev/null &&
    cmake --build "$folder" -j "$jobs" --target brindset >/dev/null &&
    (cd "$folder" && cpack -G DEB >/dev/null); } >&2 || return 1
  echo "$folder: program, manual and package in $(format_ms $(($(now_ms) - start)))" >&2
  echo "$folder"/brindset_*.deb
}

check_contents() {  # DEB
  local deb=$1 contents ok=0 file
  contents=$(dpkg-deb -c "$deb") || return 1
  for file in usr/bin/brindset usr/share/man/man1/brindset.1.gz usr/share/man/man5/brindset.5.gz \
    usr/share/bash-completion/completions/brindset usr/share/lintian/overrides/brindset \
    usr/share/doc/brindset/copyright usr/share/doc/brindset/changelog.Debian.gz \
    usr/share/doc/brindset/README usr/share/doc/brindset/examples/BRINDLEX.CNF; do
    grep -Eq " \./$file\$" <<<"$contents" || { echo "no $file"; ok=1; }
  done
  # Documents over 4 KB are compressed (the copyright file never is), and
  # the manual pages always are.
  awk '$6 ~ /^\.\/usr\/share\/(doc|man)\// && $1 !~ /^d/ && $6 !~ /\.gz$/ &&
       $6 !~ /\/copyright$/ && ($3 > 4096 || $6 ~ /\/man\//) { print "not compressed: " $6; bad = 1 }
       END { exit bad }' <<<"$contents" || ok=1
  grep -q libc6 <<<"$(dpkg-deb -f "$deb" Depends)" || { echo "no dependencies named"; ok=1; }
  local unpacked said
  unpacked=$(mktemp -d "$scratch/package.XXXXXX")
  dpkg-deb -x "$deb" "$unpacked"
  said=$("$unpacked/usr/bin/brindset" --version)
  readelf -SW "$unpacked/usr/bin/brindset" | grep -q ' \.comment ' &&
    { echo "the packaged program keeps its .comment section"; ok=1; }
  zcat "$unpacked/usr/share/doc/brindset/changelog.Debian.gz" >/dev/null &&
    man --warnings -l "$unpacked/usr/share/man/man5/brindset.5.gz" >/dev/null ||
    { echo "a compressed document does not read back"; ok=1; }
  rm -rf "$unpacked"
  [ "$said" = "brindset $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
    { echo "the packaged program says \"$said\""; ok=1; }
  return "$ok"
}

# PIE, full RELRO with immediate binding, the stack protector and checked
# buffer calls in the packaged program; stack clash protection in how it
# was compiled (it leaves no mark of its own in the binary).
check_hardening() {  # DEB
  local unpacked bin ok=0
  unpacked=$(mktemp -d "$scratch/package.XXXXXX")
  dpkg-deb -x "$1" "$unpacked"
  bin=$unpacked/usr/bin/brindset
  # Read whole first: grep -q stopping early would fail the pipe.
  local header segments dynamic symbols
  header=$(readelf -h "$bin") && segments=$(readelf -lW "$bin") &&
    dynamic=$(readelf -dW "$bin") && symbols=$(readelf --dyn-syms -W "$bin") || ok=1
  rm -rf "$unpacked"
  grep -q 'Type: *DYN' <<<"$header" || { echo "not a PIE"; ok=1; }
  grep -q GNU_RELRO <<<"$segments" || { echo "no RELRO"; ok=1; }
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || { echo "no immediate binding"; ok=1; }
  grep -q __stack_chk_fail <<<"$symbols" || { echo "no stack protector"; ok=1; }
  grep -Eq '__[a-z]+_chk@' <<<"$symbols" || { echo "no checked buffer calls"; ok=1; }
  grep -q -- -fstack-clash-protection build-package/compile_commands.json ||
    { echo "not compiled with -fstack-clash-protection"; ok=1; }
  [ "$ok" -eq 0 ] && echo "hardened: PIE, full RELRO, BIND_NOW, stack protector, fortified calls, stack clash protection"
  return "$ok"
}

# The documents: the README short enough to read in five minutes, every
# relative link of the documents leading to a file, the benchmark rows that
# README quotes standing in bench/README.md as they are, both manual pages
# free of warnings, and the program ending with every exit status that the
# manual lists.
readme_lines=200
link_documents=(README.md doc/DEVELOPING.md doc/RELIABILITY.md bench/README.md)
check_documents() {
  local ok=0 lines
  lines=$(wc -l <README.md)
  if [ "$lines" -le "$readme_lines" ]; then
    echo "README.md: $lines lines (at most $readme_lines)"
  else
    echo "README.md has $lines lines, more than $readme_lines"
    ok=1
  fi
  check_links "${link_documents[@]}" || ok=1
  check_quoted_figures || ok=1
  check_manual_pages doc/brindset.1 doc/brindset.5 || ok=1
  echo "the exit statuses of the manual:"
  (cd build && TMPDIR=$scratch ./brindset_e2e --gtest_brief=1 \
    --gtest_filter='ManualStatuses.*:Manual/ManualStatus.*') || ok=1
  return "$ok"
}

# Every link of a Markdown document to a file or folder of the tree (not
# a web address, not an anchor) leads to one.
check_links() {  # DOCUMENT...
  local document target ok=0 count=0
  for document in "$@"; do
    while IFS= read -r target; do
      target=${target#](}
      target=${target%)}
      target=${target%%#*}
      case $target in "" | http://* | https://* | mailto:*) continue ;; esac
      count=$((count + 1))
      [ -e "$(dirname "$document")/$target" ] ||
        { echo "$document: the link to $target leads nowhere"; ok=1; }
    done < <(grep -oE '\]\([^) ]+\)' "$document")
  done
  echo "$count links of $# documents checked"
  return "$ok"
}

# The rows between README's markers are rows of bench/README.md, byte for
# byte (README may quote none).
check_quoted_figures() {
  local quoted row ok=0
  quoted=$(sed -n '/^<!-- figures from bench\/README.md -->$/,/^<!-- end of the figures -->$/p' README.md |
    sed '1d;$d')
  if [ -z "$quoted" ]; then
    echo "README.md quotes no figures of bench/README.md"
    return 0
  fi
  while IFS= read -r row; do
    grep -qxF -- "$row" bench/README.md ||
      { echo "README.md quotes a row that bench/README.md does not hold: $row"; ok=1; }
  done <<<"$quoted"
  [ "$ok" -eq 0 ] && echo "README.md quotes $(grep -c '' <<<"$quoted") rows of bench/README.md as they stand"
  return "$ok"
}

# A manual page that man or groff warns about fails.
check_manual_pages() {  # PAGE...
  local page said ok=0
  for page in "$@"; do
    said=$( { man --warnings -l "$page" >/dev/null; groff -ww -z -man "$page"; } 2>&1)
    if [ -n "$said" ]; then
      echo "$page:"
      echo "$said"
      ok=1
    else
      echo "$page: no warnings"
    fi
  done
  return "$ok"
}

# --check on the examples finds no error (notes about what it cannot
# check are allowed).
check_examples() {
  local out status=0
  out=$(cd examples && ../build/brindset --check) || status=$?
  echo "$out"
  return "$status"
}

temporary_folder() {
  local left
  left=$(find "$scratch" -mindepth 1 -maxdepth 2)
  [ -z "$left" ] && echo "empty" && return 0
  echo "the tests left:"
  echo "$left"
  return 1
}

stage install install_missing cmake g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libvterm-dev strace clang-format clang-tidy dpkg-dev lintian binutils man-db groff-base clang \
  libfuzzer-14-dev libclang-rt-14-dev
if [ "$repeat" -gt 0 ]; then
  stage build build
  stage "sanitized build" build_sanitized
  start_load
  for folder in build build-asan; do
    if [ -x "$folder/brindset_e2e" ]; then
      stage "$folder: pseudo-terminal x$repeat" repeated "$folder"
    else
      skip "$folder: pseudo-terminal x$repeat" "not built"
    fi
  done
  stop_load
else
  stage format check_format
  stage layers bash tools/check-layers.sh
  if stage build build; then
    stage documents check_documents
    stage unit run_tests build -LE e2e
    stage pseudo-terminal run_tests build -L e2e
    stage tidy tidy
    stage examples check_examples
  else
    for s in documents unit pseudo-terminal tidy examples; do skip "$s" "the build failed"; done
  fi
  stage package check_package
  if stage "sanitized build" build_sanitized; then
    stage sanitizers run_tests build-asan -LE e2e
    stage "sanitizers pseudo-terminal" run_tests build-asan -L e2e
  else
    for s in sanitizers "sanitizers pseudo-terminal"; do skip "$s" "the sanitized build failed"; done
  fi
  mapfile -t targets < <(fuzz_targets)
  if stage "fuzz build" bash tools/fuzz.sh --build-only; then
    for t in "${targets[@]}"; do
      TMPDIR=$scratch stage "$t" bash tools/fuzz.sh --no-build "$fuzz_seconds" "$t"
    done
  else
    for t in "${targets[@]}"; do skip "$t" "the fuzz build failed"; done
  fi
fi
stage "temporary folder" temporary_folder

echo
echo "== verdict"
printf '%s\n' "${verdict[@]}"
total=$((${#passed[@]} + ${#failures[@]}))
took=$(format_ms $(($(now_ms) - started)))
if [ ${#failures[@]} -eq 0 ]; then
  echo "ALL PASSED: $total stages in $took"
  exit 0
fi
list=$(printf '%s, ' "${failures[@]}")
echo "NOT PASSED: ${#failures[@]} of $total stages failed or skipped (${list%, }) in $took"
exit 1
