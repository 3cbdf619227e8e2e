#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang, libFuzzer, ASan, UBSan) and runs them.
#
#   scripts/fuzz.sh TARGET [SECONDS]   runs one target (60 s by default)
#   scripts/fuzz.sh --ci [SECONDS]     runs every target of fuzz/ci-targets (10 s each by default)
#   scripts/fuzz.sh --list             names the targets
#
# A target starts from its seed corpus (fuzz/TARGET/corpus) and its minimised
# findings (fuzz/TARGET/regressions), with its dictionary; what it learns goes
# to build/fuzz/corpus/TARGET, never into the source tree. A finding is
# written to build/fuzz/findings/TARGET and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() {
  sed -n '4,6p' "$0" | sed 's/^#  *//' >&2
  exit 2
}

targets() { ls -d fuzz/*/corpus | cut -d/ -f2 | sort; }

[ $# -ge 1 ] || usage
case "$1" in
  --list) targets; exit 0 ;;
  --ci) mode=ci; seconds="${2:-10}"; selected=$(grep -v '^#' fuzz/ci-targets | sed '/^$/d') ;;
  -*) usage ;;
  *) mode=one; seconds="${2:-60}"; selected="$1"
     [ -d "fuzz/$1/corpus" ] || { echo "fuzz: no target $1 (see --list)" >&2; exit 2; } ;;
esac

HF_FUZZ=1 scripts/bootstrap.sh
scripts/build.sh fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp"
symbolizer=$(command -v llvm-symbolizer-14 || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

# One target's run; its log holds libFuzzer's output, a finding fails it.
run_target() {
  local target=$1
  local work="$root/build/fuzz/corpus/$target"
  local findings="$root/build/fuzz/findings/$target"
  local scratch="$root/build/fuzz/scratch/$target"  # the target's files, left there by a crash
  rm -rf "$scratch"
  mkdir -p "$work" "$findings" "$scratch"
  local seeds=("$root/fuzz/$target/corpus")
  [ -d "$root/fuzz/$target/regressions" ] && seeds+=("$root/fuzz/$target/regressions")
  TMPDIR="$scratch" "$root/build/fuzz/bin/fuzz_$target" "$work" "${seeds[@]}" \
    -dict="$root/fuzz/$target/$target.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" >"$findings/log" 2>&1
}

# Each fuzzer is one process on one core, so the targets run side by side, as many at once as this
# process may use cores (HF_FUZZ_JOBS overrides; at most 4 by default to bound memory); each still
# gets its full time. Their reports follow in the list's order.
jobs=${HF_FUZZ_JOBS:-$(nproc)}
[ "$mode" = one ] && jobs=1
[ -z "${HF_FUZZ_JOBS:-}" ] && [ "$jobs" -gt 4 ] && jobs=4
declare -A status=()
running=()
wait_one() {
  local pid=${running[0]%%:*} target=${running[0]#*:}
  running=("${running[@]:1}")
  if wait "$pid"; then status[$target]=0; else status[$target]=1; fi
}
for target in $selected; do
  [ ${#running[@]} -ge "$jobs" ] && wait_one
  echo "fuzz: $target for ${seconds}s"
  run_target "$target" &
  running+=("$!:$target")
done
while [ ${#running[@]} -gt 0 ]; do wait_one; done

failed=()
for target in $selected; do
  log="$root/build/fuzz/findings/$target/log"
  if [ "${status[$target]}" -ne 0 ]; then
    tail -n 60 "$log" >&2
    failed+=("$target")
  fi
  grep -h "^stat::number_of_executed_units\|^Done" "$log" | sed "s/^/fuzz: $target: /" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs under build/fuzz/findings/)" >&2
  exit 1
fi
