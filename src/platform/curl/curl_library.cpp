/*
 * Fills a table of libcurl function pointers at run time and hands out one shared copy per file
 * name. load() looks the name up in a map; on a miss, open_library() opens the file, resolves each
 * function and runs libcurl's global initialisation. The outcome is stored whether good or bad, so
 * a failed load is not tried again: later calls with that name get the same null and the same
 * reason.
 */
#include "platform/curl/curl_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace engine {
namespace {

struct Loaded {
  std::unique_ptr<CurlLibrary> library;  // null when loading failed
  std::string error;
};

// Function is deduced from the member passed in, so the untyped address from dlsym gets the
// signature that curl.h declares. The message is worded to follow the file name that load() puts
// in front.
template <class Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function) error = std::string("it has no ") + name;
  return function != nullptr;
}

Loaded open_library(const std::string& file) {
  Loaded loaded;
  // Kept open for the life of the process: libcurl and its TLS library keep global state
  // that must outlive every transfer, and unloading it gains nothing.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Reading dlerror() also clears it, so the one result is kept; a null must not reach
    // std::string.
    const char* why = dlerror();
    loaded.error = why ? why : "it could not be loaded";
    return loaded;
  }
  auto library = std::make_unique<CurlLibrary>();
  CurlLibrary& l = *library;
  std::string& e = loaded.error;
  // The chain stops at the first missing name, which is the one reported, and nothing is called
  // until all are found.
  const bool complete = resolve(handle, "curl_global_init", l.global_init, e) &&
                        resolve(handle, "curl_easy_init", l.easy_init, e) &&
                        resolve(handle, "curl_easy_setopt", l.easy_setopt, e) &&
                        resolve(handle, "curl_easy_getinfo", l.easy_getinfo, e) &&
                        resolve(handle, "curl_easy_cleanup", l.easy_cleanup, e) &&
                        resolve(handle, "curl_easy_strerror", l.easy_strerror, e) &&
                        resolve(handle, "curl_multi_init", l.multi_init, e) &&
                        resolve(handle, "curl_multi_setopt", l.multi_setopt, e) &&
                        resolve(handle, "curl_multi_add_handle", l.multi_add_handle, e) &&
                        resolve(handle, "curl_multi_remove_handle", l.multi_remove_handle, e) &&
                        resolve(handle, "curl_multi_perform", l.multi_perform, e) &&
                        resolve(handle, "curl_multi_info_read", l.multi_info_read, e) &&
                        resolve(handle, "curl_multi_cleanup", l.multi_cleanup, e) &&
                        resolve(handle, "curl_slist_append", l.slist_append, e) &&
                        resolve(handle, "curl_slist_free_all", l.slist_free_all, e);
  if (!complete) return loaded;
  // Once for the process; there is deliberately no global cleanup, as the library stays.
  if (const CURLcode code = l.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    loaded.error = "its initialisation failed (error " + std::to_string(code) + ")";
    return loaded;
  }
  loaded.library = std::move(library);
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::load(const std::string& file, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, Loaded> libraries;
  std::lock_guard lock(mutex);
  auto it = libraries.find(file);
  // Loading happens under the lock, so a second thread asking for the same file waits for the
  // first result.
  if (it == libraries.end()) it = libraries.emplace(file, open_library(file)).first;
  if (!it->second.library) error = file + ": " + it->second.error;
  return it->second.library.get();
}

}  // namespace engine
