# shellcheck shell=bash
# What the tool scripts share; sourced, not run.

# Installs with apt-get the Debian packages of the list that are missing,
# saying which first; through sudo unless run as root (sudo -n when there
# is no terminal to ask a password at). Fails when they cannot be installed.
install_missing() {
  local need=() pkg
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  if [ ${#need[@]} -eq 0 ]; then
    echo "All there: $*"
    return 0
  fi
  echo "Installing with apt-get: ${need[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
    [ -t 0 ] || sudo_cmd=(sudo -n)
  fi
  if ! "${sudo_cmd[@]}" apt-get update -qq ||
    ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"; then
    echo "Could not install: ${need[*]} (apt-get install ${need[*]})"
    return 1
  fi
}

# The time since the epoch in milliseconds.
now_ms() {
  local us=${EPOCHREALTIME//[.,]/}
  echo $((us / 1000))
}

# A duration in milliseconds as people read it: "0.8 s", "41.2 s", "3 min 05 s".
format_ms() {
  local ms=$1
  if [ "$ms" -lt 60000 ]; then
    printf '%d.%d s' $((ms / 1000)) $((ms % 1000 / 100))
  else
    printf '%d min %02d s' $((ms / 60000)) $((ms % 60000 / 1000))
  fi
}

# The libFuzzer targets, one name a line: each tests/fuzz/fuzz_*.cpp.
fuzz_targets() {
  local f
  for f in tests/fuzz/fuzz_*.cpp; do basename "$f" .cpp; done
}
