"""One sheet, one thread: use from another thread is refused."""

import threading

import pytest

import quire


def run_in_thread(fn):
    box = {}

    def body():
        try:
            box["value"] = fn()
        except BaseException as e:  # handed back to the test's thread
            box["error"] = e

    t = threading.Thread(target=body)
    t.start()
    t.join()
    return box


def test_another_thread_is_refused_until_handed_over():
    with quire.Sheet.new() as s:
        s["A1"] = 1
        for use in (lambda: s["A1"], lambda: s.__setitem__("A1", 2), lambda: s.recalc(),
                    lambda: s.close()):
            box = run_in_thread(use)
            assert isinstance(box.get("error"), quire.ThreadError)
        assert s["A1"] == 1.0 and not s.closed
        s.hand_over()
        assert run_in_thread(lambda: s["A1"]) == {"value": 1.0}
        # Now the other thread had it: this one is refused until handed back,
        # which only the thread that has it can do.
        with pytest.raises(quire.ThreadError):
            s["A1"]
        with pytest.raises(quire.ThreadError):
            s.hand_over()
        assert run_in_thread(s.hand_over) == {"value": None}
        s["A1"] = 3


def test_sheets_of_their_own_run_side_by_side():
    results = []

    def work(k):
        with quire.Sheet.new() as s:
            s["A1"] = k
            s["A2"] = "+A1*2"
            for _ in range(200):
                s["A1"] = s["A1"] + 1
                s.recalc(full=False)
            results.append((k, s["A2"]))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert sorted(results) == [(k, 2.0 * (k + 200)) for k in range(4)]
