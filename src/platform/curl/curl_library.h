#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// libcurl's entry points, loaded when the online leaderboard is first used. Most runs never
// go online, and linking the library at start-up would make every process map and initialise
// it with the two dozen libraries it pulls in (TLS, Kerberos, LDAP …): several milliseconds of
// each start and exit.
struct CurlLibrary {
  // The library in `file`, loaded and initialised once for the whole process and never
  // unloaded; nullptr when it cannot be loaded, with why in `error`.
  static const CurlLibrary* load(const std::string& file, std::string& error);

  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_setopt) multi_setopt = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

}  // namespace engine
