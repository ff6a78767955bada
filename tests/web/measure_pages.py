#!/usr/bin/env python3
"""The browser page's figures for one or more builds side by side, in one headless
Chromium, the builds taking turns in each round so that all see the same state of the
host.

Usage: tests/web/measure_pages.py WEB-RUN [WEB-RUN ...] [--runs N]
  WEB-RUN   a web build's run folder (build-web/run, or that of another commit)

For each build and round: the time from a key to its repaint (median and 90th percentile
of 100 keys), a flood of 20,000 typed keys sent 100 at a time (the time until all are
taken and the largest gap between animation frames), and a key script of 100 kB in the
address (the time from navigation until its last key is taken, and the largest gap).
Prints each round and then the medians over the rounds, and once the largest gap of a page
that only counts its keys under the same flood. The sessions' checks are
browser_test.py's; this only measures.
"""
import argparse
import os
import statistics
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import browser_test  # noqa: E402
import devtools  # noqa: E402
import key_events  # noqa: E402
import serve  # noqa: E402

TIMEOUT = 300.0
FIGURES = ["key ms", "key p90 ms", "flood s", "flood gap ms", "script s", "script gap ms"]


def watched_page(browser, address, query):
    page = browser.new_page(800, 700)
    page.send("Page.enable")
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": browser_test.FRAME_GAPS})
    page.send("Page.navigate", {"url": address + "index.html?" + query})
    return page


def one_round(browser, address):
    figures = {}
    figures["key ms"], figures["key p90 ms"] = browser_test.measure_keys(browser, address)

    page = watched_page(browser, address, "clock=virtual")
    try:
        page.wait_for("window.feldwerk && window.feldwerk.waitingForKey", TIMEOUT)
        started = time.monotonic()
        page.send_many("Input.dispatchKeyEvent", key_events.events(browser_test.FLOOD_KEYS),
                       timeout=TIMEOUT)
        page.wait_for("window.feldwerk.waitingForKey", TIMEOUT)
        figures["flood s"] = time.monotonic() - started
        figures["flood gap ms"] = page.evaluate("window.feldwerkFrames.largest")
    finally:
        page.close()

    started = time.monotonic()
    page = watched_page(browser, address, urllib.parse.urlencode(
        {"clock": "virtual", "keys": browser_test.KEY_SCRIPT_100K}))
    try:
        page.wait_for("window.feldwerk && window.feldwerk.waitingForKey", TIMEOUT)
        figures["script s"] = time.monotonic() - started
        figures["script gap ms"] = page.evaluate("window.feldwerkFrames.largest")
    finally:
        page.close()
    return figures


def line(name, figures):
    return "%s: %s" % (name, ", ".join("%s %.1f" % (key, figures[key]) for key in FIGURES))


def main():
    parser = argparse.ArgumentParser(description="The browser page's figures, side by side.")
    parser.add_argument("web_runs", nargs="+")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()
    folders = [os.path.abspath(folder) for folder in args.web_runs]
    for folder in folders:
        if not os.path.exists(os.path.join(folder, "index.html")):
            sys.exit("measure_pages: %s holds no index.html" % folder)
    servers = [serve.start(folder) for folder in folders]
    browser = devtools.Browser(args.chromium)
    results = {folder: [] for folder in folders}
    try:
        for run in range(args.runs):
            for folder, (_, address) in zip(folders, servers):
                results[folder].append(one_round(browser, address))
                print("round %d, %s" % (run + 1, line(folder, results[folder][-1])), flush=True)
        for folder in folders:
            medians = {key: statistics.median(r[key] for r in results[folder])
                       for key in FIGURES}
            print("median of %d, %s" % (args.runs, line(folder, medians)), flush=True)
        print("a page that only counts its keys, under the same flood: largest gap %.0f ms"
              % browser_test.flood_reference(browser), flush=True)
    finally:
        browser.close()
        for server, _ in servers:
            server.shutdown()


if __name__ == "__main__":
    main()
