#include "platform/web/web_device.h"

#include "platform/core/log.h"
#include "platform/web/web_page.h"

namespace engine::web {

void WebDevice::vibrate() {
  rp_web_vibrate();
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
  rp_web_open_tab(url.c_str());
}

}  // namespace engine::web
