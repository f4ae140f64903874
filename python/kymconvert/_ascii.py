"""The ASCII reader: any .dbd or .db file the suite writes, as objects."""

import os
from typing import Optional, Union

from . import _kymconvert  # type: ignore[attr-defined]  # compiled, typed in __init__.pyi
from ._programs import StrPath


def read_ascii(
    file: Union[StrPath, bytes, bytearray, memoryview], file_name: Optional[str] = None
) -> "_kymconvert.AsciiFile":
    """Reads an ASCII definition or database file, given by its path (str or
    os.PathLike) or as its text (bytes), into an AsciiFile: its menus, record
    types with their fields and attributes, common fields, devices, drivers
    and records with their field values, each as written and with its line
    and column.

    A text that does not read raises AsciiError with the file's name, the
    line and column and what was expected. file_name is the name used in
    that error: the path by default, "<text>" for bytes. A path that cannot
    be opened raises OSError.
    """
    if isinstance(file, (bytes, bytearray, memoryview)):
        return _kymconvert._read_ascii(bytes(file), "<text>" if file_name is None else file_name)
    path = os.fspath(file)
    with open(path, "rb") as opened:
        data = opened.read()
    return _kymconvert._read_ascii(data, path if file_name is None else file_name)
