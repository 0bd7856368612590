"""Fixtures of the Python module's tests: the built program, the example stars, and the
command line's own exports of them to compare with."""

import json
import math
import os
import pathlib
import subprocess
import tomllib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
STARFILE = EXAMPLES / "stars.toml"

# The star file's distance keys and the module's distance units.
_UNITS = {"light-years": "ly", "parsecs": "pc", "parallax": "parallax_arcsec", "au": "au"}


def quelmar_binary():
    path = os.environ.get("QUELMAR_BINARY")
    if not path:
        pytest.skip("QUELMAR_BINARY names no built program (CTest sets it)")
    return path


def example_kwargs():
    """Each star of examples/stars.toml as quelmar.model's keyword arguments."""
    stars = tomllib.loads(STARFILE.read_text())["star"]
    out = []
    for s in stars:
        (key, value), = s["distance"].items()
        kwargs = dict(name=s["name"], distance=value, distance_unit=_UNITS[key],
                      magnitude=s["magnitude"], type=s["type"], structure=s["structure"],
                      chemistry=s["chemistry"])
        out.append(kwargs)
    return out


def assert_same_bits(ours, theirs, path="model"):
    """Equal JSON values, numbers bit for bit (sign of zero, int or float) and keys in order."""
    assert type(ours) is type(theirs), f"{path}: {type(ours).__name__} vs {type(theirs).__name__}"
    if isinstance(ours, dict):
        assert list(ours) == list(theirs), f"{path}: keys differ"
        for k in ours:
            assert_same_bits(ours[k], theirs[k], f"{path}.{k}")
    elif isinstance(ours, list):
        assert len(ours) == len(theirs), f"{path}: lengths differ"
        for i, (a, b) in enumerate(zip(ours, theirs)):
            assert_same_bits(a, b, f"{path}[{i}]")
    elif isinstance(ours, float):
        assert ours.hex() == theirs.hex() or (math.isnan(ours) and math.isnan(theirs)), \
            f"{path}: {ours!r} vs {theirs!r}"
    else:
        assert ours == theirs, f"{path}: {ours!r} vs {theirs!r}"


def run_cli(args, cwd):
    return subprocess.run([quelmar_binary(), *args], cwd=cwd, capture_output=True, timeout=120)


@pytest.fixture(scope="session")
def cli_exports(tmp_path_factory):
    """The command line's JSON models and per-star reports of every example star."""
    out = tmp_path_factory.mktemp("cli")
    done = run_cli(["--json", "all.json", "--report-dir", "reports", "--csv", "csv",
                    str(STARFILE)], out)
    assert done.returncode == 0, done.stderr.decode()
    models = json.loads((out / "all.json").read_text())["models"]
    return out, models
