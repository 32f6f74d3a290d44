#!/usr/bin/env bash
# Everything a fresh machine needs, then the program: installs with apt-get
# what the build needs and is missing (saying which), configures and builds
# the program in ./build, and runs it with the arguments given.
#   bash tools/run.sh [ARGUMENT...]      for example: bash tools/run.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

# The compiler, the build tool and the JSON library of --show --json and
# --apply (a header-only one: the program needs nothing of it at run time).
install_missing cmake g++ nlohmann-json3-dev >&2
cmake -S . -B build >/dev/null
cmake --build build -j "${BRINDSET_JOBS:-$(nproc)}" --target brindset >&2
exec ./build/brindset "$@"
