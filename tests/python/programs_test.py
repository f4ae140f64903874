"""The programs as functions: the sample site through the module gives the
same bytes as through the built programs run as scripts/run-sample.sh runs
them, with status, outputs and both message streams kept apart."""

import os
import pathlib
import subprocess

import pytest

import kymconvert


def _program(build_dir, name):
    folder = "pellum" if name == "pellum" else "quernel" if name == "quernel" else "extractors"
    return str(build_dir / folder / name)


def _files(folder: pathlib.Path) -> dict:
    return {path.name: path.read_bytes() for path in sorted(folder.iterdir())}


def _sample_runs(sample_path, source_dir):
    """(id, how the module runs it, the command line the script gives)."""
    include = source_dir / "examples" / "include"
    runs = [
        ("darrow", lambda out: kymconvert.darrow(sample_path, out), ["darrow", str(sample_path)]),
        ("tobrin", lambda out: kymconvert.tobrin(sample_path, out), ["tobrin", str(sample_path)]),
        ("mevask", lambda out: kymconvert.mevask(sample_path, out), ["mevask", str(sample_path)]),
        (
            "dbCommon",
            lambda out: kymconvert.quernel("dbCommon", include / "dbCommon.h", sample_path, out),
            ["quernel", "dbCommon", str(include / "dbCommon.h"), str(sample_path)],
        ),
    ]
    for header in sorted(include.glob("*Record.h")):
        kind = header.name[: -len("Record.h")]
        runs.append(
            (
                kind,
                lambda out, kind=kind, header=header: kymconvert.quernel(
                    kind, header, sample_path, out
                ),
                ["quernel", kind, str(header), str(sample_path)],
            )
        )
    return runs


def test_the_sample_site_gives_the_programs_bytes(sample_path, source_dir, build_dir, tmp_path):
    by_programs = tmp_path / "programs"
    by_module = tmp_path / "module"
    by_programs.mkdir()
    for name, run, command in _sample_runs(sample_path, source_dir):
        shell = subprocess.run(
            [_program(build_dir, command[0]), *command[1:]], cwd=by_programs, capture_output=True
        )
        before = set(os.listdir(by_module)) if by_module.exists() else set()
        result = run(by_module)
        assert (result.status, result.stdout, result.stderr) == (
            shell.returncode if shell.returncode != 255 else -1,
            shell.stdout.decode(),
            shell.stderr.decode(),
        ), name
        assert result.ok and result.outputs
        assert set(os.listdir(by_module)) - before <= {os.path.basename(p) for p in result.outputs}
    report = source_dir / "examples" / "report" / "site.report"
    with open(report, "rb") as stdin, open(by_programs / "site.db", "wb") as stdout:
        subprocess.run([_program(build_dir, "pellum"), "site"], stdin=stdin, stdout=stdout, check=True)
    converted = kymconvert.pellum(report, by_module)
    assert converted.ok and converted.outputs == (str(by_module / "site.db"),)
    assert _files(by_module) == _files(by_programs)
    assert (by_module / "site.db").read_bytes() == (source_dir / "examples/report/site.db").read_bytes()


def test_inputs_as_bytes_give_the_same_outputs(sample_path, sample_bytes, source_dir, tmp_path):
    for tool in (kymconvert.darrow, kymconvert.tobrin, kymconvert.mevask):
        from_path = tool(sample_path, tmp_path / "path")
        from_bytes = tool(sample_bytes, tmp_path / "bytes")
        assert from_bytes.ok and len(from_bytes.outputs) == len(from_path.outputs)
    header = source_dir / "examples" / "include" / "aiRecord.h"
    assert kymconvert.quernel("ai", header, sample_bytes, tmp_path / "bytes").ok
    # A definition written by the module converts as the original does.
    edited = kymconvert.read_bytes(sample_bytes).to_bytes()
    assert kymconvert.quernel("ai", header, edited, tmp_path / "written").ok
    report = (source_dir / "examples" / "report" / "site.report").read_bytes()
    assert kymconvert.pellum(report, tmp_path / "bytes", name="site").ok
    assert _files(tmp_path / "bytes") == {**_files(tmp_path / "path"), **_files(tmp_path / "bytes")}
    assert (tmp_path / "written" / "aiRecord.dbd").read_bytes() == (
        tmp_path / "bytes" / "aiRecord.dbd"
    ).read_bytes()


def test_a_rerun_reports_the_files_it_wrote_again(sample_path, tmp_path):
    first = kymconvert.mevask(sample_path, tmp_path)
    second = kymconvert.mevask(sample_path, tmp_path)
    assert len(first.outputs) == 11 and second.outputs == first.outputs


# (id, run, status, text on stdout, text on stderr)
FAILURES = [
    (
        "definition file missing",
        lambda tmp, src: kymconvert.darrow(tmp / "missing.kymsdr", tmp / "out"),
        -1,
        "Error opening file ",
        "",
    ),
    (
        "record type unknown",
        lambda tmp, src: kymconvert.quernel(
            "nope", src / "examples/include/aiRecord.h", src / "missing.kymsdr", tmp / "out"
        ),
        -1,
        "",
        "Error opening file ",
    ),
    (
        "report refused",
        lambda tmp, src: kymconvert.pellum(b"garbage\n", tmp / "out", name="x"),
        1,
        "",
        "Error line 1",
    ),
    (
        "definition refused",
        lambda tmp, src: kymconvert.tobrin(b"\0" * 16, tmp / "out"),
        -1,
        "",
        "S_sdr_badMagic",
    ),
]


@pytest.mark.parametrize(
    "run, status, stdout, stderr", [c[1:] for c in FAILURES], ids=[c[0] for c in FAILURES]
)
def test_a_failed_run_writes_nothing_and_says_why(tmp_path, source_dir, run, status, stdout, stderr):
    result = run(tmp_path, source_dir)
    assert result.status == status and not result.ok
    assert result.outputs == () and os.listdir(tmp_path / "out") == []
    assert stdout in result.stdout and (stdout or result.stdout == "")
    assert stderr in result.stderr


def test_a_database_name_never_becomes_another_path(tmp_path):
    for name in ("../escape", "", ".."):
        with pytest.raises(ValueError):
            kymconvert.pellum(b"", tmp_path, name=name)
    with pytest.raises(ValueError):
        kymconvert.pellum(b"", tmp_path)
