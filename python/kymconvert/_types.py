"""The exception classes and link kinds of kymconvert.

They are plain Python classes so that they can be subclassed, pickled and
caught like any other; the compiled part raises them by name.
"""

import enum
from typing import Optional


class GoneError(RuntimeError):
    """What the object refers to is gone: its record was removed or its root closed."""


class ReadError(Exception):
    """The reader refused a binary definition file.

    Attributes: ``status`` (the reader's status number), ``status_name``
    (its name, such as ``"S_sdr_outOfBounds"``, or None), ``section_type``,
    ``section_index`` and ``offset`` (the type of the refused section, its
    place among the file's sections and the byte of the file where the
    problem lies, each None when not known) and ``report`` (what the reader
    printed about it).
    """

    def __init__(
        self,
        message: str,
        status: int,
        status_name: Optional[str] = None,
        section_type: Optional[int] = None,
        section_index: Optional[int] = None,
        offset: Optional[int] = None,
        report: str = "",
    ) -> None:
        super().__init__(message)
        self.status = status
        self.status_name = status_name
        self.section_type = section_type
        self.section_index = section_index
        self.offset = offset
        self.report = report


class WriteError(Exception):
    """Writing a definition file failed; ``report`` holds what the writer printed."""

    def __init__(self, message: str, report: str = "") -> None:
        super().__init__(message)
        self.report = report


class LinkKind(enum.IntEnum):
    """The kind of link a link field holds."""

    NONE = -1
    """No link value (the field's value does not fit in the record)."""
    CONSTANT = 0
    """A constant."""
    IO_CONSTANT = 1
    """A constant in the INP or OUT link."""
    PV_LINK = 2
    """A link to another record's field."""
    OTHER = 3
    """Any other link type (a hardware address)."""


class AsciiError(ValueError):
    """The ASCII reader refused a definition or database file.

    The message is the reader's own ("aiRecord.dbd:12:5: expected ..."); the
    attributes ``file_name``, ``line`` and ``column`` say where (line and
    column None when the problem has no place in the text) and ``reason``
    what was expected and what was found.
    """

    def __init__(
        self,
        message: str,
        file_name: str,
        line: Optional[int] = None,
        column: Optional[int] = None,
        reason: str = "",
    ) -> None:
        super().__init__(message)
        self.file_name = file_name
        self.line = line
        self.column = column
        self.reason = reason
