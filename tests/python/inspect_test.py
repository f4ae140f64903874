"""The inspector's walk as objects: the same sections, problems and verdict
as the program's JSON view, on the sample site and on damaged copies of it,
with texts of the file given back as the module gives every text."""

import json
import subprocess

import pytest

import kymconvert


def _as_module_text(value):
    """The program's JSON view with its texts as the module gives them: the
    view writes a text that is not UTF-8 as {"bytes": hex, "text": ...}."""
    if isinstance(value, list):
        return [_as_module_text(item) for item in value]
    if isinstance(value, dict) and set(value) == {"bytes", "text"}:
        return bytes.fromhex(value["bytes"]).decode("utf-8", "surrogateescape")
    if isinstance(value, dict):
        return {key: _as_module_text(item) for key, item in value.items()}
    return value


# Damaged copies of the sample site: (id, how, verdict, exit status, where
# the walk stopped ("its header": that of the last section), (section,
# status name, whether the reader stops) of the first problem or None, fate
# of the last section).
DAMAGES = [
    ("as it is", lambda data: data, "clean", 0, None, None, "loaded"),
    (
        "wrong magic first",
        lambda data: data[:1] + b"X" + data[2:],
        "unreadable", 2, 0, (None, "S_sdr_badMagic", True), None,
    ),
    (
        "cut in its last section",
        lambda data: data[:-3],
        "problems", 1, "its header", (14, "S_sdr_readFail", True), "refused",
    ),
    (
        "a second record type name section",
        lambda data: data + data[:65],
        "problems", 1, None, (15, None, False), "discarded",
    ),
    ("bytes after the last section", lambda data: data + b"\0" * 5, "clean", 0, None, None, "loaded"),
    ("a name that is no UTF-8", lambda data: data.replace(b"ai\0", b"\xe9i\0", 1), "clean", 0, None, None, "loaded"),
]


@pytest.mark.parametrize(
    "damage, verdict, status, stopped_at, first_problem, last_fate",
    [c[1:] for c in DAMAGES],
    ids=[c[0] for c in DAMAGES],
)
def test_the_walk_is_the_programs_view(
    sample_bytes, build_dir, tmp_path, damage, verdict, status, stopped_at, first_problem, last_fate
):
    data = damage(sample_bytes)
    path = tmp_path / "site.kymsdr"
    path.write_bytes(data)
    shown = subprocess.run(
        [str(build_dir / "orvane" / "orvane"), "--json", str(path)], capture_output=True
    )
    assert shown.returncode == status
    program = _as_module_text(json.loads(shown.stdout))

    walked = kymconvert.inspect(data)
    assert kymconvert.inspect(path) == walked
    if stopped_at == "its header":
        stopped_at = walked.sections[-1].offset
    assert (walked.verdict, walked.exit_status, walked.stopped_at) == (verdict, status, stopped_at)
    assert walked.clean == (verdict == "clean")
    assert walked.reader_accepts == program["readerAccepts"]
    assert walked.reader_status == program["readerStatus"]
    assert walked.size == len(data)
    assert [
        (s.index, s.offset, s.type, s.type_name, s.length, s.fate, s.contents)
        for s in walked.sections
    ] == [
        (s["index"], s["offset"], s["type"], s["typeName"], s["length"], s["fate"], s["contents"])
        for s in program["sections"]
    ]
    assert [
        (p.section, p.offset, p.status, p.status_name, p.reader_stops, p.message)
        for p in walked.problems
    ] == [
        (p["section"], p["offset"], p["status"], p["statusName"], p["readerStops"], p["message"])
        for p in program["problems"]
    ]
    assert [(n.offset, n.message) for n in walked.notes] == [
        (n["offset"], n["message"]) for n in program["notes"]
    ]
    # Each problem is also under its section.
    assert sum(len(s.problems) for s in walked.sections) == sum(
        p.section is not None for p in walked.problems
    )
    if first_problem is None:
        assert walked.problems == ()
    else:
        first = walked.problems[0]
        assert (first.section, first.status_name, first.reader_stops) == first_problem
        assert first.message and str(len(walked.problems)) in walked.verdict_text
    assert (walked.sections[-1].fate if walked.sections else None) == last_fate


def test_texts_of_the_file_come_back_as_its_bytes(sample_bytes):
    walked = kymconvert.inspect(sample_bytes.replace(b"ai\0", b"\xe9i\0", 1))
    names = walked.sections[0].contents["names"]
    assert names[1].encode("utf-8", "surrogateescape") == b"\xe9i"
    with kymconvert.read_bytes(sample_bytes) as root:
        assert names[2:] == [t.name for t in root.record_types()][1:]


def test_a_file_that_cannot_be_opened_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        kymconvert.inspect(tmp_path / "missing.kymsdr")
