"""Verification of the suite's outputs and the report reader, through Python:
the sample site's outputs verified, differences planted by hand found both
by the module's calls and by the migration verifying the folder (the same
differences, in the same words), and the report read as the converter
reads it."""

import pathlib
import shutil

import pytest

import kymconvert


@pytest.fixture(scope="module")
def migrated(sample_path, source_dir, tmp_path_factory) -> pathlib.Path:
    """The sample site, migrated once for the whole module (not to be changed)."""
    folder = tmp_path_factory.mktemp("site") / "out"
    headers = source_dir / "examples" / "include"
    report = source_dir / "examples" / "report" / "site.report"
    result = kymconvert.migrate(sample_path, headers, folder, [report])
    assert result.ok, result.summary + result.stderr
    return folder


def _sources(source_dir: pathlib.Path, name: str) -> dict:
    """The header and report that verify_output needs for the output name."""
    include = source_dir / "examples" / "include"
    if name == "dbCommon.dbd":
        return {"header": include / "dbCommon.h"}
    if name.endswith("Record.dbd"):
        return {"header": include / (name[: -len(".dbd")] + ".h")}
    if name.endswith(".db"):
        return {"report": source_dir / "examples" / "report" / "site.report"}
    return {}


def _outputs(folder: pathlib.Path) -> list:
    return sorted(path.name for path in folder.iterdir() if path.suffix in (".dbd", ".db"))


def test_every_output_of_the_sample_site_is_verified(root, migrated, source_dir):
    names = _outputs(migrated)
    assert len(names) == 20
    for name in names:
        found = kymconvert.verify_output(root, migrated / name, **_sources(source_dir, name))
        assert (found.file, found.verified, found.differences) == (name, True, ()), name


def _line_of(text: bytes, marker: bytes) -> int:
    return text[: text.index(marker)].count(b"\n") + 1


# (id, output, bytes replaced, their replacement, the first difference's
# item (a prefix), its line: that of the replacement, or None)
PLANTED = [
    ("a byte changed in a driver name", "driver.dbd", b"drvAb", b"drvAc", "driver", True),
    ("a choice added by hand", "menuScan.dbd", b"\tchoice(menuScanEvent",
     b'\tchoice(menuScanX,"extra")\n\tchoice(menuScanEvent', "menu menuScan choice", True),
    ("a device entry dropped", "device.dbd", b'device(ai,CAMAC_IO,devAiCamac,"CAMAC ADC")\n', b"",
     "device", None),
    ("a prompt changed", "aiRecord.dbd", b"Current EGU Value", b"Current EGU Valve",
     "field VAL of ai", True),
    ("a record value changed", "site.db", b'(DESC,"Tank 1 level")', b'(DESC,"Tank 2 level")',
     'record "tank1:level" (ai): field DESC', True),
    ("a file cut short", "aiRecord.dbd", b"\t\tinterest(1)\n\t}\n\tfield(PREC", b"\t\tinter",
     "reading the file back", True),
]


@pytest.mark.parametrize(
    "name, old, new, item, placed", [c[1:] for c in PLANTED], ids=[c[0] for c in PLANTED]
)
def test_a_planted_difference_is_found_as_the_migration_finds_it(
    root, migrated, sample_path, source_dir, tmp_path, name, old, new, item, placed
):
    folder = shutil.copytree(migrated, tmp_path / "out")
    original = (folder / name).read_bytes()
    assert original.count(old) == 1
    changed = original.replace(old, new)
    (folder / name).write_bytes(changed)

    found = kymconvert.verify_output(root, folder / name, **_sources(source_dir, name))
    assert not found.verified and found.file == name
    first = found.differences[0]
    assert first.file == name and first.item.startswith(item), first
    if placed:
        assert first.line == _line_of(changed, new)
    place = f"{name}:{first.line}" if first.line else name
    assert str(first) == f"{place}: {first.item}: source {first.source}, file {first.written}"

    # The migration verifying the folder finds exactly the same, and says so
    # in the same words.
    headers = source_dir / "examples" / "include"
    report = source_dir / "examples" / "report" / "site.report"
    site = kymconvert.migrate(sample_path, headers, folder, [report], verify_only=True)
    assert site.status == 1
    assert site.differences == found.differences
    for difference in found.differences:
        # The summary shows a backslash doubled.
        assert str(difference).replace("\\", "\\\\") in site.summary
    verified = {output["file"]: output["verified"] for output in site.manifest["outputs"]}
    assert [file for file, ok in verified.items() if not ok] == [name]


def test_the_lower_level_calls_agree_with_the_choice_by_file_name(root, migrated, source_dir):
    menu = (migrated / "menuScan.dbd").read_bytes()
    by_index = kymconvert.verify_menu_file(root, 1, menu)
    assert by_index == kymconvert.verify_menu_file(root, "menuScan.dbd", menu.decode())
    assert by_index == kymconvert.verify_output(root, migrated / "menuScan.dbd")
    # A file name of the caller's is the name the differences give.
    renamed = kymconvert.verify_menu_file(root, 2, menu, file_name="copy.dbd")
    assert {d.file for d in renamed.differences} == {"copy.dbd"} and not renamed.verified

    header = (source_dir / "examples" / "include" / "aiRecord.h").read_bytes()
    record_type = kymconvert.verify_record_type_file(
        root, "ai", header, (migrated / "aiRecord.dbd").read_bytes()
    )
    assert record_type == kymconvert.Verification("aiRecord.dbd", ())
    report = (source_dir / "examples" / "report" / "site.report").read_bytes()
    database = kymconvert.verify_database_file(report, (migrated / "site.db").read_bytes(), "x.db")
    assert database.verified and database.file == "x.db"
    assert kymconvert.verify_driver_file(root, (migrated / "driver.dbd").read_text()).verified
    assert kymconvert.verify_device_file(root, (migrated / "device.dbd").read_text()).verified


# (id, the call, the difference it gives: file, line, item, source, written)
NO_SOURCE = [
    ("no such global menu", lambda root: kymconvert.verify_menu_file(root, 11, b""),
     kymconvert.Difference("global menu 11.dbd", 0, "menu global menu 11", "no such global menu",
                           "a menu file")),
    ("no such record type", lambda root: kymconvert.verify_record_type_file(root, "xx", b"", b""),
     kymconvert.Difference("xxRecord.dbd", 0, "record type xx", "no such record type",
                           "a record type file")),
]


@pytest.mark.parametrize("call, first", [c[1:] for c in NO_SOURCE], ids=[c[0] for c in NO_SOURCE])
def test_an_output_without_a_source_is_a_difference_of_the_whole_file(root, call, first):
    found = call(root)
    assert found.differences[0] == first
    # Of the whole file, the words name no line.
    assert str(first) == f"{first.file}: {first.item}: source {first.source}, file {first.written}"


# (id, the call on the sample's migrated folder, the exception)
REFUSED = [
    ("a menu name no global menu has",
     lambda root, out: kymconvert.verify_menu_file(root, "menuNone.dbd", b""), ValueError),
    ("a file the suite does not write",
     lambda root, out: kymconvert.verify_output(root, out / "notes.dbd"), ValueError),
    ("a record type file without its header",
     lambda root, out: kymconvert.verify_output(root, out / "aiRecord.dbd"), ValueError),
    ("a database file without its report",
     lambda root, out: kymconvert.verify_output(root, out / "site.db"), ValueError),
    ("a table without its root",
     lambda root, out: kymconvert.verify_output(None, out / "driver.dbd"), ValueError),
    ("a missing output",
     lambda root, out: kymconvert.verify_output(root, out / "gone" / "driver.dbd"),
     FileNotFoundError),
]


@pytest.mark.parametrize("call, error", [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_a_call_without_what_it_compares_is_refused(root, migrated, call, error):
    with pytest.raises(error):
        call(root, migrated)


def test_a_closed_root_is_gone(sample_bytes, migrated):
    root = kymconvert.read_bytes(sample_bytes)
    root.close()
    with pytest.raises(kymconvert.GoneError):
        kymconvert.verify_output(root, migrated / "driver.dbd")


def test_the_sample_report_reads_as_its_database_file(source_dir):
    report = source_dir / "examples" / "report" / "site.report"
    read = kymconvert.read_report(report)
    assert read == kymconvert.read_report(report.read_bytes())
    assert (read.accepted, read.ended, read.failure) == (True, True, None)
    database = kymconvert.read_ascii(source_dir / "examples" / "report" / "site.db")
    assert [(r.type, r.name, r.values()) for r in read.records] == [
        (r.type.value, r.name.value, r.values()) for r in database.records
    ]
    assert all(record.closed for record in read.records)
    first = read.records[0]
    assert first.line < first.fields[0].line


# (id, report, its records (name, closed, fields), the failure, or None)
REPORTS = [
    ("a field name before any record",
     b"TITLE\n$$end\n", [], ("syntaxError", 1, "TITLE", "Error line 0 : TITLE")),
    ("a preamble and a fifth head word dropped, a link option joined",
     b"site words\nPV: a Type: ai b\nDOL x y.PP.MS\n$$end\n",
     [("a", True, (("DOL", "xy PP MS"),))], None),
    ("a record left open at the end", b"PV: a Type: ai\nDESC x\n",
     [("a", False, ())], ("syntaxError", 3, "", "Error line 2 : ")),
    ("a word too long", b"PV: a Type: ai\nDESC " + b"x" * 16382 + b"\n$$end\n",
     [("a", False, ())], ("wordTooLong", 2, "", None)),
]


@pytest.mark.parametrize(
    "report, records, failure", [c[1:] for c in REPORTS], ids=[c[0] for c in REPORTS]
)
def test_a_report_reads_as_the_converter_reads_it(report, records, failure):
    read = kymconvert.read_report(report)
    assert [
        (r.name, r.closed, tuple((f.name, f.value) for f in r.fields)) for r in read.records
    ] == records
    assert read.accepted == (failure is None) and read.ended == (failure is None)
    if failure is not None:
        kind, line, token, message = failure
        assert (read.failure.kind, read.failure.line, read.failure.token) == (kind, line, token)
        assert message is None or read.failure.message == message
