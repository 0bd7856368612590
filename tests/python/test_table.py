"""Catalogues: model_table gives, column for column, what the command line writes for the same
table; refused rows keep their place with the command line's reason; any input form, any number
of threads."""

import csv
import threading

import numpy as np
import pandas as pd
import pytest

import quelmar

from conftest import run_cli

ROWS = [
    # source_id, name, parallax_mas, vmag, sptype, ra: readable types as catalogues write them,
    # and rows the command line refuses.
    (1, "Vega", 130.23, 0.03, "A0Va", 279.23),
    (2, "", 33.62, 2.07, "B8IVpMnHg", 2.1),
    (3, "Sirius A", 379.21, -1.46, "A1V", 101.28),
    (4, "=HYPERLINK(\"http://x\",\"y\")", 10.0, 5.0, "F3/5V", 3.0),
    (5, "neg", -1.0, 3.0, "G2V", 1.0),
    (6, "dwarf", 10.0, 5.0, "DA2", 4.0),
    (7, "K giant", 12.5, 4.2, "K0III-IV", 5.0),
    (8, "no mag", 12.5, np.nan, "K0III", 6.0),
    (9, "Betelgeuse", 5.95, 0.42, "M1-2Ia-ab", 88.8),
    (10, "Rigel", 3.78, 0.13, "B8Ia:", 78.6),
    (11, "", 50.0, 8.0, "M5.5Ve", 7.0),
    (12, "-lead", 40.0, 6.0, "G8/K0III", 8.0),
]


def catalogue():
    return pd.DataFrame(ROWS, columns=["source_id", "name", "parallax_mas", "vmag", "sptype",
                                       "ra"])


@pytest.fixture(scope="module")
def table_and_cli(tmp_path_factory):
    work = tmp_path_factory.mktemp("table")
    path = work / "stars.csv"
    catalogue().to_csv(path, index=False)
    done = run_cli(["--csv", "out", str(path)], work)
    assert done.returncode in (0, 4), done.stderr.decode()
    with open(work / "out" / "models.csv", newline="", encoding="utf-8") as f:
        models = list(csv.DictReader(f))
    refused_path = next(work.rglob("refused.csv"))
    with open(refused_path, newline="", encoding="utf-8") as f:
        refused = list(csv.DictReader(f))
    return path, models, refused


def same_cell(ours, theirs):
    """Our value against the command line's CSV cell: numbers bit for bit, texts as written
    (the command line puts a quote before a text a spreadsheet would run as a formula)."""
    if theirs == "":
        return ours is None or ours is pd.NA or (isinstance(ours, float) and np.isnan(ours)) \
            or ours == ""
    if isinstance(ours, (bool, np.bool_)):
        return theirs == ("true" if ours else "false")
    if isinstance(ours, (int, np.integer)):
        return str(int(ours)) == theirs
    if isinstance(ours, (float, np.floating)):
        return float(ours).hex() == float(theirs).hex()
    text = str(ours)
    return theirs == text or (text[:1] in ("=", "+", "-", "@") and theirs == "'" + text)


@pytest.mark.parametrize("form", ["path", "tsv_with_bom", "dataframe", "text_dataframe"])
def test_results_equal_the_command_lines_table(table_and_cli, form, tmp_path):
    path, models, refused = table_and_cli
    if form == "path":
        table = path
    elif form == "tsv_with_bom":
        table = tmp_path / "stars.tsv"
        text = path.read_text(encoding="utf-8")
        rows = list(csv.reader(text.splitlines()))
        table.write_text("\ufeff" + "".join("\t".join(r) + "\n" for r in rows),
                         encoding="utf-8")
    elif form == "dataframe":
        table = catalogue()
    else:
        table = pd.read_csv(path, dtype=str, keep_default_na=False)
    ours = quelmar.model_table(table, threads=3)
    assert len(ours) == len(ROWS)
    assert list(ours.columns) == list(models[0]) + ["error"]
    modelled = ours[ours.error == ""]
    assert len(modelled) == len(models)
    for (_, row), theirs in zip(modelled.iterrows(), models):
        for column, cell in theirs.items():
            if column in ("source_id", "ra") and form not in ("path", "tsv_with_bom"):
                # Carried columns keep the input's own values.
                assert float(row[column]) == float(cell)
                continue
            assert same_cell(row[column], cell), (row["line"], column, row[column], cell)
    bad = ours[ours.error != ""]
    assert [int(x) for x in bad.line] == [int(r["line"]) for r in refused]
    assert list(bad.error) == [r["reason"] for r in refused]
    # The refused rows of this table, by source_id, and why.
    assert {int(i) for i in bad.source_id} >= {5, 6, 8}


def test_refused_rows_raise_on_request(table_and_cli):
    path, _, refused = table_and_cli
    with pytest.raises(quelmar.StarError) as caught:
        quelmar.model_table(path, errors="raise")
    e = caught.value
    assert (e.file, e.line, e.message) == (str(path), int(refused[0]["line"]),
                                           refused[0]["reason"])
    assert str(e) == f"{path}:{e.line}: {e.message}"
    with pytest.raises(ValueError):
        quelmar.model_table(path, errors="ignore")


def test_a_file_is_read_as_the_command_line_reads_it(tmp_path):
    """A blank line, a quoted name over two lines (refused for its line break) and a record
    that cannot be read whole: the lines and refusals are the command line's, and the frame
    equals the command line's table."""
    path = tmp_path / "odd.csv"
    path.write_bytes(b"hip,name,parallax_mas,vmag,sptype\r\n"
                     b"1,Vega,130.23,0.03,A0Va\r\n"
                     b"\r\n"
                     b"2,\"two\r\nlines\",33.62,2.07,B8IVpMnHg\r\n"
                     b"3,Sirius,379.21,-1.46,A1V\r\n"
                     b"4,\"open,10,5,G2V\r\n")
    done = run_cli(["--csv", "out", str(path)], tmp_path)
    assert done.returncode in (0, 4), done.stderr.decode()
    with open(tmp_path / "out" / "models.csv", newline="", encoding="utf-8") as f:
        models = list(csv.DictReader(f))
    with open(tmp_path / "out" / "refused.csv", newline="", encoding="utf-8") as f:
        refused = list(csv.DictReader(f))
    ours = quelmar.model_table(path)
    assert list(ours.index) == list(range(len(ours)))
    modelled = ours[ours.error == ""]
    assert [int(x) for x in modelled.line] == [int(r["line"]) for r in models] == [2, 6]
    for (_, row), theirs in zip(modelled.iterrows(), models):
        for column, cell in theirs.items():
            assert same_cell(row[column], cell), (row["line"], column, row[column], cell)
    bad = ours[ours.error != ""]
    assert [(int(x), e) for x, e in zip(bad.line, bad.error)] == \
        [(int(r["line"]), r["reason"]) for r in refused]
    assert [int(x) for x in bad.line] == [4, 7]


def test_float_and_integer_columns_are_the_texts_numpy_writes():
    rng = np.random.default_rng(7)
    values = np.concatenate([
        rng.standard_normal(20000) * 10.0 ** rng.integers(-30, 30, 20000),
        np.round(rng.uniform(-100, 1000, 5000), 2),
        [0.0, -0.0, 1.0, 130.0, 1e15, 1e16, 9999999999999998.0, 1e-4, 1e-5, 0.00012, 5e-324,
         1.7976931348623157e308, -1e300, np.inf, -np.inf, 0.1, 2.5e-05]])
    assert quelmar._engine.pythonfloats(values) == list(values.astype(str))
    assert quelmar._engine.pythonfloats(np.array([np.nan])) == [""]


def test_any_number_of_threads_gives_the_same_frame():
    big = pd.concat([catalogue()] * 40, ignore_index=True)
    one = quelmar.model_table(big, threads=1)
    for threads in (2, 7, None):
        pd.testing.assert_frame_equal(quelmar.model_table(big, threads=threads), one)


def test_the_interpreter_runs_while_rows_are_modelled():
    big = pd.concat([catalogue()] * 1500, ignore_index=True)
    counts, stop = [0], threading.Event()

    def count():
        while not stop.is_set():
            counts[0] += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        before = counts[0]
        quelmar.model_table(big, threads=1)
        during = counts[0] - before
    finally:
        stop.set()
        counter.join()
    assert during > 1000


def test_index_and_carried_columns_are_kept():
    frame = catalogue().set_index(pd.Index([f"row{i}" for i in range(len(ROWS))]))
    frame["flag"] = [True, False] * (len(ROWS) // 2)
    ours = quelmar.model_table(frame)
    assert list(ours.index) == list(frame.index)
    assert ours.source_id.dtype == frame.source_id.dtype
    assert list(ours.flag) == list(frame.flag)
    assert list(ours.ra) == list(frame.ra)


def test_an_empty_table_has_the_columns_and_types_of_a_full_one():
    full = quelmar.model_table(catalogue())
    empty = quelmar.model_table(catalogue().iloc[:0])
    assert len(empty) == 0
    assert list(empty.columns) == list(full.columns)
    assert list(empty.dtypes) == list(full.dtypes)


def _flattened(doc, prefix=""):
    """A JSON model object's values under their dotted paths, as models.csv names its columns."""
    out = {}
    for key, value in doc.items():
        if isinstance(value, dict):
            out.update(_flattened(value, f"{prefix}{key}."))
        elif not isinstance(value, list):
            out[prefix + key] = value
    return out


def test_each_column_has_the_type_of_its_json_value():
    """Every result column is typed as the JSON export types its value (a whole number Int64, a
    flag boolean, a number float64, a text object), on a table with refused rows and on an
    empty one; a fitted progenitor gives every member a value to take the type from."""
    star = quelmar.model("Rigel", distance=900, magnitude=0.12, type="B8 Ia",
                         chemistry=dict(fit="metals", Z=0.02))
    values = _flattened(star.to_dict())
    assert None not in values.values()
    expected = {bool: "boolean", int: "Int64", float: "float64", str: "object"}
    leading = {"line": "Int64", "source_id": "int64", "ra": "float64", "type_given": "object",
               "type_letter": "object", "type_subtype": "float64", "type_class": "object",
               "type_note": "object", "error": "object"}
    for frame in (catalogue(), catalogue().iloc[:0]):
        ours = quelmar.model_table(frame)
        assert set(ours.columns) == set(values) | set(leading)
        for column, dtype in ours.dtypes.items():
            want = leading.get(column) or expected[type(values[column])]
            assert str(dtype) == want, column


@pytest.mark.parametrize("columns, words", [
    (["name", "vmag", "sptype"], "distance"),
    (["name", "parallax_mas", "sptype"], "magnitude"),
    (["name", "parallax_mas", "distance_pc", "vmag", "sptype"], "distance"),
])
def test_a_header_the_model_cannot_read_is_refused(columns, words):
    frame = pd.DataFrame({c: ["1"] for c in columns})
    with pytest.raises(ValueError, match=words):
        quelmar.model_table(frame)


def test_fits_votable_and_astropy_tables(tmp_path):
    table_mod = pytest.importorskip("astropy.table")
    frame = catalogue()
    reference = quelmar.model_table(frame)
    results = reference.columns[reference.columns.get_loc("model"):]
    table = table_mod.Table.from_pandas(frame)
    forms = [table]
    for suffix, fmt in ((".fits", "fits"), (".xml", "votable")):
        path = tmp_path / f"stars{suffix}"
        table.write(path, format=fmt)
        forms.append(path)
    for form in forms:
        ours = quelmar.model_table(form)
        pd.testing.assert_frame_equal(ours[results].reset_index(drop=True),
                                      reference[results].reset_index(drop=True))


def test_table_wide_structure_and_chemistry():
    frame = catalogue().iloc[[0, 1, 9]].reset_index(drop=True)
    n15 = quelmar.model_table(frame, structure=1.5, chemistry="helium-rich")
    assert set(n15["input.structure_n"]) == {1.5}
    one = quelmar.model(frame.name[0], distance=frame.parallax_mas[0],
                        distance_unit="parallax_mas", magnitude=frame.vmag[0],
                        type=frame.sptype[0], structure=1.5, chemistry="helium-rich")
    assert n15["luminosity_mass_radius.mass_Msun"][0] == one.luminosity_mass_radius.mass_Msun
    with pytest.raises(TypeError):
        quelmar.model_table([1, 2, 3])


@pytest.mark.parametrize("content, message", [
    ("name,plx,vmag,sptype\n".encode("utf-16"),
     "t.csv:1: the table is UTF-16 text, and tables are read as UTF-8: convert it first "
     "(for example with iconv -f UTF-16 -t UTF-8)"),
    (b'"name,plx,vmag,sptype\nSirius,379,-1.46,A1V\n',
     "t.csv:1: in the header row: a quoted field of column 1 is not closed before the end of "
     "the table"),
    (b"name,plx,vmag,sptype\n" + b"\0" * (16 * 1024 * 1024 + 2),
     "t.csv:2: a record is longer than 16 MB (16,777,216 bytes), the most a row may hold: the "
     "file has no line end where one belongs, or is no table"),
    (b"," * 1048576 + b"\n",
     "t.csv:1: a record has more than 1,048,576 columns, the most a table may have"),
], ids=["utf-16", "open quote", "no line end", "too many columns"])
def test_a_file_past_the_readers_limits_is_refused_as_on_the_command_line(tmp_path, content,
                                                                         message):
    path = tmp_path / "t.csv"
    path.write_bytes(content)
    with pytest.raises(ValueError) as raised:
        quelmar.model_table(str(path))
    assert str(raised.value) == str(path.parent) + "/" + message
    done = run_cli(["--csv", "out", str(path)], tmp_path)
    assert done.returncode == 3
    # The command line adds what became of its outputs when the fault comes after the header.
    told = "quelmar: " + str(path.parent) + "/" + message
    assert done.stderr.decode() in (told + "\n", told + "; no file was replaced\n")
