#!/usr/bin/env bash
# Differential check: converts every file given (or every file of every
# directory given) with the converter of BUILD_DIR and with that of the
# baseline commit, and compares standard output, standard error and exit
# status byte for byte.
#   bash bench/pellum/compare.sh BUILD_DIR FILE|DIRECTORY...
# BASELINE picks the commit (default 1bcbcb1), or BASELINE_PROGRAM names a
# baseline converter built elsewhere. A fuzz seed's first byte only
# chooses how the fuzz target cuts its reads; the file is converted whole.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1
shift
pellum=$build/pellum/pellum
baseline=${BASELINE_PROGRAM:-$(bash bench/pellum/baseline.sh "$build" "${BASELINE:-1bcbcb1}")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checked=0
differ=0
run() { # program input -> work/<name>.out .err .status
  local status=0
  "$1" db < "$2" > "$work/$3.out" 2> "$work/$3.err" || status=$?
  echo "$status" > "$work/$3.status"
}
for given in "$@"; do
  [ -e "$given" ] || { echo "missing $given" >&2; exit 2; }
  while IFS= read -r -d '' file; do
    run "$pellum" "$file" new
    run "$baseline" "$file" old
    for part in out err status; do
      if ! cmp -s "$work/new.$part" "$work/old.$part"; then
        echo "differs ($part): $file"
        differ=$((differ + 1))
        break
      fi
    done
    checked=$((checked + 1))
  done < <(find "$given" -type f -print0)
done
echo "$checked files, $differ differ"
[ "$differ" = 0 ]
