"""One star from Python: the results equal the command line's JSON bit for bit, the reports its
report files, the run's report the dialogue's; refusals carry the command line's words."""

import math
import sys
import warnings
import pickle
import subprocess

import numpy as np
import pandas as pd
import pytest

import quelmar
from quelmar import _model

from conftest import EXAMPLES, STARFILE, assert_same_bits, example_kwargs, quelmar_binary, run_cli

KWARGS = example_kwargs()


def without_date(text):
    lines = text.split("\n")
    return "\n".join(lines[:1] + lines[2:])


@pytest.mark.parametrize("index", range(len(KWARGS)), ids=[k["name"] for k in KWARGS])
def test_model_equals_the_json_export(cli_exports, index):
    _, models = cli_exports
    star = quelmar.model(**KWARGS[index])
    expected = models[index]
    assert_same_bits(star.to_dict(), expected)
    # Every member is an attribute: groups by key, arrays as DataFrames.
    for key, value in expected.items():
        got = getattr(star, key)
        if isinstance(value, dict):
            for inner, v in value.items():
                if not isinstance(v, (dict, list)):
                    assert_same_bits(getattr(got, inner), v, f"{key}.{inner}")
        elif key == "profile":
            assert isinstance(got, pd.DataFrame)
            assert list(got.columns) == list(value[0])
            for column in got.columns:
                for cell, row in zip(got[column], value):
                    want = row[column]
                    if want is None:
                        assert cell is None or math.isnan(cell)
                    else:
                        assert float(cell).hex() == float(want).hex(), column
        elif value is not None:
            assert_same_bits(got, value, key)
    if expected["supernova"] is None:
        assert star.light_curve is None
    else:
        curve = star.light_curve
        assert list(curve["day"]) == [p["day"] for p in expected["supernova"]["light_curve"]]
        assert [m.hex() for m in curve["magnitude_mag"]] == \
            [p["magnitude_mag"].hex() for p in expected["supernova"]["light_curve"]]


def test_star_file_equals_the_json_export_on_any_number_of_threads(cli_exports):
    _, models = cli_exports
    for threads in (1, 5):
        stars = quelmar.read_starfile(STARFILE, threads=threads)
        assert len(stars) == len(models)
        for star, expected in zip(stars, models):
            assert_same_bits(star.to_dict(), expected)
        assert stars[0].source == (str(STARFILE), 8)


def test_report_is_the_star_files_report(cli_exports):
    out, models = cli_exports
    for kwargs, expected in zip(KWARGS, models):
        name = f"reports/{expected['name']}.txt"
        want = (out / name).read_bytes().decode("utf-8", "surrogateescape")
        got = quelmar.model(**kwargs).report(name)
        assert got.splitlines()[0] == f"QUELMAR : Main Sequence Modeling. Report_File = {name}."
        assert without_date(got) == without_date(want)
        # By default the header names the file as --report-dir names it inside its directory.
        default = quelmar.model(**kwargs).report()
        assert without_date(default) == without_date(want).replace(name, name[len("reports/"):], 1)


@pytest.mark.parametrize("answers, stars", [
    ("sun-three-structures.txt", [
        dict(name=f"Sun_n{n}", distance=1, distance_unit="au", magnitude=-26.74,
             type="G2 V", structure=n) for n in (3, 1.5, 3.5)]),
    ("vega.txt", [dict(name="Vega_Alpha_Lyr", distance=25, magnitude=-0.03, type="A0 V",
                       chemistry=dict(fit="metals", Z=0.02))]),
])
def test_run_report_is_the_dialogues(tmp_path, answers, stars):
    with open(EXAMPLES / answers, "rb") as stdin:
        done = subprocess.run([quelmar_binary()], stdin=stdin, cwd=tmp_path,
                              capture_output=True, timeout=60)
    assert done.returncode == 0
    want = (tmp_path / "quelmar.txt").read_text()
    assert without_date(quelmar.run(stars)) == without_date(want)
    # Results and argument dicts mix; the count line follows the models given.
    mixed = quelmar.run([quelmar.model(**stars[0])] + stars[1:])
    assert without_date(mixed) == without_date(want)


def test_a_run_holds_one_to_three_stars():
    sun = dict(name="Sun", distance=1, distance_unit="au", magnitude=-26.74, type="G2 V")
    for stars in ([], [sun] * 4):
        with pytest.raises(ValueError):
            quelmar.run(stars)


GOOD = dict(name="Sun", distance=1, distance_unit="au", magnitude=-26.74, type="G2 V")


@pytest.mark.parametrize("change, field", [
    (dict(distance=-1), "distance"),
    (dict(distance=None), "distance"),
    (dict(magnitude=None), "magnitude"),
    (dict(type="D A2"), "type"),
    (dict(type="Q5 V"), "type"),
    (dict(structure=2), "structure"),
    (dict(chemistry="population III"), "chemistry"),
    (dict(chemistry=dict(X=0.9, Y=0.3, CNO=0.001)), "chemistry"),
])
def test_refusals_name_their_field(change, field):
    with pytest.raises(quelmar.StarError) as caught:
        quelmar.model(**{**GOOD, **change})
    e = caught.value
    assert isinstance(e, ValueError)
    assert e.field.split(".")[0] == field
    assert e.message and e.message in str(e)
    assert e.file is None and e.errors[0] is e or e.errors[0].field == e.field


def test_every_refusal_is_listed():
    with pytest.raises(quelmar.StarError) as caught:
        quelmar.model(name="X", distance=-1, magnitude=None, type="G2 V")
    fields = [e.field for e in caught.value.errors]
    assert "distance" in fields and "magnitude" in fields


@pytest.mark.parametrize("bad", [
    dict(distance_unit="miles"),
    dict(chemistry=dict(fit="metals")),
    dict(chemistry=dict(X=0.7, Y=0.28)),
])
def test_arguments_python_cannot_pass_on(bad):
    with pytest.raises(ValueError):
        quelmar.model(**{**GOOD, **bad})


@pytest.mark.parametrize("bad, error, message", [
    (dict(distance=True), TypeError, "distance is a number, not True"),
    (dict(magnitude=np.bool_(False)), TypeError, "magnitude is a number, not False"),
    (dict(distance="12"), TypeError, "distance is a number, not '12'"),
    (dict(distance=1 + 1j), TypeError, "distance is a number, not (1+1j)"),
    (dict(structure=True), TypeError, "structure is a number, not True"),
    (dict(chemistry=dict(X=0.7, Y=0.28, CNO=0.01, Z=0.02)), ValueError,
     "chemistry has a key 'Z' that it does not take: a chemistry of your own is "
     "dict(X=..., Y=..., CNO=...)"),
    (dict(chemistry=dict(fit="metals", Z=0.02, X=0.7)), ValueError,
     "chemistry has a key 'X' that it does not take: a fitted chemistry is "
     "dict(fit='metals'|'iron'|'U-238', Z=...)"),
    (dict(chemistry=dict(X=0.7, Y=0.28)), ValueError,
     "chemistry lacks CNO: a chemistry of your own is dict(X=..., Y=..., CNO=...)"),
    (dict(chemistry=dict(X=0.7, Y=True, CNO=0.01)), TypeError,
     "chemistry Y is a number, not True"),
], ids=["distance bool", "magnitude numpy bool", "distance text", "distance complex",
        "structure bool", "own chemistry extra key", "fitted chemistry extra key",
        "own chemistry lacking a key", "chemistry bool"])
def test_arguments_that_are_no_star_are_refused_by_name(bad, error, message):
    """True is no distance of 1 ly: a value that is no real number, or a chemistry dict with a
    key it does not take, is refused in one line that names it."""
    with pytest.raises(error) as raised:
        quelmar.model(**{**GOOD, **bad})
    assert str(raised.value) == message


@pytest.mark.parametrize("name", [b"Bad\xffName", "Bad\udcffName", "Lone\ud800"],
                         ids=["bytes", "surrogate escape", "lone surrogate"])
def test_a_name_that_is_not_utf8_is_refused_as_a_tables(name):
    """A name Python holds but UTF-8 cannot is refused with the words a table row's gets (which
    the table tests hold to the command line's)."""
    row = quelmar.model_table(pd.DataFrame({"name": [name], "distance_pc": [2.64],
                                            "vmag": [1.0], "sptype": ["A1 V"]}))
    with pytest.raises(quelmar.StarError) as raised:
        quelmar.model(**{**GOOD, "name": name})
    assert str(raised.value) == row.error[0] == "name: name is not valid UTF-8 text"


def test_star_file_errors_carry_the_command_lines_words(tmp_path):
    bad = tmp_path / "bad.toml"
    bad.write_text('[[star]]\nname = "A"\ndistance = { parsecs = 2.64 }\nmagnitude = "x"\n'
                   'type = "A1 V"\nstructure = 3\nchemistry = "population I"\n\n'
                   '[[star]]\nname = "B"\ndistance = { parsecs = -1 }\nmagnitude = 1\n'
                   'type = "A1 V"\nstructure = 3\nchemistry = "population I"\n')
    done = run_cli(["--json", "out.json", str(bad)], tmp_path)
    lines = [l for l in done.stderr.decode().splitlines() if l.startswith(str(bad))]
    with pytest.raises(quelmar.StarError) as caught:
        quelmar.read_starfile(bad)
    e = caught.value
    assert (e.file, e.line) == (str(bad), 4) and e.column > 0
    assert [str(x) for x in e.errors] == lines
    assert str(e).startswith(lines[0])
    missing = tmp_path / "missing.toml"
    with pytest.raises(quelmar.StarError) as caught:
        quelmar.read_starfile(missing)
    assert caught.value.file == str(missing) and caught.value.line is None


def test_results_and_errors_pickle():
    vega = quelmar.model(name="Vega", distance=25, magnitude=-0.03, type="A0 V",
                         chemistry=dict(fit="metals", Z=0.02))
    back = pickle.loads(pickle.dumps(vega))
    assert_same_bits(back.to_dict(), vega.to_dict())
    assert without_date(back.report()) == without_date(vega.report())
    assert back.type_reading == vega.type_reading
    group = pickle.loads(pickle.dumps(vega.diagnosis))
    assert group.to_dict() == vega.to_dict()["diagnosis"]
    with pytest.raises(quelmar.StarError) as caught:
        quelmar.model(**{**GOOD, "distance": -1})
    e = pickle.loads(pickle.dumps(caught.value))
    assert (str(e), e.field, e.message) == (str(caught.value), "distance", caught.value.message)
    with pytest.raises(ValueError):
        quelmar._engine.fromdescription(b"not a description")


def test_results_are_read_only_and_say_what_they_lack():
    sun = quelmar.model(**GOOD)
    with pytest.raises(AttributeError):
        sun.no_such_result
    with pytest.raises(AttributeError):
        sun.diagnosis.code = "x"
    assert "luminosity_mass_radius" in dir(sun)
    # Names from Python are a catalogue's names, blanks and all.
    blanks = quelmar.model(**{**GOOD, "name": "alpha Cen A"})
    assert blanks.name == "alpha Cen A"
    assert blanks.report().splitlines()[0].endswith("Report_File = alpha_Cen_A.txt.")


def test_notebook_view_shows_key_results_and_the_verdict():
    sun = quelmar.model(**GOOD)
    doc = sun.to_dict()
    # Every path the compact view shows is in the export; a renamed key fails here.
    for _, path in _model._SUMMARY:
        assert _model._lookup(doc, path) is not None, path
    view = sun._repr_html_()
    assert "Sun" in view and doc["diagnosis"]["text"] in view
    assert f"{doc['luminosity_mass_radius']['mass_Msun']:.6g}" in view
    hostile = quelmar.model(**{**GOOD, "name": "<script>x</script>"})
    assert "<script>" not in hostile._repr_html_()


def test_type_reading_is_reported():
    star = quelmar.model(**{**GOOD, "type": "G2V"})
    reading = star.type_reading
    assert reading["given"] == "G2V" and reading["letter"] == "G" and reading["class"] == "V"
    assert reading["subtype"] == 2.0 and reading["note"]


def test_without_pandas_a_table_is_a_clear_error_never_another_kind(monkeypatch):
    # Under an interpreter without pandas (another python3 first on PATH, say), the profile is
    # no silent dict: an ImportError that names this interpreter and the one the module is for.
    sun = quelmar.model(**GOOD)
    monkeypatch.setattr(_model, "_pd", None)
    monkeypatch.setattr(sys, "executable", "/opt/other/bin/python3")
    with pytest.raises(ImportError) as raised:
        sun.profile
    built = quelmar._engine.python_executable
    assert str(raised.value) == (
        "a star's tables are DataFrames, and this Python (/opt/other/bin/python3) has no pandas; "
        f"quelmar was built for {built}, which has it with the packages the README names: run "
        "that one, or configure the build with -DPython_EXECUTABLE=/opt/other/bin/python3")


def test_imported_into_another_interpreter_it_says_which_it_was_built_for(monkeypatch):
    from quelmar import _interpreter
    monkeypatch.setattr(sys, "executable", "/opt/other/bin/python3")
    with pytest.warns(RuntimeWarning) as told:
        _interpreter.check()
    built = quelmar._engine.python_executable
    assert str(told[0].message).startswith(
        f"quelmar was built for {built} and is imported into /opt/other/bin/python3: ")
    monkeypatch.setattr(sys, "executable", built)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        _interpreter.check()


