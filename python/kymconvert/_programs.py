"""The five conversion programs as functions, run in-process.

Each takes its inputs and an output folder and returns a RunResult: the exit
status the program would have ended with, the files the run wrote, and what
it printed on its standard output and standard error, apart. Nothing is
spawned: the programs' own work functions run in this process, with the
interpreter's lock released, so runs on several threads go on at once as
long as their output folders differ.
"""

import dataclasses
import os
from typing import Dict, Optional, Tuple, Union

from . import _kymconvert  # type: ignore[attr-defined]  # compiled, typed in __init__.pyi

StrPath = Union[str, "os.PathLike[str]"]
Definition = Union[StrPath, bytes, bytearray, memoryview]


@dataclasses.dataclass(frozen=True)
class RunResult:
    """The outcome of one run of a program."""

    status: int
    """The exit status: 0, or -1 (pellum: 1) on failure."""
    outputs: Tuple[str, ...]
    """The paths of the files the run wrote, sorted."""
    stdout: str
    """What the program printed on its standard output."""
    stderr: str
    """What the program printed on its standard error, the library's reports included."""

    @property
    def ok(self) -> bool:
        """Whether the run succeeded (status 0)."""
        return self.status == 0


def _stamps(folder: str) -> Dict[str, Tuple[int, int, int]]:
    """Identity, change time and size of every file in folder."""
    stamps = {}
    with os.scandir(folder) as entries:
        for entry in entries:
            if entry.is_file(follow_symlinks=False):
                info = entry.stat(follow_symlinks=False)
                stamps[entry.name] = (info.st_ino, info.st_mtime_ns, info.st_size)
    return stamps


def _definition_run(
    tool: str, arguments: Tuple[str, ...], definition: Definition, output_dir: StrPath
) -> RunResult:
    folder = os.fspath(output_dir)
    os.makedirs(folder, exist_ok=True)
    data: Optional[bytes] = None
    argv = [tool, *arguments]
    if isinstance(definition, (bytes, bytearray, memoryview)):
        # Without a path the program reads "default.kymsdr", here from the bytes.
        data = bytes(definition)
    else:
        argv.append(os.fspath(definition))
    before = _stamps(folder)
    status, out, err = _kymconvert._run_tool(tool, argv, folder, data)
    after = _stamps(folder)
    written = sorted(name for name, stamp in after.items() if before.get(name) != stamp)
    return RunResult(status, tuple(os.path.join(folder, name) for name in written), out, err)


def darrow(definition: Definition, output_dir: StrPath) -> RunResult:
    """Writes the driver table of the definition file (a path or bytes) as driver.dbd."""
    return _definition_run("darrow", (), definition, output_dir)


def tobrin(definition: Definition, output_dir: StrPath) -> RunResult:
    """Writes the device table of the definition file (a path or bytes) as device.dbd."""
    return _definition_run("tobrin", (), definition, output_dir)


def mevask(definition: Definition, output_dir: StrPath) -> RunResult:
    """Writes the eleven global menus of the definition file, one <menu>.dbd each."""
    return _definition_run("mevask", (), definition, output_dir)


def quernel(
    record_type: str, header: StrPath, definition: Definition, output_dir: StrPath
) -> RunResult:
    """Writes <record_type>Record.dbd (dbCommon.dbd for "dbCommon") from the
    definition file (a path or bytes) and the record type's C header."""
    return _definition_run("quernel", (record_type, os.fspath(header)), definition, output_dir)


def pellum(
    report: Union[StrPath, bytes], output_dir: StrPath, name: Optional[str] = None
) -> RunResult:
    """Converts a short-form report (a path or bytes) into the database file
    <name>.db in output_dir; name is the report file's name without its
    suffix unless given (and must be given for bytes).

    The database file is what the program prints on its standard output, so
    RunResult.stdout stays empty. A run that fails leaves no database file.
    """
    if name is None:
        if isinstance(report, bytes):
            raise ValueError("a report given as bytes needs a name")
        name = os.path.splitext(os.path.basename(os.fspath(report)))[0]
    if not name or name in (".", "..") or "/" in name or "\0" in name:
        raise ValueError(f"{name!r} cannot name a database file")
    folder = os.fspath(output_dir)
    os.makedirs(folder, exist_ok=True)
    database = os.path.join(folder, name + ".db")
    if isinstance(report, bytes):
        report_fd = os.memfd_create("report")
        try:
            view = memoryview(report)
            while view:
                view = view[os.write(report_fd, view) :]
            os.lseek(report_fd, 0, os.SEEK_SET)
        except BaseException:
            os.close(report_fd)
            raise
    else:
        report_fd = os.open(os.fspath(report), os.O_RDONLY)
    try:
        database_fd = os.open(database, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
        try:
            status, err = _kymconvert._run_report(["pellum", name], report_fd, database_fd)
        finally:
            os.close(database_fd)
    finally:
        os.close(report_fd)
    if status != 0:
        os.unlink(database)
        return RunResult(status, (), "", err)
    return RunResult(status, (database,), "", err)
