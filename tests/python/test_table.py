"""Catalogues: model_table gives, column for column, what the command line writes for the same
table; refused rows keep their place with the command line's reason; any input form, any number
of threads."""

import csv
import gzip
import threading
import time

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


def test_no_call_holds_the_interpreter_lock_long(tmp_path):
    """A Python thread that ticks every 10 ms keeps ticking while 200,000 rows are read,
    modelled and turned into a frame, from a file and from a frame of texts. The goal is 100 ms
    at most (measured: under 40 ms); the bound checked is a generous 150 ms, since a loaded
    machine delays the ticking thread itself. Before the results were built in turns, the
    longest gap was about 200 ms here."""
    rng = np.random.default_rng(11)
    n = 200_000
    frame = pd.DataFrame({"source_id": np.arange(n), "parallax_mas": rng.uniform(1, 200, n),
                          "vmag": rng.uniform(-1, 12, n),
                          "sptype": rng.choice(["A0V", "G2 V", "K0III", "DA2"], n)})
    path = tmp_path / "big.csv"
    frame.to_csv(path, index=False)
    for table in (path, frame.astype(str)):
        gaps, stop = [], threading.Event()

        def tick():
            last = time.perf_counter()
            while not stop.is_set():
                time.sleep(0.01)
                now = time.perf_counter()
                gaps.append(now - last)
                last = now

        ticker = threading.Thread(target=tick)
        ticker.start()
        try:
            models = quelmar.model_table(table)
        finally:
            stop.set()
            ticker.join()
        assert len(models) == n
        del models
        assert max(gaps) < 0.150, f"the lock was held for {max(gaps) * 1000:.0f} ms"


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
    for suffix, fmt in ((".fits", "fits"), (".xml", "votable"), (".ecsv", "ascii.ecsv")):
        path = tmp_path / f"stars{suffix}"
        table.write(path, format=fmt)
        forms.append(path)
    # Gzipped, and read by its content where its name says nothing: the engine's reader, as the
    # command line's.
    gzipped = tmp_path / "stars.csv.gz"
    gzipped.write_bytes(gzip.compress(frame.to_csv(index=False).encode()))
    unnamed = tmp_path / "stars.data"
    unnamed.write_bytes((tmp_path / "stars.fits").read_bytes())
    forms += [gzipped, unnamed]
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


# A table with bytes that are not UTF-8: in a name, in a carried column's cell and name, in a
# type, in a number; and a row without a name, named by its line.
NOT_UTF8_HEADER = [b"name", b"parallax_mas", b"vmag", b"sptype", b"n\xffote"]
NOT_UTF8_ROWS = [
    [b"Vega", b"130.23", b"0.03", b"A0Va", b"ok"],
    [b"Bad\xffName", b"130.23", b"0.03", b"A0Va", b"ok"],
    [b"Carried", b"33.62", b"2.07", b"B8IVpMnHg", b"x\xffy"],
    [b"Typ", b"130.23", b"0.03", b"A0V\xfe", b"z"],
    [b"Plx", b"13\xff", b"0.03", b"A0V", b"z"],
    [b"", b"10", b"5", b"G2V", b"\xfe"],
]


def _escaped(b):
    return b.decode("utf-8", "surrogateescape")


def _not_utf8_form(form, tmp_path):
    header = NOT_UTF8_HEADER
    if form == "file":
        path = tmp_path / "not-utf8.csv"
        path.write_bytes(b"".join(b",".join(r) + b"\n" for r in [header] + NOT_UTF8_ROWS))
        return path
    if form == "bytes cells":
        # bytes where a cell is not UTF-8, str elsewhere.
        cells = [[c if _escaped(c) != c.decode("utf-8", "replace") else c.decode() for c in r]
                 for r in NOT_UTF8_ROWS]
        return pd.DataFrame(cells, columns=[_escaped(h) for h in header])
    if form == "surrogate escapes":
        return pd.DataFrame([[_escaped(c) for c in r] for r in NOT_UTF8_ROWS],
                            columns=[_escaped(h) for h in header])
    table_mod = pytest.importorskip("astropy.table")
    # Fixed-width byte columns, as FITS holds texts.
    table = table_mod.Table([np.array([r[i] for r in NOT_UTF8_ROWS]) for i in range(5)],
                            names=[_escaped(h) for h in header])
    if form == "astropy table":
        return table
    # FITS names its columns in ASCII.
    table.rename_column("n\udcffote", "note")
    path = tmp_path / "not-utf8.fits"
    table.write(path, format="fits")
    return path


@pytest.mark.parametrize("form", ["file", "bytes cells", "surrogate escapes", "astropy table"])
def test_a_cell_that_is_not_utf8_refuses_only_its_row_as_on_the_command_line(tmp_path, form):
    """The command line refuses a row whose name, type or number is not UTF-8, and carries such
    a cell of another column through; model_table refuses the same rows with the same reasons,
    and gives back every text holding such bytes as str with surrogate escapes."""
    cli = tmp_path / "cli"
    cli.mkdir()
    _not_utf8_form("file", cli)
    done = run_cli(["--csv", "out", "not-utf8.csv"], cli)
    assert done.returncode == 4, done.stderr.decode()
    with open(cli / "out" / "models.csv", newline="", encoding="utf-8",
              errors="surrogateescape") as f:
        models = list(csv.DictReader(f))
    with open(cli / "out" / "refused.csv", newline="", encoding="utf-8",
              errors="surrogateescape") as f:
        refused = list(csv.DictReader(f))
    assert [(r["line"], r["name"]) for r in models] == \
        [("2", "Vega"), ("4", "Carried"), ("7", "line 7")]
    assert [r["line"] for r in refused] == ["3", "5", "6"]

    ours = quelmar.model_table(_not_utf8_form(form, tmp_path))
    carried = "note" if form == "fits file" else "n\udcffote"
    assert list(ours.columns) == [carried if c == "n\udcffote" else c for c in models[0]] + \
        ["error"]
    good = ours[ours.error == ""]
    assert [(int(x), n) for x, n in zip(good.line, good.name)] == \
        [(int(r["line"]), r["name"]) for r in models]
    for column in ("luminosity_mass_radius.mass_Msun", "type_note", "diagnosis.code"):
        assert [same_cell(v, r[column]) for v, r in zip(good[column], models)] == [True] * 3
    bad = ours[ours.error != ""]
    assert [(int(x), n, e) for x, n, e in zip(bad.line, bad.name, bad.error)] == \
        [(int(r["line"]), r["name"], r["reason"]) for r in refused]
    assert list(bad.type_given) == ["A0Va", "A0V\udcfe", "A0V"]


@pytest.mark.parametrize("column, values, words", [
    ("parallax_mas", pd.to_datetime(["2020-01-01", "2021-06-01"]),
     "column 'parallax_mas' holds dates (datetime64[ns]) where the distance belongs"),
    ("parallax_mas", pd.to_datetime(["2020-01-01", "2021-06-01"]).tz_localize("UTC"),
     "column 'parallax_mas' holds dates (datetime64[ns, UTC]) where the distance belongs"),
    ("vmag", pd.to_timedelta([1, 2], unit="s"),
     "column 'vmag' holds time spans (timedelta64[ns]) where the magnitude belongs"),
    ("parallax_mas", [True, False],
     "column 'parallax_mas' holds flags (bool) where the distance belongs"),
    ("vmag", pd.array([True, None], dtype="boolean"),
     "column 'vmag' holds flags (boolean) where the magnitude belongs"),
    ("vmag", [1 + 2j, 3j], "column 'vmag' holds complex numbers (complex128) where the "
                           "magnitude belongs"),
    ("structure", [True, True],
     "column 'structure' holds flags (bool) where the structure belongs"),
], ids=["datetime", "datetime with zone", "timedelta", "bool", "nullable bool", "complex",
        "bool structure"])
def test_a_column_where_a_number_belongs_refuses_values_that_are_no_numbers(monkeypatch, column,
                                                                            values, words):
    """A date used as a parallax would be read as its nanoseconds since 1970: such a column is
    refused by its name and dtype before any row is modelled."""
    frame = catalogue().iloc[:2].reset_index(drop=True)
    frame[column] = values

    def no_rows(*args):
        raise AssertionError("rows were modelled")

    monkeypatch.setattr(quelmar._table._engine, "modeltable", no_rows)
    with pytest.raises(TypeError) as raised:
        quelmar.model_table(frame)
    assert str(raised.value) == words + ": it takes numbers, or their texts"


@pytest.mark.parametrize("call, error, message", [
    (lambda t: quelmar.model_table(t, threads=2**40), ValueError,
     "threads is a whole number from 1 to 1024 (or None: one per usable core), not "
     "1099511627776"),
    (lambda t: quelmar.model_table(t, threads=-1), ValueError, "..., not -1"),
    (lambda t: quelmar.model_table(t, threads=0), ValueError, "..., not 0"),
    (lambda t: quelmar.model_table(t, threads=1.5), TypeError, "..., not 1.5"),
    (lambda t: quelmar.model_table(t, threads="4"), TypeError, "..., not '4'"),
    (lambda t: quelmar.model_table(t, threads=True), TypeError, "..., not True"),
    (lambda t: quelmar.model_table(t, threads=10**5000), ValueError,
     "..., not an int too long to write out"),
    (lambda t: quelmar.read_starfile("stars.toml", threads=2**40), ValueError,
     "..., not 1099511627776"),
    (lambda t: quelmar.model_table(t, structure=True), TypeError,
     "structure is a number, not True"),
    (lambda t: quelmar.model_table(t, chemistry=dict(X=0.7, Y=0.28, CNO=0.01)), TypeError,
     "a table's chemistry is a preset's name ('population I', 'helium-rich'), not "
     "{{'X': 0.7, 'Y': 0.28, 'CNO': 0.01}}; a row's own stands in its chemistry column"),
    (lambda t: quelmar.model_table(t.parent), IsADirectoryError,
     "[Errno 21] Is a directory: '{dir}'"),
    (lambda t: quelmar.model_table(t.parent / "stars.dat"), ValueError,
     "{dir}/stars.dat: not a table model_table reads: CSV or TSV (by the name's .csv, .tsv or "
     ".txt), FITS, VOTable or ECSV, or any of them gzipped"),
], ids=["threads huge", "threads negative", "threads 0", "threads float", "threads text",
        "threads bool", "threads 5000 digits", "star file threads", "structure bool",
        "chemistry dict", "directory", "unknown format"])
def test_bad_arguments_are_refused_in_one_plain_line(tmp_path, call, error, message):
    path = tmp_path / "stars.csv"
    catalogue().to_csv(path, index=False)
    (tmp_path / "stars.dat").write_text("name vmag\n")
    with pytest.raises(error) as raised:
        call(path)
    text = str(raised.value)
    if message.startswith("..."):
        message = "threads is a whole number from 1 to 1024 (or None: one per usable core)" + \
            message[3:]
    assert text == message.format(dir=tmp_path)
    assert type(raised.value) is error


def test_a_fits_file_is_read_by_the_command_lines_reader(tmp_path):
    """A FITS file goes through the engine's table reader, as on the command line: a FITS table
    whose numbers are held as text is refused with the command line's words, not read leniently
    as astropy would."""
    path = _not_utf8_form("fits file", tmp_path)
    done = run_cli(["--csv", "out", str(path)], tmp_path)
    assert done.returncode == 3
    with pytest.raises(ValueError) as raised:
        quelmar.model_table(path)
    assert done.stderr.decode("utf-8", "surrogateescape") == "quelmar: " + str(raised.value) + "\n"
