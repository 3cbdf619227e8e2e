#!/usr/bin/env bash
# Sets up the machine, builds the sanitizer test build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
scripts/build.sh test
ctest --preset test -j"$(nproc)"
# Every fuzz target for a short run on its corpus.
scripts/fuzz.sh --ci "${HF_FUZZ_SECONDS:-10}"
