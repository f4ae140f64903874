"""The definitions as Python objects, checked against what the programs
write from the same file and against the layout rules every description keeps."""

import re

import pytest

import kymconvert

FLDCLASS_MENU = 3
DBF_MENU_GLOBAL = 10
DBF_DEVICE = 13


def test_drivers_devices_and_menus_are_what_the_extractors_write(root, sample_path, tmp_path):
    drivers = kymconvert.darrow(sample_path, tmp_path)
    assert drivers.ok
    assert [f"driver({name})\n" for name in root.drivers] == (
        tmp_path / "driver.dbd"
    ).read_text().splitlines(keepends=True)

    devices = kymconvert.tobrin(sample_path, tmp_path)
    assert devices.ok
    expected = [
        f'device({record_type.name},{choice.link_type_name},{choice.support},"{choice.text}")'
        for record_type in root.record_types()
        for choice in record_type.device_choices
        if choice is not None and choice.support is not None
    ]
    assert expected == (tmp_path / "device.dbd").read_text().splitlines()

    assert kymconvert.mevask(sample_path, tmp_path).ok
    assert len(root.global_menus) == 11
    for menu in root.global_menus:
        assert menu is not None and menu.name is not None
        written = (tmp_path / f"{menu.name}.dbd").read_text()
        assert re.findall(r',"(.*)"\)', written) == list(menu) == menu.choices
        assert len(menu) == len(menu.choices) and menu[-1] == menu.choices[-1]
        with pytest.raises(IndexError):
            menu[len(menu)]


def test_field_descriptions_keep_the_layout(root):
    for record_type in root.record_types():
        fields = record_type.fields()
        assert [f.index for f in fields] == list(range(len(fields)))
        assert fields[0].name == "NAME" and fields[0].offset == 0
        for field in fields:
            assert field.record_type == record_type.name
            assert 1 <= len(field.name) <= 4 and " " not in field.name
            assert 0 <= field.offset and field.offset + field.size <= record_type.record_size
            assert len(field.initial) == 8
            assert field.type_name is not None and field.type_name.startswith("DBF_")
            assert record_type.field(field.name).index == field.index
            # Menu fields carry the choices they take, device fields the
            # device choices when the record type has any (calc has none).
            assert (field.menu is not None) == (
                field.field_class == FLDCLASS_MENU
                or (field.type == DBF_DEVICE and bool(record_type.device_choices))
            )
        prompted = record_type.fields(prompted=True)
        assert prompted == [] or all(f.group != 0 for f in prompted)
        assert {f.name for f in prompted} == {f.name for f in fields if f.group != 0}
        links = record_type.links
        assert links and all(f.is_link for f in links)
        assert {f.name for f in links} == {f.name for f in fields if f.is_link}
        with pytest.raises(KeyError):
            record_type.field("NOPE")


def test_field_attributes_of_one_known_field(root):
    scan = root.record_type("ai").field("SCAN")
    assert (scan.type, scan.type_name, scan.field_class) == (DBF_MENU_GLOBAL, "DBF_MENU_GLOBAL", 3)
    assert scan.menu is not None and scan.menu.name == "menuScan"
    assert scan.menu.choices == root.global_menus[scan.menu_index].choices
    assert scan.size == 2 and scan.prompt != "" and scan.group != 0
    dtyp = root.record_type("ai").field("DTYP")
    assert dtyp.menu is not None
    assert dtyp.menu.choices == [c.text for c in root.record_type("ai").device_choices]


def test_record_types_are_found_by_exact_name_and_compare_by_identity(root):
    ai = root.record_type("ai")
    assert ai == root.record_types()[0] and hash(ai) == hash(root.record_types()[0])
    assert ai != root.record_type("ao") and ai.index == 1
    for missing in ("AI", "", "ai "):
        with pytest.raises(KeyError):
            root.record_type(missing)
    assert root.conversion_menu is not None and len(root.conversion_menu) > 0
    assert [t.name for t in root.tables] == ["typeKdegF"]
