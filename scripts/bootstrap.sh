#!/usr/bin/env bash
# Checks for the .NET 10 SDK, then installs the Debian packages the build and the tests need.
# Quick when all are present.
set -euo pipefail

# The .NET 10 SDK (netlayer and its C# tests) is not a Debian package: it comes with the machine.
# HF_DOTNET_SDK_DIR names its folder; else dotnet on PATH, else /usr/share/dotnet or /usr/lib/dotnet.
dotnet=""
if [ -n "${HF_DOTNET_SDK_DIR:-}" ]; then
  dotnet="$HF_DOTNET_SDK_DIR/dotnet"
else
  dotnet="$(command -v dotnet || true)"
  for d in /usr/share/dotnet /usr/lib/dotnet; do
    if [ -z "$dotnet" ] && [ -x "$d/dotnet" ]; then dotnet="$d/dotnet"; fi
  done
fi
version=""
if [ -n "$dotnet" ] && [ -x "$dotnet" ]; then version="$("$dotnet" --version 2>/dev/null || true)"; fi
if [[ "$version" != 10.* ]]; then
  {
    echo "bootstrap: the .NET 10 SDK was not found (${dotnet:-no dotnet on PATH}${version:+ is version $version})."
    echo "  Install the .NET 10 SDK (the dotnet-sdk-10.0 package of the .NET package feed, or"
    echo "  dotnet-install.sh --channel 10.0), then put its dotnet on PATH or set HF_DOTNET_SDK_DIR"
    echo "  to its folder, and run this again."
  } >&2
  exit 1
fi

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
# The .NET runtime's cultures (netlayer).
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
