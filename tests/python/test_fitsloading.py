"""cfitsio is loaded by the engine when a FITS table is read, and only then: a process that
imports quelmar and models a CSV table has mapped neither cfitsio nor the curl it brings; once
it models a FITS table it has both."""

import subprocess
import sys

from astropy.table import Table

# Run in a process of its own: astropy, which the test writes the table with, links cfitsio.
SCRIPT = """
import sys
import quelmar

def mapped():
    with open("/proc/self/maps") as maps:
        text = maps.read()
    return "libcfitsio" in text, "libcurl" in text

csv_rows = len(quelmar.model_table(sys.argv[1]))
after_csv = mapped()
fits_rows = len(quelmar.model_table(sys.argv[2]))
print(csv_rows, after_csv, fits_rows, mapped())
"""


def test_cfitsio_is_mapped_only_once_a_fits_table_is_read(tmp_path):
    table = Table({"parallax_mas": [130.23, 379.21], "vmag": [0.03, -1.46],
                   "sptype": ["A0V", "A1V"]})
    table.write(tmp_path / "stars.csv", format="csv")
    table.write(tmp_path / "stars.fits", format="fits")
    done = subprocess.run([sys.executable, "-c", SCRIPT, str(tmp_path / "stars.csv"),
                           str(tmp_path / "stars.fits")], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "2 (False, False) 2 (True, True)\n"
