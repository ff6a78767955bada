"""A key script (the FELDWERK_KEYS syntax) as the real key events a person's keyboard
would give: DevTools Input.dispatchKeyEvent parameters, a press and a release per key.

Knows the keys the browser tests type: characters, {enter} {esc} {bksp} {tab} {up} {down}
{left} {right} {home} {end} {pgup} {pgdn} {ins} {del} {f1}..{f10} {alt-a}..{alt-z}
{ctrl-break} and {{. Others ({ext:N}, {chr:N}) have no key of their own and are refused.
"""

ALT, CTRL = 1, 2

# name: (KeyboardEvent.key, KeyboardEvent.code, Windows key code, text)
NAMED = {
    "enter": ("Enter", "Enter", 13, "\r"), "esc": ("Escape", "Escape", 27, ""),
    "bksp": ("Backspace", "Backspace", 8, ""), "tab": ("Tab", "Tab", 9, ""),
    "up": ("ArrowUp", "ArrowUp", 38, ""), "down": ("ArrowDown", "ArrowDown", 40, ""),
    "left": ("ArrowLeft", "ArrowLeft", 37, ""), "right": ("ArrowRight", "ArrowRight", 39, ""),
    "home": ("Home", "Home", 36, ""), "end": ("End", "End", 35, ""),
    "pgup": ("PageUp", "PageUp", 33, ""), "pgdn": ("PageDown", "PageDown", 34, ""),
    "ins": ("Insert", "Insert", 45, ""), "del": ("Delete", "Delete", 46, ""),
}
NAMED.update({"f%d" % n: ("F%d" % n, "F%d" % n, 111 + n, "") for n in range(1, 11)})


def _press(key, code, key_code, text="", modifiers=0):
    down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
            "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code,
            "modifiers": modifiers}
    if text:
        down.update(text=text, unmodifiedText=text)
    up = {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": key_code,
          "nativeVirtualKeyCode": key_code, "modifiers": modifiers}
    return [down, up]


def _character(c):
    if c.isascii() and c.isalpha():
        return _press(c, "Key" + c.upper(), ord(c.upper()), c)
    if c.isascii() and c.isdigit():
        return _press(c, "Digit" + c, ord(c), c)
    return _press(c, "", 0, c)


def events(script):
    """The key events of script, in order; ValueError for what has no key."""
    result = []
    i = 0
    while i < len(script):
        if script.startswith("{{", i):
            result += _character("{")
            i += 2
            continue
        if script[i] != "{":
            result += _character(script[i])
            i += 1
            continue
        close = script.find("}", i)
        if close < 0:
            raise ValueError("no closing brace at %d" % i)
        name = script[i + 1:close].lower()
        i = close + 1
        if name in NAMED:
            result += _press(*NAMED[name])
        elif len(name) == 5 and name.startswith("alt-") and "a" <= name[4] <= "z":
            letter = name[4]
            result += _press(letter, "Key" + letter.upper(), ord(letter.upper()), "", ALT)
        elif name == "ctrl-break":
            result += _press("Pause", "Pause", 19, "", CTRL)
        else:
            raise ValueError("no key event for {%s}" % name)
    return result
