#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-visualization-dev libtbb-dev
  libpugixml-dev
  # xmllint: the tests check every data-file fixture and every file they write with it.
  libxml2-utils
  python3-ezdxf
  # python3-stl: the tests read the STL files the exporter writes.
  python3-stl
  libgeos-dev
  libcairo2-dev fontconfig fonts-dejavu-core
  # rsync: bench_bundler_package measures the package against it.
  rsync
)
# The .NET runtime's cultures (netlayer); the .NET 10 SDK itself comes with the machine.
packages+=(libicu72)
# The fuzz preset's compiler, only when it is asked for ("bootstrap.sh fuzz" or HF_FUZZ=1).
if [ "${1:-}" = "fuzz" ] || [ -n "${HF_FUZZ:-}" ]; then
  packages+=(clang-14 libclang-rt-14-dev llvm-14)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
