"""The page for people without a keyboard and for screen readers: sessions of the browser
tests (browser_test.py runs them) on an emulated phone, through text input, a
composition, a paste and the on-screen keys, and through the accessibility tree.

Each session types through the page as a phone or a screen reader user would, and then,
as the key sessions do, compares the canvas with the headless program's snapshot of the
same keys: what reaches the program is exactly what typing the keys gives.
"""
import base64
import time

import devtools
import key_events

TIMEOUT = 60.0
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
ROW_LABELS = ["INTEGER-Eingabe", "INTEGER-Ausgabe", "LONGINT-Eingabe", "LONGINT-Ausgabe",
              "WORD-Eingabe", "WORD-Ausgabe", "Fixkom.-Eingabe", "Fixkom.-Ausgabe",
              "Float.-Eingabe", "Float.-Ausgabe", "STRING-Eingabe", "STRING-Ausgabe", "Status"]


class Phone:
    """A page on an emulated phone: touch, device pixel ratio 3, 390 x 844."""

    def __init__(self, browser, address, query="clock=virtual", metrics=PHONE):
        self.page = browser.new_page(metrics["width"], metrics["height"])
        self.page.send("Emulation.setDeviceMetricsOverride", metrics)
        self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True,
                                                             "maxTouchPoints": 5})
        self.page.send("Page.navigate", {"url": address + "index.html?" + query})
        self.page.wait_for("window.feldwerk && window.feldwerk.waitingForKey", TIMEOUT)

    def close(self):
        self.page.close()

    def rest(self):
        """Waits until the program has taken every key and waits for the next."""
        self.page.wait_for("window.feldwerk.state !== 'running' || "
                           "(window.feldwerk.waitingForKey && "
                           "document.getElementById('screen-input') !== null)", TIMEOUT)
        # The layer and the live region follow at the next frame.
        self.page.evaluate("new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))")

    def tap(self, selector):
        box = self.page.evaluate("(() => { const r = document.querySelector(%r)"
                                 ".getBoundingClientRect(); return [r.left + r.width / 2, "
                                 "r.top + r.height / 2]; })()" % selector)
        self.page.send("Input.dispatchTouchEvent", {"type": "touchStart",
                                                    "touchPoints": [{"x": box[0], "y": box[1]}]})
        self.page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def insert(self, text):
        """Text as a soft keyboard types it: no key events."""
        self.page.send("Input.insertText", {"text": text})

    def active(self):
        return self.page.evaluate("document.activeElement && document.activeElement.id")

    def canvas(self):
        return canvas_of(self.page)


def canvas_of(page):
    import browser_test  # the one reader of the canvas
    width, height, rgb = page.evaluate(browser_test.CANVAS_RGB)
    return width, height, base64.b64decode(rgb)


def ax_nodes(page):
    """The page's accessibility tree: (role, name, value, properties) of every node that
    is not ignored."""
    page.send("Accessibility.enable")
    nodes = []
    for node in page.send("Accessibility.getFullAXTree")["nodes"]:
        if node.get("ignored"):
            continue
        properties = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        nodes.append((node.get("role", {}).get("value"), node.get("name", {}).get("value", ""),
                      node.get("value", {}).get("value"), properties))
    return nodes


def said(page):
    return page.evaluate("document.getElementById('screen-said').textContent")


def soft_keyboard(browser, address):
    """Rows typed as a soft keyboard types (Input.insertText alone, a line break for
    Enter) after a tap on the screen."""
    phone = Phone(browser, address)
    try:
        phone.tap("#screen")
        problems = []
        if phone.active() != "screen-input":
            problems.append("after a tap on the screen the focus is on %r, not the text input"
                            % phone.active())
        for text in ["123\n", "-2147483647\n", "65535\n", "1.5\n", "-2.5E3\n", "Hallo\n", "x"]:
            phone.insert(text)
            phone.rest()
        return problems, phone.canvas(), ""
    finally:
        phone.close()


SOFT_KEYS = "123{enter}-2147483647{enter}65535{enter}1.5{enter}-2.5E3{enter}Hallo{enter}x"


def composition(browser, address):
    """An input method's composition in the text row: ö arrives once, when it is
    finished."""
    phone = Phone(browser, address)
    try:
        phone.tap("#screen")
        for _ in range(5):
            phone.tap(".feldwerk-keys button[aria-label='Escape']")
            phone.rest()
        phone.page.send("Input.imeSetComposition", {"text": "o", "selectionStart": 1,
                                                    "selectionEnd": 1})
        phone.page.send("Input.imeSetComposition", {"text": "\u00f6", "selectionStart": 1,
                                                    "selectionEnd": 1})
        phone.rest()
        phone.insert("\u00f6")
        phone.rest()
        phone.insert("\n")
        phone.rest()
        phone.insert("x")
        phone.rest()
        return [], phone.canvas(), ""
    finally:
        phone.close()


COMPOSITION_KEYS = "{esc}{esc}{esc}{esc}{esc}\u00f6{enter}x"

PASTE = """(() => {
  const data = new DataTransfer();
  data.setData('text/plain', %r);
  const event = new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                             cancelable: true});
  document.activeElement.dispatchEvent(event);
  return event.defaultPrevented;
})()"""


def paste(browser, address):
    """A paste of "4711" into the INTEGER row types 4711; one of "12\\r\\n" into the next
    types 12 and does not confirm it."""
    page = browser.new_page(800, 700)
    try:
        page.send("Page.navigate", {"url": address + "index.html?clock=virtual"})
        page.wait_for("window.feldwerk && window.feldwerk.waitingForKey", TIMEOUT)
        problems = []
        # Ctrl+V is the browser's paste, no key of its own (headless, its clipboard is empty).
        for event in key_events._press("v", "KeyV", 86, "", key_events.CTRL):
            page.send("Input.dispatchKeyEvent", event)
        if not page.evaluate(PASTE % "4711"):
            problems.append("the page left the paste to the browser")
        for event in key_events.events("{enter}"):
            page.send("Input.dispatchKeyEvent", event)
        page.wait_for("window.feldwerk.keysTaken === 5 && window.feldwerk.waitingForKey",
                      TIMEOUT)
        page.evaluate(PASTE % "12\r\n")
        for event in key_events.events("{esc}{esc}{esc}{esc}{esc}x"):
            page.send("Input.dispatchKeyEvent", event)
        page.wait_for("window.feldwerk.state !== 'running'", TIMEOUT)
        return problems, canvas_of(page), ""
    finally:
        page.close()


PASTE_KEYS = "4711{enter}12{esc}{esc}{esc}{esc}{esc}x"


def on_screen_keys(browser, address):
    """The row of keys under the screen: Enter, a cursor key, Esc, Backspace."""
    phone = Phone(browser, address)
    try:
        problems = []
        if phone.page.evaluate("document.querySelector('.feldwerk-keys').hidden"):
            problems.append("a touch screen shows no on-screen keys")
        small = phone.page.evaluate("Array.from(document.querySelectorAll('.feldwerk-keys "
                                    "button')).filter(b => b.offsetWidth < 44 || "
                                    "b.offsetHeight < 44).map(b => b.textContent)")
        if small:
            problems.append("on-screen keys smaller than a finger: %s" % small)
        phone.tap("#screen")
        phone.insert("56")
        for label in ["Backspace", "Enter", "Cursor down", "Escape", "Cursor up", "Cursor left",
                      "Cursor right"]:
            phone.tap(".feldwerk-keys button[aria-label='%s']" % label)
            phone.rest()
        if phone.active() != "screen-input":
            problems.append("a tap on a key took the focus from the text input to %r"
                            % phone.active())
        phone.tap(".feldwerk-keys button[aria-label='Enter']")
        phone.rest()
        return problems, phone.canvas(), ""
    finally:
        phone.close()


ON_SCREEN_KEYS = "56{bksp}{enter}{down}{esc}{up}{left}{right}{enter}"


def screen_reader(browser, address):
    """The accessibility tree while the rows are used: the field a spin button named by
    its label, with its bounds and the typed text; the screen's texts; the live region."""
    phone = Phone(browser, address)
    page = phone.page
    problems = []

    def expect(what, ok):
        if not ok:
            problems.append(what)

    try:
        phone.tap("#screen")
        phone.insert("12")
        phone.rest()
        nodes = ax_nodes(page)
        spin = [n for n in nodes if n[0] == "spinbutton"]
        expect("no spin button while the INTEGER row edits: %s" % [n[:2] for n in nodes],
               len(spin) == 1)
        if spin:
            role, name, value, props = spin[0]
            expect("the spin button is named %r" % name, "INTEGER-Eingabe" in name)
            expect("the spin button's bounds are %s to %s" % (props.get("valuemin"),
                                                               props.get("valuemax")),
                   props.get("valuemin") == -32768 and props.get("valuemax") == 32767)
            expect("the spin button's value is %r" % value, str(value) == "12")
            expect("the spin button has not the focus", props.get("focused"))
        texts = [n[1] for n in nodes if n[0] == "StaticText"]
        expect("the banner is not in the tree", any("Feldwerk Test-Routine" in t for t in texts))
        expect("the label is not in the tree", "INTEGER-Eingabe" in texts)
        live = [n for n in nodes if n[3].get("live") == "polite"]
        expect("no polite live region", len(live) >= 1)

        phone.insert("\n")
        phone.rest()
        expect("after Enter the live region says %r" % said(page),
               "INTEGER-Eingabe: 12 taken." in said(page))
        text_box = [n for n in ax_nodes(page) if n[0] == "spinbutton"]
        # The tree keeps bounds as floats of 32 bits: -2147483647 reads -2147483648 there.
        expect("the LONGINT row is no spin button named by its label: %s" % text_box,
               text_box and "LONGINT-Eingabe" in text_box[0][1] and
               abs(text_box[0][3].get("valuemin") + 2147483647) <= 1 and
               page.evaluate("document.getElementById('screen-input')"
                             ".getAttribute('aria-valuemin')") == "-2147483647")
        phone.insert("99999999999\n")
        phone.rest()
        expect("after 99999999999 the live region says %r" % said(page),
               "too large: at most 2147483647" in said(page))
        for text in ["\n", "1.5"]:
            phone.insert(text)
            phone.rest()
        boxes = [n for n in ax_nodes(page) if n[0] == "textbox" and "Fixkom" in n[1]]
        expect("the fixed-point row is no text box named by its label with its value",
               boxes and boxes[0][2] == "1.5")
        phone.tap(".feldwerk-keys button[aria-label='Escape']")
        phone.rest()
        expect("after Esc the live region says %r" % said(page), "left with Esc" in said(page))
        for _ in range(2):
            phone.tap(".feldwerk-keys button[aria-label='Cursor down']")
            phone.rest()
        texts = [n[1] for n in ax_nodes(page) if n[0] == "StaticText"]
        missing = [label for label in ROW_LABELS if label not in [t.strip() for t in texts]]
        expect("row labels not in the tree: %s" % missing, not missing)
        phone.insert("x")
        phone.rest()
        page.wait_for("window.feldwerk.state === 'ended'", TIMEOUT)
        phone.rest()
        expect("at the end the live region says %r" % said(page),
               "ended normally (exit code 0)" in said(page))
        return problems, phone.canvas(), ""
    finally:
        phone.close()


SCREEN_READER_KEYS = "12{enter}99999999999{enter}{enter}1.5{esc}{down}{down}x"

# Sizes of page (CSS px) and device pixel ratios at which the input must lie over the
# field and show nothing of its own.
# Phones upright and on their side, a tablet, desktops.
LOOKS = [(320, 640, 1, True), (390, 844, 3, True), (390, 844, 2, True), (844, 390, 3, True),
         (768, 1024, 1.5, True), (600, 800, 1.25, False), (1400, 1000, 2, False),
         (1400, 1000, 1, False)]

# The canvas and the input, and the room the canvas has: the width of the page's main
# part and the height above the key row.
INPUT_OVER_FIELD = """(() => {
  const canvas = document.getElementById('screen').getBoundingClientRect();
  const input = document.getElementById('screen-input').getBoundingClientRect();
  const keys = document.querySelector('.feldwerk-keys');
  const main = document.querySelector('main');
  const across = main.clientWidth - 16;
  const down = window.innerHeight - canvas.top - 8 - (keys.hidden ? 0 : keys.offsetHeight);
  return [canvas.left, canvas.top, canvas.width, canvas.height,
          input.left, input.top, input.width, input.height, Math.min(across, down * 4 / 3)];
})()"""


def still_shot(page, tries=5):
    """A screenshot of the page once two in a row are the same (a busy host may catch the
    page between frames)."""
    last = page.send("Page.captureScreenshot", {"format": "png"})["data"]
    for _ in range(tries):
        page.evaluate("new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))")
        shot = page.send("Page.captureScreenshot", {"format": "png"})["data"]
        if shot == last:
            break
        last = shot
    return last


def looks(browser, address, out):
    """At each size and device pixel ratio: the screen fills the width where a whole
    factor would leave more than a tenth unused; the input lies over the INTEGER row's
    bar (x 144 to 200, y 56 to 64 of the 640 x 480 screen) and a screenshot with it
    equals one without it."""
    problems = []
    for width, height, ratio, mobile in LOOKS:
        phone = Phone(browser, address, metrics={"width": width, "height": height,
                                                 "deviceScaleFactor": ratio, "mobile": mobile})
        try:
            phone.tap("#screen")
            phone.insert("123")
            phone.rest()
            c = phone.page.evaluate(INPUT_OVER_FIELD)
            sx, sy = c[2] / 640, c[3] / 480
            want = [c[0] + 144 * sx, c[1] + 56 * sy, 57 * sx, 9 * sy]
            if any(abs(a - b) > 1 for a, b in zip(c[4:], want)):
                problems.append("%dx%d at %s: the input lies at %s, the field at %s"
                                % (width, height, ratio, c[4:], want))
            room = c[8]
            device = c[2] * ratio / 640
            whole = abs(device - round(device)) < 0.01
            if not (abs(c[2] - room) < 2 or (whole and c[2] >= 0.9 * room - 1)):
                problems.append("%dx%d at %s: the screen is %.0f px wide (%.2f device pixels "
                                "a pixel) in a room of %.0f" % (width, height, ratio, c[2],
                                                                device, room))
            shot = still_shot(phone.page)
            phone.page.evaluate("document.getElementById('screen-input').style.visibility = "
                                "'hidden'")
            bare = still_shot(phone.page)
            if shot != bare:
                problems.append("%dx%d at %s: the input shows something of its own"
                                % (width, height, ratio))
                if out:
                    with open("%s/page-%dx%d-at-%s-without.png" % (out, width, height, ratio),
                              "wb") as f:
                        f.write(base64.b64decode(bare))
            if out:
                with open("%s/page-%dx%d-at-%s.png" % (out, width, height, ratio), "wb") as f:
                    f.write(base64.b64decode(shot))
        finally:
            phone.close()
    return problems


# name, session, the keys that typing the same gives (for the headless snapshot)
SESSIONS = [
    ("a phone types with its soft keyboard", soft_keyboard, SOFT_KEYS),
    ("an input method's composition types once", composition, COMPOSITION_KEYS),
    ("a paste types its text", paste, PASTE_KEYS),
    ("the on-screen keys type their keys", on_screen_keys, ON_SCREEN_KEYS),
    ("a screen reader finds the fields, the texts and the results", screen_reader,
     SCREEN_READER_KEYS),
]
