#!/usr/bin/env bash
# Converter throughput and peak memory next to `cat file > /dev/null`.
#   bash bench/pellum/run.sh [BUILD_DIR]       (default build/bench)
# Reports are generated into ${BENCH_DIR:-/tmp}; the 1 GB one is removed
# afterwards unless KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/bench}
gen=$build/bench/pellum/pellum_report_gen
measure=$build/bench/pellum/pellum_measure
pellum=$build/pellum/pellum
for tool in "$gen" "$measure" "$pellum"; do
  [ -x "$tool" ] || { echo "missing $tool: build with -DKYM_BENCH=ON first" >&2; exit 1; }
done
dir=${BENCH_DIR:-/tmp}
runs=${RUNS:-5}

report() { # megabytes -> path, generated once
  local path=$dir/pellum-bench-$1MB.report
  [ -s "$path" ] || "$gen" "$path" "$1"
  echo "$path"
}

main=$(report 100)
bytes=$(stat -c %s "$main")
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
cat "$main" > /dev/null # into the page cache for both
read -r catTime catKib < <("$measure" "$runs" - cat "$main")
read -r pellumTime pellumKib < <("$measure" "$runs" "$main" "$pellum" bench)
awk -v b="$bytes" -v mb="$mb" -v ct="$catTime" -v ck="$catKib" -v pt="$pellumTime" -v pk="$pellumKib" 'BEGIN {
  printf "report: %s MB, best of runs\n", mb
  printf "%-8s %10s %12s %12s\n", "", "seconds", "MB/s", "peak MiB"
  printf "%-8s %10.3f %12.1f %12.1f\n", "cat", ct, b / 1e6 / ct, ck / 1024
  printf "%-8s %10.3f %12.1f %12.1f\n", "pellum", pt, b / 1e6 / pt, pk / 1024
  printf "pellum runs at 1/%.1f of cat (%.3f of its throughput)\n", pt / ct, ct / pt
}'

small=$(report 1)
large=$(report 1000)
read -r smallTime smallKib < <("$measure" 1 "$small" "$pellum" bench)
read -r largeTime largeKib < <("$measure" 1 "$large" "$pellum" bench)
awk -v sk="$smallKib" -v lk="$largeKib" -v lt="$largeTime" -v lb="$(stat -c %s "$large")" 'BEGIN {
  printf "peak memory: 1 MB report %.1f MiB, 1 GB report %.1f MiB (1 GB in %.2f s, %.1f MB/s)\n",
    sk / 1024, lk / 1024, lt, lb / 1e6 / lt
}'
[ "${KEEP:-0}" = 1 ] || rm -f "$large"
