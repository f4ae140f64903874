#!/usr/bin/env bash
# Builds the converter of a baseline commit once, beside the benchmark
# build, and prints the path of its program:
#   bash bench/pellum/baseline.sh BUILD_DIR [COMMIT]     (default 1bcbcb1)
# The sources come from `git archive`, so the working tree is not touched.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1
commit=$(git rev-parse --short "${2:-1bcbcb1}")
root=$build/pellum-baseline/$commit
program=$root/build/pellum/pellum
if [ ! -x "$program" ]; then
  rm -rf "$root" && mkdir -p "$root/src"
  git archive "$commit" | tar -x -C "$root/src"
  cmake -S "$root/src" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >/dev/null
  cmake --build "$root/build" -j "${JOBS:-4}" --target pellum >/dev/null
fi
echo "$program"
