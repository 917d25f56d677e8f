/*
 * Carries a caller's callback through the page's JavaScript as an opaque heap pointer and runs it
 * when the fetch reports back.
 */
#include "platform/web/page_files.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <utility>

#include "platform/web/web_page.h"

namespace engine::web {

using Done = std::function<void(bool)>;

extern "C" EMSCRIPTEN_KEEPALIVE void rp_web_file_fetched(void* context, int arrived) {
  // Takes ownership back, so the page must report each context exactly once.
  std::unique_ptr<Done> done(static_cast<Done*>(context));
  if (*done) (*done)(arrived != 0);
}

void fetch_page_file(const std::string& url, const std::filesystem::path& path, size_t max_bytes,
                     std::function<void(bool arrived)> done) {
  auto* context = new Done(std::move(done));
  rp_web_fetch_file(url.c_str(), path.string().c_str(), static_cast<double>(max_bytes), context);
}

}  // namespace engine::web
