"""larkspan.report gives what `larkspan report --format json` prints."""
import json

import pytest

import larkspan
from conftest import EXAMPLES, FIXTURES, INTEGRATION_FIXTURES, cli_report

CASES = {
    "example": [EXAMPLES / "Inventory.vbp"],
    "shared fixtures": [FIXTURES],
    # Failed settings, missing members, a group naming a missing project.
    "failures": [INTEGRATION_FIXTURES / "tree", INTEGRATION_FIXTURES / "tree/nested/All.vbg",
                 "nothere.vbp"],
}


def same_document(left, right):
    """Equal values with keys in the same order."""
    return json.dumps(left, ensure_ascii=False) == json.dumps(right, ensure_ascii=False)


@pytest.mark.parametrize("paths", CASES.values(), ids=CASES.keys())
def test_report_equals_the_programs_json(paths):
    module = larkspan.report(paths)
    assert same_document(module, cli_report(paths))
    assert module["projects"], "the case reads at least one project"


def test_same_report_for_every_number_of_jobs():
    paths = [FIXTURES, INTEGRATION_FIXTURES / "tree"]
    one = larkspan.report(paths, jobs=1)
    assert len(one["projects"]) > 4
    for jobs in (2, 7):
        assert same_document(larkspan.report(paths, jobs=jobs), one)


def test_a_single_path_and_path_objects_are_accepted():
    expected = larkspan.report([str(EXAMPLES / "Inventory.vbp")])
    assert larkspan.report(EXAMPLES / "Inventory.vbp") == expected
    assert larkspan.report(str(EXAMPLES / "Inventory.vbp")) == expected
    assert larkspan.report((p for p in [EXAMPLES / "Inventory.vbp"])) == expected


def test_code_page_is_set_for_the_process():
    paths = [INTEGRATION_FIXTURES / "tree"]
    assert same_document(larkspan.report(paths, codepage="1252"),
                         cli_report(paths, "--codepage", "1252"))
    assert larkspan.codepage() == "1252"
    larkspan.report(paths)
    assert larkspan.codepage() == "auto"


def test_a_folder_without_projects_warns(tmp_path):
    with pytest.warns(RuntimeWarning):
        report = larkspan.report([tmp_path])
    assert report["projects"] == []
