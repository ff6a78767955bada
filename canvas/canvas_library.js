// The browser canvas display's JavaScript half (canvas.cpp is the other): the canvas, the
// page's keyboard, the tone, and the waits that give the browser its turn.
//
// Keys: every keydown on the page is queued here as KeyboardEvent reports it, from the
// moment the page runs, and canvas.cpp takes them in when the program looks for keys
// (dom_keyboard.cpp decides what they give). They are kept from the browser
// (preventDefault), so Tab, Backspace and Ctrl with a letter reach the program, except
// F11 and F12, keys with Meta, Ctrl+V and Shift+Insert (the browser's paste, typed as text
// below), modifiers, dead keys and the keys of a composition, and all keys while a text
// field of the page other than the input over the field has the focus or once the program
// has ended.
// The picture: drawn at the animation frame after it was shown, once however often it
// changed since the last one (a flood of keys repaints a field for each), which is the
// frame that would have shown it had it been drawn at once; at once only when the screen
// closes and when the program, busy with queued keys, gives the browser its turn.
// The size: the canvas has the mode's own pixels; CSS scales it to the proportions of a
// 4:3 monitor by the largest whole number of device pixels per screen pixel that fits the
// page, with pixels left unsmoothed, unless that leaves more than a tenth of the room
// unused (a phone: 390 CSS px at ratio 3 fit 1.8 device pixels); then by the fraction
// that fills the room, smoothed.
// The text input: while a field is edited, a transparent <input> lies over its bar, with
// the field's kind (inputmode, role, bounds) and its label as its name, and takes the
// focus when the screen is tapped or clicked and when a field opens while the page has
// the focus; what a soft keyboard or an input method puts into it (beforeinput, a
// finished composition) and what is pasted become the keys that typing the same
// characters gives, in order, through the same queue. Its value is what the field shows;
// it never shows anything of its own.
// The text layer: the screen's texts (canvas_text.cpp hands them over) as elements over
// the canvas in reading order, for screen readers, and the end of each field in a polite
// live region (id "<canvas id>-said"), put into the DOM at the next animation frame.
// The on-screen keys: on a touch screen, a row of the keys a soft keyboard lacks (Esc,
// the cursor keys, Backspace, Enter, Ctrl+Break) under the screen; it goes out of the way
// once a key comes that only a physical keyboard has.
// The tone: a square wave through Web Audio, which browsers allow only after the page has
// had a key or a click; until then it stays silent.
// Status for the page (Module): waitingForKey once the program waits for a key with none
// queued, until a key comes or it waits for time instead; firstFrameTime, the
// performance.now() of the first picture drawn; toneSounding, the hertz of the square wave
// that sounds (0: none); keysTaken, how many of the page's key events the program took;
// sessionKeys, the key script of every key the program read so far, also handed to
// Module.onSessionKeys as it grows (the page's replay link).

mergeInto(LibraryManager.library, {
  $feldwerkCanvas__postset: 'feldwerkCanvas.listen(); feldwerkCanvas.exitAfterMain();',
  $feldwerkCanvas: {
    keys: [],
    wake: null,
    timer: null,
    canvas: null,
    context: null,
    image: null,
    shown: null,  // {pointer, width, height}: the picture handed over last
    area: null,   // {x, y, width, height}: its part not yet drawn
    pending: false,
    frameRequested: false,
    audio: null,
    oscillator: null,
    hertz: 0,
    stage: null,     // the element around the canvas, the input, the layer and the keys
    input: null,
    layer: null,
    said: null,
    keyRow: null,
    field: null,     // the field being edited, as the layer last had it
    layerWanted: true,
    layerNext: null,  // the layer handed over and not yet in the DOM
    toSay: [],
    composing: false,
    sessionRead: '',  // the script of the keys the program read

    // A main that has waited returns into the browser's event loop, where nothing takes
    // its return value to exit() as for a main that never waited; this does. Asyncify hands
    // the value of the call whose wait ended last to these handlers: only main waits.
    exitAfterMain: function() {
      Asyncify.asyncPromiseHandlers = {
        resolve: function(code) {
          try {
            exit(code);
          } catch (e) {
            if (!(e instanceof ExitStatus)) throw e;
          }
        },
        reject: function(error) { throw error; }
      };
    },

    listen: function() {
      if (typeof window === 'undefined') return;
      var self = feldwerkCanvas;
      window.addEventListener('keydown', function(event) { self.onKey(event); }, true);
      var unlock = function() { self.unlockAudio(); };
      window.addEventListener('keydown', unlock, true);
      window.addEventListener('pointerdown', unlock, true);
      window.addEventListener('resize', function() { self.fit(); });
      window.addEventListener('paste', function(event) { self.onPaste(event); }, true);
      // The room beside the canvas changes without a resize too (the page's own text).
      if (typeof ResizeObserver !== 'undefined' && document.body) {
        new ResizeObserver(function() { self.fit(); }).observe(document.body);
      }
    },

    onKey: function(event) {
      if (ABORT) return;
      var target = event.target;
      if (target && target !== this.input &&
          (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')) {
        return;
      }
      // Soft keyboards and input methods announce their text so (229): it comes as input.
      if (event.isComposing || event.keyCode === 229) return;
      if (event.metaKey || /^(F11|F12)$/.test(event.key)) return;
      // Ctrl+V and Shift+Insert are left to the browser, whose paste then types the text.
      if ((event.ctrlKey && !event.altKey && (event.code === 'KeyV' || /^[vV]$/.test(event.key))) ||
          (event.shiftKey && event.key === 'Insert')) {
        return;
      }
      if (/^(Escape|Arrow|Tab|F\d|Home|End|Page|Insert|Delete|Pause)/.test(event.key) ||
          event.ctrlKey || event.altKey) {
        this.showKeyRow(false);  // a physical keyboard is in use
      }
      if (/^(Shift|Control|Alt|AltGraph|Meta|OS|CapsLock|NumLock|ScrollLock|Dead|Process|Unidentified)$/.test(event.key)) {
        return;
      }
      var named = Array.from(event.key).length !== 1;
      event.preventDefault();
      this.queueKey(named ? event.key : '', named ? 0 : event.key.codePointAt(0), event.code || '',
                    // the modifier bits of dom_keyboard.h (DomModifier)
                    (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                    (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0) |
                    (event.repeat ? 16 : 0));
    },

    queueKey: function(key, character, code, flags) {
      if (ABORT) return;
      this.keys.push({key: key, character: character, code: code, flags: flags});
      Module['waitingForKey'] = false;
      this.wakeUp();
    },

    // Text as typing its characters gives it: each one a key, as the keydown of that
    // character would be. A line break that a keyboard types (typed) is Enter; in a paste,
    // line breaks, tabs and the other control characters are left out, so that a paste
    // neither confirms nor leaves a field.
    typeText: function(text, typed) {
      if (!text) return;
      var breaks = typed ? text.replace(/\r\n/g, '\n') : text;
      for (var c of Array.from(breaks)) {
        var point = c.codePointAt(0);
        if (typed && (point === 10 || point === 13)) {
          this.queueKey('Enter', 0, 'Enter', 0);
        } else if (point >= 32 && point !== 127) {
          this.queueKey('', point, '', 0);
        }
      }
    },

    wakeUp: function() {
      if (this.timer !== null) clearTimeout(this.timer);
      this.timer = null;
      var wake = this.wake;
      this.wake = null;
      if (wake) wake();
    },

    unlockAudio: function() {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      if (!this.audio) {
        this.audio = new Context();
        this.gain = this.audio.createGain();
        this.gain.gain.value = 0.08;
        this.gain.connect(this.audio.destination);
      }
      if (this.audio.state === 'suspended') this.audio.resume();
      if (this.hertz > 0) this.sound(this.hertz);
    },

    sound: function(hertz) {
      this.hertz = hertz;
      if (!this.audio || this.audio.state !== 'running') return;
      Module['toneSounding'] = hertz;
      if (hertz === 0) {
        if (this.oscillator) this.oscillator.stop();
        this.oscillator = null;
        return;
      }
      if (!this.oscillator) {
        this.oscillator = this.audio.createOscillator();
        this.oscillator.type = 'square';
        this.oscillator.connect(this.gain);
        this.oscillator.frequency.value = hertz;
        this.oscillator.start();
      } else {
        this.oscillator.frequency.setValueAtTime(hertz, this.audio.currentTime);
      }
    },

    fit: function() {
      var canvas = this.canvas;
      if (!canvas) return;
      var ratio = window.devicePixelRatio || 1;
      var width = canvas.width;
      var height = Math.round(width * 3 / 4);
      var room = (this.stage || canvas).parentElement || document.body;
      var style = window.getComputedStyle(room);
      var roomWidth = (room.clientWidth || window.innerWidth) -
                      (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
      var keyRow = this.keyRow && !this.keyRow.hidden ? this.keyRow.offsetHeight : 0;
      var roomHeight = window.innerHeight - (canvas.getBoundingClientRect().top || 0) - 8 - keyRow;
      var acrossFits = roomWidth * ratio / width;
      var fits = Math.min(acrossFits, roomHeight * ratio / height);
      var factor = Math.floor(fits);
      // A window too low for the mode's own pixels scrolls (its full width is then the room);
      // a whole factor that leaves more than a tenth of the room unused gives way to the
      // fraction that fills it, smoothed, for pixels left out or doubled unevenly would
      // take strokes of the letters with them.
      if (!(fits >= 1)) fits = Math.min(1, acrossFits);
      if (!(factor >= 1) || factor < 0.9 * fits) factor = Math.max(fits, 0.05);
      canvas.style.width = (width * factor / ratio) + 'px';
      canvas.style.height = (height * factor / ratio) + 'px';
      canvas.style.imageRendering = factor === Math.floor(factor) ? 'pixelated' : 'auto';
    },

    // The elements beside the canvas, made once: a stage around it that the input, the
    // layer and the live region lie in, and the row of on-screen keys under it.
    build: function(canvas) {
      if (this.stage) return;
      var self = this;
      var style = document.createElement('style');
      style.textContent =
          '.feldwerk-stage{position:relative;margin:0 auto;width:max-content;max-width:100%}' +
          '.feldwerk-layer{position:absolute;left:0;top:0;width:100%;height:100%;overflow:hidden;' +
          'pointer-events:none;color:transparent;margin:0}' +
          '.feldwerk-layer span{position:absolute;white-space:pre;overflow:hidden;font-size:8px;' +
          'line-height:1}' +
          '.feldwerk-input{position:absolute;box-sizing:border-box;margin:0;padding:0;border:0;' +
          'outline:none;background:transparent;color:transparent;caret-color:transparent;' +
          'font-size:16px;opacity:0;min-width:1px;min-height:1px;pointer-events:auto}' +
          '.feldwerk-input::selection{background:transparent;color:transparent}' +
          '.feldwerk-said{position:absolute;width:1px;height:1px;overflow:hidden;' +
          'clip:rect(0 0 0 0);white-space:nowrap}' +
          '.feldwerk-keys{display:flex;flex-wrap:wrap;justify-content:center;gap:6px;' +
          'margin-top:8px}' +
          '.feldwerk-keys[hidden]{display:none}' +
          '.feldwerk-keys button{min-width:48px;min-height:48px;padding:0 10px;font:16px sans-serif;' +
          'color:#fff;background:#333;border:1px solid #666;border-radius:6px;' +
          'touch-action:manipulation;user-select:none;-webkit-user-select:none}' +
          '.feldwerk-keys button:active{background:#555}';
      document.head.appendChild(style);

      var stage = document.createElement('div');
      stage.className = 'feldwerk-stage';
      canvas.parentNode.insertBefore(stage, canvas);
      stage.appendChild(canvas);

      // The texts that read before the field, the field's input, the texts after it: the
      // input itself never moves in the DOM, as that would take its focus (and a phone's
      // keyboard) away.
      var layer = document.createElement('div');
      layer.className = 'feldwerk-layer';
      layer.setAttribute('role', 'region');
      layer.setAttribute('aria-label', 'Screen');
      var before = document.createElement('div');
      var after = document.createElement('div');
      layer.appendChild(before);
      stage.appendChild(layer);

      var input = document.createElement('input');
      input.className = 'feldwerk-input';
      input.type = 'text';
      input.id = (canvas.id || 'screen') + '-input';
      ['autocomplete', 'autocorrect', 'autocapitalize'].forEach(function(name) {
        input.setAttribute(name, 'off');
      });
      input.spellcheck = false;
      input.setAttribute('enterkeyhint', 'done');
      input.setAttribute('aria-label', 'Keys for the program');
      input.addEventListener('beforeinput', function(event) { self.onBeforeInput(event); });
      input.addEventListener('compositionstart', function() { self.composing = true; });
      input.addEventListener('compositionend', function(event) {
        self.composing = false;
        self.typeText(event.data, true);
        self.showValue();
      });
      input.addEventListener('input', function() { if (!self.composing) self.showValue(); });
      layer.appendChild(input);
      layer.appendChild(after);

      var said = document.createElement('div');
      said.className = 'feldwerk-said';
      said.id = (canvas.id || 'screen') + '-said';
      said.setAttribute('role', 'status');
      said.setAttribute('aria-live', 'polite');
      stage.appendChild(said);

      var row = document.createElement('div');
      row.className = 'feldwerk-keys';
      row.setAttribute('role', 'toolbar');
      row.setAttribute('aria-label', 'Keys');
      row.hidden = true;
      // label, name for a screen reader, KeyboardEvent.key and code, modifier bits
      [['Esc', 'Escape', 'Escape', 'Escape', 0], ['\u2190', 'Cursor left', 'ArrowLeft', 'ArrowLeft', 0],
       ['\u2191', 'Cursor up', 'ArrowUp', 'ArrowUp', 0],
       ['\u2193', 'Cursor down', 'ArrowDown', 'ArrowDown', 0],
       ['\u2192', 'Cursor right', 'ArrowRight', 'ArrowRight', 0],
       ['\u232b', 'Backspace', 'Backspace', 'Backspace', 0], ['Enter', 'Enter', 'Enter', 'Enter', 0],
       ['Ctrl+Break', 'Control Break', 'Pause', 'Pause', 2]].forEach(function(k) {
        var button = document.createElement('button');
        button.type = 'button';
        button.textContent = k[0];
        button.setAttribute('aria-label', k[1]);
        button.dataset.key = k[2];
        // The focus stays where it is (the input, and a soft keyboard with it).
        button.addEventListener('pointerdown', function(event) { event.preventDefault(); });
        button.addEventListener('mousedown', function(event) { event.preventDefault(); });
        button.addEventListener('click', function() { self.queueKey(k[2], 0, k[3], k[4]); });
        row.appendChild(button);
      });
      stage.parentNode.insertBefore(row, stage.nextSibling);

      this.stage = stage;
      this.input = input;
      this.layer = layer;
      this.before = before;
      this.after = after;
      this.said = said;
      this.keyRow = row;
      // A tap or a click on the screen gives the input the focus (and a phone its keyboard).
      canvas.addEventListener('click', function() { self.focusInput(); });
      window.addEventListener('pointerdown', function(event) {
        if (event.pointerType === 'touch' && stage.contains(event.target)) self.showKeyRow(true);
      }, true);
      if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) this.showKeyRow(true);
      this.placeInput();
    },

    showKeyRow: function(shown) {
      if (!this.keyRow || this.keyRow.hidden === !shown || (shown && !this.context)) return;
      this.keyRow.hidden = !shown;
      this.fit();
    },

    focusInput: function() {
      if (this.input && this.context && document.activeElement !== this.input) {
        this.input.focus({preventScroll: true});
      }
    },

    onBeforeInput: function(event) {
      if (event.isComposing || event.inputType === 'insertCompositionText') return;
      event.preventDefault();
      switch (event.inputType) {
        case 'insertText':
        case 'insertReplacementText':
          this.typeText(event.data !== null ? event.data :
                        event.dataTransfer ? event.dataTransfer.getData('text/plain') : '', true);
          break;
        case 'insertFromPaste':
        case 'insertFromDrop':
          this.typeText(event.dataTransfer ? event.dataTransfer.getData('text/plain') :
                        event.data || '', false);
          break;
        case 'deleteContentBackward':
          this.queueKey('Backspace', 0, 'Backspace', 0);
          break;
        case 'insertLineBreak':
        case 'insertParagraph':
          this.queueKey('Enter', 0, 'Enter', 0);
          break;
      }
    },

    // A paste anywhere but in another text field of the page types its text.
    onPaste: function(event) {
      var target = event.target;
      if (ABORT || !this.context) return;
      if (target && target !== this.input &&
          (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable)) {
        return;
      }
      event.preventDefault();
      this.typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '', false);
    },

    // The input's value is what the field shows, with the caret at its end.
    showValue: function() {
      var input = this.input;
      if (!input || this.composing) return;
      var value = this.field ? this.field.value.trim() : '';
      if (input.value !== value) input.value = value;
      if (document.activeElement === input) {
        try { input.setSelectionRange(value.length, value.length); } catch (e) {}
      }
    },

    // The input over the open field's bar, in shares of the screen, so that it stays there
    // at every size of the canvas; with no field open a pixel in the corner.
    placeInput: function() {
      var input = this.input, canvas = this.canvas;
      if (!input || !canvas) return;
      var f = this.field;
      var bar = f ? f.bar : [0, 0, 0, 0];
      var w = canvas.width, h = canvas.height;
      // The layer is as large as the canvas, so shares of it place the input.
      input.style.left = (100 * bar[0] / w) + '%';
      input.style.top = (100 * bar[1] / h) + '%';
      input.style.width = f ? (100 * (bar[2] - bar[0] + 1) / w) + '%' : '1px';
      input.style.height = f ? (100 * (bar[3] - bar[1] + 1) / h) + '%' : '1px';
      var kind = f ? f.kind : 'text';
      input.inputMode = kind === 'whole' ? 'numeric' : kind === 'real' ? 'decimal' : 'text';
      if (f && kind === 'whole') {
        input.setAttribute('role', 'spinbutton');
        input.setAttribute('aria-valuemin', String(f.min));
        input.setAttribute('aria-valuemax', String(f.max));
        var value = f.value.trim();
        // A number beyond the bounds (99999 typed into INTEGER) is no value of the spin
        // button, which would read it as the bound; its text says what was typed.
        var number = /^[+-]?\d+$/.test(value) ? parseInt(value, 10) : NaN;
        if (number >= f.min && number <= f.max) {
          input.setAttribute('aria-valuenow', String(number));
        } else {
          input.removeAttribute('aria-valuenow');
        }
        input.setAttribute('aria-valuetext', value);
      } else {
        input.removeAttribute('role');
        ['aria-valuemin', 'aria-valuemax', 'aria-valuenow', 'aria-valuetext'].forEach(function(a) {
          input.removeAttribute(a);
        });
      }
      input.setAttribute('aria-label', f ? (f.label.trim() || 'Field') : 'Keys for the program');
    },

    // The layer the program handed over last, into the DOM: a span for each text in
    // reading order (kept where it stays, so a screen reader keeps its place), the input
    // over the field, and what there is to say.
    applyLayer: function() {
      var next = this.layerNext;
      this.layerNext = null;
      if (next && this.layer && this.canvas) {
        var w = this.canvas.width, h = this.canvas.height;
        var before = this.before, after = this.after;
        var old = {};
        Array.from(before.children).concat(Array.from(after.children)).forEach(function(span) {
          old[span.dataset.key] = span;
        });
        var split = next.field ? next.field.at : next.texts.length;
        var at = 0;
        next.texts.forEach(function(t, n) {
          var layer = n < split ? before : after;
          if (n === split) at = 0;
          var key = t.join(',');
          var span = old[key];
          if (span) {
            delete old[key];
          } else {
            span = document.createElement('span');
            span.dataset.key = key;
            span.textContent = t[4];
            span.style.left = (100 * t[0] / w) + '%';
            span.style.top = (100 * t[1] / h) + '%';
            span.style.width = (100 * (t[2] - t[0] + 1) / w) + '%';
            span.style.height = (100 * (t[3] - t[1] + 1) / h) + '%';
          }
          if (layer.children[at] !== span) layer.insertBefore(span, layer.children[at] || null);
          at++;
        });
        for (var key in old) old[key].remove();
        var opened = next.field && !this.field;
        this.field = next.field;
        this.placeInput();
        this.showValue();
        // A field that opens while the page has the focus takes it (not from the page's
        // own controls).
        var active = document.activeElement;
        if (opened && (active === null || active === document.body || active === this.canvas) &&
            document.hasFocus()) {
          this.focusInput();
        }
      }
      var said = this.said;
      if (said && this.toSay.length > 0) {
        this.toSay.forEach(function(words) {
          var line = document.createElement('p');
          line.textContent = words;
          said.appendChild(line);
        });
        while (said.children.length > 4) said.firstChild.remove();
      }
      this.toSay = [];
    },

    // Words for the live region, from the page (the program's end).
    say: function(words) {
      this.toSay.push(words);
      this.requestFrame();
    },

    // Puts the part of the picture that changed since the last draw onto the canvas. The
    // ImageData is a view of the program's picture in its memory, so nothing is copied
    // but that part (a new view after the memory grew).
    draw: function() {
      var shown = this.shown;
      var area = this.area;
      this.pending = false;
      this.area = null;
      if (!shown || !this.context || !area) return;
      var bytes = shown.width * shown.height * 4;
      if (!this.image || this.image.data.buffer !== HEAPU8.buffer ||
          this.image.data.byteOffset !== shown.pointer || this.image.width !== shown.width ||
          this.image.height !== shown.height) {
        this.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, shown.pointer, bytes),
                                   shown.width, shown.height);
      }
      this.context.putImageData(this.image, 0, 0, area.x, area.y, area.width, area.height);
      if (Module['firstFrameTime'] === undefined) Module['firstFrameTime'] = performance.now();
    },

    // Adds a changed rectangle to the part still to be drawn.
    grow: function(x, y, width, height) {
      var a = this.area;
      if (!a) {
        this.area = {x: x, y: y, width: width, height: height};
        return;
      }
      var right = Math.max(a.x + a.width, x + width);
      var bottom = Math.max(a.y + a.height, y + height);
      a.x = Math.min(a.x, x);
      a.y = Math.min(a.y, y);
      a.width = right - a.x;
      a.height = bottom - a.y;
    },

    // Calls then once the browser has drawn a frame, in a task of its own, so that every
    // turn the program gives the browser holds a frame. A turn of a message alone need not:
    // the browser may run the next task first, and a frame then waited for two turns and
    // more (96 ms and over with 50 ms turns). A hidden page draws no frames, so there the
    // turn ends with a message at once.
    afterFrame: function(then) {
      // A message, unlike a timeout, is not held back to 4 ms when turns follow each other.
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { then(); };
      if (typeof document !== 'undefined' && document.hidden) {
        channel.port2.postMessage(0);
        return;
      }
      requestAnimationFrame(function() { channel.port2.postMessage(0); });
    },

    requestFrame: function() {
      if (this.frameRequested) return;
      this.frameRequested = true;
      var self = this;
      requestAnimationFrame(function() {
        self.frameRequested = false;
        if (self.pending) self.draw();
        if (self.layerNext || self.toSay.length > 0) self.applyLayer();
        self.layerWanted = true;
      });
    }
  },

  feldwerk_canvas_available__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_available: function() {
    return typeof document !== 'undefined' && document.getElementById('screen') !== null;
  },

  feldwerk_canvas_open__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_open: function(width, height) {
    var canvas = typeof document !== 'undefined' ? document.getElementById('screen') : null;
    var context = canvas && canvas.getContext ? canvas.getContext('2d', {alpha: false}) : null;
    if (!context) return 0;
    canvas.width = width;
    canvas.height = height;
    feldwerkCanvas.canvas = canvas;
    feldwerkCanvas.context = context;
    feldwerkCanvas.image = null;
    feldwerkCanvas.build(canvas);
    feldwerkCanvas.fit();
    Module['feldwerkSay'] = function(words) { feldwerkCanvas.say(words); };
    return 1;
  },

  feldwerk_canvas_close__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_close: function() {
    feldwerkCanvas.shown = null;
    feldwerkCanvas.pending = false;
    feldwerkCanvas.context = null;
    // The layer stays as the picture does; keys can no longer go anywhere.
    if (feldwerkCanvas.layerNext) feldwerkCanvas.applyLayer();
    feldwerkCanvas.field = null;
    feldwerkCanvas.placeInput();
    if (feldwerkCanvas.keyRow) feldwerkCanvas.keyRow.hidden = true;
    if (feldwerkCanvas.input && document.activeElement === feldwerkCanvas.input) {
      feldwerkCanvas.input.blur();
    }
  },

  feldwerk_canvas_layer_wanted__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_layer_wanted: function() {
    return feldwerkCanvas.layerWanted ? 1 : 0;
  },

  feldwerk_canvas_layer__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_layer: function(json, length) {
    var layer = JSON.parse(UTF8ToString(json, length));
    feldwerkCanvas.layerNext = layer;
    feldwerkCanvas.toSay = feldwerkCanvas.toSay.concat(layer.said);
    feldwerkCanvas.layerWanted = false;
    feldwerkCanvas.requestFrame();
  },

  feldwerk_canvas_show__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_show: function(pointer, screenWidth, screenHeight, x, y, width, height) {
    feldwerkCanvas.shown = {pointer: pointer, width: screenWidth, height: screenHeight};
    feldwerkCanvas.grow(x, y, width, height);
    feldwerkCanvas.pending = true;
    feldwerkCanvas.requestFrame();
  },

  feldwerk_canvas_draw_now__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_draw_now: function() {
    if (feldwerkCanvas.pending) feldwerkCanvas.draw();
  },

  feldwerk_canvas_take_key__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_take_key: function(key, keySize, code, codeSize, character) {
    var event = feldwerkCanvas.keys.shift();
    if (!event) return -1;
    stringToUTF8(event.key, key, keySize);
    stringToUTF8(event.code, code, codeSize);
    HEAPU32[character >> 2] = event.character;
    Module['keysTaken'] = (Module['keysTaken'] || 0) + 1;
    return event.flags;
  },

  feldwerk_canvas_wait__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_wait: function(milliseconds, forKey) {
    // While the program's stack is rewound after a wait, handleSleep must see the call
    // again to end the rewinding; only a fresh call may return at once for a queued key.
    if (Asyncify.state === Asyncify.State.Normal) {
      if (feldwerkCanvas.keys.length > 0) return;
      // Stays true through the polls of a program that waits for a key in a loop.
      Module['waitingForKey'] = forKey !== 0;
    }
    Asyncify.handleSleep(function(wakeUp) {
      feldwerkCanvas.wake = wakeUp;
      if (milliseconds >= 0) {
        feldwerkCanvas.timer = setTimeout(function() { feldwerkCanvas.wakeUp(); }, milliseconds);
      }
    });
  },

  feldwerk_canvas_yield__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_yield: function() {
    if (Asyncify.state === Asyncify.State.Normal && feldwerkCanvas.pending) feldwerkCanvas.draw();
    Asyncify.handleSleep(function(wakeUp) { feldwerkCanvas.afterFrame(wakeUp); });
  },

  feldwerk_canvas_tone__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_tone: function(hertz) {
    feldwerkCanvas.sound(hertz);
  },

  feldwerk_canvas_session__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_session: function(added, addedSize, pending, pendingSize) {
    feldwerkCanvas.sessionRead += UTF8ToString(added, addedSize);
    Module['sessionKeys'] = feldwerkCanvas.sessionRead + UTF8ToString(pending, pendingSize);
    if (Module['onSessionKeys']) Module['onSessionKeys'](Module['sessionKeys']);
  }
});
