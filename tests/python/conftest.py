"""Where the tests find the program and the fixtures (set by ctest)."""
import json
import os
import pathlib
import subprocess

import pytest


def _path(variable):
    value = os.environ.get(variable)
    if not value:
        raise RuntimeError(f"{variable} is not set: run these tests through ctest")
    return pathlib.Path(value)


EXAMPLES = _path("LARKSPAN_EXAMPLES")
FIXTURES = _path("LARKSPAN_FIXTURES")
INTEGRATION_FIXTURES = _path("LARKSPAN_INTEGRATION_FIXTURES")
PROGRAM = _path("LARKSPAN_BINARY")


def cli_report(paths, *options):
    """The program's JSON report of paths, parsed with the key order kept."""
    run = subprocess.run([str(PROGRAM), "report", "--format", "json", *options,
                          *map(str, paths)], capture_output=True, text=True, check=False)
    assert run.returncode in (0, 1), run.stderr
    return json.loads(run.stdout)


@pytest.fixture(autouse=True)
def auto_codepage():
    """Every test starts and ends with the default code page (it is process-wide)."""
    import larkspan
    larkspan.set_codepage("auto")
    yield
    larkspan.set_codepage("auto")
