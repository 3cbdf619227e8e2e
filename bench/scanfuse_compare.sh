#!/bin/sh
# Runs bench_scanfuse of this build and of another (the earlier one to
# compare with) in turns, ROUNDS times (5 by default), and prints for each
# scan size the medians of the indexing times and of their ratios to the
# floors measured by this build in the same round. Set PIN (for example
# "taskset -c 2,3") to run both pinned, SCANFUSE_BENCH_SCANS to keep the
# generated scans in a folder of your own between calls.
#   bench/scanfuse_compare.sh build/bench/bin/bench_scanfuse /path/to/other/bench_scanfuse
set -eu
new=$1
old=$2
rounds=${ROUNDS:-5}
pin=${PIN:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SCANFUSE_BENCH_SCANS="${SCANFUSE_BENCH_SCANS:-$work}"
for round in $(seq "$rounds"); do
  # Console lines "Name/size/iterations:3  <real> ms  <cpu> ms ..." -> build,round,name,real ms.
  $pin "$new" --benchmark_filter='^(ReadLasOnce|ReadLasAndWrite|IndexLas)/' --benchmark_color=false 2>/dev/null |
    awk -v run="new,$round" '$3 == "ms" && $1 ~ /\// { print run "," $1 "," $2 }' >>"$work/results.csv"
  $pin "$old" --benchmark_filter='^IndexLas/' --benchmark_color=false 2>/dev/null |
    awk -v run="old,$round" '$3 == "ms" && $1 ~ /\// { print run "," $1 "," $2 }' >>"$work/results.csv"
done
# build,round,name,real_ms -> medians per size.
awk -F, '
  function median(list,   n, i, j, t, a) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    split($3, part, "/")
    key = $1 "," part[1] "," part[2]; time[key "," $2] = $4; sizes[part[2]] = 1; rounds[$2] = 1
  }
  END {
    printf "%-9s %12s %12s %12s %12s %10s %10s %10s %10s\n", "points", "read_ms", "read_write_ms", "index_ms", "landed_ms", "x_read", "x_rw", "landed_x_r", "landed_x_rw"
    for (size in sizes) {
      r = rw = ix = ox = a = b = c = d = ""
      for (round in rounds) {
        fr = time["new,ReadLasOnce," size "," round]; fw = time["new,ReadLasAndWrite," size "," round]
        ni = time["new,IndexLas," size "," round]; oi = time["old,IndexLas," size "," round]
        if (fr == "" || fw == "" || ni == "" || oi == "") continue
        r = r " " fr; rw = rw " " fw; ix = ix " " ni; ox = ox " " oi
        a = a " " ni / fr; b = b " " ni / fw; c = c " " oi / fr; d = d " " oi / fw
      }
      printf "%-9s %12.1f %12.1f %12.1f %12.1f %10.2f %10.2f %10.2f %10.2f\n", size, median(r), median(rw), median(ix), median(ox), median(a), median(b), median(c), median(d)
    }
  }' "$work/results.csv" | sort -n
