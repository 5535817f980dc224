"""Failures raise larkspan.Error with the library's number, source and description."""
import pickle

import pytest

import larkspan
from conftest import INTEGRATION_FIXTURES


@pytest.mark.parametrize("path, number, description", [
    ("nothere.vbp", 53, "File not found"),
    ("", 75, "Path/File access error"),
])
def test_a_project_that_cannot_be_read_raises(path, number, description):
    with pytest.raises(larkspan.Error) as raised:
        larkspan.Project(path)
    error = raised.value
    assert (error.number, error.description) == (number, description)
    assert error.source
    assert str(error) == f"error {number}: {description}"


def test_a_failed_setting_raises_on_access_only():
    project = larkspan.Project(INTEGRATION_FIXTURES / "tree/Alpha.vbp")
    with pytest.raises(larkspan.Error) as raised:
        project.revision_version  # "1x"
    assert raised.value.number == 13
    assert project.major_version == 2


def test_a_failed_collection_raises_on_access(tmp_path):
    # The 32,768th member of one kind overflows the collection's running number.
    lines = ["Type=Exe", "Module=modOne; modOne.bas"] + ["Class=c; c.cls"] * 32768
    (tmp_path / "Huge.vbp").write_text("\r\n".join(lines) + "\r\n")
    project = larkspan.Project(tmp_path / "Huge.vbp")
    with pytest.raises(larkspan.Error) as raised:
        project.classes
    assert raised.value.number == 6
    assert project.forms == []
    assert project.modules[0].metrics["total_lines"] == {"error": 53, "message": "File not found"}


def test_bad_arguments():
    with pytest.raises(larkspan.Error) as raised:
        larkspan.report(["x.vbp"], codepage="no-such-code-page")
    assert raised.value.number == 5
    assert larkspan.codepage() == "auto"
    with pytest.raises(ValueError):
        larkspan.report(["x.vbp"], jobs=0)
    with pytest.raises(TypeError):
        larkspan.report([42])


def test_the_error_is_an_ordinary_exception():
    error = larkspan.Error(53, "Larkspan", "File not found")
    assert isinstance(error, Exception)
    copy = pickle.loads(pickle.dumps(error))
    assert (copy.number, copy.source, copy.description) == (53, "Larkspan", "File not found")
