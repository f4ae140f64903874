"""The site migration program as a function, run in-process.

migrate() runs the program's own work on a thread of its own, with the
interpreter's lock released, and waits for it. Ctrl-C stops it as the
program's interrupt signal does: no further conversion starts, a report
being converted stops at its next write, nothing unfinished is moved into
place, the summary and the manifest are written and the partial folder
removed; then KeyboardInterrupt is raised.
"""

import dataclasses
import json
import os
import typing
from typing import Any, Dict, Optional, Tuple

from . import _kymconvert  # type: ignore[attr-defined]  # compiled, typed in __init__.pyi
from ._programs import StrPath

MANIFEST_NAME = "migration.json"


@dataclasses.dataclass(frozen=True)
class MigrationResult:
    """The outcome of one migration."""

    status: int
    """The exit status: 0 every output in place, 1 some conversion failed or
    was not converted, 2 the run could not start."""
    summary: str
    """The summary the program prints on its standard output."""
    stderr: str
    """What the program printed on its standard error: why a run could not
    start, the reader's report on a refused definition file."""
    manifest: Optional[Dict[str, Any]]
    """The manifest the run wrote (migration.json in the output folder), or
    None when it wrote none."""
    output: str
    """The output folder."""

    @property
    def ok(self) -> bool:
        """Whether every output was converted and is in place (status 0)."""
        return self.status == 0


def _stamp(path: str) -> Optional[Tuple[int, int, int]]:
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return (info.st_ino, info.st_mtime_ns, info.st_size)


def migrate(
    definition: StrPath,
    headers: StrPath,
    output: StrPath,
    reports: typing.Iterable[StrPath] = (),
    jobs: Optional[int] = None,
) -> MigrationResult:
    """Converts a whole site as the program ostrel does: the driver and
    device tables, the eleven global menus, the common fields, every record
    type of the definition file that has a header in headers, and every
    report, into the folder output (made when missing), with the manifest.

    jobs is the number of conversions run at once (the cores when None); the
    outputs are the same whatever it is.
    """
    options: Dict[str, Any] = {
        "definition": os.fspath(definition),
        "headers": os.fspath(headers),
        "output": os.fspath(output),
        "reports": [os.fspath(report) for report in reports],
    }
    if jobs is not None:
        if not 1 <= jobs <= 4096:
            raise ValueError(f"jobs must be 1 to 4096, not {jobs}")
        options["jobs"] = jobs
    folder = options["output"]
    manifest_path = os.path.join(folder, MANIFEST_NAME)
    before = _stamp(manifest_path)
    status, summary, stderr = _kymconvert._run_migration(options)
    manifest = None
    # The manifest is renamed into place whole: a new one is a new file.
    if _stamp(manifest_path) not in (None, before):
        with open(manifest_path, encoding="utf-8") as text:
            manifest = json.load(text)
    return MigrationResult(status, summary, stderr, manifest, folder)
