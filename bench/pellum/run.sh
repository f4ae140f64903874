#!/usr/bin/env bash
# Converter throughput and peak memory, side by side with a build of the
# baseline commit and with `cat file > /dev/null`.
#   bash bench/pellum/run.sh [BUILD_DIR]       (default build/bench)
# The baseline (BASELINE, default 1bcbcb1) is exported with `git archive`
# and built once into BUILD_DIR/pellum-baseline. Reports are generated into
# ${BENCH_DIR:-/tmp}; the 1 GB one and the long-field one are removed
# afterwards unless KEEP=1. RUNS (default 7) runs of each command, taken in
# turns, the median counting, on the 100 MB report and on 100 MB of small
# records. BASELINE_PROGRAM names a baseline converter built elsewhere.
# CPU=N runs them all on core N, which takes the moves between cores out of
# the figures on a shared machine.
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
runs=${RUNS:-7}
baseline=${BASELINE_PROGRAM:-$(bash bench/pellum/baseline.sh "$build" "${BASELINE:-1bcbcb1}")}

report() { # megabytes [kind] -> path, generated once
  local path=$dir/pellum-bench-$1MB${2:+-$2}.report
  [ -s "$path" ] || "$gen" "$path" "$1" ${2:+"$2"}
  echo "$path"
}

# best [RUNS] INPUT COMMAND... -> "seconds peakKiB", the runs of several
# commands taken in turns by the caller.
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
best() { "${pin[@]}" "$measure" "$@"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One report: cat, the baseline and pellum in turns, the median of each.
compareOn() { # path
  local bytes ct bt pt ck bk pk t k cts=() bts=() pts=()
  bytes=$(stat -c %s "$1")
  cat "$1" > /dev/null # into the page cache for all
  for ((run = 0; run < runs; ++run)); do
    read -r t ck < <(best 1 - cat "$1"); cts+=("$t")
    read -r t bk < <(best 1 "$1" "$baseline" bench); bts+=("$t")
    read -r t pk < <(best 1 "$1" "$pellum" bench); pts+=("$t")
  done
  ct=$(printf '%s\n' "${cts[@]}" | median)
  bt=$(printf '%s\n' "${bts[@]}" | median)
  pt=$(printf '%s\n' "${pts[@]}" | median)
  awk -v name="$(basename "$1")" -v b="$bytes" -v ct="$ct" -v ck="$ck" -v bt="$bt" -v bk="$bk" \
      -v pt="$pt" -v pk="$pk" -v runs="$runs" 'BEGIN {
    printf "%s: %.1f MB, median of %d runs\n", name, b / 1e6, runs
    printf "%-10s %10s %12s %12s\n", "", "seconds", "MB/s", "peak MiB"
    printf "%-10s %10.4f %12.1f %12.1f\n", "cat", ct, b / 1e6 / ct, ck / 1024
    printf "%-10s %10.4f %12.1f %12.1f\n", "baseline", bt, b / 1e6 / bt, bk / 1024
    printf "%-10s %10.4f %12.1f %12.1f\n", "pellum", pt, b / 1e6 / pt, pk / 1024
    printf "pellum: %.2f times as fast as the baseline, 1/%.1f of cat\n", bt / pt, pt / ct
  }'
}

compareOn "$(report 100)"
compareOn "$(report 100 smallrecords)"

small=$(report 1)
large=$(report 1000)
largeSmall=$(report 1000 smallrecords)
long=$(report 200 longfield)
read -r _ smallKib < <(best 1 "$small" "$pellum" bench)
read -r largeTime largeKib < <(best 1 "$large" "$pellum" bench)
read -r _ largeSmallKib < <(best 1 "$largeSmall" "$pellum" bench)
read -r _ longKib < <(best 1 "$long" "$pellum" bench)
read -r _ baseLongKib < <(best 1 "$long" "$baseline" bench)
awk -v sk="$smallKib" -v lk="$largeKib" -v lt="$largeTime" -v lb="$(stat -c %s "$large")" \
    -v lsk="$largeSmallKib" -v fk="$longKib" -v bfk="$baseLongKib" -v fb="$(stat -c %s "$long")" 'BEGIN {
  printf "peak memory: 1 MB report %.1f MiB, 1 GB report %.1f MiB (1 GB in %.2f s, %.1f MB/s), 1 GB of small records %.1f MiB\n",
    sk / 1024, lk / 1024, lt, lb / 1e6 / lt, lsk / 1024
  printf "one field of %.0f MB: peak %.1f MiB (baseline %.1f MiB)\n", fb / 1e6, fk / 1024, bfk / 1024
}'
[ "${KEEP:-0}" = 1 ] || rm -f "$large" "$largeSmall" "$long"
