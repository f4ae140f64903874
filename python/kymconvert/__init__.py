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
write.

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

# The verification of a migration's outputs against its inputs joins the
# names below when it comes.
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
    "Root",
    "RunResult",
    "Section",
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
    "tobrin",
]
