"""Whether the programs lose speed from position-independent code.

    /usr/bin/python3 bench/python/pic.py [BUILD_DIR] [RUNS] [CPU]

BUILD_DIR is a build of the bench preset (build/bench by default): the tree
as it is, every library compiled position-independent (-fPIC) and the
programs position-independent executables. The script builds the same
commit (HEAD, from git archive, so the working tree is not touched) into
BUILD_DIR/pic-off/ with position-independent code turned off in
cmake/options.cmake and the programs linked position-dependent (-fno-pie,
-no-pie), and checks with readelf that the two builds' programs are of the
two kinds. Then it times, RUNS times (default 7) in turns on core CPU
(default 2), each build's

  darrow  on a definition file of 10^6 records (pythonCost_bench write),
  pellum  on a 100 MB report (pellum_report_gen), standard output to /dev/null,

and prints the medians and the ratio off / on.
"""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def run(command, **options):
    subprocess.run(command, check=True, **options)


def build_without_pic(build: pathlib.Path) -> pathlib.Path:
    off = build / "pic-off"
    if (off / "build" / "pellum" / "pellum").exists():
        return off / "build"
    shutil.rmtree(off, ignore_errors=True)
    (off / "source").mkdir(parents=True)
    archive = subprocess.run(["git", "-C", str(SOURCE), "archive", "HEAD"], check=True, capture_output=True)
    run(["tar", "-x", "-C", str(off / "source")], input=archive.stdout)
    options = off / "source" / "cmake" / "options.cmake"
    text = options.read_text()
    assert "set(CMAKE_POSITION_INDEPENDENT_CODE ON)" in text
    options.write_text(text.replace("set(CMAKE_POSITION_INDEPENDENT_CODE ON)", "set(CMAKE_POSITION_INDEPENDENT_CODE OFF)"))
    run([
        "cmake", "-S", str(off / "source"), "-B", str(off / "build"),
        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DKYM_PYTHON=OFF",
        "-DCMAKE_CXX_FLAGS=-fno-pie", "-DCMAKE_EXE_LINKER_FLAGS=-no-pie",
    ], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", str(off / "build"), "-j", str(os.cpu_count() or 2), "--target", "darrow", "pellum"],
        stdout=subprocess.DEVNULL)
    return off / "build"


def kind(program: pathlib.Path) -> str:
    header = subprocess.run(["readelf", "-h", str(program)], check=True, capture_output=True, text=True).stdout
    return "position-independent" if "DYN" in header else "position-dependent"


def timed(command, cpu, cwd, stdin=None):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        run(["taskset", "-c", str(cpu), *command], cwd=cwd, stdin=stdin, stdout=sink)
        return time.perf_counter() - start


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/bench").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    cpu = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    off = build_without_pic(build)
    builds = {"on": build, "off": off}
    for name, tree in builds.items():
        for program in ("extractors/darrow", "pellum/pellum"):
            print(f"PIC {name:3s} {program:18s} {kind(tree / program)}")
    with tempfile.TemporaryDirectory(prefix="pic_bench.") as folder:
        work = pathlib.Path(folder)
        definition = work / "records.kymsdr"
        report = work / "report"
        run([str(build / "bench" / "python" / "pythonCost_bench"), "write", str(definition), "1000000"])
        run([str(build / "bench" / "pellum" / "pellum_report_gen"), str(report), "100"])
        times = {(program, name): [] for program in ("darrow", "pellum") for name in builds}
        for _ in range(runs):
            for name, tree in builds.items():
                times[("darrow", name)].append(
                    timed([str(tree / "extractors" / "darrow"), str(definition)], cpu, work))
                with open(report, "rb") as stdin:
                    times[("pellum", name)].append(
                        timed([str(tree / "pellum" / "pellum"), "site"], cpu, work, stdin))
    print(f"medians of {runs} runs in turns on core {cpu}")
    for program, what in (("darrow", "10^6 records"), ("pellum", "100 MB report")):
        on = statistics.median(times[(program, "on")])
        off_time = statistics.median(times[(program, "off")])
        print(f"  {program} ({what}): PIC on {on:.3f} s, off {off_time:.3f} s, off / on {off_time / on:.3f}")


if __name__ == "__main__":
    main()
