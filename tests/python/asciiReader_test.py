"""The ASCII reader as objects: the files a migration of the sample site
writes read back into what the binary definition file and the report hold;
values as written and as they stand, with their places; refusals with
theirs; views that outlive the file object they came from."""

import gc

import pytest

import kymconvert


@pytest.fixture(scope="module")
def migrated(sample_path, source_dir, tmp_path_factory):
    output = tmp_path_factory.mktemp("migrated")
    examples = source_dir / "examples"
    result = kymconvert.migrate(
        sample_path, examples / "include", output, [examples / "report" / "site.report"]
    )
    assert result.ok, result.summary
    return output


def test_the_migrated_site_reads_back_into_its_sources(migrated, root, source_dir):
    drivers = kymconvert.read_ascii(migrated / "driver.dbd").drivers
    assert [d.name.value for d in drivers] == [name for name in root.drivers if name]

    devices = kymconvert.read_ascii(migrated / "device.dbd").devices
    expected = [
        (recordType.name, choice.text, choice.support)
        for recordType in root.record_types()
        for choice in recordType.device_choices
        if choice is not None and choice.support
    ]
    assert [(d.record_type.value, d.choice.value, d.support.value) for d in devices] == expected
    assert all(d.choice.quoted and not d.support.quoted for d in devices)

    for menu in root.global_menus:
        read = kymconvert.read_ascii(migrated / f"{menu.name}.dbd")
        (only,) = read.menus
        assert only.name.value == menu.name
        assert [c.text.value for c in only.choices] == list(menu.choices)

    ai = kymconvert.read_ascii(migrated / "aiRecord.dbd")
    (recordType,) = ai.record_types
    assert [i.file.value for i in recordType.includes] == ["dbCommon.dbd"]
    names = [f.name for f in root.record_type("ai").fields()]
    own = names[names.index("FLNK") + 1 :]
    assert [f.name.value for f in recordType.fields] == own
    common = kymconvert.read_ascii(migrated / "dbCommon.dbd")
    assert common.record_types == [] and common.common_fields[-1].name.value == "FLNK"

    database = kymconvert.read_ascii(migrated / "site.db")
    shipped = kymconvert.read_ascii(source_dir / "examples" / "report" / "site.db")
    assert [(r.type.value, r.name.value, r.values()) for r in database.records] == [
        (r.type.value, r.name.value, r.values()) for r in shipped.records
    ]
    assert database.records and database.file_name == str(migrated / "site.db")


TEXT = (
    b'menu(m) {\n\tchoice(mA,"A \\"quoted\\" one")\n}\n'
    b"recordtype(x) {\n"
    b'  include "dbCommon.dbd"\n'
    b"  field(VAL,DBF_DOUBLE) {\n"
    b'    prompt("Value")\n'
    b"    size(8)\n"
    b'    prompt("Again")\n'
    b"  }\n"
    b"}\n"
    b'record(x, "r\xe9") { field(VAL, 1.5) field(VAL,"2") }\n'
)


def test_values_keep_what_was_written_and_where(tmp_path):
    read = kymconvert.read_ascii(TEXT, file_name="x.dbd")
    (choice,) = read.menus[0].choices
    assert (choice.text.text, choice.text.value) == ('A \\"quoted\\" one', 'A "quoted" one')
    assert (choice.line, choice.column, choice.text.line, choice.text.column) == (2, 2, 2, 12)
    assert str(choice.identifier) == "mA" and not choice.identifier.quoted

    (field,) = read.record_types[0].fields
    assert (field.line, field.column, field.type.value) == (6, 3, "DBF_DOUBLE")
    assert [(a.kind, a.value.value, a.line) for a in field.attributes] == [
        ("prompt", "Value", 7),
        ("size", "8", 8),
        ("prompt", "Again", 9),
    ]
    assert field.attribute("prompt").value.value == "Value"
    assert field.attribute("menu") is None

    (record,) = read.records
    assert record.name.value.encode("utf-8", "surrogateescape") == b"r\xe9"
    assert [(f.value.value, f.value.quoted, f.column) for f in record.fields] == [
        ("1.5", False, 19),
        ("2", True, 35),
    ]
    assert record.values() == {"VAL": "2"}
    path = tmp_path / "x.dbd"
    path.write_bytes(TEXT)
    assert [r.name.value for r in kymconvert.read_ascii(path).records] == [record.name.value]


# (id, text, line, column, words of the reason)
REFUSALS = [
    ("unknown statement", b"driver(a)\nrecrod(ai,x) {}\n", 2, 1, "recrod"),
    ("unclosed string", b'menu(m) {\n  choice(a,"b)\n}\n', 2, 12, "string"),
    ("cut short", b"record(ai,\"x\") {\n field(", 2, 8, "end of the file"),
    ("unknown attribute", b"recordtype(x) {\n field(A,DBF_LONG) { colour(red) }\n}\n", 2, 22, "colour"),
]


@pytest.mark.parametrize(
    "text, line, column, reason", [c[1:] for c in REFUSALS], ids=[c[0] for c in REFUSALS]
)
def test_a_refusal_says_where_and_why(tmp_path, text, line, column, reason):
    path = tmp_path / "bad.db"
    path.write_bytes(text)
    with pytest.raises(kymconvert.AsciiError) as refused:
        kymconvert.read_ascii(path)
    error = refused.value
    assert (error.file_name, error.line, error.column) == (str(path), line, column)
    assert reason in error.reason and str(error).startswith(f"{path}:{line}:{column}: ")
    assert isinstance(error, ValueError)
    with pytest.raises(kymconvert.AsciiError) as named:
        kymconvert.read_ascii(text, file_name="given.db")
    assert named.value.file_name == "given.db" and str(named.value).startswith("given.db:")


def test_a_path_that_cannot_be_opened_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        kymconvert.read_ascii(tmp_path / "missing.db")


def test_views_outlive_their_file_object():
    read = kymconvert.read_ascii(TEXT)
    values = [f.value for r in read.records for f in r.fields]
    attribute = read.record_types[0].fields[0].attributes[2]
    del read
    gc.collect()
    assert [v.value for v in values] == ["1.5", "2"]
    assert attribute.value.text == "Again"
