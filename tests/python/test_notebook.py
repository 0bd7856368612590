"""The example notebook runs from top to bottom against this build, and is kept without outputs."""

import pytest

from conftest import ROOT

nbformat = pytest.importorskip("nbformat")
nbclient = pytest.importorskip("nbclient")

NOTEBOOK = ROOT / "examples" / "notebooks" / "hr-diagram.ipynb"


def test_committed_without_outputs():
    nb = nbformat.read(NOTEBOOK, as_version=4)
    for cell in nb.cells:
        if cell.cell_type == "code":
            assert cell.outputs == [] and cell.execution_count is None, cell.source[:40]


def test_runs_and_draws_its_plots():
    nb = nbformat.read(NOTEBOOK, as_version=4)
    client = nbclient.NotebookClient(nb, timeout=120, kernel_name="python3",
                                     resources={"metadata": {"path": str(NOTEBOOK.parent)}})
    client.execute()
    images = [o for c in nb.cells if c.cell_type == "code" for o in c.outputs
              if "image/png" in o.get("data", {})]
    assert len(images) >= 3
    texts = "".join(o.get("text", "") for c in nb.cells if c.cell_type == "code"
                    for o in c.outputs)
    assert "3000 rows" in texts
    html = [o["data"]["text/html"] for c in nb.cells if c.cell_type == "code"
            for o in c.outputs if "text/html" in o.get("data", {})]
    assert any("Sun" in h for h in html)
    # The Monte Carlo mode on the three bright stars: their luminosity percentiles, and
    # numpy's percentiles of Rigel's draws equal to the engine's.
    for star in ("Sirius", "Vega", "Rigel"):
        assert f"{star}: L = " in texts
    assert any("L p16" in h and "Rigel" in h for h in html)
    assert "numpy agrees: True" in texts


def test_hr_diagram_reads_in_spectral_letters():
    # The HR diagram's temperature axis has ticks in kelvin, not one lone power of ten, and a
    # tick for each letter of the catalogue above: a cell after the plot's prints the labels.
    nb = nbformat.read(NOTEBOOK, as_version=4)
    at = next(i for i, c in enumerate(nb.cells) if "FixedLocator" in c.source)
    nb.cells.insert(at + 1, nbformat.v4.new_code_cell(
        "print('kelvin:', '|'.join(t.get_text() for t in ax.get_xticklabels()))\n"
        "print('letters:', '|'.join(t.get_text() for t in letter_axis.get_xticklabels()))"))
    client = nbclient.NotebookClient(nb, timeout=120, kernel_name="python3",
                                     resources={"metadata": {"path": str(NOTEBOOK.parent)}})
    client.execute()
    printed = "".join(o.get("text", "") for o in nb.cells[at + 1].outputs)
    assert printed.split("\n")[:2] == ["kelvin: 3000|4000|6000|10000|20000|30000",
                                        "letters: B0|A0|F0|G0|K0|M0"]
