#!/usr/bin/env bash
# Converter throughput and peak memory, side by side with a build of the
# baseline commit and with `cat file > /dev/null`.
#   bash bench/pellum/run.sh [BUILD_DIR]       (default build/bench)
# The baseline (BASELINE, default 1bcbcb1) is exported with `git archive`
# and built once into BUILD_DIR/pellum-baseline. Reports are generated into
# ${BENCH_DIR:-/tmp}; the 1 GB one and the long-field one are removed
# afterwards unless KEEP=1. RUNS (default 5) runs of each command, taken in
# turns, the best counting. CPU=N runs them all on core N, which takes the
# moves between cores out of the figures on a shared machine.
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
baseline=$(bash bench/pellum/baseline.sh "$build" "${BASELINE:-1bcbcb1}")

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

main=$(report 100)
bytes=$(stat -c %s "$main")
cat "$main" > /dev/null # into the page cache for all
ct=1e30; bt=1e30; pt=1e30; bk=0; pk=0; ck=0
for ((run = 0; run < runs; ++run)); do
  read -r t k < <(best 1 - cat "$main"); ct=$(awk -v a="$ct" -v b="$t" 'BEGIN{print (b<a)?b:a}'); ck=$k
  read -r t k < <(best 1 "$main" "$baseline" bench); bt=$(awk -v a="$bt" -v b="$t" 'BEGIN{print (b<a)?b:a}'); bk=$k
  read -r t k < <(best 1 "$main" "$pellum" bench); pt=$(awk -v a="$pt" -v b="$t" 'BEGIN{print (b<a)?b:a}'); pk=$k
done
awk -v b="$bytes" -v ct="$ct" -v ck="$ck" -v bt="$bt" -v bk="$bk" -v pt="$pt" -v pk="$pk" 'BEGIN {
  printf "report: %.1f MB, best of runs\n", b / 1e6
  printf "%-10s %10s %12s %12s\n", "", "seconds", "MB/s", "peak MiB"
  printf "%-10s %10.3f %12.1f %12.1f\n", "cat", ct, b / 1e6 / ct, ck / 1024
  printf "%-10s %10.3f %12.1f %12.1f\n", "baseline", bt, b / 1e6 / bt, bk / 1024
  printf "%-10s %10.3f %12.1f %12.1f\n", "pellum", pt, b / 1e6 / pt, pk / 1024
  printf "pellum: %.2f times as fast as the baseline, 1/%.1f of cat\n", bt / pt, pt / ct
}'

small=$(report 1)
large=$(report 1000)
long=$(report 200 longfield)
read -r _ smallKib < <(best 1 "$small" "$pellum" bench)
read -r largeTime largeKib < <(best 1 "$large" "$pellum" bench)
read -r _ longKib < <(best 1 "$long" "$pellum" bench)
read -r _ baseLongKib < <(best 1 "$long" "$baseline" bench)
awk -v sk="$smallKib" -v lk="$largeKib" -v lt="$largeTime" -v lb="$(stat -c %s "$large")" \
    -v fk="$longKib" -v bfk="$baseLongKib" -v fb="$(stat -c %s "$long")" 'BEGIN {
  printf "peak memory: 1 MB report %.1f MiB, 1 GB report %.1f MiB (1 GB in %.2f s, %.1f MB/s)\n",
    sk / 1024, lk / 1024, lt, lb / 1e6 / lt
  printf "one field of %.0f MB: peak %.1f MiB (baseline %.1f MiB)\n", fb / 1e6, fk / 1024, bfk / 1024
}'
[ "${KEEP:-0}" = 1 ] || rm -f "$large" "$long"
