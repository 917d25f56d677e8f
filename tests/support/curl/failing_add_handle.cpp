// libcurl as it is, except that it starts no transfer: loaded in place of libcurl, it shows
// what the online score table does when a request cannot be started. Every other entry point
// is libcurl's own, found through this library's dependency on it.

#include <curl/curl.h>

extern "C" CURLMcode curl_multi_add_handle(CURLM*, CURL*) {
  return CURLM_OUT_OF_MEMORY;
}
