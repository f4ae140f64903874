#!/usr/bin/env bash
# Runs every program of two builds over the same inputs and reports every way
# in which they behave differently:
#
#   scripts/compare-builds.sh BASE NEW
#
# BASE and NEW are build folders like build/default. The inputs: every file of
# fuzz/corpus/*/ as a definition file and as a report; the reader's and the
# inspector's seed files (the refusal fixtures, written by fuzz/*_seeds.cpp);
# the sample site (BASE/examples/sample.kymsdr, examples/include,
# examples/report); and a site generated as bench/migrate generates one, with
# reports from bench/pellum's generator. Each definition file goes through
# darrow, tobrin, mevask, quernel (ai and dbCommon, examples/include's
# headers), orvane (every view) and ostrel; each report through pellum; the
# two sites also through quernel for each of their record types and ostrel
# with their reports; and every program is run once with a command line it
# refuses.
#
# Each run has a folder of its own, of the same name for both builds, so that
# paths in messages and in the manifest are the same. Compared: standard
# output, standard error, the exit status and every file the run leaves in its
# folder, byte for byte. Only the source line numbers of error reports
# ("line 12:") are masked, in both streams and in the manifest, and the
# process number in the migration program's lock file.
#
# Prints the number of runs and every difference; exits with 1 on any
# difference, with 2 when it cannot run. JOBS runs at once (the number of
# cores by default); SITE_TYPES record types in the generated site (200);
# CXX compiles the generators (c++).
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BASE NEW (two build folders like build/default)" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
siteTypes=${SITE_TYPES:-200}
cxx=${CXX:-c++}
programs=(extractors/darrow extractors/tobrin extractors/mevask quernel/quernel pellum/pellum
  ostrel/ostrel orvane/orvane)

BASE=$(realpath "$1")
NEW=$(realpath "$2")
for build in "$BASE" "$NEW"; do
  for program in "${programs[@]}"; do
    [ -x "$build/$program" ] || { echo "$build/$program: no such program" >&2; exit 2; }
  done
done
[ -f "$BASE/examples/sample.kymsdr" ] || { echo "$BASE/examples/sample.kymsdr is missing" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export BASE NEW WORK
started=$SECONDS

# The generators, built from this checkout's sources: the file builder, the
# fuzz seed writers, the benchmark site and report generators.
tools=$WORK/tools
mkdir -p "$tools"
cat >"$tools/makeSite.cpp" <<'EOF'
#include "benchSite.h"

#include <cstdlib>

int main(int argc, char** argv) {
    return argc == 3 && migrateBench::writeSite(argv[1], std::atoi(argv[2])) ? 0 : 1;
}
EOF
builder=("$top"/tests/support/src/{kymsdrBuilder,sectionLayout,kymsdrFixtures}.cpp)
compile() {
  local output=$1
  shift
  "$cxx" -std=c++20 -O1 -I"$top/tests/support/include" -I"$top/bench/migrate" "$@" -o "$output"
}
pids=()
compile "$tools/dbreadSeeds" "$top/fuzz/dbread_seeds.cpp" "${builder[@]}" & pids+=($!)
compile "$tools/inspectSeeds" "$top/fuzz/inspect_seeds.cpp" "${builder[@]}" & pids+=($!)
compile "$tools/pellumSeeds" "$top/fuzz/pellum_seeds.cpp" & pids+=($!)
compile "$tools/reportGenerator" "$top/bench/pellum/reportGenerator.cpp" & pids+=($!)
compile "$tools/makeSite" "$tools/makeSite.cpp" "$top/bench/migrate/benchSite.cpp" "${builder[@]}" &
pids+=($!)
for pid in "${pids[@]}"; do
  wait "$pid" || { echo "a generator does not build" >&2; exit 2; }
done

# The inputs, the same files for both builds.
inputs=$WORK/inputs
definitions=$inputs/definitions
reports=$inputs/reports
generated=$inputs/generated
mkdir -p "$definitions" "$reports" "$generated/reports" "$inputs/seeds"
for file in "$top"/fuzz/corpus/*/*; do
  name=corpus-$(basename "$(dirname "$file")")-$(basename "$file")
  cp "$file" "$definitions/$name"
  cp "$file" "$reports/$name"
done
for seeds in dbread inspect pellum; do
  mkdir -p "$inputs/seeds/$seeds"
  "$tools/${seeds}Seeds" "$inputs/seeds/$seeds"
done
for file in "$inputs"/seeds/{dbread,inspect}/*; do
  cp "$file" "$definitions/seed-$(basename "$(dirname "$file")")-$(basename "$file")"
done
for file in "$inputs"/seeds/pellum/*; do cp "$file" "$reports/seed-pellum-$(basename "$file")"; done
cp "$BASE/examples/sample.kymsdr" "$definitions/sample.kymsdr"
cp "$top/examples/report/site.report" "$reports/site.report"
"$tools/makeSite" "$generated" "$siteTypes"
mv "$generated/site.kymsdr" "$definitions/generated.kymsdr"
"$tools/reportGenerator" "$generated/reports/plant.report" 2 >/dev/null
"$tools/reportGenerator" "$generated/reports/longField.report" 1 longfield >/dev/null
cp "$generated"/reports/*.report "$reports/"

# The runs, one shell script each, run in the run's folder with the build's
# programs first on PATH (so that a program's own name reads the same).
mkdir -p "$WORK/runs"
runCount=0
run() {
  runCount=$((runCount + 1))
  printf '%s\n' "$1" >"$WORK/runs/$(printf %05d $runCount).sh"
}
# $1 quoted for a script.
q() { printf '%q' "$1"; }

include=$top/examples/include
for file in "$definitions"/*; do
  copy="cp $(q "$file") default.kymsdr && "
  run "${copy}darrow"
  run "${copy}tobrin default.kymsdr"
  run "${copy}mevask default.kymsdr"
  run "${copy}quernel ai $(q "$include/aiRecord.h") default.kymsdr"
  run "${copy}quernel dbCommon $(q "$include/dbCommon.h")"
  run "${copy}orvane default.kymsdr"
  run "${copy}orvane --json default.kymsdr"
  run "${copy}orvane records default.kymsdr"
  run "${copy}orvane records --skip-defaults --json default.kymsdr ai"
  run "${copy}orvane links default.kymsdr"
  run "${copy}orvane links --json default.kymsdr"
  run "${copy}ostrel --definition default.kymsdr --headers $(q "$include") --output site"
done
for file in "$reports"/*; do
  run "pellum site <$(q "$file")"
done

# The two sites, each record type through quernel, and whole through ostrel.
siteRuns() {
  local definition=$1 headers=$2 header type
  shift 2
  for header in "$headers"/*Record.h; do
    type=$(basename "$header" Record.h)
    run "cp $(q "$definition") default.kymsdr && quernel $type $(q "$header")"
  done
  local reportArguments=""
  for report in "$@"; do reportArguments+=" $(q "$report")"; done
  run "ostrel -d $(q "$definition") -H $(q "$headers") -o site --jobs 1$reportArguments"
  run "ostrel -d $(q "$definition") -H $(q "$headers") -o site$reportArguments"
}
siteRuns "$definitions/sample.kymsdr" "$include" "$reports/site.report"
siteRuns "$definitions/generated.kymsdr" "$generated/include" "$generated"/reports/*.report

# Command lines the programs refuse or answer without a file.
run "darrow missing.kymsdr"
run "tobrin missing.kymsdr"
run "mevask missing.kymsdr"
run "quernel ai"
run "quernel ai missing.h missing.kymsdr"
run "pellum </dev/null"
run "pellum site </dev/null"
run "ostrel"
run "ostrel --help"
run "ostrel --version"
run "ostrel -d missing.kymsdr -H missing -o site"
run "ostrel --jobs 0 -d x -H y -o z"
run "orvane"
run "orvane --help"
run "orvane --version"
run "orvane missing.kymsdr"
run "orvane records"
run "orvane --bogus default.kymsdr"

# One run under both builds in turn, in the same folder; the folder and the
# streams of each are kept only when the two differ.
runOne() {
  local id=$1 side build result status folder
  folder=$WORK/run/$id
  for side in base new; do
    if [ $side = base ]; then build=$BASE; else build=$NEW; fi
    result=$WORK/out/$side/$id
    rm -rf "$folder" "$result" && mkdir -p "$folder" "$result"
    status=0
    (cd "$folder" &&
      PATH=$build/extractors:$build/quernel:$build/pellum:$build/ostrel:$build/orvane:$PATH \
        timeout -k 5 300 bash "$WORK/runs/$id.sh" >"$result/stdout" 2>"$result/stderr") ||
      status=$?
    echo "$status" >"$result/status"
    sed -i -E 's/ line [0-9]+:/ line N:/g' "$result/stdout" "$result/stderr"
    find "$folder" -name migration.json -type f -exec sed -i -E \
      -e "s|$folder/|<run>/|g" -e 's/ line [0-9]+:/ line N:/g' {} +
    # The lock file names the process that held it, which differs from run to run.
    find "$folder" -name .ostrel-lock -type f -exec sed -i -E 's/^[0-9]+ /<pid> /' {} +
    mv "$folder" "$result/files"
  done
  if diff -r "$WORK/out/base/$id" "$WORK/out/new/$id" >"$WORK/out/$id.diff" 2>&1; then
    rm -rf "$WORK/out/base/$id" "$WORK/out/new/$id" "$WORK/out/$id.diff"
  fi
}
export -f runOne
mkdir -p "$WORK/out"
echo "compare-builds: $runCount runs of each build, $jobs at a time"
# shellcheck disable=SC2016 # expanded by the inner shell
(cd "$WORK/runs" && ls) | sed 's/\.sh$//' | xargs -P "$jobs" -I{} bash -c 'runOne "$1"' _ {}

differences=0
for diffFile in "$WORK"/out/*.diff; do
  [ -e "$diffFile" ] || continue
  differences=$((differences + 1))
  id=$(basename "$diffFile" .diff)
  echo "== run $id: $(sed "s|$WORK/|<work>/|g" "$WORK/runs/$id.sh")"
  head -n 60 "$diffFile" | sed -e "s|$WORK/out/base/$id/|BASE:|g" -e "s|$WORK/out/new/$id/|NEW:|g"
  lines=$(wc -l <"$diffFile")
  [ "$lines" -le 60 ] || echo "   ... $((lines - 60)) more lines of difference"
done
echo "compare-builds: $runCount runs, $differences with a difference ($((SECONDS - started)) s)"
[ $differences -eq 0 ]
