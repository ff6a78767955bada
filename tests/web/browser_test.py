#!/usr/bin/env python3
"""The browser tests: the test program's page in headless Chromium, typed with real key
events, against the headless program given the same keys as a key script.

Usage: tests/web/browser_test.py WEB-RUN NATIVE-RUN [--out DIR] [--only NAME ...]
                                 [--screenshot PNG] [--measure]
  WEB-RUN     build-web/run (index.html and the program's .js, .wasm, .data)
  NATIVE-RUN  build/run (feldwerk-demo of the native build, with its files)

For each session the headless program runs with the session's keys as FELDWERK_KEYS and
leaves its snapshot and exit code. The page opens (served from WEB-RUN on 127.0.0.1, one
fresh tab per session), the keys are typed once it draws, and when it has ended or waits
for a key with every key taken, the session passes when
  - the canvas holds exactly the snapshot's pixels (same size, every pixel the same),
  - the page ended with the headless exit code, or it waits for a key where the headless
    program, whose script ran out, ended with 3,
  - what the page shows as the program's messages equals the headless standard error,
  - and the session's own check (the animation's real time and its 50 Hz tone, the words
    of the ending).
--measure reports the page's transfer size and the time from navigation to the first
drawn screen; --screenshot keeps a picture of the whole page after the rows are filled.
Exits non-zero when any check fails; what a failed session left stays in DIR.
"""
import argparse
import base64
import gzip
import os
import signal
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import devtools  # noqa: E402
import key_events  # noqa: E402
import png_rgb  # noqa: E402
import serve  # noqa: E402

SESSION_TIMEOUT = 60.0
ESC_ALL = "{esc}{esc}{esc}{esc}{esc}{esc}x"

# name, page settings (the address), typed keys, exit code expected (None: still waits)
SESSIONS = [
    ("every field left with Esc", {}, ESC_ALL, 0),
    ("a value in every row", {},
     "123{enter}-2147483647{enter}65535{enter}1.5{enter}-2.5E3{enter}Hallo{enter}x", 0),
    ("numbers out of range are refused", {},
     "40000{enter}99999999999{enter}-1{enter}{esc}{esc}{esc}x", 0),
    ("each cursor key leaves a field", {}, "1{up}2{down}3{left}4{right}{up}{down}x", 0),
    ("ignored keys change nothing", {},
     "{f1}{home}{del}{tab}{alt-q} e1{bksp}7{enter}{esc}{esc}{esc}{esc}{esc}x", 0),
    ("umlauts type their code page 437 codes", {}, "{esc}{esc}{esc}{esc}{esc}Grüße{enter}x", 0),
    ("a field waiting for its next key", {}, "123{enter}-45", None),
    ("CGA", {"adapter": "cga"}, "7{enter}" + ESC_ALL[5:], 0),
    ("Hercules", {"adapter": "herc"}, "{esc}{esc}8{enter}" + ESC_ALL[15:], 0),
    ("EGA", {"adapter": "ega"}, ESC_ALL, 0),
    ("Ctrl-Break", {}, "12{ctrl-break}", 255),
    ("keys from the address come first", {"keys": "12{enter}"}, "{esc}{esc}{esc}{esc}{esc}x", 0),
    ("no graphics adapter", {"adapter": "none"}, "", 1),
    ("a bad setting", {"clock": "fast"}, "", 2),
    ("a bad key script", {"keys": "{nokey}"}, "", 2),
    ("an unknown setting in the address", {"adaptor": "cga"}, "", 2),
    ("the real clock: the animation takes its two seconds and beeps", {"clock": "real"},
     ESC_ALL, 0),
]
SETTINGS = {"adapter": "FELDWERK_ADAPTER", "keys": "FELDWERK_KEYS", "clock": "FELDWERK_CLOCK"}
ENDINGS = {0: "ended normally", 1: "graphics could not start", 2: "could not be used",
           255: "Ctrl-Break"}

CANVAS_RGB = """(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  return [c.width, c.height, btoa(s)];
})()"""


def headless_run(native_run, settings, typed, out):
    """Exit code, standard error lines and snapshot (width, height, rgb or None)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("FELDWERK_")}
    for name, value in settings.items():
        env[SETTINGS[name]] = value
    env["FELDWERK_KEYS"] = settings.get("keys", "") + typed
    env["FELDWERK_DISPLAY"] = "headless"
    env["FELDWERK_CLOCK"] = "virtual" if settings.get("clock") == "real" else settings.get(
        "clock", "virtual")
    snapshot = os.path.join(out, "headless.png")
    env["FELDWERK_SNAPSHOT"] = snapshot
    if os.path.exists(snapshot):
        os.remove(snapshot)
    done = subprocess.run([os.path.join(native_run, "feldwerk-demo")], cwd=native_run, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=SESSION_TIMEOUT)
    picture = png_rgb.read(snapshot) if os.path.exists(snapshot) else None
    return done.returncode, done.stderr.decode().splitlines(), picture


def page_run(browser, address, settings, typed):
    """The page's state, exit code, messages, canvas and times, after the keys."""
    page = browser.new_page(800, 700)
    try:
        query = urllib.parse.urlencode(settings)
        page.send("Page.navigate", {"url": address + "index.html" + ("?" + query if query else "")})
        page.wait_for("window.feldwerk && window.Module && (window.feldwerk.firstFrameTime !== "
                      "undefined || window.feldwerk.state !== 'running')", SESSION_TIMEOUT)
        for event in key_events.events(typed):
            page.send("Input.dispatchKeyEvent", event)
        tone = None
        if settings.get("clock") == "real" and typed:
            # The keys were typed during the animation, so the page may sound its beeps.
            tone = page.wait_for("window.feldwerk.toneSounding || window.feldwerk.state !== "
                                 "'running' && -1", 5)
        page.wait_for("window.feldwerk.state !== 'running' || window.feldwerk.waitingForKey",
                      SESSION_TIMEOUT)
        state = page.evaluate("[window.feldwerk.state, window.feldwerk.exitCode, "
                              "document.getElementById('status').textContent, "
                              "document.getElementById('messages').textContent, "
                              "window.feldwerk.firstFrameTime, performance.now()]")
        width, height, rgb = page.evaluate(CANVAS_RGB)
        return state, (width, height, base64.b64decode(rgb)), tone
    finally:
        page.close()


def differences(a, b):
    if a[0] != b[0] or a[1] != b[1]:
        return "canvas %dx%d, snapshot %dx%d" % (a[0], a[1], b[0], b[1])
    wrong = sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])
    return "%d pixels differ" % wrong if wrong else ""


def run_session(browser, address, native_run, out, session):
    name, settings, typed, expected = session
    folder = os.path.join(out, name.replace(" ", "-").replace(":", ""))
    os.makedirs(folder, exist_ok=True)
    (state, exit_code, status, messages, first_frame, now), canvas, tone = page_run(
        browser, address, settings, typed)
    problems = []
    unknown = [name for name in settings if name not in SETTINGS]
    if unknown:  # the page refuses it before the program starts: nothing to compare
        if state != "ended" or exit_code != expected or unknown[0] not in messages:
            problems.append("the page is %s with exit code %s and says %r"
                            % (state, exit_code, messages))
        return problems
    code, errors, snapshot = headless_run(native_run, settings, typed, folder)
    want = 3 if expected is None else expected
    if code != want:
        problems.append("the headless program ended with %d, not %d" % (code, want))
    if expected is None:
        if state != "running":
            problems.append("the page %s (exit code %s) instead of waiting" % (state, exit_code))
    elif state != "ended" or exit_code != code:
        problems.append("the page is %s with exit code %s, the headless program ended with %d"
                        % (state, exit_code, code))
    elif ENDINGS.get(code, "") not in status:
        problems.append("the page says %r" % status)
    page_errors = [line for line in messages.splitlines() if line]
    headless_errors = [line for line in errors if "key script exhausted" not in line]
    if page_errors != headless_errors:
        problems.append("the page shows %r, the headless program wrote %r"
                        % (page_errors, headless_errors))
    if snapshot is not None:
        difference = differences(canvas, snapshot)
        if difference:
            problems.append(difference)
            png_rgb.write(os.path.join(folder, "canvas.png"), *canvas)
    if settings.get("clock") == "real" and now - first_frame < 2000:
        problems.append("the program ended %.0f ms after its first picture: the animation "
                        "alone takes 2000" % (now - first_frame))
    if tone is not None and tone != 50:
        problems.append("the animation's tone sounded at %s Hz, not 50" % tone)
    return problems


def measure(browser, address, web_run, runs=5):
    """Bytes transferred for the page (all its files, uncached), the same compressed as a
    web server would send them (gzip), and the median time from navigation to the first
    drawn screen over runs loads."""
    times, size, files = [], 0, []
    for _ in range(runs):
        page = browser.new_page(800, 700)
        try:
            page.send("Network.enable")
            page.send("Network.setCacheDisabled", {"cacheDisabled": True})
            browser.events.clear()
            page.send("Page.navigate", {"url": address + "index.html"})
            times.append(page.wait_for("window.feldwerk && window.feldwerk.firstFrameTime",
                                       SESSION_TIMEOUT))
            page.wait_for("window.feldwerk.waitingForKey", SESSION_TIMEOUT)
            finished = [e["params"] for e in browser.events
                        if e.get("method") == "Network.loadingFinished"]
            size = sum(f["encodedDataLength"] for f in finished)
            urls = {e["params"]["requestId"]: e["params"]["response"]["url"]
                    for e in browser.events if e.get("method") == "Network.responseReceived"}
            files = [urls[f["requestId"]].rsplit("/", 1)[-1] for f in finished
                     if f["requestId"] in urls]
        finally:
            page.close()
    packed = 0
    for name in files:
        with open(os.path.join(web_run, name or "index.html"), "rb") as f:
            packed += len(gzip.compress(f.read(), 9))
    times.sort()
    return size, packed, files, times[len(times) // 2], times


def screenshot(browser, address, path):
    page = browser.new_page(700, 610)
    try:
        page.send("Page.navigate", {"url": address + "index.html?clock=virtual"})
        page.wait_for("window.feldwerk && window.feldwerk.firstFrameTime", SESSION_TIMEOUT)
        for event in key_events.events("123{enter}-2147483647{enter}65535{enter}1.5{enter}"
                                       "-2.5E3{enter}Hallo{enter}"):
            page.send("Input.dispatchKeyEvent", event)
        page.wait_for("window.feldwerk.waitingForKey", SESSION_TIMEOUT)
        time.sleep(0.2)
        shot = page.send("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description="The browser tests of the test program.")
    parser.add_argument("web_run")
    parser.add_argument("native_run")
    parser.add_argument("--out", default=None)
    parser.add_argument("--only", nargs="*", default=None)
    parser.add_argument("--screenshot", default=None)
    parser.add_argument("--measure", action="store_true")
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()
    web_run = os.path.abspath(args.web_run)
    native_run = os.path.abspath(args.native_run)
    out = os.path.abspath(args.out or os.path.join(web_run, "..", "browser-tests"))
    for path in (os.path.join(web_run, "index.html"), os.path.join(native_run, "feldwerk-demo")):
        if not os.path.exists(path):
            sys.exit("browser tests: %s is not built" % path)
    os.makedirs(out, exist_ok=True)

    # A run stopped from outside (timeout, Ctrl-C) still ends the browser it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("browser tests: stopped"))
    server, address = serve.start(web_run)
    browser = devtools.Browser(args.chromium)
    failed = 0
    try:
        browser.send("Browser.getVersion")
        for session in SESSIONS:
            if args.only and session[0] not in args.only:
                continue
            started = time.monotonic()
            try:
                problems = run_session(browser, address, native_run, out, session)
            except (devtools.DevToolsError, subprocess.TimeoutExpired, ValueError) as error:
                problems = [str(error)]
            took = time.monotonic() - started
            if problems:
                failed += 1
                print("FAIL %s (%.1f s): %s" % (session[0], took, "; ".join(problems)), flush=True)
            else:
                print("pass %s (%.1f s)" % (session[0], took), flush=True)
        if args.measure:
            size, packed, files, first, times = measure(browser, address, web_run)
            print("page: %d bytes transferred in %d files (%s), %d gzipped; first screen drawn "
                  "%.0f ms after navigation (median of %s)"
                  % (size, len(files), " ".join(files), packed, first,
                     " ".join("%.0f" % t for t in times)), flush=True)
        if args.screenshot:
            screenshot(browser, address, args.screenshot)
            print("screenshot: " + args.screenshot, flush=True)
    finally:
        browser.close()
        server.shutdown()
    if failed:
        print("browser tests: %d session(s) failed; see %s" % (failed, out), file=sys.stderr)
        sys.exit(1)
    print("browser tests: all sessions passed", file=sys.stderr)


if __name__ == "__main__":
    main()
