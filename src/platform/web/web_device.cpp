#include "platform/web/web_device.h"

#include <emscripten/emscripten.h>

#include "platform/core/log.h"

namespace engine::web {

void WebDevice::vibrate() {
  EM_ASM({
    if (typeof navigator != = 'undefined' && navigator.vibrate) navigator.vibrate(40);
  });
}

bool WebDevice::may_open(const std::string& url) {
  if (url.size() > 2048) return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == 0x7f) return false;
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("market://");
}

void WebDevice::open_url(const std::string& url) {
  if (!may_open(url)) {
    Log::error("Device: not opening \"" + url.substr(0, 200) + "\": not a web address");
    return;
  }
  Log::info("Device: opening " + url + " in a new tab");
  // noopener: the new tab gets no handle on the game's page.
  EM_ASM(
      {
        if (typeof window != = 'undefined') window.open(UTF8ToString($0), '_blank', 'noopener');
      },
      url.c_str());
}

}  // namespace engine::web
