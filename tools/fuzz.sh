#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   bash tools/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]   build, then run (60 s each)
#   bash tools/fuzz.sh --build-only [TARGET...]            install, configure and build
#   bash tools/fuzz.sh --no-build [SECONDS] [TARGET...]    run what is built
# Without targets, every tests/fuzz/fuzz_*.cpp. Seeds are in
# tests/fuzz/corpus/<target>; new finds go to build-fuzz/corpus, each
# target's log and any failing input to build-fuzz/artifacts. Each target
# runs in a temporary folder of its own, removed afterwards, and fails if
# it left anything there. Every target runs, also after one has failed;
# the exit status is 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=tools/lib.sh
source tools/lib.sh

build=yes
run=yes
case "${1:-}" in
  --build-only) run=no; shift ;;
  --no-build) build=no; shift ;;
esac
seconds=60
if [ "$run" = yes ] && [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(fuzz_targets)

if [ "$build" = yes ]; then
  install_missing clang libfuzzer-14-dev libclang-rt-14-dev nlohmann-json3-dev
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DBRINDSET_FUZZ=ON -DBRINDSET_E2E=OFF \
    -DBRINDSET_WERROR="${BRINDSET_WERROR:-OFF}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "${BRINDSET_JOBS:-$(nproc)}" --target "${targets[@]}"
fi
[ "$run" = yes ] || exit 0

# Runs one target; its statistics, and on a failure the end of its log.
run_target() {
  local t=$1
  local seeds="$root/tests/fuzz/corpus/$t"
  local work="$root/build-fuzz/corpus/$t"
  local artifacts="$root/build-fuzz/artifacts"
  local log="$artifacts/$t.log"
  local binary="$root/build-fuzz/tests/fuzz/$t"
  if [ ! -x "$binary" ]; then
    echo "$t: FAILED, not built ($binary)"
    return 1
  fi
  local corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  mkdir -p "$work" "$artifacts"
  local tmp
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/brindset-fuzz-run.XXXXXX")
  echo "running $t for ${seconds} s"
  local status=0
  TMPDIR=$tmp "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$t-" -print_final_stats=1 "${corpora[@]}" >"$log" 2>&1 ||
    status=$?
  grep -E '^(stat::number_of_executed_units|Done)' "$log" || true
  local left
  left=$(ls -A "$tmp")
  chmod -R u+rwX "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "$t: FAILED, status $status (log and failing input in $artifacts)"
    return 1
  fi
  if [ -n "$left" ]; then
    echo "$t: FAILED, it left in the temporary folder: $left"
    return 1
  fi
  echo "$t: passed"
}

failed=()
for t in "${targets[@]}"; do
  run_target "$t" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
[ ${#targets[@]} -eq 1 ] || echo "fuzzing: all ${#targets[@]} targets passed"
