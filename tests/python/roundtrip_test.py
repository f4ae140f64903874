"""Random edits through the module, then a write and a read into a fresh
root, give exactly the edited model: values, records created, renamed and
removed. Hand-rolled: each seed is one reproducible sequence of edits."""

import random
import re
import string

import pytest

import kymconvert
from conftest import model_of

NAME_BYTES = 29  # a record's data starts with its name and NUL
TEXT_CHARACTERS = string.ascii_letters + string.digits + " :_-+.,"


def _integer_text(generator, low, high):
    value = generator.randint(low, high)
    return hex(value) if value >= 0 and generator.random() < 0.2 else str(value)


INTEGER_RANGES = {1: (-128, 127), 2: (0, 255), 3: (-32768, 32767), 4: (0, 65535),
                  5: (-2**31, 2**31 - 1), 6: (0, 2**32 - 1), 9: (0, 65535)}


def valid_text(generator, field, value, record_names):
    """A text the field's check accepts, or None for a field that takes none.
    value is the record's field, whose link a hardware text must keep the form of."""
    kind = field.type
    if kind == 0:
        if field.special == 103:
            return generator.choice(["A+B", "A*2", "(A+B)/C", "1"])
        length = generator.randint(0, field.size - 1)
        return "".join(generator.choice(TEXT_CHARACTERS) for _ in range(length))
    if kind in INTEGER_RANGES:
        return _integer_text(generator, *INTEGER_RANGES[kind])
    if kind in (7, 8):
        return str(generator.randint(-4000, 4000) / 8)
    if field.menu is not None:
        choices = [choice for choice in field.menu.choices if choice is not None]
        return generator.choice(choices) if choices else None
    if field.is_link:
        if value.link_kind is kymconvert.LinkKind.OTHER:
            # A hardware link reads its text in the form of its own link type.
            return re.sub(r"\d+", lambda _: str(generator.randint(0, 15)), value.text or "")
        if generator.random() < 0.5:
            return str(generator.randint(-100, 100) / 4)
        flags = generator.choice(["", " PP", " NPP MS", " PP NMS"])
        return f"{generator.choice(record_names)}.{generator.choice(['VAL', 'DESC'])}{flags}"
    return None


def refused_text(generator, field):
    """A text the field's check refuses, or None when every text is accepted."""
    kind = field.type
    if kind == 0 and field.special != 103:
        return "x" * field.size
    if kind in INTEGER_RANGES and kind not in (5, 6):
        return str(INTEGER_RANGES[kind][1] + 1)
    if kind in (7, 8):
        return "1.5x"
    if field.menu is not None:
        return "no such choice"
    return None


def editable(field):
    return field.offset >= NAME_BYTES and field.type != 17


@pytest.mark.parametrize("seed", range(8), ids=lambda seed: f"seed{seed}")
def test_edits_survive_a_write(sample_bytes, tmp_path, seed):
    generator = random.Random(seed)
    root = kymconvert.read_bytes(sample_bytes)
    types = [t for t in root.record_types() if t.record_size]
    expected = model_of(root)
    serial = 0

    def refresh(record):
        expected[record.name] = (record.type.name, list(record.values().items()))

    for _ in range(80):
        records = root.records()
        action = generator.random()
        if action < 0.6 and records:
            record = generator.choice(records)
            field = generator.choice([f for f in record.type.fields() if editable(f)])
            if generator.random() < 0.2 and (text := refused_text(generator, field)) is not None:
                before = record.values()
                with pytest.raises(ValueError):
                    record[field.name] = text
                assert record.values() == before
                continue
            text = valid_text(generator, field, record.field(field.name), [r.name for r in records])
            if text is None:
                continue
            record[field.name] = text
            refresh(record)  # a device choice may change INP or OUT too
        elif action < 0.75:
            serial += 1
            made = generator.choice(types).create_record(f"new{seed}:{serial:03d}")
            refresh(made)
        elif action < 0.9 and records:
            record = generator.choice(records)
            serial += 1
            old = record.name
            record.rename(f"{generator.choice('abcxyz')}{serial:03d}")
            del expected[old]
            refresh(record)
        elif records:
            record = generator.choice(records)
            del expected[record.name]
            record.remove()

    assert model_of(root) == expected
    order = [r.name for r in root.records()]
    root.write(tmp_path / "edited.kymsdr")
    for fresh in (kymconvert.read(tmp_path / "edited.kymsdr"), kymconvert.read_bytes(root.to_bytes())):
        with fresh:
            assert model_of(fresh) == expected
            assert [r.name for r in fresh.records()] == order
    root.close()
