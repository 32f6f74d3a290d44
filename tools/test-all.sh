#!/usr/bin/env bash
# Builds Brindset and runs every test: the unit tests, the pseudo-terminal
# tests, and the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what the tests need with apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pkg in cmake g++ libgtest-dev libgmock-dev libvterm-dev pkg-config clang-format; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi

jobs=$(nproc)

echo "== format"
git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' |
  xargs clang-format --dry-run --Werror

echo "== build and test"
cmake -S . -B build -DBRINDSET_E2E=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== sanitizers (address, undefined behaviour)"
cmake -S . -B build-asan -DBRINDSET_SANITIZE=ON -DBRINDSET_E2E=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target brindset_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== fuzzing (each target briefly; bash tools/fuzz.sh SECONDS for longer runs)"
bash tools/fuzz.sh "${BRINDSET_FUZZ_SECONDS:-10}"
