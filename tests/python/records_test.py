"""Records: values as text both ways, the field checks, link kinds, and
creating, renaming and removing records in the library's name order."""

import pytest

import kymconvert
from kymconvert import LinkKind

RECORD = "tank1:level"  # an ai record of the sample site, INP a VME_IO link

# (id, field, text stored, text read back)
STORES = [
    ("string", "DESC", "tank level", "tank level"),
    ("string of size minus one", "DESC", "d" * 28, "d" * 28),
    ("short in hexadecimal", "PREC", "0x10", "16"),
    ("short negative", "DISV", "-32768", "-32768"),
    ("unsigned char", "UDF", "255", "255"),
    ("float", "HOPR", "12.5", "12.5"),
    ("double", "VAL", "-3.25", "-3.25"),
    ("global menu", "SCAN", ".5 second", ".5 second"),
    ("conversion menu", "LINR", "LINEAR", "LINEAR"),
    ("device choice", "DTYP", "Raw Soft Channel", "Raw Soft Channel"),
    ("link constant", "FLNK", "  12.5  ", "12.5"),
    ("link to a record", "FLNK", "tank1:temp.VAL PP MS", "tank1:temp.VAL "),
    ("hardware link", "INP", "#C5 S2 @gain 2", "#C5 S2 @gain 2"),
]


@pytest.mark.parametrize(
    "field, text, shown", [c[1:] for c in STORES], ids=[c[0] for c in STORES]
)
def test_a_stored_text_reads_back(root, field, text, shown):
    record = root.record(RECORD)
    others = {name: value for name, value in record.values().items() if name not in (field, "INP")}
    record[field] = text
    assert record[field] == shown
    assert record.field(field).text == shown
    after = {name: value for name, value in record.values().items() if name not in (field, "INP")}
    assert after == others  # nothing else moved


# (id, field, refused text, the check's reason, or part of the library's report)
REFUSED = [
    ("string too long", "DESC", "d" * 29, "string to big. max=29"),
    ("short out of range", "PREC", "70000", "must have -32768<=value<=32767"),
    ("not an integer", "PREC", "1.5", "not an integer number"),
    ("unsigned char negative", "UDF", "-1", "must have 0<=value<=255"),
    ("not a number", "HOPR", "1.0x", "not a number"),
    ("menu choice in other case", "SCAN", "1 SECOND", "Not a valid menu choice"),
    ("no such device", "DTYP", "Soft channel", "Not a valid menu choice"),
    ("link text too long", "FLNK", "x" * 80, "S_dbStatic_badValue"),
    ("the record's name", "NAME", "other", "rename the record instead"),
    ("a NUL", "DESC", "a\0b", "holds no NUL"),
]


@pytest.mark.parametrize(
    "field, text, reason", [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED]
)
def test_a_refused_text_raises_the_reason_and_changes_nothing(root, field, text, reason):
    record = root.record(RECORD)
    before = record.values()
    with pytest.raises(ValueError) as refused:
        record[field] = text
    assert reason in str(refused.value)
    assert record.values() == before
    if field != "NAME" and "\0" not in text and len(text) < 80:
        assert record.field(field).check(text) == reason
    assert root.to_bytes() == kymconvert.read_bytes(root.to_bytes()).to_bytes()


def test_checks_ranges_and_defaults_of_fields(root):
    record = root.record(RECORD)
    assert record.field("PREC").check("12") is None
    assert record.field("UDF").range == "0<->255"
    assert record.field("SCAN").range == "menu"
    prec = record.field("PREC")
    prec.set("3")
    assert not prec.at_default
    assert prec.definition.name == "PREC" and prec.record == record
    assert record.field("PAD0").text is None  # a field without access has no text form
    for missing in ("NOPE", "VALUE", "", " VAL", "val"):
        with pytest.raises(KeyError):
            record[missing]


def test_link_kinds_follow_the_values_and_the_device_choice(root):
    record = root.record(RECORD)
    assert record.field("DESC").link_kind is None
    kinds = {link.name: link.link_kind for link in record.links}
    assert kinds["INP"] is LinkKind.OTHER and kinds["FLNK"] is LinkKind.CONSTANT
    record["FLNK"] = "tank1:temp"
    assert record.field("FLNK").link_kind is LinkKind.PV_LINK
    # A device of CONSTANT links turns the hardware INP into a constant.
    record["DTYP"] = "Soft Channel"
    assert record.field("INP").link_kind is LinkKind.IO_CONSTANT
    assert [link.name for link in record.links] == [f.name for f in record.type.links]


def test_records_are_walked_in_type_then_name_order(root):
    names = [(r.type.name, r.name) for r in root.records()]
    assert names == [
        (t.name, r.name) for t in root.record_types() for r in t.records()
    ]
    for record_type in root.record_types():
        own = [r.name.encode() for r in record_type.records()]
        assert own == sorted(own) and len(record_type) == len(own)


def test_create_rename_and_remove_keep_name_order_and_the_directory(root):
    ai = root.record_type("ai")
    for name in ("m:b", "m:a", "M:c"):
        ai.create_record(name)
    made = root.create_record("ai", "m:d")
    assert made.type == ai and made["SCAN"] == "Passive"
    # INP takes the link type of the first device choice (Soft Channel: a constant).
    assert made["INP"] == "0" and made.field("INP").link_kind is LinkKind.IO_CONSTANT
    names = [r.name for r in ai.records()]
    assert names == sorted(names, key=str.encode) and "M:c" in names
    root.record("m:a").rename("m:z")
    assert "m:a" not in root and "m:z" in root
    names = [r.name for r in ai.records()]
    assert names == sorted(names, key=str.encode) and "m:z" in names
    count = len(ai)
    root.record("m:b").remove()
    assert len(ai) == count - 1 and "m:b" not in root
    # A record object stays the record through a rename.
    assert made == root.record("m:d") and hash(made) == hash(root.record("m:d"))
    made.rename("m:e")
    assert made.name == "m:e" and root.record("m:e") == made


# (id, name, exception, part of the message)
BAD_NAMES = [
    ("taken by another type", "pump1:running", ValueError, "exists"),
    ("29 characters", "n" * 29, ValueError, "at most 28"),
    ("empty", "", ValueError, "empty"),
    ("with a period", "a.b", ValueError, "period"),
]


@pytest.mark.parametrize(
    "name, error, message", [c[1:] for c in BAD_NAMES], ids=[c[0] for c in BAD_NAMES]
)
def test_names_the_library_would_not_keep_are_refused(root, name, error, message):
    before = [r.name for r in root.records()]
    with pytest.raises(error, match=message):
        root.create_record("ai", name)
    with pytest.raises(error, match=message):
        root.record(RECORD).rename(name)
    assert [r.name for r in root.records()] == before
    assert root.create_record("ai", "n" * 28).name == "n" * 28
    with pytest.raises(KeyError):
        root.create_record("nope", "fresh")


def test_texts_that_are_no_utf8_come_through_unchanged(root):
    record = root.record(RECORD)
    text = b"caf\xe9".decode("utf-8", "surrogateescape")
    record["DESC"] = text
    assert record["DESC"] == text
    again = kymconvert.read_bytes(root.to_bytes()).record(RECORD)
    assert again["DESC"].encode("utf-8", "surrogateescape") == b"caf\xe9"


def test_values_of_all_records_are_each_records_values(root):
    # More records than one run of the iteration collects, over two types,
    # with a text that is no UTF-8 and values that repeat and then differ.
    bi = root.record_type("bi")
    for serial in range(5000):
        record = bi.create_record(f"many:{serial:05d}")
        record["DESC"] = "same" if serial % 7 else f"own {serial}"
    root.record("many:00003")["DESC"] = "caf\udce9"
    for prompted in (False, True):
        pairs = list(root.values(prompted=prompted))
        assert pairs == [(r.name, r.values(prompted=prompted)) for r in root.records()]
        assert list(bi.values(prompted=prompted)) == [
            (r.name, r.values(prompted=prompted)) for r in bi.records()
        ]
    assert dict(root.values())["many:00003"]["DESC"].encode("utf-8", "surrogateescape") == b"caf\xe9"


def test_a_record_removed_while_values_are_read_ends_the_iteration(root):
    bi = root.record_type("bi")
    for serial in range(5000):
        bi.create_record(f"many:{serial:05d}")
    values = bi.values()
    first = [next(values) for _ in range(10)]
    assert [name for name, _ in first] == [r.name for r in bi.records()[:10]]
    # The last record of the first run is where the next run starts.
    root.record(bi.records()[4095].name).remove()
    with pytest.raises(kymconvert.GoneError):
        list(values)
    root.close()
    with pytest.raises(kymconvert.GoneError):
        root.values()
