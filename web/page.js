// The page side of a feldwerk program in the browser: the settings from the page's
// address, the program's status for a person (the status line) and for a test driver
// (window.feldwerk), and what the program writes to standard error.
//
//   ?adapter=cga&keys=...&clock=virtual  become FELDWERK_ADAPTER, FELDWERK_KEYS and
//   FELDWERK_CLOCK; the program checks them as it checks its environment, with the same
//   messages and exit code. Another name in the address is refused before the program
//   starts (exit code 2), so a misspelt setting is not silently ignored. So is a value that
//   holds character 0 (%00): the program's environment ends a value there, which would cut
//   it short without a word; for keys the page refuses it as the key script reader refuses
//   any character that cannot be typed, with its position (in bytes, counted from 1).
//
//   The program's end is said in the screen's live region too (for a screen reader).
//
//   A name given twice (keys=12&keys={ctrl-break}) is refused too, naming it, rather than
//   taking one of the two. A message that quotes what the address holds quotes it as the
//   program quotes paths: control characters, C1 and bidi controls as \xNN of their UTF-8
//   bytes, and a long text cut to its start with its length in bytes.
//
//   A long address (over 64 KiB: a key script of up to 2 MiB) is moved, once read, into
//   the tab's session storage, and the address becomes index.html#address-in-this-tab:
//   the browser's own work on a long address (its history, its address bar) held the
//   page's frames back for 250 ms and more at a time with one of 1.27 MB.
//   A reload or "Start again" in the same tab reads the kept address again; in another tab
//   that short address says where the long one went.
//
//   The "Start again" button, shown once the program has ended, loads the page afresh with
//   the same address. The replay link beside it (from the first key the program reads on)
//   is the address that replays the session: keys= with every key read; "Copy" copies it.
//
//   Opened as a file (file://), the browser does not let the page load its program; the
//   status line says so and how to serve it (scripts/web).
//
//   window.feldwerk = { state, exitCode, waitingForKey, firstFrameTime, toneSounding,
//   keysTaken }: state is "running" until the program ends, then "ended" with exitCode 0,
//   1, 2, 3 or 255; "failed" (exitCode null) when it stopped on an error of its own or did
//   not load. keysTaken counts the page's key events that the program took.
'use strict';

(function() {
  var settingNames = {adapter: 'FELDWERK_ADAPTER', keys: 'FELDWERK_KEYS', clock: 'FELDWERK_CLOCK'};
  var endings = {
    0: 'The program ended normally (exit code 0).',
    1: 'The graphics could not start (exit code 1).',
    2: 'A setting or the key script could not be used (exit code 2).',
    3: 'The key script ran out (exit code 3).',
    255: 'The program was ended with Ctrl-Break (exit code 255).'
  };

  var statusLine = document.getElementById('status');
  var messages = document.getElementById('messages');
  var again = document.getElementById('again');
  var status = {state: 'running', exitCode: null};

  window.feldwerk = {
    get state() { return status.state; },
    get exitCode() { return status.exitCode; },
    get waitingForKey() { return status.state === 'running' && !!Module['waitingForKey']; },
    get firstFrameTime() { return Module['firstFrameTime']; },
    get toneSounding() { return Module['toneSounding'] || 0; },
    get keysTaken() { return Module['keysTaken'] || 0; }
  };

  // --- The address's texts in messages ---

  var longestQuoted = 48;  // characters; a longer text is cut to these and its length given

  // Whether the character at code point c is shown as the bytes of its UTF-8: controls,
  // DEL, C1 controls, the bidi controls (which would turn the message's text around) and
  // lone surrogates (which have no UTF-8).
  function escaped(c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c === 0x61c || c === 0x200e || c === 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||
           (c >= 0xd800 && c <= 0xdfff);
  }

  // text in double quotes, as the program quotes paths in its messages.
  function quoted(text) {
    var characters = Array.from(text);
    var cut = characters.length > longestQuoted;
    var out = '"';
    characters.slice(0, cut ? longestQuoted : characters.length).forEach(function(ch) {
      var c = ch.codePointAt(0);
      if (ch === '"' || ch === '\\') {
        out += '\\' + ch;
      } else if (escaped(c)) {
        var bytes = c >= 0xd800 && c <= 0xdfff ?
            [0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63)] :
            Array.from(new TextEncoder().encode(ch));
        bytes.forEach(function(b) { out += '\\x' + (b < 16 ? '0' : '') + b.toString(16); });
      } else {
        out += ch;
      }
    });
    out += '"';
    if (cut) out += '... (' + new TextEncoder().encode(text).length + ' bytes)';
    return out;
  }

  function say(text) { statusLine.textContent = text; }
  function tell(line) { messages.textContent += line + '\n'; }
  function end(state, code, words) {
    if (status.state !== 'running') return;
    status.state = state;
    status.exitCode = code;
    statusLine.className = 'ended';
    say(words);
    announce(words);
    if (again) again.hidden = false;
  }

  // The program's end, said in the screen's live region as well (the canvas display's,
  // canvas_library.js), after what it said about the last field.
  function announce(words) {
    if (typeof Module !== 'undefined' && Module['feldwerkSay']) Module['feldwerkSay'](words);
  }

  if (again) {
    again.addEventListener('click', function() { window.location.reload(); });
  }
  var showReplayLink = replayLink(document.getElementById('replay'),
                                  document.getElementById('copy-replay'));

  // The replay link: the page's address with keys= holding every key the program has read
  // (the canvas display hands them over as a key script), so that opening it replays the
  // session. Shown beside "Start again" from the first key on, while the program runs and
  // after; the button beside it copies it. Returns what takes the session's keys. The
  // address is made at most five times a second: a flood of keys, or a long key script,
  // would otherwise make it anew, as long as the whole session, for every key.
  function replayLink(link, copy) {
    if (!link || !copy) return function() {};
    var keys = '';
    var shown = null;
    var timer = null;
    function update() {
      timer = null;
      if (keys === shown) return;
      shown = keys;
      timer = setTimeout(update, 200);  // the next change waits for it
      var address = new URL(window.location.href);
      address.searchParams.set('keys', keys);
      address.hash = '';
      link.href = address.href;
      link.hidden = copy.hidden = keys === '';
      copy.textContent = 'Copy';
    }
    copy.addEventListener('click', function() {
      if (timer !== null) clearTimeout(timer);
      update();
      navigator.clipboard.writeText(link.href).then(function() {
        copy.textContent = 'Copied';
      }, function() {
        copy.textContent = 'Copy it from the link';
      });
    });
    return function(sessionKeys) {
      keys = sessionKeys;
      if (timer === null) update();
    };
  }

  // text as its UTF-8 bytes, one character each: the runtime writes an environment value
  // one character a byte, so "ü" would otherwise reach the program as the byte FC.
  function utf8Bytes(text) {
    var bytes = new TextEncoder().encode(text);
    var result = '';
    for (var i = 0; i < bytes.length; ++i) result += String.fromCharCode(bytes[i]);
    return result;
  }

  // Where character 0 stands in value, in bytes of UTF-8 counted from 1 (0: nowhere).
  function zeroAt(value) {
    var at = value.indexOf('\0');
    return at < 0 ? 0 : new TextEncoder().encode(value.slice(0, at)).length + 1;
  }

  // --- The long address, kept in the tab ---

  var longAddress = 65536;  // characters of the query
  var keptMark = '#address-in-this-tab';
  var keptName = 'feldwerk.address:';

  var longQuery = false;  // the address is, or was, a long one

  // The query to read: the address's own, or the one kept in the tab for this page.
  // A long one is kept and the address shortened; where the tab cannot keep it, the
  // address stays as it is.
  function pageQuery(problems) {
    var place = window.location.pathname;
    var search = window.location.search;
    longQuery = search.length > longAddress || window.location.hash === keptMark;
    if (search === '' && window.location.hash === keptMark) {
      var kept = null;
      try { kept = window.sessionStorage.getItem(keptName + place); } catch (e) {}
      if (kept === null) {
        problems.push('page: this address stands for a long one that only the tab that ' +
                      'opened it keeps; open the long address again');
        return '';
      }
      return kept;
    }
    if (search.length > longAddress && window.history && window.history.replaceState) {
      try {
        window.sessionStorage.setItem(keptName + place, search);
        window.history.replaceState(null, '', place + keptMark);
      } catch (e) {}
    }
    return search;
  }

  // --- The settings in the address ---

  var environment = {};
  var unknown = [];
  var refused = [];
  var given = {};
  new URLSearchParams(pageQuery(refused)).forEach(function(value, name) {
    if (!Object.prototype.hasOwnProperty.call(settingNames, name)) {
      unknown.push(name);
      return;
    }
    given[name] = (given[name] || 0) + 1;
    if (given[name] === 2) {
      refused.push('page: the setting "' + name + '" is given more than once in the ' +
                   'address; give it once');
    }
    var zero = zeroAt(value);
    if (zero === 0) {
      environment[settingNames[name]] = value;
    } else if (name === 'keys') {
      // The key script reader's own words, as it would say them if it saw the character.
      refused.push('feldwerk: FELDWERK_KEYS: position ' + zero +
                   ': character 0 cannot be typed (it announces an extended key)');
    } else {
      refused.push('page: the setting "' + name + '" holds character 0 at position ' + zero +
                   ', which no setting can hold');
    }
  });

  // With a long address the program starts once the page has drawn its first frame: the
  // browser then holds a new page's frames back for a second, and a program started
  // before would have its first pictures drawn where nobody sees them (with a short one
  // the first frame comes at once, and waiting for it would cost the first screen some
  // 15 ms). A hidden page draws no frames; it starts at once.
  function startAfterFirstFrame() {
    if (!longQuery || document.hidden || !window.requestAnimationFrame) return;
    Module.addRunDependency('page-frame');
    requestAnimationFrame(function() { Module.removeRunDependency('page-frame'); });
  }

  var Module = window.Module = {
    canvas: document.getElementById('screen'),
    arguments: [],
    preRun: [function() {
      for (var name in environment) Module.ENV[name] = utf8Bytes(environment[name]);
    }, startAfterFirstFrame],
    onRuntimeInitialized: function() { say('running'); document.getElementById('screen').focus(); },
    onSessionKeys: function(keys) { showReplayLink(keys); },
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); tell(text); },
    onExit: function(code) {
      end('ended', code, endings[code] || 'The program ended with exit code ' + code + '.');
    },
    onAbort: function(what) {
      end('failed', null, 'The program stopped on an error: ' + what);
    }
  };

  // --- A page opened as a file ---
  if (window.location.protocol === 'file:') {
    Module.noInitialRun = true;
    Module.onRuntimeInitialized = function() {};
    end('failed', null, 'Opened as a file, this page cannot load its program (the browser ' +
        'allows that only to a served page). Run scripts/web and open the address it prints.');
    if (again) again.hidden = true;  // a reload would meet the same
  }

  if (unknown.length > 0) {
    tell('page: unknown setting ' + unknown.map(quoted).join(', ') +
         ' in the address; known: adapter, keys, clock');
  }
  refused.forEach(tell);
  if (unknown.length > 0 || refused.length > 0) {
    // The program loads but does not start.
    Module.noInitialRun = true;
    Module.onRuntimeInitialized = function() {};
    end('ended', 2, endings[2]);
  }

  window.addEventListener('error', function(event) {
    if (event.target && event.target.tagName === 'SCRIPT') {
      end('failed', null, 'The program could not be loaded: ' + event.target.src);
    }
  }, true);
})();
