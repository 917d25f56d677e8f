// The browser's side of platform/web: what the C++ backends ask of the page, as functions the
// linker adds to the game's JavaScript (emcc --js-library).
mergeInto(LibraryManager.library, {
  // IndexedDB commits a moment after it is asked, and a tab closed in that moment loses the
  // write. So each write-back is first put in localStorage too, which the browser keeps as soon
  // as it is set, and taken out again once IndexedDB has committed it; a start that finds some
  // there applies them over what IndexedDB had (and writes them back to it). The keys begin with
  // the name the game mounts its folder under, so two games on one origin keep their own.
  $rpJournalKey: function(path) { return Module.rpJournalName + '-file:' + path; },

  $rpToBase64: function(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  },

  $rpFromBase64: function(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  },

  $rpJournalStore__deps: ['$rpJournalKey', '$rpToBase64'],
  $rpJournalStore: function(path, entry) {
    if (typeof localStorage === 'undefined') return null;
    var record = entry === null ? {removed: true}
               : entry.contents ? {time: +entry.timestamp, mode: entry.mode, data: rpToBase64(entry.contents)}
               : {time: +entry.timestamp, mode: entry.mode, folder: true};
    var text = JSON.stringify(record);
    try {
      localStorage.setItem(rpJournalKey(path), text);
      return text;
    } catch (e) {
      // Over the quota: IndexedDB alone carries this write.
      console.error('storage: no room to journal ' + path + ': ' + e);
      return null;
    }
  },

  $rpJournalForget__deps: ['$rpJournalKey'],
  $rpJournalForget: function(path, text) {
    try {
      var key = rpJournalKey(path);
      if (text !== null && localStorage.getItem(key) === text) localStorage.removeItem(key);
    } catch (e) {
    }
  },

  $rpReplayJournal__deps: ['$FS', '$rpJournalKey', '$rpFromBase64'],
  $rpReplayJournal: function(folder) {
    if (typeof localStorage === 'undefined') return;
    var prefix = rpJournalKey(folder);
    var found = [];
    for (var i = 0; i < localStorage.length; ++i) {
      var key = localStorage.key(i);
      if (key && (key === prefix || key.startsWith(prefix + '/'))) found.push(key);
    }
    found.sort();
    found.forEach(function(key) {
      var path = key.slice(rpJournalKey('').length);
      try {
        var record = JSON.parse(localStorage.getItem(key));
        if (record.removed) {
          try { FS.unlink(path); } catch (e) {}
        } else if (record.folder) {
          FS.mkdirTree(path, record.mode);
        } else {
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, rpFromBase64(record.data));
          FS.utime(path, record.time, record.time);
        }
        console.log('storage: took ' + path + ' from the journal of a write IndexedDB had not finished');
      } catch (e) {
        console.error('storage: a journal entry for ' + path + ' cannot be used (' + e + '); it is dropped');
        localStorage.removeItem(key);
      }
    });
  },

  rp_web_vibrate: function() {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(40);
  },

  // noopener: the new tab gets no handle on the game's page.
  rp_web_open_tab: function(url) {
    if (typeof window !== 'undefined') window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // A setting of the page (window.rpConfig[name], from config.js) as text, or null.
  rp_web_page_setting: function(name) {
    var config = (typeof window !== 'undefined' && window.rpConfig) || {};
    var value = config[UTF8ToString(name)];
    if (typeof value === 'number' || typeof value === 'boolean') value = String(value);
    return typeof value === 'string' && value ? allocateUTF8(value) : 0;
  },

  // Mounts the folder on IndexedDB, reads what was kept there and calls
  // rp_web_storage_mounted(failed). From then on every change under the folder marks it dirty:
  // the file system's write, truncate, rename and unlink are wrapped (SQLite reaches its files
  // through these alone).
  rp_web_storage_mount__deps: ['$FS', '$IDBFS', '$rpReplayJournal'],
  rp_web_storage_mount: function(folderPointer, namePointer) {
    var folder = UTF8ToString(folderPointer);
    Module.rpJournalName = UTF8ToString(namePointer);
    var inside = function(path) {
      return typeof path === 'string' && (path === folder || path.startsWith(folder + '/'));
    };
    var resolved = function(args) {
      try {
        return FS.lookupPath(args[0]).path;
      } catch (e) {
        return '';
      }
    };
    // The paths changed since the last write-back, each stored or removed as it is then.
    Module.rpStorage = {dirty: false, folder: folder, changed: new Set()};
    var mark = function(name, pathsOf) {
      var original = FS[name];
      FS[name] = function() {
        var paths = pathsOf(arguments).filter(inside);
        var result = original.apply(FS, arguments);
        if (paths.length) {
          Module.rpStorage.dirty = true;
          paths.forEach(function(path) { Module.rpStorage.changed.add(path); });
        }
        return result;
      };
    };
    var resolved = function(path) {
      try {
        return FS.lookupPath(path, {parent: false}).path;
      } catch (e) {
        // Not there yet: its folder's path and its name.
        try {
          var slash = path.lastIndexOf('/');
          return FS.lookupPath(path.slice(0, slash) || '/').path + path.slice(slash);
        } catch (e2) {
          return '';
        }
      }
    };
    mark('write', function(args) { return [args[0] && args[0].path]; });
    mark('ftruncate', function(args) {
      var stream = FS.getStream(args[0]);
      return [stream && stream.path];
    });
    mark('truncate', function(args) { return [resolved(args[0])]; });
    mark('unlink', function(args) { return [resolved(args[0])]; });
    mark('rmdir', function(args) { return [resolved(args[0])]; });
    mark('mkdir', function(args) { return [resolved(args[0])]; });
    mark('rename', function(args) { return [resolved(args[0]), resolved(args[1])]; });
    try {
      if (typeof indexedDB === 'undefined') throw new Error('this browser has no IndexedDB');
      FS.mount(IDBFS, {}, folder);
    } catch (e) {
      console.error('storage: cannot keep ' + folder + ' in IndexedDB: ' + e);
      setTimeout(function() { _rp_web_storage_mounted(1); }, 0);
      return;
    }
    var flush = function() { _rp_web_storage_flush(); };
    if (typeof window !== 'undefined') window.addEventListener('pagehide', flush);
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') flush();
      });
    }
    FS.syncfs(true, function(error) {
      if (error) console.error('storage: reading the data folder from IndexedDB failed: ' + error);
      rpReplayJournal(folder);
      _rp_web_storage_mounted(error ? 1 : 0);
    });
  },

  rp_web_storage_dirty: function() {
    return Module.rpStorage && Module.rpStorage.dirty ? 1 : 0;
  },

  // Writes what changed to IndexedDB in one transaction, asked for before this returns (a page
  // closed a moment later still has it sent); calls rp_web_storage_written(failed) when it is
  // committed. The entries are those the file system's own IndexedDB layer reads at the next
  // start: the changed paths with the folders above them, or their removal.
  rp_web_storage_write_back__deps: ['$FS', '$IDBFS', '$rpJournalStore', '$rpJournalForget'],
  rp_web_storage_write_back: function() {
    var storage = Module.rpStorage;
    var db = IDBFS.dbs[storage.folder];
    storage.dirty = false;
    if (!db) {
      FS.syncfs(false, function(error) {
        if (error) console.error('storage: writing the data folder to IndexedDB failed: ' + error);
        _rp_web_storage_written(error ? 1 : 0);
      });
      return;
    }
    var paths = new Set();
    storage.changed.forEach(function(path) {
      for (var at = path; at.length > storage.folder.length; at = at.slice(0, at.lastIndexOf('/'))) {
        paths.add(at);
      }
    });
    storage.changed = new Set();
    var journaled = [];
    var finished = false;
    var finish = function(failed, why) {
      if (finished) return;
      finished = true;
      if (failed) console.error('storage: writing the data folder to IndexedDB failed: ' + why);
      else journaled.forEach(function(item) { rpJournalForget(item[0], item[1]); });
      _rp_web_storage_written(failed ? 1 : 0);
    };
    try {
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      transaction.oncomplete = function() { finish(false); };
      transaction.onerror = function() { finish(true, transaction.error); };
      transaction.onabort = function() { finish(true, transaction.error || 'aborted'); };
      Array.from(paths).sort().forEach(function(path) {
        var entry = null;
        try {
          FS.lookupPath(path);
          IDBFS.loadLocalEntry(path, function(error, loaded) { entry = error ? null : loaded; });
        } catch (e) {
          entry = null;  // removed
        }
        journaled.push([path, rpJournalStore(path, entry)]);
        if (entry) store.put(entry, path);
        else store.delete(path);
      });
      if (transaction.commit) transaction.commit();
    } catch (e) {
      finish(true, e);
    }
  },

  // What the page's tests and its status line read, after each frame.
  rp_web_report_frame: function(frames, drawCalls, uiDrawCalls, saved) {
    var status = Module.rpStatus || (Module.rpStatus = {});
    if (!status.firstFrameMs && typeof performance !== 'undefined') status.firstFrameMs = performance.now();
    status.frames = frames;
    status.drawCalls = drawCalls;
    status.uiDrawCalls = uiDrawCalls;
    status.saved = saved;
  },

  // One of the page's own files (a font fetched once a text needs it) into the file system:
  // written beside `path` and renamed into place, then rp_web_file_fetched(context, arrived).
  // A failed, empty, oversized or stalled answer leaves the path as it was.
  rp_web_fetch_file__deps: ['$FS'],
  rp_web_fetch_file: function(urlPointer, pathPointer, maxBytes, context) {
    var url = UTF8ToString(urlPointer);
    var path = UTF8ToString(pathPointer);
    var finished = false;
    var finish = function(arrived) {
      if (finished) return;
      finished = true;
      _rp_web_file_fetched(context, arrived ? 1 : 0);
    };
    var abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = setTimeout(function() {
      if (abort) abort.abort();
      console.error('fetching ' + url + ' took over a minute; it is asked for again later');
      finish(false);
    }, 60000);
    fetch(url, abort ? {signal: abort.signal} : {}).then(function(response) {
      if (!response.ok) throw new Error('the page\'s server answered ' + response.status);
      var length = Number(response.headers.get('Content-Length') || 0);
      if (length > maxBytes) throw new Error('it is ' + length + ' bytes, over ' + maxBytes);
      return response.arrayBuffer();
    }).then(function(buffer) {
      if (finished) return;
      if (!buffer.byteLength || buffer.byteLength > maxBytes)
        throw new Error('it came with ' + buffer.byteLength + ' bytes');
      var part = path + '.part';
      FS.writeFile(part, new Uint8Array(buffer));
      FS.rename(part, path);
      clearTimeout(timer);
      finish(true);
    }).catch(function(error) {
      clearTimeout(timer);
      if (!finished) console.error('fetching ' + url + ' failed: ' + error + '; it is asked for again later');
      finish(false);
    });
  },

  rp_web_report_game: function(json) {
    var status = Module.rpStatus || (Module.rpStatus = {});
    status.game = JSON.parse(UTF8ToString(json));
  },

  rp_web_report_state: function(state) {
    var status = Module.rpStatus || (Module.rpStatus = {});
    status.state = UTF8ToString(state);
  },

  // The hidden text input a phone's keyboard types into (WebTextInput). It keeps one character,
  // so that a Backspace on an empty field still removes something the page can see; what is
  // typed after it goes to the queue and the input goes back to that one character. Its key
  // events stay with it, so SDL's own keyboard handling does not see the same keys again.
  // `fields` are the game's text fields a tap would focus, as it last told them
  // (WebTextInput::follow): [left, top, right, bottom] in fractions of the canvas.
  $rpTyping: {element: null, wanted: false, queue: '', fields: [], touch: null, mouse: -1},

  $rpTypingElement__deps: ['$rpTyping'],
  $rpTypingElement: function() {
    if (rpTyping.element || typeof document === 'undefined') return rpTyping.element;
    var SENTINEL = '\u200b';
    var input = document.createElement('input');
    input.type = 'text';
    input.id = 'rp-text-input';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('spellcheck', 'false');
    input.setAttribute('aria-label', 'Name');
    // Out of sight but focusable; 16px keeps a phone from zooming the page to it.
    input.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;' +
                          'border:0;padding:0;font-size:16px;z-index:-1;';
    input.value = SENTINEL;
    var composing = false;
    function take() {
      var value = input.value;
      if (value.indexOf(SENTINEL) !== 0) {
        rpTyping.queue += '\b';  // the kept character went: a Backspace
        value = value.replace(SENTINEL, '');
      } else {
        value = value.slice(SENTINEL.length);
      }
      // Control characters are not text; a pasted line break ends nothing.
      rpTyping.queue += value.replace(/[\u0000-\u001f\u007f]/g, '');
      // A hostile paste is bounded here; the field caps the name itself.
      if (rpTyping.queue.length > 4096) rpTyping.queue = rpTyping.queue.slice(0, 4096);
      input.value = SENTINEL;
    }
    input.addEventListener('compositionstart', function() { composing = true; });
    input.addEventListener('compositionend', function() { composing = false; take(); });
    input.addEventListener('input', function() { if (!composing) take(); });
    // Text and its editing keys are the input's; the others (Escape, the arrows) go on to SDL.
    function own(event) {
      var key = event.key || '';
      var editing = key.length === 1 || key === 'Backspace' || key === 'Delete' ||
                    key === 'Enter' || key === 'Process' || key === 'Unidentified' ||
                    event.isComposing;
      if (!editing) return;
      event.stopPropagation();
      if (event.type === 'keydown' && key === 'Enter') {
        event.preventDefault();
        rpTyping.queue += '\r';
      }
    }
    ['keydown', 'keyup', 'keypress'].forEach(function(type) { input.addEventListener(type, own); });
    // The game blurs it when its field lets go; anything else taking the focus (a tap on the
    // canvas, say) leaves the field as it is, and the desktop keyboard reaches it through SDL.
    document.body.appendChild(input);
    // A phone opens its keyboard only for a focus given while a touch is handled, and the game
    // hears of a tap only in its next frame. So a press that starts and ends on one of the game's
    // fields focuses the input here, in the handler of the touch's (or the button's) end, and
    // the game focuses its field from the same tap. While the game takes text, each touch that
    // ends on the page gives the focus again.
    function fieldAt(x, y) {
      var canvas = Module['canvas'];
      if (!rpTyping.fields.length || !canvas || !canvas.getBoundingClientRect) return -1;
      var box = canvas.getBoundingClientRect();
      if (!(box.width > 0 && box.height > 0)) return -1;
      var u = (x - box.left) / box.width;
      var v = (y - box.top) / box.height;
      for (var i = 0; i < rpTyping.fields.length; ++i) {
        var f = rpTyping.fields[i];
        if (u >= f[0] && u <= f[2] && v >= f[1] && v <= f[3]) return i;
      }
      return -1;
    }
    function focusHere() {
      if (document.activeElement !== input) input.focus({preventScroll: true});
    }
    // The first finger alone, as the game takes it: one put down while another is on the
    // screen is ignored.
    document.addEventListener('touchstart', function(event) {
      if (event.touches.length !== event.changedTouches.length) return;
      var touch = event.changedTouches[0];
      rpTyping.touch = {id: touch.identifier, field: fieldAt(touch.clientX, touch.clientY)};
    }, true);
    document.addEventListener('touchend', function(event) {
      var pressed = rpTyping.touch;
      for (var i = 0; pressed && i < event.changedTouches.length; ++i) {
        var touch = event.changedTouches[i];
        if (touch.identifier !== pressed.id) continue;
        rpTyping.touch = null;
        if (pressed.field >= 0 && fieldAt(touch.clientX, touch.clientY) === pressed.field) focusHere();
      }
      if (rpTyping.wanted) focusHere();
    }, true);
    document.addEventListener('touchcancel', function() { rpTyping.touch = null; }, true);
    document.addEventListener('mousedown', function(event) {
      if (event.button === 0) rpTyping.mouse = fieldAt(event.clientX, event.clientY);
    }, true);
    document.addEventListener('mouseup', function(event) {
      if (event.button !== 0) return;
      var field = rpTyping.mouse;
      rpTyping.mouse = -1;
      if (field >= 0 && fieldAt(event.clientX, event.clientY) === field) focusHere();
    }, true);
    rpTyping.element = input;
    return input;
  },

  rp_web_text_input__deps: ['$rpTyping', '$rpTypingElement'],
  rp_web_text_input: function(on) {
    rpTyping.wanted = !!on;
    var input = rpTypingElement();
    if (!input) return;
    if (on) input.focus({preventScroll: true});
    else input.blur();
  },

  rp_web_text_input_focused__deps: ['$rpTyping'],
  rp_web_text_input_focused: function() {
    return rpTyping.element && document.activeElement === rpTyping.element ? 1 : 0;
  },

  // At most 16 boxes of four floats each; a box that is not one (not finite, inside out, off
  // the canvas in all) is left out.
  rp_web_text_fields__deps: ['$rpTyping', '$rpTypingElement'],
  rp_web_text_fields: function(boxes, count) {
    var fields = [];
    for (var i = 0; i < Math.min(count, 16); ++i) {
      var at = (boxes >> 2) + 4 * i;
      var f = [HEAPF32[at], HEAPF32[at + 1], HEAPF32[at + 2], HEAPF32[at + 3]];
      if (f.every(isFinite) && f[0] < f[2] && f[1] < f[3] && f[2] > 0 && f[3] > 0 && f[0] < 1 &&
          f[1] < 1)
        fields.push(f);
    }
    rpTyping.fields = fields;
    rpTypingElement();  // its listeners read them
  },

  rp_web_take_typed__deps: ['$rpTyping'],
  rp_web_take_typed: function() {
    if (!rpTyping.queue) return 0;
    var typed = rpTyping.queue;
    rpTyping.queue = '';
    return allocateUTF8(typed);
  },
});
