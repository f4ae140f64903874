"""Verification of the suite's outputs, and the short-form report reader.

Each output is read back with the ASCII reader and what it says is compared
with what it came from: the definition file (through a Root), a record
type's C header, or a short-form report. The comparisons are the migration
program's own, which share no code with the writers, so a writer's fault
shows up as a difference instead of passing on both sides.

read_report() reads a short-form report as the report converter does, with
a reader of its own: the records the converter writes from it, each field
with its joined value, and where and why the converter would stop.
"""

import dataclasses
import os
from typing import Dict, Optional, Tuple, Union

from . import _kymconvert  # type: ignore[attr-defined]  # compiled, typed in __init__.pyi
from ._programs import StrPath

Text = Union[str, bytes, bytearray, memoryview]
Source = Union[StrPath, bytes, bytearray, memoryview]


@dataclasses.dataclass(frozen=True)
class Difference:
    """One thing an output says differently from its source.

    str() gives it in words, as the migration's summary does:
    "menuScan.dbd:4: menu menuScan choice 2 identifier: source
    menuScanI_O_Intr, file menuScanIO".
    """

    file: str
    """The output's file name."""
    line: int
    """The line of the output, from 1; 0 for the file as a whole."""
    item: str
    """What is compared ("field VAL of ai: promptgroup")."""
    source: str
    """What the source holds."""
    written: str
    """What the file holds."""

    def __str__(self) -> str:
        return str(
            _kymconvert._difference_text(self.file, self.line, self.item, self.source, self.written)
        )


@dataclasses.dataclass(frozen=True)
class Verification:
    """The outcome of verifying one output."""

    file: str
    """The output's file name."""
    differences: Tuple[Difference, ...]
    """Its differences from its source, in the order found; empty when it
    is verified."""

    @property
    def verified(self) -> bool:
        """Whether the output says exactly what its source holds."""
        return not self.differences


def _verification(found: Tuple[str, list]) -> Verification:
    file, differences = found
    return Verification(file, tuple(Difference(*each) for each in differences))


def _text_bytes(text: Text) -> bytes:
    """The bytes of a text given as str (by this module's convention) or as bytes."""
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    return bytes(text)


def _source_bytes(source: Source) -> bytes:
    """The bytes of a file given by its path or as its bytes."""
    if isinstance(source, (bytes, bytearray, memoryview)):
        return bytes(source)
    with open(os.fspath(source), "rb") as opened:
        return opened.read()


def verify_menu_file(
    root: "_kymconvert.Root",
    menu: Union[int, str],
    text: Text,
    file_name: Optional[str] = None,
) -> Verification:
    """Verifies text, a global menu file, against that global menu of root.

    menu is the menu's global menu index (0 to 10) or its file name
    ("menuScan.dbd"); file_name, the name the differences give, defaults to
    the menu's name followed by ".dbd". A name that is no global menu's file
    raises ValueError; an index without a menu is a difference.
    """
    if isinstance(menu, str):
        index = _kymconvert._global_menu_of_file(menu)
        if index < 0:
            raise ValueError(f"{menu!r} is not the file of a global menu")
        if file_name is None:
            file_name = menu
    else:
        index = menu
    return _verification(
        _kymconvert._verify_menu_file(root, index, _text_bytes(text), file_name)
    )


def verify_device_file(
    root: "_kymconvert.Root", text: Text, file_name: str = "device.dbd"
) -> Verification:
    """Verifies text, a device.dbd, against the device choices and device
    support of root."""
    return _verification(_kymconvert._verify_device_file(root, _text_bytes(text), file_name))


def verify_driver_file(
    root: "_kymconvert.Root", text: Text, file_name: str = "driver.dbd"
) -> Verification:
    """Verifies text, a driver.dbd, against the driver table of root."""
    return _verification(_kymconvert._verify_driver_file(root, _text_bytes(text), file_name))


def verify_record_type_file(
    root: "_kymconvert.Root",
    record_type: str,
    header: Text,
    text: Text,
    file_name: Optional[str] = None,
) -> Verification:
    """Verifies text, the file of record_type, against its description and
    menus in root and header, the text of its C header (read only for the
    fields without access). record_type "dbCommon" stands for the common
    fields (dbCommon.dbd); file_name defaults to the name the generator
    gives the output ("aiRecord.dbd")."""
    return _verification(
        _kymconvert._verify_record_type_file(
            root, record_type, _text_bytes(header), _text_bytes(text), file_name
        )
    )


def verify_database_file(report: Text, text: Text, file_name: str) -> Verification:
    """Verifies text, a database file named file_name, against report, the
    text of the short-form report it was converted from."""
    return _verification(
        _kymconvert._verify_database_file(_text_bytes(report), _text_bytes(text), file_name)
    )


_RECORD_TYPE_SUFFIX = "Record.dbd"


def verify_output(
    root: Optional["_kymconvert.Root"],
    output: StrPath,
    header: Optional[Source] = None,
    report: Optional[Source] = None,
) -> Verification:
    """Verifies the output file at the path output, the comparison chosen by
    its file name as the migration chooses it: driver.dbd, device.dbd and
    the eleven menu files against root; dbCommon.dbd and <type>Record.dbd
    against root and header; <name>.db against report.

    header and report are paths, or the files' bytes. root may be None for a
    database file. A file name that is no output of the suite, or a source
    the file needs that is not given, raises ValueError; a file that cannot
    be opened raises OSError.
    """
    name = os.path.basename(os.fspath(output))
    if name.endswith(".db"):
        if report is None:
            raise ValueError(f"{name} is verified against its report: give report")
        return verify_database_file(_source_bytes(report), _source_bytes(output), name)
    record_type = None
    if name == "dbCommon.dbd":
        record_type = "dbCommon"
    elif name.endswith(_RECORD_TYPE_SUFFIX) and len(name) > len(_RECORD_TYPE_SUFFIX):
        record_type = name[: -len(_RECORD_TYPE_SUFFIX)]
    table = name in ("driver.dbd", "device.dbd") or _kymconvert._global_menu_of_file(name) >= 0
    if record_type is None and not table:
        raise ValueError(f"{name} is not a file the suite writes")
    if root is None:
        raise ValueError(f"{name} is verified against a definition file: give its root")
    if record_type is not None:
        if header is None:
            raise ValueError(f"{name} is verified against its header: give header")
        return verify_record_type_file(
            root, record_type, _source_bytes(header), _source_bytes(output), name
        )
    text = _source_bytes(output)
    if name == "driver.dbd":
        return verify_driver_file(root, text, name)
    if name == "device.dbd":
        return verify_device_file(root, text, name)
    return verify_menu_file(root, name, text)


@dataclasses.dataclass(frozen=True)
class ReportField:
    """One field of a record of a report, as the converter writes it."""

    name: str
    """The field's name."""
    value: str
    """Its value words, joined as the converter joins them."""
    line: int
    """The line of the report holding the field's name, from 1."""


@dataclasses.dataclass(frozen=True)
class ReportRecord:
    """One record of a report whose head the converter writes."""

    type: str
    """The record type, the word after "Type:"."""
    name: str
    """The record's name, the word after "PV:"."""
    line: int
    """The line of the report holding "PV:", from 1."""
    fields: Tuple[ReportField, ...]
    """The fields written, in report order."""
    closed: bool
    """Whether its end mark was read: after a failure the last record may be
    left open."""

    def values(self) -> Dict[str, str]:
        """Each field's value by its name, in report order; of a field given
        twice, the last."""
        return {field.name: field.value for field in self.fields}


@dataclasses.dataclass(frozen=True)
class ReportFailure:
    """Where and why the converter stops reading a report."""

    kind: str
    """"syntaxError" (a word the grammar has no place for) or "wordTooLong"
    (a run of 16382 word characters or more)."""
    line: int
    """The line of the offending word, from 1."""
    token: str
    """The offending word, empty at the end of the report."""
    message: str
    """The converter's message for it ("Error line 0 : TITLE", the line
    counted from 0 as the converter counts it)."""


@dataclasses.dataclass(frozen=True)
class Report:
    """What the report converter writes from one report, and how it ends."""

    records: Tuple[ReportRecord, ...]
    """The records, in report order."""
    ended: bool
    """Whether the converter reaches the report's end and writes the final
    empty line."""
    failure: Optional[ReportFailure]
    """Where the converter stops, or None when it accepts the whole report."""

    @property
    def accepted(self) -> bool:
        """Whether the converter accepts the whole report."""
        return self.failure is None


def read_report(report: Source) -> Report:
    """Reads a short-form report, given by its path (str or os.PathLike) or
    as its bytes, as the report converter pellum reads it. A report the
    converter refuses still gives a Report: the records written before the
    failure, and the failure. A path that cannot be opened raises OSError."""
    records, ended, failure = _kymconvert._read_report(_source_bytes(report))
    return Report(
        records=tuple(
            ReportRecord(
                type, name, line, tuple(ReportField(*field) for field in fields), closed
            )
            for type, name, line, fields, closed in records
        ),
        ended=ended,
        failure=None if failure is None else ReportFailure(*failure),
    )
