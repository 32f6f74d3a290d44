#!/usr/bin/env bash
# The whole gate, as CI runs it. Stages, each with its output as it comes:
#   install          installs with apt-get what the stages need (it says which)
#   format           clang-format on every C++ source of the tree
#   layers           every include of src points down (tools/check-layers.sh)
#   build            the program and every test (the pseudo-terminal tests are required)
#   unit             the unit tests
#   pseudo-terminal  the real program on a pseudo-terminal, read by libvterm
#   sanitizers       the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#   package          the Debian package (cpack -G DEB) and what it holds
#   fuzz build       the libFuzzer targets, with clang
#   fuzz TARGET      each target for BRINDSET_FUZZ_SECONDS (10) seconds
#   temporary folder the tests left nothing in the temporary folder
# A failed stage does not stop the run; the stages that need it are skipped.
# It ends with a verdict: a line for each stage with its result and time,
# then whether all passed (the exit status is 1 if not). It builds into
# ./build, ./build-asan and ./build-fuzz, with BRINDSET_JOBS (all processors)
# jobs.
# shellcheck disable=SC2317  # the stages' functions are called through stage
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/lib.sh
source tools/lib.sh

jobs=${BRINDSET_JOBS:-$(nproc)}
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
trap remove_scratch EXIT

verdict=()
failures=()
passed=()

note() {  # NAME RESULT TEXT
  verdict+=("$(printf '%-5s %-20s %s' "$2" "$1" "$3")")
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

build() {
  cmake -S . -B build -DBRINDSET_E2E=ON >/dev/null && cmake --build build -j "$jobs"
}

run_tests() {  # FOLDER CTEST-OPTION...
  local folder=$1
  shift
  (cd "$folder" && TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 300 "$@")
}

sanitizers() {
  cmake -S . -B build-asan -DBRINDSET_SANITIZE=ON -DBRINDSET_E2E=OFF >/dev/null &&
    cmake --build build-asan -j "$jobs" --target brindset_tests &&
    run_tests build-asan
}

# The package holds the program and its manual page, names its
# dependencies, and the program in it runs.
check_package() {
  rm -f build/brindset_*.deb
  (cd build && cpack -G DEB) || return 1
  local deb
  deb=$(echo build/brindset_*.deb)
  [ -f "$deb" ] || { echo "cpack made no package"; return 1; }
  local contents
  contents=$(dpkg-deb -c "$deb") || return 1
  echo "$deb:"
  echo "$contents"
  dpkg-deb -f "$deb" Package Version Depends
  local ok=0
  grep -Eq ' \./usr/bin/brindset$' <<<"$contents" || { echo "no usr/bin/brindset"; ok=1; }
  grep -Eq ' \./usr/share/man/man1/brindset\.1(\.gz)?$' <<<"$contents" ||
    { echo "no manual page"; ok=1; }
  grep -q libc6 <<<"$(dpkg-deb -f "$deb" Depends)" || { echo "no dependencies named"; ok=1; }
  local unpacked
  unpacked=$(mktemp -d "$scratch/package.XXXXXX")
  dpkg-deb -x "$deb" "$unpacked"
  local said
  said=$("$unpacked/usr/bin/brindset" --version)
  rm -rf "$unpacked"
  [ "$said" = "brindset $(dpkg-deb -f "$deb" Version)" ] ||
    { echo "the packaged program says \"$said\""; ok=1; }
  return "$ok"
}

temporary_folder() {
  local left
  left=$(find "$scratch" -mindepth 1 -maxdepth 2)
  [ -z "$left" ] && echo "empty" && return 0
  echo "the tests left:"
  echo "$left"
  return 1
}

stage install install_missing cmake g++ pkg-config libgtest-dev libgmock-dev libvterm-dev \
  clang-format dpkg-dev clang libfuzzer-14-dev libclang-rt-14-dev
stage format check_format
stage layers bash tools/check-layers.sh
if stage build build; then
  stage unit run_tests build -LE e2e
  stage pseudo-terminal run_tests build -L e2e
  stage package check_package
else
  for s in unit pseudo-terminal package; do skip "$s" "the build failed"; done
fi
stage sanitizers sanitizers
mapfile -t targets < <(fuzz_targets)
if stage "fuzz build" bash tools/fuzz.sh --build-only; then
  for t in "${targets[@]}"; do
    TMPDIR=$scratch stage "$t" bash tools/fuzz.sh --no-build "$fuzz_seconds" "$t"
  done
else
  for t in "${targets[@]}"; do skip "$t" "the fuzz build failed"; done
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
