#!/usr/bin/env bash
# Sets up the machine, builds the sanitizer test build and runs every test, then each fuzz target for a
# short run on its corpus. Each step says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "ci: $name took $((SECONDS - start)) s"
}

step bootstrap scripts/bootstrap.sh
step build scripts/build.sh test
step tests ctest --preset test -j"$(nproc)"
step fuzz scripts/fuzz.sh --ci "${HF_FUZZ_SECONDS:-10}"
