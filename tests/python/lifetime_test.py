"""Objects that outlive what they refer to, dropped in hostile orders, and a
root shared between threads: every use either works or raises GoneError."""

import gc
import random
import threading

import pytest

import kymconvert

RECORD = "tank1:level"


def _uses(root):
    """Every kind of object that refers into a root, with one use of each."""
    record = root.record(RECORD)
    field = record.field("DESC")
    record_type = root.record_type("ai")
    return [
        ("root", lambda: root.records()),
        ("record", lambda: record["DESC"]),
        ("record name", lambda: record.name),
        ("field", lambda: field.text),
        ("field store", lambda: field.set("x")),
        ("record type", lambda: record_type.records()),
        ("record type fields", lambda: record_type.fields()),
        ("write", lambda: root.to_bytes()),
    ]


def test_a_closed_root_fails_every_use_cleanly(sample_bytes):
    root = kymconvert.read_bytes(sample_bytes)
    uses = _uses(root)
    record = root.record(RECORD)
    root.close()
    root.close()  # a second close does nothing
    assert root.closed and not record.exists and "gone" in repr(record)
    for name, use in uses:
        with pytest.raises(kymconvert.GoneError):
            use()


def test_objects_keep_their_root_alive_when_it_is_dropped_first(sample_bytes):
    root = kymconvert.read_bytes(sample_bytes)
    record = root.record(RECORD)
    field = record.field("DESC")
    record_type = root.record_type("ai")
    del root
    gc.collect()
    field.set("still here")
    assert record["DESC"] == "still here" and record_type.name == "ai"
    assert RECORD in [r.name for r in record_type.records()]


def test_a_removed_record_fails_through_every_object_of_it(root):
    record = root.record(RECORD)
    same = root.record(RECORD)
    field = record.field("DESC")
    record.remove()
    for use in (lambda: record.name, lambda: same["DESC"], lambda: field.text,
                lambda: field.set("x"), lambda: same.rename("again"), lambda: record.remove()):
        with pytest.raises(kymconvert.GoneError):
            use()
    assert not record.exists
    # A record made afterwards, perhaps in the same memory, is not the old one.
    fresh = root.create_record("ai", RECORD)
    assert fresh != record and fresh.exists
    with pytest.raises(kymconvert.GoneError):
        record.name


@pytest.mark.parametrize("seed", range(5), ids=lambda seed: f"seed{seed}")
def test_random_drop_orders(sample_bytes, seed):
    generator = random.Random(seed)
    root = kymconvert.read_bytes(sample_bytes)
    objects = [root, root.record_type("ai"), root.record(RECORD), root.record(RECORD).field("INP")]
    objects += [r for r in root.records()] + [r.field("VAL") for r in root.records()]
    if generator.random() < 0.5:
        generator.choice(root.records()).remove()
    if generator.random() < 0.5:
        root.close()
    del root
    generator.shuffle(objects)
    while objects:
        target = objects.pop()
        try:
            repr(target)
            if isinstance(target, kymconvert.RecordField):
                target.text
            elif isinstance(target, kymconvert.Record):
                target.values()
        except kymconvert.GoneError:
            pass
        del target
        gc.collect()


def test_threads_sharing_a_root_never_overlap(root):
    errors = []
    records = root.records()
    # Verification reads the root with the interpreter's lock released.
    device_table = kymconvert.verify_device_file(root, b"")

    def edit(worker: int) -> None:
        try:
            for step in range(200):
                record = records[(worker + step) % len(records)]
                record["DESC"] = f"w{worker} s{step}"
                assert record["DESC"].startswith("w")
                if step % 10 == 0:
                    assert kymconvert.verify_device_file(root, b"") == device_table
                if step % 50 == 0:
                    kymconvert.read_bytes(root.to_bytes())
                    made = root.create_record(record.type.name, f"t{worker}:{step}")
                    made.remove()
        except Exception as error:  # collected for the main thread
            errors.append(error)

    threads = [threading.Thread(target=edit, args=(worker,)) for worker in range(4)]
    closer = threading.Timer(0.05, root.close)
    for thread in threads:
        thread.start()
    closer.start()
    for thread in threads:
        thread.join()
    closer.join()
    # Every failure is the clean one of a root closed under the workers.
    assert all(isinstance(error, kymconvert.GoneError) for error in errors), errors
