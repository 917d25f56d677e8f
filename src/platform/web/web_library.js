// The browser's side of platform/web: what the C++ backends ask of the page, as functions the
// linker adds to the game's JavaScript (emcc --js-library).
mergeInto(LibraryManager.library, {
  rp_web_vibrate: function() {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(40);
  },

  // noopener: the new tab gets no handle on the game's page.
  rp_web_open_tab: function(url) {
    if (typeof window !== 'undefined') window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // A string setting of the page (window.rpConfig[name], from config.js), or null.
  rp_web_page_setting: function(name) {
    var config = (typeof window !== 'undefined' && window.rpConfig) || {};
    var value = config[UTF8ToString(name)];
    return typeof value === 'string' && value ? allocateUTF8(value) : 0;
  },

  // Mounts the folder on IndexedDB, reads what was kept there and calls
  // rp_web_storage_mounted(failed). From then on every change under the folder marks it dirty:
  // the file system's write, truncate, rename and unlink are wrapped (SQLite reaches its files
  // through these alone).
  rp_web_storage_mount__deps: ['$FS', '$IDBFS'],
  rp_web_storage_mount: function(folderPointer) {
    var folder = UTF8ToString(folderPointer);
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
    Module.rpStorage = {dirty: false};
    var mark = function(name, pathOf) {
      var original = FS[name];
      FS[name] = function() {
        if (inside(pathOf(arguments))) Module.rpStorage.dirty = true;
        return original.apply(FS, arguments);
      };
    };
    mark('write', function(args) { return args[0] && args[0].path; });
    mark('ftruncate', function(args) {
      var stream = FS.getStream(args[0]);
      return stream && stream.path;
    });
    mark('truncate', resolved);
    mark('unlink', resolved);
    mark('rename', resolved);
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
      _rp_web_storage_mounted(error ? 1 : 0);
    });
  },

  rp_web_storage_dirty: function() {
    return Module.rpStorage && Module.rpStorage.dirty ? 1 : 0;
  },

  // Writes the folder to IndexedDB; calls rp_web_storage_written(failed) when done.
  rp_web_storage_write_back__deps: ['$FS'],
  rp_web_storage_write_back: function() {
    Module.rpStorage.dirty = false;
    FS.syncfs(false, function(error) {
      if (error) console.error('storage: writing the data folder to IndexedDB failed: ' + error);
      _rp_web_storage_written(error ? 1 : 0);
    });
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

  rp_web_report_state: function(state) {
    var status = Module.rpStatus || (Module.rpStatus = {});
    status.state = UTF8ToString(state);
  },
});
