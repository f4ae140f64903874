#!/usr/bin/env bash
# Builds the suite and runs every tool on the sample site in examples/ (the
# README's first command). The outputs go to build/sample-output/; the
# migration program converts the same site into build/sample-migration/.
# JOBS sets how many compilers run at once (the number of cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}"

bin=$top/build/default
out=$top/build/sample-output
rm -rf "$out" && mkdir -p "$out"
cp "$bin/examples/sample.kymsdr" "$out/default.kymsdr"
cd "$out"

"$bin/extractors/darrow" default.kymsdr
"$bin/extractors/tobrin" default.kymsdr
"$bin/extractors/mevask" default.kymsdr

common_header=$top/examples/include/dbCommon.h
"$bin/quernel/quernel" dbCommon "$common_header" default.kymsdr
for header in "$top"/examples/include/*Record.h; do
  type=$(basename "$header" Record.h)
  "$bin/quernel/quernel" "$type" "$header" default.kymsdr
done

for report in "$top"/examples/report/*.report; do
  name=$(basename "$report" .report)
  "$bin/pellum/pellum" "$name" <"$report" >"$name.db"
done

rm default.kymsdr
echo "Sample site converted; outputs in $out:"
ls -1 "$out"

# The same site in one command, with the migration program; it must write
# the same bytes as the single programs did.
migrated=$top/build/sample-migration
rm -rf "$migrated"
"$bin/ostrel/ostrel" --definition "$bin/examples/sample.kymsdr" \
  --headers "$top/examples/include" --output "$migrated" "$top"/examples/report/*.report
diff -r --exclude=migration.json --exclude=.ostrel-lock "$out" "$migrated"
echo "The migration program wrote the same outputs into $migrated, with its manifest migration.json."
