/*
 * Turns an address the game wants to open into one a browser tab can take, or refuses it.
 * open_url() does the logging and opening, while tab_address() decides from its arguments alone:
 * length and characters first, then the scheme. A file address is decoded before its folder is
 * compared, so an escaped path is judged by what it really names.
 */
#include "platform/web/web_device.h"

#include "platform/core/log.h"
#include "platform/web/web_page.h"

namespace engine::web {
namespace {

constexpr size_t kLongestAddress = 2048;

bool plain(const std::string& text) {
  // The cast keeps bytes from 0x80 up, as in UTF-8, from being negative where char is signed and
  // counting as control characters.
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == '<' || c == '>' ||
        c == 0x7f)
      return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" at the end is refused, "%41" gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_digit(text[i + 1]);
    const int low = hex_digit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

void WebDevice::vibrate() {
  rp_web_vibrate();
}

std::optional<std::string> WebDevice::tab_address(const std::string& url,
                                                  const std::filesystem::path& documents) {
  if (url.size() > kLongestAddress || !plain(url)) return std::nullopt;
  if (url.starts_with("https://") || url.starts_with("http://")) return url;
  constexpr std::string_view kStore = "market://details?id=";
  if (url.starts_with(kStore)) {
    // Letters, digits, dots and underscores only, so an id cannot add a further parameter to the
    // store's query.
    const std::string id = url.substr(kStore.size());
    if (id.empty() || id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789._") != std::string::npos)
      return std::nullopt;
    return "https://play.google.com/store/apps/details?id=" + id;
  }
  constexpr std::string_view kFile = "file://";
  if (url.starts_with(kFile) && !documents.empty()) {
    const auto path = unescape(url.substr(kFile.size()));
    if (!path) return std::nullopt;
    // Resolves "..", so /docs/a/../b.html counts as /docs/b.html, and /docs/../b.html as /b.html,
    // outside the folder.
    const std::filesystem::path file = std::filesystem::path(*path).lexically_normal();
    const std::filesystem::path folder = documents.lexically_normal();
    // Only a file directly in the document folder: the page serves those beside itself.
    if (file.parent_path() != folder) return std::nullopt;
    const std::string name = file.filename().string();
    if (name.empty() || name.starts_with(".")) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

void WebDevice::open_url(const std::string& url) {
  const auto address = tab_address(url, documents_);
  if (!address) {
    Log::error("Device: not opening \"" + url.substr(0, 200) +
               "\": not an address for a browser tab");
    return;
  }
  Log::info("Device: opening " + *address + " in a new tab");
  rp_web_open_tab(address->c_str());
}

}  // namespace engine::web
