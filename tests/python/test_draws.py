"""The Monte Carlo mode from Python: model_table(draws=) gives the columns and values that
quelmar --draws N --csv adds to models.csv, model(draws=) the star's draws and their summary,
and bad settings are refused in one line."""

import csv

import numpy as np
import pandas as pd
import pytest

import quelmar

from conftest import run_cli

# Stars with the errors catalogues give (Gaia's parallax_error, VizieR's e_vmag): bright stars
# at small errors, a faint one whose drawn parallax goes below 0 at times and whose subtype
# range is drawn, one whose magnitude error is empty (exact), and a row refused for a negative
# error.
ROWS = [
    ("Sirius", 379.21, 1.58, -1.46, 0.01, "A1V"),
    ("Vega", 130.23, 0.36, 0.03, 0.01, "A0Va"),
    ("Rigel", 3.78, 0.34, 0.13, 0.02, "B8Ia"),
    ("Faint", 1.0, 0.8, 9.0, np.nan, "F3/5V"),
    ("Negative", 10.0, -1.0, 5.0, 0.1, "G2V"),
    ("Giant", 12.5, 0.5, 4.2, 0.05, "K0III/IV"),
]
COLUMNS = ["name", "parallax_mas", "parallax_error", "vmag", "e_vmag", "sptype"]
DRAWS, SEED = 300, 20251231


def catalogue():
    return pd.DataFrame(ROWS, columns=COLUMNS)


def draw_columns(frame):
    """The Monte Carlo mode's columns of a frame or header, in their order."""
    names = list(frame)
    start = next(i for i, c in enumerate(names) if c.startswith("input.surface_temperature_K_p"))
    return [c for c in names[start:] if c != "error"]


def same_values(ours, theirs):
    """Equal columns: missing where missing, every other number bit for bit."""
    a = np.asarray(ours.to_numpy(dtype=float, na_value=np.nan), dtype=float)
    b = np.asarray(theirs.to_numpy(dtype=float, na_value=np.nan), dtype=float)
    if a.shape != b.shape or not np.array_equal(np.isnan(a), np.isnan(b)):
        return False
    return np.array_equal(a[~np.isnan(a)].view(np.int64), b[~np.isnan(b)].view(np.int64))


@pytest.fixture(scope="module")
def cli_models(tmp_path_factory):
    """The command line's models.csv for the catalogue as a CSV file, with draws."""
    work = tmp_path_factory.mktemp("draws")
    path = work / "stars.csv"
    catalogue().to_csv(path, index=False)
    done = run_cli(["--draws", str(DRAWS), "--seed", str(SEED), "--percentiles", "2.5,50,84,16",
                    "--subtype-error", "0.5", "--csv", "out", str(path)], work)
    assert done.returncode == 4, done.stderr.decode()  # one row refused
    with open(work / "out" / "models.csv", newline="", encoding="utf-8") as f:
        header = next(csv.reader(f))
    models = pd.read_csv(work / "out" / "models.csv", float_precision="round_trip")
    return path, header, models


@pytest.mark.parametrize("form", ["path", "dataframe", "text_dataframe"])
def test_table_draws_equal_the_command_lines_columns(cli_models, form):
    path, header, models = cli_models
    table = {"path": path, "dataframe": catalogue(),
             "text_dataframe": pd.read_csv(path, dtype=str, keep_default_na=False)}[form]
    ours = quelmar.model_table(table, draws=DRAWS, seed=SEED, percentiles=[2.5, 50, 84, 16],
                               subtype_error=0.5, threads=2)
    assert list(ours.columns) == header + ["error"]
    columns = draw_columns(header)
    assert columns[:2] == ["input.surface_temperature_K_p2.5", "input.surface_temperature_K_p50"]
    assert columns[-6:] == ["draws", "draws_not_modelled", "draws_not_modelled_parallax",
                            "draws_not_modelled_distance", "draws_not_modelled_subtype",
                            "draws_not_modelled_refused"]
    modelled = ours[ours.error == ""].reset_index(drop=True)
    assert list(modelled.name) == list(models.name)
    for column in columns:
        assert same_values(modelled[column], models[column]), column
    # The single model's columns stay those of the star as given.
    for column in ("luminosity_mass_radius.luminosity_Lsun", "luminosity_mass_radius.mass_Msun"):
        assert same_values(modelled[column], models[column]), column
    # The counts are whole numbers; the faint star's parallax goes below 0 in some draws.
    assert str(ours["draws"].dtype) == "Int64"
    faint = ours[ours.name == "Faint"].iloc[0]
    assert faint["draws"] == DRAWS and 0 < faint["draws_not_modelled_parallax"] < DRAWS
    # The refused row keeps its place, its draw columns missing, with the command line's reason.
    bad = ours[ours.name == "Negative"].iloc[0]
    assert bad.error == "parallax_error: '-1.0' is negative: an error is 0 or more"
    assert all(pd.isna(bad[c]) for c in columns)


def test_without_draws_nothing_changes(cli_models):
    path, _, _ = cli_models
    plain = quelmar.model_table(path)
    # Error columns are carried as any other column; no draw column appears.
    assert "parallax_error" in plain.columns and "draws" not in plain.columns
    assert not any(c.endswith("_p50") for c in plain.columns)
    assert plain.error.eq("").all()  # the negative error is no refusal without draws
    drawn = quelmar.model_table(path, draws=10)
    assert list(drawn.columns[:len(plain.columns) - 1]) == list(plain.columns[:-1])


def test_with_every_error_zero_each_median_is_the_single_models_value():
    stars = catalogue().drop(columns=["parallax_error", "e_vmag"])
    stars["sptype"] = ["A1V", "A0Va", "B8Ia", "F4V", "G2V", "K0III"]
    ours = quelmar.model_table(stars, draws=50, seed=1)
    medians = [c for c in ours.columns if c.endswith("_p50")]
    assert len(medians) == 21
    for column in medians:
        single = ours[column[:-len("_p50")]].to_numpy(dtype=float)
        assert np.array_equal(ours[column].to_numpy(dtype=float), single, equal_nan=True), column
    assert (ours["draws_not_modelled"] == 0).all()


def test_a_stars_draws_do_not_depend_on_its_row_or_name():
    stars = catalogue().drop(index=4)
    forward = quelmar.model_table(stars, draws=100, threads=1)
    shuffled = stars.iloc[::-1].copy()
    shuffled["name"] = [f"renamed {i}" for i in range(len(shuffled))]
    backward = quelmar.model_table(shuffled, draws=100, threads=3).iloc[::-1]
    for column in draw_columns(forward):
        assert same_values(forward[column].reset_index(drop=True),
                           backward[column].reset_index(drop=True)), column
    reseeded = quelmar.model_table(stars, draws=100, seed=2)
    column = "luminosity_mass_radius.luminosity_Lsun_p50"
    assert not same_values(forward[column], reseeded[column])


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(draws=0), ValueError, "draws is a whole number of draws from 1 to 10000000, not 0"),
    (dict(draws=10_000_001), ValueError, "from 1 to 10000000, not 10000001"),
    (dict(draws=2.5), TypeError, "draws is a whole number of draws from 1 to 10000000, not 2.5"),
    (dict(draws="100"), TypeError, "not '100'"),
    (dict(draws=True), TypeError, "not True"),
    (dict(draws=10, seed=1.5), TypeError, "seed is a whole number from 0 to "
                                          "18446744073709551615, not 1.5"),
    (dict(draws=10, seed=-1), ValueError, "seed is a whole number from 0 to"),
    (dict(draws=10, seed=2**64), ValueError, "not 18446744073709551616"),
    (dict(draws=10, seed="7"), TypeError, "seed is a whole number"),
    (dict(draws=10, percentiles=[50, 101]), ValueError,
     "a percentile must be a number from 0 to 100"),
    (dict(draws=10, percentiles=[float("nan")]), ValueError,
     "a percentile must be a number from 0 to 100"),
    (dict(draws=10, percentiles=["p50"]), TypeError, "a percentile is a number, not 'p50'"),
    (dict(draws=10, percentiles="16,50"), TypeError, "percentiles is a list of numbers"),
    (dict(draws=10, percentiles=[]), ValueError, "at least one percentile is needed"),
    (dict(draws=10, percentiles=[16, 16.0]), ValueError, "the percentile 16 is named twice"),
    (dict(draws=10, distance_prior="flat"), ValueError,
     "distance_prior is 'none', 'edsd' or 'edsd:L'"),
    (dict(draws=10, distance_prior="edsd:-1"), ValueError, "not 'edsd:-1'"),
    (dict(draws=10, subtype_error=11), ValueError,
     "the subtype error must be a number of subtypes from 0 to 10"),
    (dict(draws=10, subtype_error=-0.5), ValueError, "the subtype error must be"),
    (dict(seed=5), ValueError, "seed applies with draws=N, and it is not given"),
    (dict(percentiles=[50]), ValueError, "percentiles applies with draws=N"),
])
def test_bad_draw_settings_are_refused_in_one_line(kwargs, error, words):
    with pytest.raises(error) as caught:
        quelmar.model_table(catalogue(), **kwargs)
    message = str(caught.value)
    assert words in message and "\n" not in message


@pytest.mark.parametrize("cell, words", [
    ("-0.5", "parallax_error: '-0.5' is negative: an error is 0 or more"),
    ("abc", "parallax_error"),
    ("nan", "parallax_error"),
])
def test_a_bad_error_cell_refuses_only_its_row(cell, words):
    stars = pd.read_csv(pd.io.common.StringIO(
        "name,parallax_mas,parallax_error,vmag,sptype\nA,100,1,1,A0V\nB,100,X,1,A0V\n"),
        dtype=str, keep_default_na=False)
    stars.loc[1, "parallax_error"] = cell
    ours = quelmar.model_table(stars, draws=20)
    assert list(ours.error == "") == [True, False]
    assert words in ours.error[1]
    assert ours["draws"][0] == 20 and pd.isna(ours["draws"][1])


def test_two_columns_giving_one_error_are_refused():
    stars = catalogue()
    stars["e_plx"] = stars["parallax_error"]
    with pytest.raises(ValueError) as caught:
        quelmar.model_table(stars, draws=10)
    assert "parallax_error" in str(caught.value) and "e_plx" in str(caught.value)
    # Without draws both are carried.
    assert "e_plx" in quelmar.model_table(stars).columns


def same_float(ours, theirs):
    """The same double (bit for bit), or both NaN."""
    return float(ours).hex() == float(theirs).hex() or (np.isnan(ours) and np.isnan(theirs))


def random_values(rng, n, kind):
    """n values of one kind: spread over magnitudes, rounded to few distinct values (ties),
    or drawn from a handful of inexact decimals (ties of values whose differences round). No
    -0 beside +0: the two compare equal, and which of them a selection leaves at a place is the
    sorting algorithm's, in numpy as in the engine."""
    if kind == "spread":
        return rng.normal(size=n) * 10.0 ** rng.integers(-300, 300)
    if kind == "ties":
        return np.round(rng.normal(size=n), 1) + 0.0
    return rng.choice([0.1, 0.7, 1.1, 2.3, -0.3, 1e16], size=n)


@pytest.mark.parametrize("kind", ["spread", "ties", "decimals"])
def test_the_estimator_is_numpys_default_percentile_bit_for_bit(kind):
    rng = np.random.default_rng(["spread", "ties", "decimals"].index(kind))
    ps = [0, 100, 16, 50, 84, 2.5, 97.5, 5, 95, 10, 90, 0.1, 99.9, 33.3, 66.7]
    ps += list(rng.uniform(0, 100, size=30)) + [float(p) for p in range(0, 101)]
    sizes = list(range(1, 260)) + [499, 500, 1000, 1001, 4096, 10000]
    for n in sizes:
        values = random_values(rng, n, kind)
        ours = quelmar._engine.percentiles(values, ps)
        theirs = np.percentile(values, ps)  # the default, method "linear"
        for p, a, b in zip(ps, ours, theirs):
            assert same_float(a, b), (kind, n, p, a, b)


def test_the_estimator_gives_nan_where_numpy_does():
    with np.errstate(invalid="ignore"):
        for values in ([1.0, np.nan, 3.0], [1.0, np.inf], [np.inf, np.inf, 1.0],
                       [-np.inf, 2.0, np.inf]):
            ps = [0, 25, 50, 75, 100]
            ours = quelmar._engine.percentiles(np.array(values), ps)
            theirs = np.percentile(np.array(values), ps)
            for p, a, b in zip(ps, ours, theirs):
                assert same_float(a, b), (values, p, a, b)
    assert np.isnan(quelmar._engine.percentiles(np.array([], dtype=float), [50])[0])
    with pytest.raises(ValueError, match="a percentile must be a number from 0 to 100"):
        quelmar._engine.percentiles(np.array([1.0]), [100.5])


def sirius(**kwargs):
    args = dict(name="Sirius", distance=379.21, distance_unit="parallax_mas",
                parallax_error=1.58, magnitude=-1.46, magnitude_error=0.01, type="A1V")
    args.update(kwargs)
    return quelmar.model(**args)


@pytest.mark.parametrize("percentiles", [None, [2.5, 50, 97.5], [0, 100, 33.3]])
def test_a_stars_percentiles_are_numpys_linear_percentiles_of_its_draws(percentiles):
    star = sirius(draws=250, seed=11, percentiles=percentiles, subtype_error=1)
    draws, table = star.draws, star.percentiles
    assert len(draws) == 250 and list(draws.index) == list(range(250))
    assert list(draws.columns[:5]) == ["parallax_mas", "magnitude", "type_subtype",
                                       "type_class_code", "reason"]
    ps = percentiles or [16, 50, 84]
    assert list(table.columns) == [f"p{p:g}" for p in ps]
    assert len(table) == 21
    modelled = draws[draws.reason == "modelled"]
    for name, row in table.iterrows():
        values = np.sort(modelled[name].to_numpy())
        for p, ours in zip(ps, row.to_numpy()):
            assert same_float(ours, np.percentile(values, p)), (name, p)
    # The drawn inputs spread as the errors say, around the values given.
    assert abs(np.median(draws.parallax_mas) - 379.21) < 1.58 / 2
    assert 0.8 < np.std(draws.parallax_mas) / 1.58 < 1.2
    assert draws.type_subtype.min() >= 0 and draws.type_subtype.max() <= 2
    assert draws.type_subtype.nunique() > 200


def test_a_stars_summary_is_the_tables_for_the_same_star():
    star = sirius(name="Alpha CMa", draws=200, seed=5, percentiles=[5, 50, 95])
    row = quelmar.model_table(
        pd.DataFrame({"name": ["Sirius"], "parallax_mas": [379.21], "parallax_error": [1.58],
                      "vmag": [-1.46], "e_vmag": [0.01], "sptype": ["A1V"]}),
        draws=200, seed=5, percentiles=[5, 50, 95]).iloc[0]
    summary = star.draw_summary
    assert list(summary) == draw_columns(row.index)
    for column, value in summary.items():
        theirs = row[column]
        assert float(value).hex() == float(theirs).hex() or (np.isnan(value) and pd.isna(theirs)), \
            column
    assert summary["luminosity_mass_radius.luminosity_Lsun_p50"] == \
        star.percentiles.loc["luminosity_mass_radius.luminosity_Lsun", "p50"]


def test_draws_not_modelled_are_counted_by_reason():
    faint = quelmar.model(name="Faint", distance=1.0, distance_unit="parallax_mas",
                          parallax_error=0.8, magnitude=9.0, type="F3/5V", draws=400, seed=3)
    draws = faint.draws
    negative = draws.parallax_mas <= 0
    assert negative.any() and not negative.all()
    assert (draws.reason[negative] == "parallax").all()
    assert draws["luminosity_mass_radius.luminosity_Lsun"][negative].isna().all()
    assert draws["supernova_progenitor"][negative].isna().all()
    summary = faint.draw_summary
    assert summary["draws"] == 400
    assert summary["draws_not_modelled_parallax"] == int(negative.sum())
    assert summary["draws_not_modelled"] == int((draws.reason != "modelled").sum())
    # The subtype range F3/5 is drawn uniformly from 3 to 5.
    assert draws.type_subtype.between(3, 5).all() and draws.type_subtype.nunique() > 300
    shares = draws[draws.reason == "modelled"]["supernova_progenitor"].to_numpy(dtype=float)
    assert summary["share_supernova_progenitor"] == np.mean(shares)


def test_with_every_error_zero_a_stars_median_is_its_single_models_value():
    star = quelmar.model(name="Vega", distance=130.23, distance_unit="parallax_mas",
                         magnitude=0.03, type="A0Va", draws=40)
    single = star.to_dict()
    for name, row in star.percentiles.iterrows():
        group, key = name.split(".")
        assert row["p50"] == single[group][key] == row["p16"] == row["p84"], name
    assert (star.draws.reason == "modelled").all()
    assert quelmar.model(name="Vega", distance=25, magnitude=0.03, type="A0V").draws is None


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(parallax_error=-1.58, draws=10), ValueError,
     "the error of the parallax must be a number at least 0"),
    (dict(magnitude_error=float("nan"), draws=10), ValueError,
     "the error of the magnitude must be a number at least 0"),
    (dict(parallax_error="1.58", draws=10), TypeError, "the distance's error is a number, "
                                                       "not '1.58'"),
    (dict(magnitude_error=[0.1], draws=10), TypeError, "magnitude_error is a number"),
    (dict(draws=0), ValueError, "draws is a whole number of draws from 1 to 10000000, not 0"),
    (dict(draws=10, seed=0.5), TypeError, "seed is a whole number"),
    (dict(draws=10, percentiles=[50, -1]), ValueError, "a percentile must be a number from 0"),
    (dict(draws=None), ValueError, "parallax_error applies with draws=N, and it is not given"),
    (dict(distance_unit="pc", distance=2.64, draws=10), ValueError,
     "parallax_error is the error of a parallax"),
    (dict(distance_error=1.0, draws=10), ValueError,
     "parallax_error and distance_error both give the distance's error"),
])
def test_bad_errors_and_settings_of_a_star_are_refused_in_one_line(kwargs, error, words):
    with pytest.raises(error) as caught:
        sirius(**kwargs)
    assert words in str(caught.value) and "\n" not in str(caught.value)


def test_a_distance_error_in_parsecs_is_drawn():
    star = quelmar.model(name="Sirius", distance=2.637, distance_unit="pc", distance_error=0.011,
                         magnitude=-1.46, type="A1V", draws=100, seed=9)
    assert star.draws.columns[0] == "distance_pc"
    assert 0.005 < np.std(star.draws.distance_pc) < 0.02


def test_pickled_star_keeps_its_draws():
    import pickle

    star = sirius(draws=30, seed=4)
    again = pickle.loads(pickle.dumps(star))
    pd.testing.assert_frame_equal(again.draws, star.draws, check_exact=True)
    assert again.draw_summary == star.draw_summary
    assert pickle.loads(pickle.dumps(sirius(draws=None, parallax_error=None,
                                            magnitude_error=None))).draws is None


@pytest.mark.parametrize("partitions", [1, 4, 7])
def test_dask_over_any_partitioning_equals_model_table(partitions):
    dd = pytest.importorskip("dask.dataframe")
    import quelmar.dask

    # The catalogue twice over, the second time with other names and a row in between: the
    # same star gives the same draws wherever it stands.
    stars = pd.concat([catalogue(), catalogue().assign(name=lambda f: f.name + " again")],
                      ignore_index=True)
    settings = dict(draws=120, seed=99, percentiles=[10, 50, 90], subtype_error=0.25)
    whole = quelmar.model_table(stars, **settings)
    lazy = quelmar.dask.model_table(dd.from_pandas(stars, npartitions=partitions), **settings)
    assert lazy.npartitions == partitions
    parts = lazy.compute(scheduler="threads")
    pd.testing.assert_frame_equal(parts, whole, check_exact=True)
    half = len(catalogue())
    for column in draw_columns(whole):
        assert same_values(whole[column][:half].reset_index(drop=True),
                           whole[column][half:].reset_index(drop=True)), column


def test_dask_refuses_bad_draw_settings_before_any_partition_is_loaded():
    dd = pytest.importorskip("dask.dataframe")
    import quelmar.dask

    ddf = dd.from_pandas(catalogue(), npartitions=2)
    with pytest.raises(ValueError, match="draws is a whole number of draws from 1 to 10000000"):
        quelmar.dask.model_table(ddf, draws=0)
    with pytest.raises(ValueError, match="seed applies with draws=N"):
        quelmar.dask.model_table(ddf, seed=3)


def test_a_temperature_given_holds_in_every_draw_whatever_the_subtype_error():
    # Gaia's columns: a temperature in place of a type. The subtype spread applies to a type
    # read from a type; the given temperature is every draw's, and the distance still draws.
    stars = pd.DataFrame({"source_id": [1, 2], "parallax": [12.1, 2.2],
                          "parallax_error": [0.05, 0.3], "phot_g_mean_mag": [7.91, 8.44],
                          "bp_rp": [0.82, 1.21], "teff_gspphot": [5772.5, 4711.0],
                          "logg_gspphot": [4.4, 2.6]})
    ours = quelmar.model_table(stars, draws=200, percentiles=[0, 16, 50, 84, 100],
                               subtype_error=2)
    assert (ours.error == "").all()
    T = "input.surface_temperature_K"
    for p in (0, 16, 50, 84, 100):
        assert list(ours[f"{T}_p{p}"]) == [5772.5, 4711.0], p
    L = "luminosity_mass_radius.luminosity_Lsun"
    assert (ours[L + "_p16"] < ours[L + "_p84"]).all()
