// The browser canvas display's JavaScript half (canvas.cpp is the other): the canvas, the
// page's keyboard, the tone, and the waits that give the browser its turn.
//
// Keys: every keydown on the page is queued here as KeyboardEvent reports it, from the
// moment the page runs, and canvas.cpp takes them in when the program looks for keys
// (dom_keyboard.cpp decides what they give). They are kept from the browser
// (preventDefault), so Tab, Backspace and Ctrl with a letter reach the program, except
// F11 and F12, keys with Meta, modifiers and dead keys, and all keys while a text field of
// the page has the focus or once the program has ended.
// The picture: drawn at the animation frame after it was shown, once however often it
// changed since the last one (a flood of keys repaints a field for each), which is the
// frame that would have shown it had it been drawn at once; at once only when the screen
// closes and when the program, busy with queued keys, gives the browser its turn.
// The size: the canvas has the mode's own pixels; CSS scales it to the proportions of a
// 4:3 monitor by the largest whole factor of the screen's device pixels that fits the
// page, with pixels left unsmoothed; in a page narrower than the mode's own pixels by the
// fraction that fits its width, smoothed.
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
      // The room beside the canvas changes without a resize too (the page's own text).
      if (typeof ResizeObserver !== 'undefined' && document.body) {
        new ResizeObserver(function() { self.fit(); }).observe(document.body);
      }
    },

    onKey: function(event) {
      if (ABORT) return;
      var target = event.target;
      if (target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')) return;
      if (event.metaKey || /^(F11|F12)$/.test(event.key)) return;
      if (/^(Shift|Control|Alt|AltGraph|Meta|OS|CapsLock|NumLock|ScrollLock|Dead|Process|Unidentified)$/.test(event.key)) {
        return;
      }
      var named = Array.from(event.key).length !== 1;
      event.preventDefault();
      this.keys.push({
        key: named ? event.key : '',
        character: named ? 0 : event.key.codePointAt(0),
        code: event.code || '',
        // the modifier bits of dom_keyboard.h (DomModifier)
        flags: (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
               (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0) |
               (event.repeat ? 16 : 0)
      });
      Module['waitingForKey'] = false;
      this.wakeUp();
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
      var room = canvas.parentElement || document.body;
      var style = window.getComputedStyle(room);
      var roomWidth = (room.clientWidth || window.innerWidth) -
                      (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
      var roomHeight = window.innerHeight - (canvas.getBoundingClientRect().top || 0) - 8;
      var acrossFits = roomWidth * ratio / width;
      var factor = Math.floor(Math.min(acrossFits, roomHeight * ratio / height));
      // A window too low for the mode's own pixels scrolls; one too narrow gets a smaller
      // picture, smoothed, for pixels left out would take strokes of the letters with them.
      if (!(factor >= 1)) factor = Math.max(Math.min(1, acrossFits), 0.05);
      canvas.style.width = (width * factor / ratio) + 'px';
      canvas.style.height = (height * factor / ratio) + 'px';
      canvas.style.imageRendering = factor === Math.floor(factor) ? 'pixelated' : 'auto';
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

    requestFrame: function() {
      if (this.frameRequested) return;
      this.frameRequested = true;
      var self = this;
      requestAnimationFrame(function() {
        self.frameRequested = false;
        if (self.pending) self.draw();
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
    feldwerkCanvas.fit();
    return 1;
  },

  feldwerk_canvas_close__deps: ['$feldwerkCanvas'],
  feldwerk_canvas_close: function() {
    feldwerkCanvas.shown = null;
    feldwerkCanvas.pending = false;
    feldwerkCanvas.context = null;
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
    Asyncify.handleSleep(function(wakeUp) {
      // A message, unlike a timeout, is not held back to 4 ms when turns follow each other.
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { wakeUp(); };
      channel.port2.postMessage(0);
    });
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
