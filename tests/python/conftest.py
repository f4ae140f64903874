"""Fixtures of the module's tests: the sample site and the built programs.

CTest passes the places in the environment (tests/python/CMakeLists.txt).
"""

import os
import pathlib

import pytest

import kymconvert


def _place(name: str) -> pathlib.Path:
    value = os.environ.get(name)
    if not value:
        pytest.skip(f"{name} is not set: run the tests through ctest")
    return pathlib.Path(value).resolve()


@pytest.fixture(scope="session")
def sample_path() -> pathlib.Path:
    return _place("KYM_SAMPLE")


@pytest.fixture(scope="session")
def sample_bytes(sample_path: pathlib.Path) -> bytes:
    return sample_path.read_bytes()


@pytest.fixture(scope="session")
def source_dir() -> pathlib.Path:
    return _place("KYM_SOURCE_DIR")


@pytest.fixture(scope="session")
def build_dir() -> pathlib.Path:
    return _place("KYM_BUILD_DIR")


@pytest.fixture
def root(sample_bytes: bytes):
    with kymconvert.read_bytes(sample_bytes) as loaded:
        yield loaded


def model_of(root: kymconvert.Root) -> dict:
    """Everything a root holds that a write can change: every record's type
    and field values, by record name, in the library's orders."""
    return {
        record.name: (record.type.name, list(record.values().items()))
        for record in root.records()
    }
