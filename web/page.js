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
//   The "Start again" button, shown once the program has ended, loads the page afresh with
//   the same address. The replay link beside it (from the first key the program reads on)
//   is the address that replays the session: keys= with every key read; "Copy" copies it.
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

  function say(text) { statusLine.textContent = text; }
  function tell(line) { messages.textContent += line + '\n'; }
  function end(state, code, words) {
    if (status.state !== 'running') return;
    status.state = state;
    status.exitCode = code;
    statusLine.className = 'ended';
    say(words);
    if (again) again.hidden = false;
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

  var environment = {};
  var unknown = [];
  var refused = [];
  new URLSearchParams(window.location.search).forEach(function(value, name) {
    if (!Object.prototype.hasOwnProperty.call(settingNames, name)) {
      unknown.push(name);
      return;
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

  var Module = window.Module = {
    canvas: document.getElementById('screen'),
    arguments: [],
    preRun: [function() {
      for (var name in environment) Module.ENV[name] = utf8Bytes(environment[name]);
    }],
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

  if (unknown.length > 0) {
    tell('page: unknown setting ' + unknown.map(function(n) { return '"' + n + '"'; }).join(', ') +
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
