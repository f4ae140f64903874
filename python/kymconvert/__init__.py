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
pellum), each returning a RunResult.

Everything here runs the suite's own C++: the same reader, field checks and
writer as the programs.
"""

from ._types import GoneError, LinkKind, ReadError, WriteError
from ._kymconvert import (
    DeviceChoice,
    Field,
    Menu,
    NamedTable,
    Record,
    RecordField,
    RecordType,
    Root,
    read,
    read_bytes,
)
from ._programs import RunResult, darrow, mevask, pellum, quernel, tobrin

# The whole-site migration, the inspector's walk, the ASCII reader and the
# verification of a migration join the names below as they come.
__all__ = [
    "DeviceChoice",
    "Field",
    "GoneError",
    "LinkKind",
    "Menu",
    "NamedTable",
    "ReadError",
    "Record",
    "RecordField",
    "RecordType",
    "Root",
    "RunResult",
    "WriteError",
    "darrow",
    "mevask",
    "pellum",
    "quernel",
    "read",
    "read_bytes",
    "tobrin",
]
