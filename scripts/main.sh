#!/usr/bin/env bash
# Sets up the machine, builds the system and runs its main job: indexing the
# sample scan into a PCG point-cloud file, then checking the file's layout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
scripts/build.sh release
bin=build/release/bin
out=build/release/sample-output
rm -rf "$out" && mkdir -p "$out"
"$bin/scanfuse" -i samples/scan.las -o "$out/scan.pcg" -RGB -Intensity
"$bin/pcgcheck" "$out/scan.pcg"
