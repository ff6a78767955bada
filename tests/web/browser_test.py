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
--measure reports the page's transfer size, the time from navigation to the first drawn
screen, the time from a key to its repaint (median and 90th percentile of 100 keys) and
the largest gap between animation frames of a page that only counts its keys under the
flood the flood session sends; --screenshot keeps a picture of the whole page after the
rows are filled.
Exits non-zero when any check fails; what a failed session left stays in DIR.
"""
import argparse
import base64
import gzip
import json
import os
import signal
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import access_sessions  # noqa: E402
import devtools  # noqa: E402
import key_events  # noqa: E402
import png_rgb  # noqa: E402
import serve  # noqa: E402

SESSION_TIMEOUT = 60.0
ESC_ALL = "{esc}{esc}{esc}{esc}{esc}{esc}x"

# A flood: 20,000 keys that take back each other, then a value and the other rows; a key
# lost or out of place leaves a digit in the first field's value.
FLOOD_KEYS = "5{bksp}" * 10000
FLOOD_TAIL = "7{enter}" + ESC_ALL[1:]
KEY_SCRIPT_100K = "5{bksp}" * 14286 + "7{enter}"  # 100,010 bytes
# An address of 1.27 MB (the key script's braces take three characters each in it), and
# one near the 2 MiB a browser allows; both leave the first row as "7{enter}" does.
KEY_SCRIPT_1_27M = "5{bksp}" * 115400 + "7{enter}"
KEY_SCRIPT_2M = "5{bksp}" * 180000 + "7{enter}"

# name, page settings (the address), typed keys, exit code expected (None: still waits),
# and options: window (width, height) of the tab; flood: the keys are sent as fast as the
# browser takes them, and the page's largest gap between animation frames is reported;
# again: once ended, "Start again" must bring the program up afresh; replay: the page's
# replay link must hold the keys typed, and opening it must give the same canvas;
# headless: the keys the headless program is given in place of the address's (an
# environment value holds at most 128 KiB), which must leave the same screen.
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
    ("a field waiting for its next key", {}, "123{enter}-45", None, {"replay": True}),
    ("the replay link replays the session", {"clock": "virtual"},
     "40000{enter}12{bksp}3{enter}{f1}{left}1.5{enter}{up}Gr\u00fc\u00dfe{enter}x", 0,
     {"replay": True}),
    ("CGA", {"adapter": "cga"}, "7{enter}" + ESC_ALL[5:], 0),
    ("Hercules", {"adapter": "herc"}, "{esc}{esc}8{enter}" + ESC_ALL[15:], 0),
    ("EGA", {"adapter": "ega"}, ESC_ALL, 0),
    ("Ctrl-Break", {}, "12{ctrl-break}", 255),
    ("keys from the address come first", {"keys": "12{enter}"}, "{esc}{esc}{esc}{esc}{esc}x", 0),
    ("no graphics adapter", {"adapter": "none"}, "", 1),
    ("a bad setting", {"clock": "fast"}, "", 2),
    ("a bad key script", {"keys": "{nokey}"}, "", 2),
    ("the real clock: the animation takes its two seconds and beeps", {"clock": "real"},
     ESC_ALL, 0),
    ("a window 600 px wide", {"clock": "virtual"}, "123{enter}" + ESC_ALL[1:], 0,
     {"window": (600, 800)}),
    ("a window 320 px wide", {"clock": "virtual"}, "123{enter}" + ESC_ALL[1:], 0,
     {"window": (320, 640)}),
    ("CGA in a window 320 px wide", {"adapter": "cga", "clock": "virtual"}, ESC_ALL, 0,
     {"window": (320, 640)}),
    ("Start again after the end", {"clock": "virtual"}, ESC_ALL, 0, {"again": True}),
    ("a flood of 20,000 typed keys", {"clock": "virtual"}, FLOOD_KEYS + FLOOD_TAIL, 0,
     {"flood": True}),
    ("a key script of 100 kB in the address", {"keys": KEY_SCRIPT_100K, "clock": "virtual"},
     ESC_ALL[1:], 0, {"flood": True}),
    ("an address of 1.27 MB", {"keys": KEY_SCRIPT_1_27M, "clock": "virtual"}, ESC_ALL[1:], 0,
     {"flood": True, "headless": "7{enter}"}),
    ("an address of 1.98 MB", {"keys": KEY_SCRIPT_2M, "clock": "virtual"}, ESC_ALL[1:], 0,
     {"flood": True, "headless": "7{enter}"}),
    ("Start again after a long address", {"keys": KEY_SCRIPT_100K, "clock": "virtual"},
     ESC_ALL[1:], 0, {"again": True}),
]
# Settings the program never sees, since the page refuses them first: the page's words.
REFUSED = [
    ("character 0 in the key script", {"keys": "Gr\u00fc\0{enter}"},
     "feldwerk: FELDWERK_KEYS: position 5: character 0 cannot be typed (it announces an "
     "extended key)"),
    ("character 0 in a setting", {"adapter": "cga\0"},
     'page: the setting "adapter" holds character 0 at position 4, which no setting can hold'),
    ("an unknown setting in the address", {"adaptor": "cga"},
     'page: unknown setting "adaptor" in the address; known: adapter, keys, clock'),
    ("a setting given twice", [("keys", "12"), ("keys", "{ctrl-break}")],
     'page: the setting "keys" is given more than once in the address; give it once'),
    ("a name that would forge a line or turn the text around",
     {"a\nfeldwerk: fake \u202e\x85\x1b[2J\"\\ü": "1"},
     'page: unknown setting "a\\x0afeldwerk: fake \\xe2\\x80\\xae\\xc2\\x85\\x1b[2J\\"\\\\ü" in '
     'the address; known: adapter, keys, clock'),
    ("a long name, cut", {"x" * 100000: "1"},
     'page: unknown setting "' + "x" * 48 + '"... (100000 bytes) in the address; known: '
     'adapter, keys, clock'),
    # The address a long one became, opened in a tab that does not keep the long one.
    ("a long address's short form in another tab", "#address-in-this-tab",
     "page: this address stands for a long one that only the tab that opened it keeps; "
     "open the long address again"),
]
SETTINGS = {"adapter": "FELDWERK_ADAPTER", "keys": "FELDWERK_KEYS", "clock": "FELDWERK_CLOCK"}
ENDINGS = {0: "ended normally", 1: "graphics could not start", 2: "could not be used",
           255: "Ctrl-Break"}

# After the next animation frame, which draws what the program last showed.
CANVAS_RGB = """(async () => {
  await new Promise((resolve) => requestAnimationFrame(() => resolve()));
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


def page_run(browser, address, settings, typed, options):
    """The page's state, exit code, messages, canvas and times, after the keys."""
    width, height = options.get("window", (800, 700))
    page = browser.new_page(width, height)
    try:
        # settings: the address's names and values, or the rest of the address as it stands.
        query = settings if isinstance(settings, str) else urllib.parse.urlencode(settings)
        if options.get("flood"):
            page.send("Page.enable")
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_GAPS})
        if query and not query.startswith("#"):
            query = "?" + query
        page.send("Page.navigate", {"url": address + "index.html" + query})
        page.wait_for("window.feldwerk && window.Module && (window.feldwerk.firstFrameTime !== "
                      "undefined || window.feldwerk.state !== 'running')", SESSION_TIMEOUT)
        events = key_events.events(typed)
        if options.get("flood"):
            page.wait_for("window.feldwerk.state !== 'running' || window.feldwerk.waitingForKey",
                          SESSION_TIMEOUT)
            page.send_many("Input.dispatchKeyEvent", events, timeout=SESSION_TIMEOUT)
        else:
            for event in events:
                page.send("Input.dispatchKeyEvent", event)
        tone = None
        if not isinstance(settings, str) and dict(settings).get("clock") == "real" and typed:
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
        seen = page.evaluate(PAGE_LAYOUT)
        seen["keys"] = len([e for e in events if e["type"] != "keyUp"])
        if options.get("flood"):
            seen["largest gap"], seen["gap from start"] = page.evaluate(
                "[window.feldwerkFrames.largest, window.feldwerkFrames.fromStart]")
        if options.get("replay"):
            # The page makes the link anew at most five times a second.
            try:
                page.wait_for("(() => { const link = document.getElementById('replay'); "
                              "return !link.hidden && new URL(link.href).searchParams"
                              ".get('keys') === %s; })()" % json.dumps(typed), 5)
            except devtools.DevToolsError:
                pass  # told below, with what the link holds
            seen["replay"] = page.evaluate("[!document.getElementById('replay').hidden, "
                                           "document.getElementById('replay').href]")
        if options.get("again") and state[0] == "ended" and seen["again"]:
            page.evaluate("document.getElementById('again').click()")
            time.sleep(0.2)
            page.wait_for("window.feldwerk && (window.feldwerk.waitingForKey || "
                          "window.feldwerk.state !== 'running')", SESSION_TIMEOUT)
            seen["started again"] = page.evaluate(
                "window.feldwerk.waitingForKey && "
                "document.getElementById('messages').textContent === ''")
            seen["address again"] = page.evaluate("window.location.href")
        return state, (width, height, base64.b64decode(rgb)), tone, seen
    finally:
        page.close()


# Where the canvas lies in the page, and what the page shows besides it.
PAGE_LAYOUT = """(() => {
  const box = document.getElementById('screen').getBoundingClientRect();
  const page = document.documentElement;
  return {left: box.left, top: box.top, right: box.right, bottom: box.bottom,
          width: box.width, height: box.height, pageWidth: page.clientWidth,
          pageHeight: window.innerHeight, scrollWidth: page.scrollWidth,
          again: !document.getElementById('again').hidden,
          keysTaken: window.feldwerk.keysTaken};
})()"""


def replay_problems(browser, seen, typed, canvas, folder):
    """The replay link holds the keys typed; the page it opens ends as the session did, with
    the same canvas."""
    shown, link = seen["replay"]
    if not shown:
        return ["the page shows no replay link"]
    keys = urllib.parse.parse_qs(urllib.parse.urlsplit(link).query).get("keys", [""])[0]
    if keys != typed:
        return ["the replay link holds the keys %r, typed were %r" % (keys, typed)]
    page = browser.new_page(800, 700)
    try:
        page.send("Page.navigate", {"url": link})
        page.wait_for("window.feldwerk && window.feldwerk.state !== 'running' || "
                      "window.feldwerk && window.feldwerk.waitingForKey", SESSION_TIMEOUT)
        width, height, rgb = page.evaluate(CANVAS_RGB)
    finally:
        page.close()
    replayed = (width, height, base64.b64decode(rgb))
    difference = differences(replayed, canvas)
    if difference:
        png_rgb.write(os.path.join(folder, "replayed.png"), *replayed)
        return ["the replayed page's canvas: " + difference]
    return []


def layout_problems(seen, options):
    problems = []
    if "window" in options:
        if (seen["left"] < 0 or seen["top"] < 0 or seen["right"] > seen["pageWidth"] + 0.5
                or seen["bottom"] > seen["pageHeight"] + 0.5):
            problems.append("the canvas lies at %(left).1f,%(top).1f to %(right).1f,%(bottom).1f "
                            "in a page of %(pageWidth)d x %(pageHeight)d" % seen)
        if abs(seen["width"] * 3 - seen["height"] * 4) > 4:
            problems.append("the canvas is %(width).1f x %(height).1f, not 4:3" % seen)
        if seen["scrollWidth"] > seen["pageWidth"]:
            problems.append("the page is %(scrollWidth)d px wide in a window of %(pageWidth)d"
                            % seen)
    return problems


def differences(a, b):
    if a[0] != b[0] or a[1] != b[1]:
        return "canvas %dx%d, snapshot %dx%d" % (a[0], a[1], b[0], b[1])
    wrong = sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])
    return "%d pixels differ" % wrong if wrong else ""


def run_refused(browser, address, refused):
    """The page refuses the settings before the program starts: nothing to compare but
    its words and the exit code of a bad setting."""
    name, settings, words = refused
    (state, exit_code, status, messages, _, _), _, _, seen = page_run(
        browser, address, settings, "", {})
    if state != "ended" or exit_code != 2 or messages.splitlines() != [words]:
        return ["the page is %s with exit code %s and says %r" % (state, exit_code, messages)]
    if not seen["again"]:
        return ["the page shows no \"Start again\" after the end"]
    return []


def run_file_page(browser, web_run):
    """The page opened as a file says how to open it instead."""
    page = browser.new_page(800, 700)
    try:
        page.send("Page.navigate", {"url": "file://" + os.path.join(web_run, "index.html")})
        page.wait_for("window.feldwerk && window.feldwerk.state !== 'running'", SESSION_TIMEOUT)
        state, status = page.evaluate("[window.feldwerk.state, "
                                      "document.getElementById('status').textContent]")
    finally:
        page.close()
    if state != "failed" or "scripts/web" not in status:
        return ["the page opened as a file is %s and says %r" % (state, status)]
    return []


def run_session(browser, address, native_run, out, session):
    name, settings, typed, expected = session[:4]
    options = session[4] if len(session) > 4 else {}
    folder = os.path.join(out, name.replace(" ", "-").replace(":", "").replace(",", ""))
    os.makedirs(folder, exist_ok=True)
    (state, exit_code, status, messages, first_frame, now), canvas, tone, seen = page_run(
        browser, address, settings, typed, options)
    problems = layout_problems(seen, options)
    if seen["keysTaken"] != seen["keys"] and state == "ended" and exit_code == 0:
        problems.append("the program took %d of the %d keys typed"
                        % (seen["keysTaken"], seen["keys"]))
    if seen["again"] != (state != "running"):
        problems.append("\"Start again\" is %s while the page is %s"
                        % ("shown" if seen["again"] else "hidden", state))
    if options.get("again") and not seen.get("started again"):
        problems.append("\"Start again\" did not bring the program up afresh")
    if options.get("again") and len(urllib.parse.urlencode(settings)) > 65536:
        if "#address-in-this-tab" not in seen.get("address again", ""):
            problems.append("the long address was not kept in the tab: the page reloaded %.80s"
                            % seen.get("address again", ""))
    if options.get("replay"):
        problems += replay_problems(browser, seen, typed, canvas, folder)
    headless_settings = dict(settings)
    if "headless" in options:
        headless_settings["keys"] = options["headless"]
    code, errors, snapshot = headless_run(native_run, headless_settings, typed, folder)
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
    if "largest gap" in seen:
        print("  %s: largest gap between animation frames %.0f ms (%.0f ms from the page's "
              "first frame on)" % (name, seen["largest gap"], seen["gap from start"]), flush=True)
    return problems


def run_access(browser, address, native_run, out, session):
    """A session of a phone or a screen reader (access_sessions.py): its own checks, and
    the canvas against the headless snapshot of the keys that typing the same gives."""
    name, run, keys = session
    folder = os.path.join(out, name.replace(" ", "-").replace("'", ""))
    os.makedirs(folder, exist_ok=True)
    problems, canvas, _ = run(browser, address)
    code, _, snapshot = headless_run(native_run, {}, keys, folder)
    if code != 0:
        problems.append("the headless program ended with %d, not 0" % code)
    if snapshot is not None:
        difference = differences(canvas, snapshot)
        if difference:
            problems.append(difference)
            png_rgb.write(os.path.join(folder, "canvas.png"), *canvas)
    return problems


def run_looks(browser, address, out):
    folder = os.path.join(out, "looks")
    os.makedirs(folder, exist_ok=True)
    return access_sessions.looks(browser, address, folder)


def measure(browser, address, web_run, runs=5, throttling=1):
    """Bytes transferred for the page (all its files, uncached), the same compressed as a
    web server would send them (gzip), and the median time from navigation to the first
    drawn screen over runs loads (with the CPU slowed down throttling times)."""
    times, size, files = [], 0, []
    for _ in range(runs):
        page = browser.new_page(800, 700)
        try:
            if throttling != 1:
                page.send("Emulation.setCPUThrottlingRate", {"rate": throttling})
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


# The page's frames as the page sees them: the largest gap between two animation frames
# from the first drawn screen on (window.feldwerkFrames.largest, in ms), and from the
# page's first frame once its script ran (fromStart: the program's start and its reading
# of the address's keys included).
FRAME_GAPS = """(() => {
  const frames = window.feldwerkFrames = {last: 0, largest: 0, count: 0, first: 0, fromStart: 0};
  function frame() {
    const now = performance.now();
    if (frames.first !== 0) frames.fromStart = Math.max(frames.fromStart, now - frames.first);
    if (window.feldwerk) frames.first = now;
    if (frames.last === 0 && window.feldwerk && window.feldwerk.firstFrameTime !== undefined) {
      frames.last = window.feldwerk.firstFrameTime;
    }
    if (frames.last !== 0) {
      frames.largest = Math.max(frames.largest, now - frames.last);
      frames.last = now;
      frames.count++;
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})()"""

# From a key's event (its timeStamp) to the animation frame whose canvas shows what the
# key changed in the first field: arm() before the key, then await the promise. The
# canvas is read after the frame's callbacks (a message posted from the probe's own), so
# that a picture the page draws in the same frame counts for that frame.
KEY_PROBE = """(() => {
  const probe = window.feldwerkKeyProbe = {};
  const canvas = document.getElementById('screen');
  const field = () => {
    const d = canvas.getContext('2d').getImageData(144, 56, 64, 14).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return s;
  };
  const afterFrame = new MessageChannel();
  window.addEventListener('keydown', (event) => { probe.keyTime = event.timeStamp; }, true);
  probe.arm = () => {
    probe.before = field();
    probe.keyTime = undefined;
    probe.shown = new Promise((resolve) => {
      const frame = () => {
        const frameTime = performance.now();
        afterFrame.port1.onmessage = () => {
          if (probe.keyTime !== undefined && field() !== probe.before) {
            resolve(frameTime - probe.keyTime);
          } else {
            requestAnimationFrame(frame);
          }
        };
        afterFrame.port2.postMessage(0);
      };
      requestAnimationFrame(frame);
    });
  };
})()"""


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure_keys(browser, address, keys=100):
    """Milliseconds from a key event to the animation frame that shows its effect in the
    first field, for keys alternately a digit and Backspace (each changes the field), sent
    one at a time at moments spread over the frame; the median and the 90th percentile."""
    page = browser.new_page(800, 700)
    try:
        page.send("Page.navigate", {"url": address + "index.html?clock=virtual"})
        page.wait_for("window.feldwerk && window.feldwerk.waitingForKey", SESSION_TIMEOUT)
        page.evaluate(KEY_PROBE)
        times = []
        for n in range(keys):
            page.evaluate("window.feldwerkKeyProbe.arm()")
            for event in key_events.events("1" if n % 2 == 0 else "{bksp}"):
                page.send("Input.dispatchKeyEvent", event)
            times.append(page.evaluate("window.feldwerkKeyProbe.shown"))
            time.sleep(0.005 + 0.0017 * (n % 10))  # lands each key at another time of the frame
    finally:
        page.close()
    return percentile(times, 0.5), percentile(times, 0.9)


def flood_reference(browser):
    """The largest gap between animation frames of a page that only counts its keys, under
    the flood the flood session sends: what the browser itself leaves of its frames."""
    page = browser.new_page(800, 700)
    try:
        page.send("Page.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_GAPS})
        page.send("Page.navigate", {"url": "data:text/html,<canvas id=screen></canvas><script>"
                  "window.feldwerk={firstFrameTime:performance.now(),keys:0};"
                  "addEventListener('keydown',e=>{feldwerk.keys++;e.preventDefault()},true)"
                  "</script>"})
        page.wait_for("window.feldwerkFrames && window.feldwerkFrames.count > 10", SESSION_TIMEOUT)
        events = key_events.events(FLOOD_KEYS)
        page.send_many("Input.dispatchKeyEvent", events, timeout=SESSION_TIMEOUT)
        page.wait_for("window.feldwerk.keys === %d" % (len(events) // 2), SESSION_TIMEOUT)
        time.sleep(0.1)
        return page.evaluate("window.feldwerkFrames.largest")
    finally:
        page.close()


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
        height = page.evaluate("document.documentElement.scrollHeight")
        shot = page.send("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": 700, "height": height, "scale": 1}})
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
        runs = [(session, run_session, (browser, address, native_run, out, session))
                for session in SESSIONS]
        runs += [(refused, run_refused, (browser, address, refused)) for refused in REFUSED]
        runs += [(session, run_access, (browser, address, native_run, out, session))
                 for session in access_sessions.SESSIONS]
        runs += [(("the input over the field at every size",), run_looks, (browser, address, out))]
        runs.append((("the page opened as a file",), run_file_page, (browser, web_run)))
        for session, run, arguments in runs:
            if args.only and session[0] not in args.only:
                continue
            started = time.monotonic()
            try:
                problems = run(*arguments)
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
            _, _, _, slow, slow_times = measure(browser, address, web_run, throttling=4)
            print("first screen drawn %.0f ms after navigation with the CPU 4 times slower "
                  "(median of %s)" % (slow, " ".join("%.0f" % t for t in slow_times)), flush=True)
            print("a page that only counts its keys, under the flood of 20,000 typed keys: "
                  "largest gap between animation frames %.0f ms" % flood_reference(browser),
                  flush=True)
            median, p90 = measure_keys(browser, address)
            print("key to its repaint on the canvas: median %.1f ms, 90th percentile %.1f ms "
                  "(100 keys)" % (median, p90), flush=True)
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
