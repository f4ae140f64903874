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


def _listing(folder: pathlib.Path) -> dict:
    """Every file of a folder, hidden ones too, with its bytes and change time."""
    if not folder.exists():
        return {}
    return {
        path.name: (path.read_bytes(), path.stat().st_mtime_ns)
        for path in sorted(folder.iterdir())
        if path.is_file()
    }


@pytest.mark.parametrize("existing", [False, True], ids=["no folder yet", "a folder changed by hand"])
def test_a_check_writes_and_makes_nothing(sample_path, source_dir, tmp_path, existing):
    headers, report = _site(source_dir)
    output = tmp_path / "out"
    if existing:
        assert kymconvert.migrate(sample_path, headers, output, [report]).ok
        (output / "driver.dbd").write_bytes(b"driver(drvOld)\n")
    before = _listing(output)
    result = kymconvert.migrate(sample_path, headers, output, [report], check=True)
    assert (result.status, result.manifest, result.differences) == (0, None, ())
    assert result.summary.endswith("Checked only, nothing written; a run would end with status 0\n")
    assert ("driver.dbd" in result.summary) and _listing(output) == before
    assert output.exists() == existing


@pytest.mark.parametrize("prune", [False, True], ids=["kept", "pruned"])
def test_an_output_of_an_earlier_run_is_pruned_only_when_asked(
    sample_path, source_dir, tmp_path, prune
):
    headers, report = _site(source_dir)
    output = tmp_path / "out"
    assert kymconvert.migrate(sample_path, headers, output, [report]).ok
    result = kymconvert.migrate(sample_path, headers, output, prune=prune)
    assert result.ok
    (stale,) = result.manifest["stale"]
    assert (stale["file"], stale["fromEarlierRun"], stale["removed"]) == ("site.db", True, prune)
    assert (output / "site.db").exists() != prune


@pytest.mark.parametrize("verify", [True, False], ids=["verified", "not verified"])
def test_each_output_is_verified_unless_asked_not_to(sample_path, source_dir, tmp_path, verify):
    headers, report = _site(source_dir)
    result = kymconvert.migrate(sample_path, headers, tmp_path / "out", [report], verify=verify)
    assert result.ok and result.manifest["verifying"] is verify
    assert {output["verified"] for output in result.manifest["outputs"]} == {verify or None}
    assert result.differences == ()


# (id, what is done to the migrated folder first, manifest file given, status,
# what the manifest says of driver.dbd)
VERIFY_ONLY = [
    ("faithful", None, False, 0, "present"),
    ("to a manifest file", None, True, 0, "present"),
    ("an output missing", "remove", True, 1, "missing"),
]


@pytest.mark.parametrize(
    "spoil, to_file, status, driver", [c[1:] for c in VERIFY_ONLY], ids=[c[0] for c in VERIFY_ONLY]
)
def test_verifying_only_reads_a_folder_and_writes_nothing_in_it(
    sample_path, source_dir, tmp_path, spoil, to_file, status, driver
):
    headers, report = _site(source_dir)
    output = tmp_path / "out"
    assert kymconvert.migrate(sample_path, headers, output, [report]).ok
    if spoil == "remove":
        (output / "driver.dbd").unlink()
    before = _listing(output)
    manifest = tmp_path / "check.json" if to_file else None
    result = kymconvert.migrate(
        sample_path, headers, output, [report], verify_only=True, manifest=manifest
    )
    assert result.status == status and _listing(output) == before
    assert result.manifest["verifyOnly"] is True and result.differences == ()
    statuses = {entry["file"]: entry["status"] for entry in result.manifest["outputs"]}
    assert statuses.pop("driver.dbd") == driver and set(statuses.values()) == {"present"}
    if to_file:
        assert result.manifest == json.loads(manifest.read_bytes())
    assert ("Missing (1):\n  driver.dbd\n" in result.summary) == (spoil == "remove")


# The option combinations the program refuses.
REFUSED_OPTIONS = [
    ("verify only with check", dict(verify_only=True, check=True)),
    ("verify only with prune", dict(verify_only=True, prune=True)),
    ("verify only without verifying", dict(verify_only=True, verify=False)),
    ("a manifest file without verify only", dict(manifest="check.json")),
]


@pytest.mark.parametrize(
    "options", [c[1] for c in REFUSED_OPTIONS], ids=[c[0] for c in REFUSED_OPTIONS]
)
def test_an_option_combination_the_program_refuses_is_refused(
    sample_path, source_dir, tmp_path, options
):
    headers, _ = _site(source_dir)
    with pytest.raises(ValueError):
        kymconvert.migrate(sample_path, headers, tmp_path / "out", **options)
    assert list(tmp_path.iterdir()) == []


def test_the_manifest_gives_a_text_that_is_no_utf8_as_every_text_of_the_module(
    sample_path, source_dir, tmp_path
):
    headers, report = _site(source_dir)
    odd = os.path.join(os.fsencode(tmp_path), b"caf\xe9.report")
    with open(odd, "wb") as written:
        written.write(report.read_bytes())
    output = tmp_path / "out"
    # A path is a str, its bytes decoded as every text of the module.
    result = kymconvert.migrate(sample_path, headers, output, [report, os.fsdecode(odd)])
    assert result.status == 1
    (entry,) = result.manifest["notConverted"]
    raw = json.loads((output / "migration.json").read_bytes())["notConverted"][0]
    # The program writes the path as its bytes in hex; the dict has the str.
    assert raw["inputs"][0] == {"bytes": odd.hex(), "text": raw["inputs"][0]["text"]}
    assert os.fsencode(entry["inputs"][0]) == odd
    assert entry["inputs"][0].encode("utf-8", "surrogateescape") == odd
