"""The database definition library and the conversion programs, for Python.

Read a binary definition file, look at its record types, menus, devices and
drivers, read and change its records' values as text, create, rename and
remove records, and write the file back::

    import kymconvert

    with kymconvert.read("default.kymsdr") as root:
        for record in root.record_type("ai").records():
            record["DESC"] = "checked"
        root.write("edited.kymsdr")

The programs run in-process as functions (darrow, tobrin, mevask, quernel,
pellum), each returning a RunResult; migrate() converts a whole site as the
migration program does and returns a MigrationResult with its manifest.
inspect() walks a definition file as the inspector does, past every problem;
read_ascii() reads the ASCII definition and database files the programs
write; verify_output() and the verify_*_file() functions compare such a
file with what it came from, as the migration does, and read_report() reads
a short-form report as the report converter does.

Everything here runs the suite's own C++: the same reader, field checks and
writer as the programs.
"""

from ._types import AsciiError, GoneError, LinkKind, ReadError, WriteError
from ._kymconvert import (
    AsciiAttribute,
    AsciiChoice,
    AsciiDevice,
    AsciiDriver,
    AsciiField,
    AsciiFieldValue,
    AsciiFile,
    AsciiInclude,
    AsciiMenu,
    AsciiRecord,
    AsciiRecordType,
    AsciiValue,
    DeviceChoice,
    Field,
    Menu,
    NamedTable,
    Record,
    RecordField,
    RecordType,
    RecordValues,
    Root,
    read,
    read_bytes,
)
from ._programs import RunResult, darrow, mevask, pellum, quernel, tobrin
from ._migration import MigrationResult, migrate
from ._inspection import Inspection, Note, Problem, Section, inspect
from ._ascii import read_ascii
from ._verification import (
    Difference,
    Report,
    ReportFailure,
    ReportField,
    ReportRecord,
    Verification,
    read_report,
    verify_database_file,
    verify_device_file,
    verify_driver_file,
    verify_menu_file,
    verify_output,
    verify_record_type_file,
)

__all__ = [
    "AsciiAttribute",
    "AsciiChoice",
    "AsciiDevice",
    "AsciiDriver",
    "AsciiError",
    "AsciiField",
    "AsciiFieldValue",
    "AsciiFile",
    "AsciiInclude",
    "AsciiMenu",
    "AsciiRecord",
    "AsciiRecordType",
    "AsciiValue",
    "DeviceChoice",
    "Difference",
    "Field",
    "GoneError",
    "Inspection",
    "LinkKind",
    "Menu",
    "MigrationResult",
    "NamedTable",
    "Note",
    "Problem",
    "ReadError",
    "Record",
    "RecordField",
    "RecordType",
    "RecordValues",
    "Report",
    "ReportFailure",
    "ReportField",
    "ReportRecord",
    "Root",
    "RunResult",
    "Section",
    "Verification",
    "WriteError",
    "darrow",
    "inspect",
    "mevask",
    "migrate",
    "pellum",
    "quernel",
    "read",
    "read_ascii",
    "read_bytes",
    "read_report",
    "tobrin",
    "verify_database_file",
    "verify_device_file",
    "verify_driver_file",
    "verify_menu_file",
    "verify_output",
    "verify_record_type_file",
]
