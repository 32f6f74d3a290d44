#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   bash tools/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]
# Seeds are in tests/fuzz/corpus/<target>; new finds go to build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true

need=()
for pkg in clang libfuzzer-14-dev libclang-rt-14-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DBRINDSET_FUZZ=ON -DBRINDSET_E2E=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

for t in "${targets[@]}"; do
  seeds="$root/tests/fuzz/corpus/$t"
  work="$root/build-fuzz/corpus/$t"
  artifacts="$root/build-fuzz/artifacts"
  mkdir -p "$seeds" "$work" "$artifacts"
  echo "== $t for ${seconds}s"
  status=0
  "$root/build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$t-" -print_final_stats=1 "$work" "$seeds" \
    >"$artifacts/$t.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|Done)' "$artifacts/$t.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$artifacts/$t.log"
    echo "fuzz target $t found a fault (artifacts in $artifacts)"
    exit 1
  fi
done
