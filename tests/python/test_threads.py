"""Many Python threads at once: each call reads its own project, and the scans
run without the GIL."""
import concurrent.futures
import threading
import time

import larkspan
from conftest import EXAMPLES, FIXTURES, INTEGRATION_FIXTURES

PROJECTS = [EXAMPLES / "Inventory.vbp", *sorted(FIXTURES.rglob("*.vbp")),
            *sorted(INTEGRATION_FIXTURES.rglob("*.vbp"))]


def snapshot(path):
    project = larkspan.Project(path)
    return {c: [(m.name, m.metrics) for m in getattr(project, c)]
            for c in ("forms", "classes", "modules", "user_controls")}


def test_each_thread_reads_its_own_project():
    expected = {path: snapshot(path) for path in PROJECTS}
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for _ in range(5):
            results = pool.map(snapshot, PROJECTS * 3)
            for path, result in zip(PROJECTS * 3, results):
                assert result == expected[path], path


def test_threads_share_report_calls():
    expected = larkspan.report(PROJECTS, jobs=2)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for report in pool.map(lambda _: larkspan.report(PROJECTS, jobs=2), range(8)):
            assert report == expected


def test_other_threads_run_during_a_scan(tmp_path):
    # A project whose many members are one long module (of few procedures, so
    # the report stays small): a scan long enough to tell whether another
    # thread can run inside it.
    body = "".join(f"    x = {i} ' note\r\n\r\n" for i in range(40000))
    (tmp_path / "modBig.bas").write_text(
        'Attribute VB_Name = "modBig"\r\nPrivate Sub P()\r\n' + body + "End Sub\r\n")
    (tmp_path / "Big.vbp").write_text(
        "Type=Exe\r\n" + "Module=modBig; modBig.bas\r\n" * 200)

    stamps, stop = [], threading.Event()

    def spin():
        while not stop.is_set():
            stamps.append(time.monotonic())

    spinner = threading.Thread(target=spin)
    spinner.start()
    try:
        begin = time.monotonic()
        report = larkspan.report([tmp_path / "Big.vbp"], jobs=1)
        end = time.monotonic()
    finally:
        stop.set()
        spinner.join()
    assert len(report["projects"][0]["modules"]) == 200
    # Holding the GIL, the scan would let the spinner run at its edges only.
    middle = (begin + (end - begin) * 0.3, begin + (end - begin) * 0.7)
    assert any(middle[0] < stamp < middle[1] for stamp in stamps)
