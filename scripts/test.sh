#!/usr/bin/env bash
# Builds everything and runs every test (the README's test command). JOBS sets
# how many compilers and tests run at once (the number of cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
