#!/usr/bin/env python3
"""The page as a screen reader on Linux reads it: Chromium on a virtual X server with its
accessibility on, the tree read over AT-SPI (at-spi2-core, python3-pyatspi). While the
INTEGER row edits with 12 typed, the field must be a spin button named "INTEGER-Eingabe"
with the bounds -32768 and 32767 and the value 12, and the screen's banner a text of the
page.

Usage: tests/web/screen_reader_test.py WEB-RUN [--chromium PATH]
Runs in a D-Bus session of its own (dbus-run-session) and ends the X server and the
browser it started. Exits non-zero when a check fails.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import devtools  # noqa: E402
import serve  # noqa: E402

TIMEOUT = 60.0
SESSION_MARK = "FELDWERK_SCREEN_READER_SESSION"


class ShownBrowser(devtools.Browser):
    """Chromium with a window (on the virtual X server) and its accessibility on."""
    FLAGS = [f for f in devtools.Browser.FLAGS if f != "--headless"] + [
        "--force-renderer-accessibility", "--ozone-platform=x11", "--window-size=800,700"]


def start_x():
    """An Xvfb of our own; returns its process and display name."""
    read_end, write_end = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp"], pass_fds=(write_end,),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        x.kill()
        sys.exit("screen reader test: Xvfb did not start")
    return x, ":" + number.decode().strip()


def find(node, want, depth=0):
    """The accessibles under node for which want(accessible) holds."""
    found = []
    if node is None or depth > 60:
        return found
    try:
        if want(node):
            found.append(node)
        for i in range(node.childCount):
            found += find(node.getChildAtIndex(i), want, depth + 1)
    except Exception:  # an accessible that went away while read
        pass
    return found


def read_field(timeout):
    """The spin button of the page and whether the banner is a text, as AT-SPI gives
    them; None while Chromium's tree is not there yet."""
    import pyatspi
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        for app in apps:
            if app is None or "chrom" not in (app.name or "").lower():
                continue
            spins = find(app, lambda a: a.getRole() == pyatspi.ROLE_SPIN_BUTTON)
            banner = find(app, lambda a: "Feldwerk Test-Routine" in (a.name or "") or (
                a.getRole() in (pyatspi.ROLE_STATIC, pyatspi.ROLE_TEXT, pyatspi.ROLE_SECTION) and
                "Feldwerk Test-Routine" in text_of(a)))
            if spins:
                spin = spins[0]
                value = spin.queryValue()
                return {"role": spin.getRoleName(), "name": spin.name,
                        "value": value.currentValue, "min": value.minimumValue,
                        "max": value.maximumValue, "text": text_of(spin),
                        "banner": bool(banner)}
        time.sleep(0.5)
    return None


def text_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def main():
    parser = argparse.ArgumentParser(description="The page read over AT-SPI.")
    parser.add_argument("web_run")
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()
    if os.environ.get(SESSION_MARK) != "1":
        env = dict(os.environ, **{SESSION_MARK: "1"})
        # pyatspi is Debian's package, for Debian's Python.
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        sys.exit(subprocess.call(["dbus-run-session", "--", python] + sys.argv, env=env))

    x, display = start_x()
    os.environ["DISPLAY"] = display
    os.environ["ACCESSIBILITY_ENABLED"] = "1"
    os.environ["NO_AT_BRIDGE"] = "0"
    server, address = serve.start(os.path.abspath(args.web_run))
    browser = None
    problems = []
    try:
        browser = ShownBrowser(args.chromium)
        page = browser.new_page(800, 700)
        page.send("Page.navigate", {"url": address + "index.html?clock=virtual"})
        page.wait_for("window.feldwerk && window.feldwerk.waitingForKey", TIMEOUT)
        page.evaluate("document.getElementById('screen-input').focus()")
        page.send("Input.insertText", {"text": "12"})
        page.wait_for("document.getElementById('screen-input').value === '12'", TIMEOUT)
        field = read_field(TIMEOUT)
        if field is None:
            problems.append("AT-SPI shows no spin button of the page")
        else:
            print("screen reader test: %(role)s %(name)r, value %(value)s (%(min)s to %(max)s), "
                  "text %(text)r" % field)
            if "INTEGER-Eingabe" not in field["name"]:
                problems.append("the spin button is named %r" % field["name"])
            if (field["min"], field["max"]) != (-32768, 32767):
                problems.append("its bounds are %s to %s" % (field["min"], field["max"]))
            if field["value"] != 12 and field["text"] != "12":
                problems.append("its value is %s (text %r)" % (field["value"], field["text"]))
            if not field["banner"]:
                problems.append("the banner is no text of the page")
    finally:
        if browser is not None:
            browser.close()
        server.shutdown()
        x.terminate()
        x.wait(timeout=10)
    for problem in problems:
        print("FAIL screen reader test: " + problem)
    if problems:
        sys.exit(1)
    print("screen reader test: passed", file=sys.stderr)


if __name__ == "__main__":
    main()
