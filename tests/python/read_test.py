"""Reading definition files: from a path and from bytes, and every kind of refusal."""

import struct

import pytest

import kymconvert
from conftest import model_of

SDR_TYPENAMES = 0
SDR_RECDES = 2


def test_path_and_bytes_give_the_same_model(sample_path, sample_bytes):
    with kymconvert.read(sample_path) as by_path, kymconvert.read_bytes(sample_bytes) as by_bytes:
        assert model_of(by_path) == model_of(by_bytes)
        assert [t.name for t in by_path.record_types()] == ["ai", "ao", "bi", "bo", "calc"]
        assert by_path.summary == by_bytes.summary
        # Any bytes-like object will do, and a path as a plain text.
        with kymconvert.read_bytes(bytearray(sample_bytes)) as by_array:
            assert model_of(by_array) == model_of(by_path)
        with kymconvert.read(str(sample_path)) as by_text:
            assert model_of(by_text) == model_of(by_path)


def _patched(data: bytes, offset: int, fmt: str, value: int) -> bytes:
    patched = bytearray(data)
    struct.pack_into(fmt, patched, offset, value)
    return bytes(patched)


# (id, corruption of the sample, status name, section type, section index, offset)
REFUSALS = [
    ("wrong magic", lambda d: _patched(d, 0, "<I", 0), "S_sdr_badMagic", None, None, 0),
    ("unknown section type", lambda d: _patched(d, 8, "<H", 77), "S_sdr_badType", 77, 0, 8),
    ("body cut short", lambda d: d[:40], "S_sdr_readFail", SDR_TYPENAMES, 0, None),
    (
        "array outside its body",
        lambda d: _patched(d, 16, "<I", 0xFFFF0),
        "S_sdr_outOfBounds",
        SDR_TYPENAMES,
        0,
        24,
    ),
    (
        "record description outside its body",
        lambda d: _patched(d, 65 + 16, "<I", 0x7FFFFFF0),
        "S_sdr_outOfBounds",
        SDR_RECDES,
        1,
        None,
    ),
]


@pytest.mark.parametrize(
    "corrupt, name, section_type, section_index, offset",
    [case[1:] for case in REFUSALS],
    ids=[case[0] for case in REFUSALS],
)
def test_refusal_carries_status_place_and_report(
    sample_bytes, tmp_path, corrupt, name, section_type, section_index, offset
):
    data = corrupt(sample_bytes)
    path = tmp_path / "bad.kymsdr"
    path.write_bytes(data)
    for read in (lambda: kymconvert.read_bytes(data), lambda: kymconvert.read(path)):
        with pytest.raises(kymconvert.ReadError) as refused:
            read()
        error = refused.value
        assert error.status_name == name
        assert error.status > 0 and name in error.report and str(error.status) in error.report
        assert error.section_type == section_type
        assert error.section_index == section_index
        if offset is not None:
            assert error.offset == offset
        assert error.report.startswith("../dbStaticLib line ")
        assert str(error) == error.report.rstrip("\n")


def test_a_file_that_cannot_be_opened_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        kymconvert.read(tmp_path / "missing.kymsdr")


def test_empty_input_is_an_empty_root():
    with kymconvert.read_bytes(b"") as empty:
        assert empty.record_types() == [] and empty.records() == []
        assert empty.drivers == [] and empty.summary is None
        # Without a summary there is no prefix to write from.
        with pytest.raises(kymconvert.WriteError) as refused:
            empty.to_bytes()
        assert "incomplete read" in refused.value.report
