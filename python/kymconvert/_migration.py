"""The site migration program as a function, run in-process.

migrate() runs the program's own work on a thread of its own, with the
interpreter's lock released, and waits for it. Ctrl-C stops it as the
program's interrupt signal does: no further conversion starts, a report
being converted stops at its next write, nothing unfinished is moved into
place, the summary and the manifest are written and the partial folder
removed; then KeyboardInterrupt is raised.

The manifest comes as a dict with the texts of this module: where the
program writes a text that is no UTF-8 as {"bytes": hex, "text": lossy}, the
dict holds the str those bytes decode to with "surrogateescape", so that
os.fsencode() of a path gives its bytes back.
"""

import dataclasses
import json
import os
import tempfile
import typing
from typing import Any, Dict, Optional, Tuple

from . import _kymconvert  # type: ignore[attr-defined]  # compiled, typed in __init__.pyi
from ._programs import StrPath
from ._verification import Difference

MANIFEST_NAME = "migration.json"


@dataclasses.dataclass(frozen=True)
class MigrationResult:
    """The outcome of one migration."""

    status: int
    """The exit status: 0 every output in place, 1 some conversion failed or
    was not converted or an output differs from its source, 2 the run could
    not start. Verifying only: 0 every output present and verified, 1 one
    missing, differing, unreadable or left from an input no longer
    converted."""
    summary: str
    """The summary the program prints on its standard output."""
    stderr: str
    """What the program printed on its standard error: why a run could not
    start, the reader's report on a refused definition file."""
    manifest: Optional[Dict[str, Any]]
    """The manifest the run wrote, or None when it wrote none (a run that
    could not start, a check). It is migration.json in the output folder;
    verifying only, the file manifest names, or one of a temporary folder.
    Per output its "verified" (True, False or None when not verified) and
    "differences"; texts decoded as the module's texts are."""
    output: str
    """The output folder."""

    @property
    def ok(self) -> bool:
        """Whether every output was converted and is in place (status 0)."""
        return self.status == 0

    @property
    def differences(self) -> Tuple[Difference, ...]:
        """Every difference of an output from its source that the manifest
        lists, output after output; empty without a manifest."""
        if self.manifest is None:
            return ()
        return tuple(
            Difference(
                found["file"], found["line"], found["item"], found["source"], found["written"]
            )
            for output in self.manifest["outputs"]
            for found in output["differences"]
        )


def _stamp(path: str) -> Optional[Tuple[int, int, int]]:
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return (info.st_ino, info.st_mtime_ns, info.st_size)


def _decoded(value: Any) -> Any:
    """A value of the manifest with each text in the suite's JSON convention
    (a string, or {"bytes": hex, "text": lossy} for bytes that are no UTF-8)
    made a str by the module's convention."""
    if isinstance(value, list):
        return [_decoded(item) for item in value]
    if isinstance(value, dict):
        if value.keys() == {"bytes", "text"} and isinstance(value["bytes"], str):
            return bytes.fromhex(value["bytes"]).decode("utf-8", "surrogateescape")
        return {key: _decoded(member) for key, member in value.items()}
    return value


def _load_manifest(path: str) -> Dict[str, Any]:
    with open(path, encoding="utf-8") as text:
        manifest: Dict[str, Any] = _decoded(json.load(text))
    return manifest


def migrate(
    definition: StrPath,
    headers: StrPath,
    output: StrPath,
    reports: typing.Iterable[StrPath] = (),
    jobs: Optional[int] = None,
    *,
    prune: bool = False,
    check: bool = False,
    verify: bool = True,
    verify_only: bool = False,
    manifest: Optional[StrPath] = None,
) -> MigrationResult:
    """Converts a whole site as the program ostrel does: the driver and
    device tables, the eleven global menus, the common fields, every record
    type of the definition file that has a header in headers, and every
    report, into the folder output (made when missing), with the manifest.

    jobs is the number of conversions run at once (the cores when None); the
    outputs are the same whatever it is. The other keywords are the
    program's options:

    - prune (--prune) removes what earlier runs wrote and this one did not,
      where nobody changed it since, and the partial folders of killed runs;
    - check (--check) writes and makes nothing: the conversions run in a
      temporary folder and the summary says what a run would do;
    - verify=False (--no-verify) puts each output in place without reading
      it back and comparing it with its sources;
    - verify_only (--verify-only) converts nothing and writes nothing in
      output: the outputs it holds are verified against the inputs. The
      manifest goes to the file manifest (--manifest) when given, else to a
      temporary file, so that the result always carries it.

    A combination the program refuses (verify_only with check, prune or
    verify=False; manifest without verify_only) raises ValueError.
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
    if verify_only and (check or prune or not verify):
        raise ValueError("verify_only goes with none of check, prune and verify=False")
    if manifest is not None and not verify_only:
        raise ValueError("manifest names where verify_only writes its manifest")
    options.update(prune=prune, check=check, verify=verify, verify_only=verify_only)
    folder = options["output"]
    if verify_only:
        return _verify_folder(options, manifest)
    manifest_path = os.path.join(folder, MANIFEST_NAME)
    before = _stamp(manifest_path)
    status, summary, stderr = _kymconvert._run_migration(options)
    written = None
    # The manifest is renamed into place whole: a new one is a new file.
    if _stamp(manifest_path) not in (None, before):
        written = _load_manifest(manifest_path)
    return MigrationResult(status, summary, stderr, written, folder)


def _verify_folder(options: Dict[str, Any], manifest: Optional[StrPath]) -> MigrationResult:
    with tempfile.TemporaryDirectory(prefix="kymconvert-verify-") as scratch:
        path = os.path.join(scratch, MANIFEST_NAME) if manifest is None else os.fspath(manifest)
        options["manifest"] = path
        status, summary, stderr = _kymconvert._run_migration(options)
        written = None
        # The manifest is written in place (not renamed), so its stamp may
        # not change; it is written unless the run could not start (2) or
        # the program says it was not.
        if status != 2 and f"the manifest {path} was not written" not in stderr:
            written = _load_manifest(path)
    return MigrationResult(status, summary, stderr, written, options["output"])
