#include "platform/web/browser_storage.h"

#include <emscripten/emscripten.h>

#include <system_error>

#include "platform/core/log.h"

namespace engine::web {
namespace {

std::function<void()>& ready_callback() {
  static std::function<void()> ready;
  return ready;
}

bool g_mounted = false;
bool g_syncing = false;
bool g_again = false;  // a change came while a write-back was running
int g_saved = 0;

void start_write_back(bool now = false) {
  if (!g_mounted) return;
  if (g_syncing && !now) {
    g_again = true;
    return;
  }
  g_syncing = true;
  EM_ASM({
    Module.rpStorage.dirty = false;
    FS.syncfs(
        false, function(error) {
          if (error)
            console.error('storage: writing the data folder to IndexedDB failed: ' + error);
          Module._rp_web_storage_written(error ? 1 : 0);
        });
  });
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_storage_mounted(int failed) {
  if (failed)
    Log::error(
        "Storage: the browser's IndexedDB cannot be used; this visit's progress is kept "
        "only until the page closes");
  g_mounted = !failed;
  if (auto ready = std::move(ready_callback())) ready();
}

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_storage_written(int failed) {
  g_syncing = false;
  if (!failed) ++g_saved;
  if (g_again) {
    g_again = false;
    start_write_back();
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_storage_flush() {
  BrowserStorage::flush();
}

void BrowserStorage::mount(const std::filesystem::path& folder, std::function<void()> ready) {
  ready_callback() = std::move(ready);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Every change under the folder marks it for the next write-back: the file system's write,
  // truncate, rename and unlink are wrapped (SQLite reaches the disk through these alone).
  EM_ASM(
      {
        var folder = UTF8ToString($0);
        var inside = function(path) {
          return typeof path == = 'string' && (path == = folder || path.startsWith(folder + '/'));
        };
        Module.rpStorage = {dirty : false};
        var mark = function(name, pathOf) {
          var original = FS[name];
          FS[name] = function() {
            if (inside(pathOf(arguments))) Module.rpStorage.dirty = true;
            return original.apply(FS, arguments);
          };
        };
        var resolved = function(args) {
          try {
            return FS.lookupPath(args[0]).path;
          } catch (e) {
            return '';
          }
        };
        mark(
            'write', function(args) { return args[0] && args[0].path; });
        mark(
            'ftruncate', function(args) {
              var stream = FS.getStream(args[0]);
              return stream && stream.path;
            });
        mark('truncate', resolved);
        mark('unlink', resolved);
        mark('rename', resolved);
        var failed = false;
        try {
          if (typeof indexedDB == = 'undefined') throw new Error('no IndexedDB here');
          FS.mount(IDBFS, {}, folder);
        } catch (e) {
          console.error('storage: cannot mount ' + folder + ' on IndexedDB: ' + e);
          failed = true;
        }
        if (failed) {
          Module._rp_web_storage_mounted(1);
          return;
        }
        var flush = function() {
          Module._rp_web_storage_flush();
        };
        if (typeof window != = 'undefined') window.addEventListener('pagehide', flush);
        if (typeof document != = 'undefined')
          document.addEventListener(
              'visibilitychange', function() {
                if (document.visibilityState == = 'hidden') flush();
              });
        FS.syncfs(
            true, function(error) {
              if (error)
                console.error('storage: reading the data folder from IndexedDB failed: ' + error);
              Module._rp_web_storage_mounted(error ? 1 : 0);
            });
      },
      folder.c_str());
}

void BrowserStorage::after_frame() {
  if (g_mounted && EM_ASM_INT({ return Module.rpStorage && Module.rpStorage.dirty ? 1 : 0; }))
    start_write_back();
}

// The page may be gone in a moment: this write-back does not wait for one in flight.
void BrowserStorage::flush() {
  if (g_mounted && EM_ASM_INT({ return Module.rpStorage && Module.rpStorage.dirty ? 1 : 0; }))
    start_write_back(true);
}

int BrowserStorage::saved_count() {
  return g_saved;
}

}  // namespace engine::web
