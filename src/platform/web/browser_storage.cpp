/*
 * Keeps the data folder in step with browser storage through calls to the page and exported
 * functions that report back. mount() comes first; until it succeeds, after_frame() and flush() do
 * nothing. After that a changed folder starts a write-back, and the flags record whether one is
 * running and whether another must follow.
 */
#include "platform/web/browser_storage.h"

#include <emscripten/emscripten.h>

#include <system_error>

#include "platform/core/log.h"
#include "platform/web/web_page.h"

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
  rp_web_storage_write_back();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_storage_mounted(int failed) {
  if (failed)
    Log::error(
        "Storage: the browser's IndexedDB cannot be used; this visit's progress is kept "
        "only until the page closes");
  g_mounted = !failed;
  // Moved into a local first, so the running callback is not destroyed if it calls mount() and
  // replaces the stored one.
  if (auto ready = std::move(ready_callback())) ready();
}

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_storage_written(int failed) {
  g_syncing = false;
  if (!failed) ++g_saved;
  // However many requests came during the write-back, one more run follows, because g_again is a
  // flag and not a count.
  if (g_again) {
    g_again = false;
    start_write_back();
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_storage_flush() {
  BrowserStorage::flush();
}

void BrowserStorage::mount(const std::filesystem::path& folder, const std::string& name,
                           std::function<void()> ready) {
  // Stored before the mount starts, because rp_web_storage_mounted() takes it from there.
  ready_callback() = std::move(ready);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  rp_web_storage_mount(folder.c_str(), name.c_str());
}

void BrowserStorage::after_frame() {
  if (g_mounted && rp_web_storage_dirty()) start_write_back();
}

// The page may be gone in a moment: this write-back does not wait for one in flight.
void BrowserStorage::flush() {
  if (g_mounted && rp_web_storage_dirty()) start_write_back(true);
}

int BrowserStorage::saved_count() {
  return g_saved;
}

}  // namespace engine::web
