"""What the Python module costs beside the C++ it runs, side by side.

    /usr/bin/python3 bench/python/cost.py [BUILD_DIR] [RUNS]

BUILD_DIR is a build of the bench preset (build/bench by default), whose
python/ folder holds the module and bench/python/pythonCost_bench the C++
side. The benchmark writes a file of 10^6 records (about 144 MB) into a
temporary folder, then, RUNS times (default 5) in turns, each in a fresh
process:

  read    C++: dbRead of the file into a new root;
          Python: kymconvert.read(path);
  texts   C++: every value of every record as text, dbGetFieldText over each
          field of each record through one cursor;
          Python: every (name, {field: text}) of root.values();
  per record  Python only, for comparison: record.values() of every record
          of root.records().

Both sides' texts are checked to be the same (count and bytes), outside the
timed part.

It prints the median of each and the ratio Python / C++.
"""

import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

RECORDS = 1_000_000

# The Python side of one measurement, run in a fresh interpreter.
PYTHON_SIDE = """
import json, sys, time
import kymconvert
what, path = sys.argv[1:]
start = time.perf_counter()
root = kymconvert.read(path)
read = time.perf_counter() - start
if what == "read":
    print(json.dumps({"read": read}))
    sys.exit()
start = time.perf_counter()
if what == "texts":
    for name, values in root.values():
        pass
else:
    for record in root.records():
        record.values()
seconds = time.perf_counter() - start
count = size = 0
for name, values in root.values():
    for text in values.values():
        count += 1
        size += len(text.encode("utf-8", "surrogateescape")) if text is not None else 0
print(json.dumps({what: seconds, "values": count, "bytes": size}))
"""


def measure(command, env=None):
    done = subprocess.run(command, capture_output=True, check=True, env=env)
    return json.loads(done.stdout)


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/bench").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    bench = str(build / "bench" / "python" / "pythonCost_bench")
    env = dict(os.environ, PYTHONPATH=str(build / "python"))
    python = [sys.executable, "-c", PYTHON_SIDE]
    with tempfile.TemporaryDirectory(prefix="python_cost.") as folder:
        path = os.path.join(folder, "records.kymsdr")
        subprocess.run([bench, "write", path, str(RECORDS)], check=True)
        times = {"read": ([], []), "texts": ([], []), "per record": ([], [])}
        for _ in range(runs):
            for what in times:
                cxx = measure([bench, "texts" if what == "per record" else what, path])
                py = measure([*python, what, path], env)
                if what != "read":
                    # Both sides must have read the same texts.
                    assert (cxx["values"], cxx["bytes"]) == (py["values"], py["bytes"]), (cxx, py)
                times[what][0].append(cxx["texts" if what == "per record" else what])
                times[what][1].append(py[what])
    print(f"{RECORDS} records, {runs} runs each, medians")
    labels = {
        "read": "reading the file",
        "texts": "every value as text",
        "per record": "  ... record by record",
    }
    for what, label in labels.items():
        cxx = statistics.median(times[what][0])
        py = statistics.median(times[what][1])
        print(f"  {label:24s} C++ {cxx:7.3f} s   Python {py:7.3f} s   Python / C++ {py / cxx:5.2f}")


if __name__ == "__main__":
    main()
