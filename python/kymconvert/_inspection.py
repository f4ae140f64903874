"""The inspector's walk over a binary definition file, as objects.

inspect() reads a file through the reader's own checks as the program orvane
does, goes on past every problem, and gives every section in file order with
what it holds, every problem with the byte where it lies, and the verdict.
"""

import dataclasses
import os
from typing import Any, Dict, Optional, Tuple, Union

from . import _kymconvert  # type: ignore[attr-defined]  # compiled, typed in __init__.pyi
from ._programs import StrPath


@dataclasses.dataclass(frozen=True)
class Problem:
    """Something wrong in the file: what the reader refuses, or takes without
    complaint but not as the file meant (a second section of a definition
    type, a record image that is skipped or overwrites another)."""

    section: Optional[int]
    """The index of its section in Inspection.sections; None for a header
    that is not believed to be one."""
    offset: int
    """The byte of the file where it lies."""
    status: int
    """The status the reader returns for it; 0 when the reader goes on."""
    status_name: Optional[str]
    """The status by name ("S_sdr_outOfBounds"), None for 0."""
    reader_stops: bool
    """Whether the reader refuses the file here."""
    message: str
    """What is wrong."""


@dataclasses.dataclass(frozen=True)
class Note:
    """Something worth knowing that is no problem (bytes after the last section)."""

    offset: int
    message: str


@dataclasses.dataclass(frozen=True)
class Section:
    """One section as found in the file."""

    index: int
    """Its place among the file's sections, from 0."""
    offset: int
    """The byte of the file where its header starts."""
    type: int
    """Its type, as the header gives it."""
    type_name: Optional[str]
    """The name of that type, None for a type the reader does not know."""
    length: int
    """The length of its body, as the header gives it."""
    fate: str
    """"loaded", "discarded" (a later section of a definition type, which the
    reader lets go unread) or "refused" (the reader fails here)."""
    contents: Optional[Dict[str, Any]]
    """What it holds, decoded (for a discarded section, what it would have
    held); None when it holds nothing usable. A dict of the shape the
    inspector's --json view gives (manual page orvane(1)): "kind" says which
    table it is ("recordTypeNames", "recordDescriptions", "globalMenus",
    "conversionMenu", "recordTypeMenus", "deviceChoices", "deviceSupport",
    "namedTables", "drivers", "summary", "records"), the other members what
    the table holds; texts from the file as every text of this module."""
    problems: Tuple[Problem, ...]
    """Its problems, in file order."""


@dataclasses.dataclass(frozen=True)
class Inspection:
    """What the walk found in one file."""

    size: int
    """Bytes walked: the whole file."""
    sections: Tuple[Section, ...]
    """Every section in file order."""
    problems: Tuple[Problem, ...]
    """Every problem in file order."""
    notes: Tuple[Note, ...]
    """Every note in file order."""
    stopped_at: Optional[int]
    """The offset of the header the walk stopped at (it cannot know where the
    next section starts), or None when it read to the end."""
    verdict: str
    """"clean" (the reader accepts the file and nothing is wrong with it),
    "problems" or "unreadable" (not even the first header can be trusted)."""
    exit_status: int
    """The inspector's exit status for the file: 0, 1 or 2 as the verdict."""
    reader_accepts: bool
    """Whether the reader accepts the file."""
    reader_status: int
    """The status the reader returns: its first failure, or 0."""
    verdict_text: str
    """The verdict in words, as the inspector prints it."""
    reports: str
    """What the reader printed on the way."""
    programs: Dict[str, Any]
    """For darrow, tobrin, mevask and quernel, whether each would refuse the
    file and why, in its own words: {"darrow": {"refuses": bool, "reasons":
    [...]}, ...}, as the inspector's --json view gives it (quernel with its
    "recordTypes" too). A refusal makes the verdict "problems"."""

    @property
    def clean(self) -> bool:
        """Whether the reader accepts the file and nothing is wrong with it."""
        return self.verdict == "clean"


def _problem(member: Dict[str, Any]) -> Problem:
    return Problem(
        member["section"],
        member["offset"],
        member["status"],
        member["statusName"],
        member["readerStops"],
        member["message"],
    )


def inspect(file: Union[StrPath, bytes, bytearray, memoryview]) -> Inspection:
    """Walks a binary definition file (a path or its bytes) as the inspector
    does. A file that cannot be opened raises OSError; any bytes at all give
    an Inspection."""
    if isinstance(file, (bytes, bytearray, memoryview)):
        data = bytes(file)
        name = "<bytes>"
    else:
        name = os.fsdecode(file)
        with open(os.fspath(file), "rb") as opened:
            data = opened.read()
    view, verdict_text, reports = _kymconvert._inspect(data, name)
    problems = tuple(_problem(member) for member in view["problems"])
    sections = tuple(
        Section(
            member["index"],
            member["offset"],
            member["type"],
            member["typeName"],
            member["length"],
            member["fate"],
            member["contents"],
            tuple(problem for problem in problems if problem.section == member["index"]),
        )
        for member in view["sections"]
    )
    return Inspection(
        size=view["size"],
        sections=sections,
        problems=problems,
        notes=tuple(Note(member["offset"], member["message"]) for member in view["notes"]),
        stopped_at=view["stoppedAt"],
        verdict=view["verdict"],
        exit_status=view["exitStatus"],
        reader_accepts=view["readerAccepts"],
        reader_status=view["readerStatus"],
        verdict_text=verdict_text,
        reports=reports,
        programs=view["programs"],
    )
