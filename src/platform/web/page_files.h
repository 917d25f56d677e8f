#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace engine::web {

// Fetches `url`, one of the page's own files (relative to the page), into the in-page file
// system at `path`, in whole: it is written beside the path and renamed into place, so the path
// never holds part of it. `done(true)` follows once it is there; `done(false)` (with a log
// line) when the answer fails, is empty or larger than `max_bytes`, or takes over a minute.
void fetch_page_file(const std::string& url, const std::filesystem::path& path, size_t max_bytes,
                     std::function<void(bool arrived)> done);

}  // namespace engine::web
