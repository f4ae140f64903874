"""The site migration as a function: the same outputs, summary and manifest
as the program, the manifest only when this run wrote one, and Ctrl-C
stopping a run as the program's interrupt signal does."""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import kymconvert


def _files(folder: pathlib.Path) -> dict:
    """The files of a folder by name, without the lock file, which names the
    process that held it."""
    return {
        path.name: path.read_bytes()
        for path in sorted(folder.iterdir())
        if path.is_file() and path.name != ".ostrel-lock"
    }


def _site(source_dir):
    return source_dir / "examples" / "include", source_dir / "examples" / "report" / "site.report"


def _paths_masked(manifest: dict, folder: pathlib.Path) -> str:
    return json.dumps(manifest, sort_keys=True).replace(str(folder), "<output>")


def test_the_sample_site_migrates_as_the_program_migrates_it(
    sample_path, source_dir, build_dir, tmp_path
):
    headers, report = _site(source_dir)
    by_program = tmp_path / "program"
    shell = subprocess.run(
        [
            str(build_dir / "ostrel" / "ostrel"),
            "--definition", str(sample_path),
            "--headers", str(headers),
            "--output", str(by_program),
            str(report),
        ],
        capture_output=True,
    )
    by_module = tmp_path / "module"
    result = kymconvert.migrate(sample_path, headers, by_module, [report], jobs=3)
    assert (result.status, result.ok, result.stderr) == (shell.returncode, True, "")
    assert result.summary == shell.stdout.decode().replace(str(by_program), str(by_module))
    assert _files(by_module) == {
        **_files(by_program),
        "migration.json": (by_module / "migration.json").read_bytes(),
    }
    program_manifest = json.loads((by_program / "migration.json").read_bytes())
    assert _paths_masked(result.manifest, by_module) == _paths_masked(program_manifest, by_program)
    assert result.manifest["complete"] is True and len(result.manifest["outputs"]) == 20
    assert [name for name in os.listdir(by_module) if name.startswith(".ostrel-partial-")] == []


# (id, how the inputs are spoiled, status, text in stderr, what the manifest says)
SPOILED = [
    ("definition missing", "definition", 2, "cannot read the definition file", None),
    ("definition refused", "refused", 2, "S_sdr_badMagic", None),
    ("header folder missing", "headers", 2, "cannot read the header folder", None),
    ("a header missing", "header", 1, "", "boRecord.dbd"),
    ("a report refused", "report", 1, "", "bad.db"),
]


@pytest.mark.parametrize(
    "spoil, status, stderr, named", [c[1:] for c in SPOILED], ids=[c[0] for c in SPOILED]
)
def test_a_spoiled_site_is_refused_or_converted_in_part(
    sample_path, source_dir, tmp_path, spoil, status, stderr, named
):
    headers, report = _site(source_dir)
    definition = sample_path
    reports = [report]
    if spoil == "definition":
        definition = tmp_path / "missing.kymsdr"
    elif spoil == "refused":
        definition = tmp_path / "zeros.kymsdr"
        definition.write_bytes(b"\0" * 16)
    elif spoil == "headers":
        headers = tmp_path / "no-headers"
    elif spoil == "header":
        headers = shutil.copytree(headers, tmp_path / "include")
        (headers / "boRecord.h").unlink()
    elif spoil == "report":
        (tmp_path / "bad.report").write_bytes(b"TITLE\n")
        reports.append(tmp_path / "bad.report")
    output = tmp_path / "out"
    # A manifest of an earlier run is never taken for this run's.
    output.mkdir()
    (output / "migration.json").write_text('{"earlier": true}')

    result = kymconvert.migrate(definition, headers, output, reports, jobs=2)
    assert result.status == status and not result.ok
    assert stderr in result.stderr and (stderr or result.stderr == "")
    if named is None:
        assert result.manifest is None and result.summary == ""
    else:
        assert result.manifest["complete"] is False
        mentioned = json.dumps(result.manifest)
        assert named in mentioned and named in result.summary


@pytest.mark.parametrize("jobs", [0, 4097], ids=["none", "too many"])
def test_a_job_count_the_program_refuses_is_refused(sample_path, source_dir, tmp_path, jobs):
    headers, _ = _site(source_dir)
    with pytest.raises(ValueError):
        kymconvert.migrate(sample_path, headers, tmp_path / "out", jobs=jobs)
    assert not (tmp_path / "out").exists()


# Started by the test below: migrates the sample site with one more report,
# a FIFO that the test holds open, and says what the output folder held when
# KeyboardInterrupt arrived.
_INTERRUPTED_SCRIPT = textwrap.dedent(
    """
    import json, os, sys
    import kymconvert
    definition, headers, output, report, fifo = sys.argv[1:]
    try:
        kymconvert.migrate(definition, headers, output, [report, fifo], jobs=2)
        print(json.dumps({"ended": "finished"}))
    except KeyboardInterrupt:
        print(json.dumps({"ended": "interrupted", "held": sorted(os.listdir(output))}))
    """
)


def _staged(output: pathlib.Path, name: str) -> bool:
    for partial in output.glob(".ostrel-partial-*"):
        for path in partial.rglob(name):
            if path.stat().st_size > 0:
                return True
    return False


def _wait_for(condition, seconds=30.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return False


def test_ctrl_c_stops_a_migration_as_the_interrupt_signal_does(
    sample_path, source_dir, tmp_path
):
    headers, report = _site(source_dir)
    reference = tmp_path / "reference"
    assert kymconvert.migrate(sample_path, headers, reference, [report]).ok
    output = tmp_path / "out"
    output.mkdir()
    (output / "slow.db").write_bytes(b"the old slow.db\n")
    fifo = tmp_path / "slow.report"
    os.mkfifo(fifo)
    child = subprocess.Popen(
        [sys.executable, "-c", _INTERRUPTED_SCRIPT,
         str(sample_path), str(headers), str(output), str(report), str(fifo)],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        env=os.environ,
    )
    try:
        writer = -1

        def opened():
            nonlocal writer
            try:
                writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                return False
            return True

        assert _wait_for(opened), "the migration never opened the report"
        os.set_blocking(writer, True)
        records = b"".join(
            b"PV: tank%d:level Type: ai\nDESC level of a tank\n$$end\n" % i for i in range(12000)
        )
        view = memoryview(records)
        while view:
            view = view[os.write(writer, view):]
        # The slow report is half converted, and held there.
        assert _wait_for(lambda: _staged(output, "slow.db"))
        child.send_signal(signal.SIGINT)
        time.sleep(0.1)
        os.close(writer)
        stdout, stderr = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 0, stderr.decode()
    ended = json.loads(stdout)
    assert ended["ended"] == "interrupted"
    # By the time KeyboardInterrupt arrived, the run had ended: the manifest
    # was written and the partial folder gone.
    assert "migration.json" in ended["held"]
    assert not [name for name in ended["held"] if name.startswith(".ostrel-partial-")]
    manifest = json.loads((output / "migration.json").read_bytes())
    assert manifest["interrupted"] is True and manifest["complete"] is False
    finished = _files(reference)
    complete_slow = kymconvert.pellum(records, tmp_path / "slow", name="slow")
    for name, content in _files(output).items():
        if name == "slow.db":
            assert content in (b"the old slow.db\n", pathlib.Path(complete_slow.outputs[0]).read_bytes())
        elif name != "migration.json":
            assert content == finished[name], name
