"""larkspan.Project: settings as attributes, lists, members with their metrics."""
import pathlib

import pytest

import larkspan
from conftest import EXAMPLES, FIXTURES, INTEGRATION_FIXTURES

PROJECTS = [EXAMPLES / "Inventory.vbp", *sorted(FIXTURES.rglob("*.vbp")),
            INTEGRATION_FIXTURES / "tree/Alpha.vbp"]
COLLECTIONS = ("forms", "classes", "modules", "user_controls")
KINDS = dict(zip(COLLECTIONS, ("form", "class", "module", "user_control")))


@pytest.mark.parametrize("path", PROJECTS, ids=lambda p: p.name)
def test_project_holds_what_the_report_holds(path):
    expected = larkspan.report([path])["projects"][0]
    project = larkspan.Project(path)
    assert project.path == str(path)
    for key, value in expected["settings"].items():
        if isinstance(value, dict):  # failed: raised on access
            with pytest.raises(larkspan.Error) as raised:
                getattr(project, key)
            assert raised.value.number == value["error"]
            assert raised.value.description == value["message"]
        else:
            assert getattr(project, key) == value, key
    for key in ("objects", "references", "control_types"):
        assert getattr(project, key) == expected[key], key
    for collection in COLLECTIONS:
        members = getattr(project, collection)
        assert len(members) == len(expected[collection])
        for member, entry in zip(members, expected[collection]):
            assert member.kind == KINDS[collection]
            assert {key: getattr(member, key) for key in entry} == entry
            assert set(entry) <= set(dir(member))


def test_settings_are_attributes_named_by_the_report_keys():
    project = larkspan.Project(EXAMPLES / "Inventory.vbp")
    keys = larkspan.report([EXAMPLES / "Inventory.vbp"])["projects"][0]["settings"].keys()
    assert set(keys) <= set(dir(project))
    assert project.type == "Standard Exe" and project.title == "Inventory"
    assert not hasattr(project, "no_such_setting")
    with pytest.raises(AttributeError):
        project.no_such_setting


def test_lists_returned_are_copies():
    project = larkspan.Project(EXAMPLES / "Inventory.vbp")
    project.forms.clear()
    project.objects.clear()
    assert project.forms and project.objects


def test_path_like_and_relative_paths(monkeypatch):
    monkeypatch.chdir(EXAMPLES)
    project = larkspan.Project(pathlib.Path("Inventory.vbp"))
    assert project.path == "Inventory.vbp"
    assert project.forms[0].metrics["total_lines"] > 0
