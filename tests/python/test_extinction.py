"""Extinction from Python: model_table(extinction=) as a column's name or one value for every row,
and model(extinction=), give what the command line gives for the same rows and stars (the
corrected model, the observed and corrected magnitudes, the report's lines, the draws of the
extinction's error), and refuse what it refuses."""

import csv
import json
import math

import numpy as np
import pandas as pd
import pytest

import quelmar

from conftest import assert_same_bits, run_cli

# Stars behind dust: an A_V, none (an empty cell), a negative one the command line refuses.
ROWS = [
    ("Dusty B", 500.0, 8.0, "B2V", 0.9, 0.1),
    ("Clear B", 500.0, 8.0, "B2V", np.nan, np.nan),
    ("Dusty K", 120.0, 6.5, "K0III", 0.25, 0.0),
    ("Negative", 100.0, 5.0, "G2V", -0.2, 0.1),
]
THREE = ["visual_magnitude_observed_mag", "extinction_A_V_mag", "visual_magnitude_corrected_mag"]


def frame(dust="dust"):
    return pd.DataFrame([r[:5] for r in ROWS],
                        columns=["name", "distance_pc", "vmag", "type", dust])


def cli_table(tmp_path, table, *args):
    """The command line's models.csv and refused.csv of a frame written as a CSV file."""
    table.to_csv(tmp_path / "t.csv", index=False)
    done = run_cli(["--csv", "out", *args, "t.csv"], tmp_path)
    assert done.returncode in (0, 4), done.stderr.decode()
    with open(tmp_path / "out" / "models.csv", newline="", encoding="utf-8") as f:
        models = list(csv.DictReader(f))
    with open(tmp_path / "out" / "refused.csv", newline="", encoding="utf-8") as f:
        refused = list(csv.DictReader(f))
    return models, refused


def same_cell(ours, theirs):
    if theirs == "":
        return ours is None or ours is pd.NA or (isinstance(ours, float) and math.isnan(ours)) \
            or ours == ""
    if isinstance(ours, (bool, np.bool_)):
        return theirs == ("true" if ours else "false")
    if isinstance(ours, (int, np.integer)):
        return str(int(ours)) == theirs
    if isinstance(ours, (float, np.floating)):
        return float(ours).hex() == float(theirs).hex()
    return str(ours) == theirs


def assert_rows_equal(ours, models, skip=()):
    modelled = ours[ours.error == ""]
    assert len(modelled) == len(models)
    for (_, row), theirs in zip(modelled.iterrows(), models):
        for column, cell in theirs.items():
            if column in skip:
                continue
            assert same_cell(row[column], cell), (row["name"], column, row[column], cell)


def test_a_named_column_is_the_command_lines_a_v_column(tmp_path):
    models, refused = cli_table(tmp_path, frame("a_v"))
    assert list(models[0])[-3:] == THREE
    for table in (frame("a_v"), frame("dust")):
        named = "dust" if "dust" in table else None
        ours = quelmar.model_table(table, extinction=named, threads=2)
        assert list(ours.columns)[-4:] == THREE + ["error"]
        # The carried column keeps its own name; every other cell is the command line's.
        assert_rows_equal(ours, models, skip=("a_v",))
        bad = ours[ours.error != ""]
        assert list(bad.error) == [r["reason"] for r in refused]
        assert list(bad.error) == ["extinction: extinction A_V must be a finite number, 0 or more"]
    ours = quelmar.model_table(frame("dust"), extinction="DUST ")
    assert ours.loc[0, "visual_magnitude_corrected_mag"] == 8.0 - 0.9
    assert math.isnan(ours.loc[1, "extinction_A_V_mag"])
    assert ours.loc[1, "visual_magnitude_corrected_mag"] == 8.0
    # A table without extinction keeps its columns.
    plain = quelmar.model_table(frame().drop(columns="dust"))
    assert not set(THREE) & set(plain.columns)


def test_one_value_for_every_row_is_a_column_of_that_value(tmp_path):
    table = frame().drop(columns="dust")
    filled = table.assign(a_v=0.4)
    models, _ = cli_table(tmp_path, filled)
    ours = quelmar.model_table(table, extinction=0.4)
    assert "a_v" not in ours
    assert_rows_equal(ours, models, skip=("a_v",))
    assert (ours.extinction_A_V_mag == 0.4).all()
    zero = quelmar.model_table(table, extinction=0)
    none = quelmar.model_table(table)
    assert zero["luminosity_mass_radius.luminosity_Lsun"].equals(
        none["luminosity_mass_radius.luminosity_Lsun"])


@pytest.mark.parametrize("table, extinction, error, words", [
    (frame().drop(columns="dust"), -0.1, ValueError,
     "extinction A_V must be a finite number, 0 or more, not -0.1"),
    (frame().drop(columns="dust"), float("nan"), ValueError,
     "extinction A_V must be a finite number, 0 or more, not nan"),
    (frame().drop(columns="dust"), float("inf"), ValueError,
     "extinction A_V must be a finite number, 0 or more, not inf"),
    (frame().drop(columns="dust"), True, TypeError, "extinction is the name of a column"),
    (frame().drop(columns="dust"), [0.1], TypeError, "extinction is the name of a column"),
    (frame(), "nosuch", ValueError, "the extinction column 'nosuch' is no column of the table"),
    (frame(), "vmag", ValueError, "column 'vmag' gives another of the star's values, not its A_V"),
    (frame("a_v"), 0.3, ValueError,
     "extinction is given for every row, and column 'a_v' gives it too: keep one of them"),
    (frame("a_v").assign(dust=0.1), "dust", ValueError,
     "columns 'a_v' and 'dust' both give the extinction: keep one of them"),
])
def test_bad_extinction_arguments_are_refused_in_one_line(table, extinction, error, words):
    with pytest.raises(error) as caught:
        quelmar.model_table(table, extinction=extinction)
    assert str(caught.value).startswith(words), str(caught.value)


def test_a_named_columns_error_draws_as_the_command_lines(tmp_path):
    table = pd.DataFrame([r[:6] for r in ROWS[:3]],
                         columns=["name", "distance_pc", "vmag", "type", "a_v", "e_a_v"])
    models, _ = cli_table(tmp_path, table, "--draws", "200", "--seed", "7")
    named = table.rename(columns={"a_v": "dust", "e_a_v": "e_dust"})
    for ours in (quelmar.model_table(table, draws=200, seed=7),
                 quelmar.model_table(named, extinction="dust", draws=200, seed=7)):
        assert_rows_equal(ours, models, skip=("a_v", "e_a_v"))
    lum = "luminosity_mass_radius.luminosity_Lsun"
    # The first row's error spreads it; the third's is 0 and its percentiles are its value.
    assert float(models[0][lum + "_p16"]) < float(models[0][lum + "_p84"])
    assert models[2][lum + "_p16"] == models[2][lum] == models[2][lum + "_p84"]


STAR = ('[[star]]\nname = "Dusty_B"\ndistance = { parsecs = 500 }\nmagnitude = 8\n'
        'type = "B2 V"\nstructure = 3\nchemistry = "population I"\nextinction = %s\n')
KWARGS = dict(name="Dusty_B", distance=500, distance_unit="pc", magnitude=8, type="B2 V")


def cli_star(tmp_path, extinction, *args):
    (tmp_path / "s.toml").write_text(STAR % extinction)
    done = run_cli(["--json", "s.json", "--csv", "out", "--report-dir", "r", *args, "s.toml"],
                   tmp_path)
    assert done.returncode == 0, done.stderr.decode()
    return tmp_path


def test_a_stars_extinction_is_the_star_files(tmp_path):
    out = cli_star(tmp_path, "{ A_V = 0.9 }")
    expected = json.loads((out / "s.json").read_text())["models"][0]
    star = quelmar.model(**KWARGS, extinction=0.9)
    assert_same_bits(star.to_dict(), expected)
    assert star.extinction.A_V_mag == 0.9
    assert star.extinction.visual_magnitude_observed_mag == 8.0
    assert star.input.visual_magnitude_mag == 8.0 - 0.9
    want = (out / "r" / "Dusty_B.txt").read_text()
    got = star.report("r/Dusty_B.txt")
    assert got.split("\n")[2:] == want.split("\n")[2:]
    assert "Extinction A_V = 0.900000 magnitudes, as given.\n" in got
    # Without extinction there is no member, and the report has no extinction line.
    clear = quelmar.model(**KWARGS)
    assert "extinction" not in clear.to_dict()
    assert "Extinction" not in clear.report()


@pytest.mark.parametrize("value, error, words", [
    (-0.2, quelmar.StarError, "extinction A_V must be a finite number, 0 or more"),
    (float("nan"), quelmar.StarError, "extinction A_V must be a finite number, 0 or more"),
    ("0.3", TypeError, "extinction is a number"),
])
def test_a_stars_bad_extinction_is_refused_with_the_command_lines_words(value, error, words):
    with pytest.raises(error) as caught:
        quelmar.model(**KWARGS, extinction=value)
    if error is quelmar.StarError:
        assert (caught.value.field, caught.value.message) == ("extinction", words)
    else:
        assert str(caught.value).startswith(words)


def test_a_stars_extinction_error_draws_as_the_star_files(tmp_path):
    out = cli_star(tmp_path, "{ A_V = 0.6, error = 0.2 }", "--draws", "300", "--seed", "11")
    row = pd.read_csv(out / "out" / "models.csv", float_precision="round_trip").iloc[0]
    star = quelmar.model(**KWARGS, extinction=0.6, extinction_error=0.2, draws=300, seed=11)
    for column, value in star.draw_summary.items():
        assert float(value).hex() == float(row[column]).hex(), column
    with pytest.raises(ValueError, match="extinction_error applies with draws=N"):
        quelmar.model(**KWARGS, extinction=0.6, extinction_error=0.2)
    with pytest.raises(ValueError, match="the error of the extinction must be a number"):
        quelmar.model(**KWARGS, extinction=0.6, extinction_error=-1, draws=10)
    with pytest.raises(ValueError, match="and none is given"):
        quelmar.model(**KWARGS, extinction_error=0.1, draws=10)


def test_a_stars_draws_hold_a_drawn_extinction_below_zero_at_zero():
    star = quelmar.model(**KWARGS, extinction=0.05, extinction_error=0.5, draws=400, seed=2)
    draws = star.draws
    assert list(draws.columns[:3]) == ["distance_pc", "magnitude", "a_v"]
    assert (draws.reason == "modelled").all()
    held = draws.a_v == 0
    # About 46% of a Gaussian of 0.05 +- 0.5 lies below 0.
    assert 140 < held.sum() < 230, held.sum()
    assert (draws.a_v >= 0).all()
    lum = "luminosity_mass_radius.luminosity_Lsun"
    dustless = quelmar.model(**KWARGS).luminosity_mass_radius.luminosity_Lsun
    assert (draws.loc[held, lum] == dustless).all()
    assert star.draw_summary["draws_not_modelled"] == 0
    assert "a_v" not in quelmar.model(**KWARGS, draws=10).draws
