#!/usr/bin/env bash
# The installation tests, one per first argument:
#   tree        installs the build into a scratch prefix and checks what is there
#   findPackage builds a program against it with find_package and runs it
#   pkgConfig   the same with pkg-config
#   manPages    lints every manual page
#   debian      builds the .deb, checks it with lintian, unpacks it and runs its
#               programs on the sample site, the migration program among them
# CMake passes the folders and tools in the environment (see CMakeLists.txt).
# Exit status 77 is a skip: a tool the test needs is missing.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${WORK_DIR:?}" "${SAMPLE:?}" "${PROGRAMS:?}"
: "${CMAKE:?}" "${CPACK:?}" "${CXX:?}"
prefix=$WORK_DIR/prefix
expected=$SOURCE_DIR/tests/install/sampleRecordTypes.txt
consumer=$SOURCE_DIR/tests/install/consumer

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed" >&2; exit 77; }; }

# The consumer program $1 must list the sample site as expected.
checkListing() {
  "$1" "$SAMPLE" >"$1.out" || fail "$1 failed on the sample site"
  diff -u "$expected" "$1.out" || fail "$1 lists the sample site differently"
}

# Compiles the consumer into $2 with pkg-config, from the .pc files in $1.
buildWithPkgConfig() {
  local flags
  flags=$(PKG_CONFIG_PATH=$1 pkg-config --cflags --libs kymconvert) ||
    fail "pkg-config does not know kymconvert in $1"
  # shellcheck disable=SC2086 # the flags are words
  "$CXX" -std=c++20 ${CONSUMER_FLAGS:-} "$consumer/listRecordTypes.cpp" $flags -o "$2" ||
    fail "the consumer does not build with pkg-config"
}

tree() {
  rm -rf "$prefix"
  "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
  local missing=()
  for program in $PROGRAMS; do
    [ -x "$prefix/bin/$program" ] || missing+=("bin/$program")
    [ -f "$prefix/share/man/man1/$program.1" ] || missing+=("share/man/man1/$program.1")
  done
  for file in include/kym/dbStaticLib.h include/kym/errPrintf.h lib/libdbstatic.a \
    lib/libplinth.a lib/cmake/kymconvert/kymconvertConfig.cmake lib/pkgconfig/kymconvert.pc; do
    [ -f "$prefix/$file" ] || missing+=("$file")
  done
  [ ${#missing[@]} -eq 0 ] || fail "not installed: ${missing[*]}"
  # The public include folders hold exactly what is installed, nothing more.
  diff -u <(cd "$SOURCE_DIR" && ls library/include plinth/include | grep '\.h$' | sort) \
    <(ls "$prefix/include/kym" | sort) || fail "installed headers differ from the public include folders"
}

findPackage() {
  local build=$WORK_DIR/findPackage log=$WORK_DIR/findPackage.log
  rm -rf "$build"
  "$CMAKE" -S "$consumer" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_CXX_FLAGS="${CONSUMER_FLAGS:-}" \
    -DCMAKE_EXE_LINKER_FLAGS="${CONSUMER_FLAGS:-}" >"$log" 2>&1 ||
    { cat "$log"; fail "find_package(kymconvert) failed"; }
  "$CMAKE" --build "$build" >>"$log" 2>&1 || { cat "$log"; fail "the consumer does not build"; }
  checkListing "$build/listRecordTypes"
}

pkgConfig() {
  need pkg-config
  buildWithPkgConfig "$prefix/lib/pkgconfig" "$WORK_DIR/listRecordTypes"
  checkListing "$WORK_DIR/listRecordTypes"
}

manPages() {
  need mandoc
  local status=0
  # Every message counts, style included; only a reference to another page of
  # the suite, which is not installed where the linter looks, is let pass.
  for page in "$SOURCE_DIR"/man/*.1; do
    { mandoc -T lint -W style "$page" 2>&1 || true; } | while IFS= read -r message; do
      if [[ $message =~ referenced\ manual\ not\ found:\ Xr\ ([^ ]+)\ 1(\ \(.*\))?$ ]] &&
        [ -f "$SOURCE_DIR/man/${BASH_REMATCH[1]}.1" ]; then
        continue
      fi
      echo "$message"
    done >"$WORK_DIR/lint.out"
    if [ -s "$WORK_DIR/lint.out" ]; then cat "$WORK_DIR/lint.out"; status=1; fi
  done
  for program in $PROGRAMS; do
    [ -f "$SOURCE_DIR/man/$program.1" ] || { echo "no manual page for $program"; status=1; }
  done
  [ $status -eq 0 ] || fail "manual pages"
}

# Runs the programs in folder $1 on the sample site, each run in a fresh folder
# under $2 holding its outputs, standard output, standard error and exit status.
runSuite() {
  local bin=$1 out=$2
  rm -rf "$out" && mkdir -p "$out"
  run() {
    local name=$1 status=0
    shift
    mkdir "$out/$name"
    cp "$SAMPLE" "$out/$name/default.kymsdr"
    (cd "$out/$name" && "$@" >stdout 2>stderr) || status=$?
    echo "$status" >"$out/$name/status"
  }
  run darrow "$bin/darrow"
  run tobrin "$bin/tobrin" default.kymsdr
  run mevask "$bin/mevask" default.kymsdr
  run dbCommon "$bin/quernel" dbCommon "$SOURCE_DIR/examples/include/dbCommon.h"
  run ai "$bin/quernel" ai "$SOURCE_DIR/examples/include/aiRecord.h" default.kymsdr
  run orvane "$bin/orvane" default.kymsdr
  # shellcheck disable=SC2016 # expanded by the inner shell
  run pellum sh -c '"$0" site <"$1"' "$bin/pellum" "$SOURCE_DIR/examples/report/site.report"
  run ostrel "$bin/ostrel" --definition default.kymsdr --headers "$SOURCE_DIR/examples/include" \
    --output site "$SOURCE_DIR/examples/report/site.report"
  # The manifest names its inputs and output folder by absolute path, which
  # differs from one run folder to the other.
  local manifest=$out/ostrel/site/migration.json
  if [ -f "$manifest" ]; then sed -i "s|$out/|<run>/|g" "$manifest"; fi
}

# The migration in run folder $1 wrote what the single programs wrote in the
# run folders beside it, byte for byte, and a manifest of a complete run.
checkMigration() {
  local runs=$1 site=$1/ostrel/site
  local outputs=(darrow/driver.dbd tobrin/device.dbd dbCommon/dbCommon.dbd ai/aiRecord.dbd)
  for menu in "$runs"/mevask/menu*.dbd; do outputs+=("mevask/$(basename "$menu")"); done
  [ ${#outputs[@]} -eq 15 ] || fail "mevask wrote $((${#outputs[@]} - 4)) menus, not eleven"
  for output in "${outputs[@]}"; do
    cmp "$runs/$output" "$site/$(basename "$output")" ||
      fail "ostrel writes $(basename "$output") differently from $(dirname "$output")"
  done
  cmp "$runs/pellum/stdout" "$site/site.db" || fail "ostrel converts the sample report differently"
  grep -q '"complete": true' "$site/migration.json" || fail "the manifest is not that of a complete run"
}

debian() {
  need dpkg-deb
  local scratch=$WORK_DIR/debian
  rm -rf "$scratch" && mkdir -p "$scratch"
  "$CPACK" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$scratch/package" \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
  local debs=("$scratch"/package/kymconvert_*.deb)
  [ -f "${debs[0]}" ] || fail "no kymconvert_*.deb was made"
  local deb=${debs[0]}

  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6; do
    [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends: $depends lacks $library"
  done

  local root=$scratch/root
  dpkg-deb -x "$deb" "$root"
  local missing=()
  for program in $PROGRAMS; do
    [ -x "$root/usr/bin/$program" ] || missing+=("usr/bin/$program")
    local page=$root/usr/share/man/man1/$program.1.gz
    if [ -f "$page" ]; then
      gzip -dc "$page" | cmp -s - "$SOURCE_DIR/man/$program.1" ||
        fail "usr/share/man/man1/$program.1.gz is not man/$program.1"
    else
      missing+=("usr/share/man/man1/$program.1.gz")
    fi
  done
  [ -n "$(find "$root" -name libdbstatic.a)" ] || missing+=(libdbstatic.a)
  [ -f "$root/usr/include/kym/dbStaticLib.h" ] || missing+=(usr/include/kym/dbStaticLib.h)
  [ ${#missing[@]} -eq 0 ] || fail "not in the package: ${missing[*]}"
  # The programs and the static libraries are shipped without debugging data.
  local sections
  for file in "$root"/usr/bin/* $(find "$root/usr/lib" -name '*.a'); do
    sections=$(readelf -SW "$file") || fail "readelf cannot read ${file#"$root"/}"
    [[ $sections != *" .debug_"* ]] || fail "${file#"$root"/} is not stripped"
  done

  # The packaged programs do what the installed ones do, byte for byte.
  runSuite "$prefix/bin" "$scratch/installed"
  runSuite "$root/usr/bin" "$scratch/packaged"
  # The migration's lock file names the process that held it: not an output.
  diff -r --exclude=.ostrel-lock "$scratch/installed" "$scratch/packaged" ||
    fail "the packaged programs differ from the installed ones"
  for run in "$scratch"/packaged/*; do
    [ "$(cat "$run/status")" = 0 ] || fail "$(basename "$run") failed: $(cat "$run/stderr")"
  done
  cmp "$SOURCE_DIR/examples/report/site.db" "$scratch/packaged/pellum/stdout" ||
    fail "the packaged pellum converts the sample report differently"
  checkMigration "$scratch/packaged"

  # The packaged Python module imports, reads the sample site and migrates
  # it in-process: every output in place and verified.
  if [ -n "${PYTHON:-}" ]; then
    local packages
    packages=$(dirname "$(find "$root" -type d -name kymconvert -path '*/dist-packages/*')")
    PYTHONPATH=$packages "$PYTHON" -c 'import kymconvert, sys
packages, definition, headers, report, output = sys.argv[1:]
assert kymconvert.__file__.startswith(packages + "/"), kymconvert.__file__
with kymconvert.read(definition) as root: assert root.record_types()
site = kymconvert.migrate(definition, headers, output, [report])
assert site.status == 0, site.summary + site.stderr
assert len(site.manifest["outputs"]) == 20, site.summary
assert all(output["verified"] for output in site.manifest["outputs"]), site.summary' \
      "$packages" "$SAMPLE" "$SOURCE_DIR/examples/include" "$SOURCE_DIR/examples/report/site.report" \
      "$scratch/python-migration" ||
      fail "the packaged Python module does not read and migrate the sample site"
    diff -r --exclude=.ostrel-lock --exclude=migration.json "$scratch/packaged/ostrel/site" \
      "$scratch/python-migration" || fail "the packaged Python module migrates the site differently"
  fi

  # The packaged library and headers build a program too, wherever unpacked.
  if command -v pkg-config >/dev/null; then
    buildWithPkgConfig "$(dirname "$(find "$root" -name kymconvert.pc)")" "$scratch/listRecordTypes"
    checkListing "$scratch/listRecordTypes"
  fi

  # The package passes the distribution's checks: no error, whatever else.
  need lintian
  local status=0
  lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.out" 2>&1 || status=$?
  if [ $status -ne 0 ] || grep -q '^E: ' "$scratch/lintian.out"; then
    cat "$scratch/lintian.out"
    fail "lintian finds errors in the package"
  fi
}

"$1"
