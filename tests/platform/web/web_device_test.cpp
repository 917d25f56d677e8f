/*
 * Checks the function that turns an address requested by the game into the one a browser tab may
 * open, or into nothing. It is a pure mapping from the address and the document folder, so a table
 * of cases is enough.
 */
#include "platform/web/web_device.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using engine::web::WebDevice;

struct AddressCase {
  std::string url;
  std::optional<std::string> tab;
};

// Web addresses pass unchanged, a market link becomes the store's page for its id, and a file is
// cut down to its name. Escapes are decoded before the folder rule applies: priv%61cy.html gives
// privacy.html, while %2E%2E counts as the parent folder and is refused.
TEST(WebDeviceTest, OnlyWebStoreAndShippedDocumentAddressesOpenATab) {
  const std::string documents = "/game/assets";
  const AddressCase cases[] = {
      {"https://example.org/privacy", "https://example.org/privacy"},
      {"http://127.0.0.1:8080/x?y=1", "http://127.0.0.1:8080/x?y=1"},
      {"market://details?id=com.ricochetpaint.game",
       "https://play.google.com/store/apps/details?id=com.ricochetpaint.game"},
      {"market://details?id=com.x&evil=1", std::nullopt},
      {"market://details?id=", std::nullopt},
      {"file:///game/assets/privacy.html", "privacy.html"},
      {"file:///game/assets/priv%61cy.html", "privacy.html"},
      {"file:///game/assets/levels/1.json", std::nullopt},   // not directly in the folder
      {"file:///game/assets/../secret.html", std::nullopt},  // outside it
      {"file:///game/assets/%2E%2E/secret.html", std::nullopt},
      {"file:///game/assets/.hidden", std::nullopt},
      {"file:///game/assets/bad%zzescape", std::nullopt},
      {"file:///game/assets/cut%4", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,<b>", std::nullopt},
      {"https://example.org/a b", std::nullopt},
      {"https://example.org/\"onload", std::nullopt},
      {"https://example.org/" + std::string(3000, 'a'), std::nullopt},
      {"", std::nullopt},
  };
  for (const AddressCase& c : cases) {
    // Only the first 80 characters are printed, which keeps the 3000-letter case readable.
    EXPECT_EQ(WebDevice::tab_address(c.url, documents), c.tab) << c.url.substr(0, 80);
  }
  // Without a document folder no file opens.
  EXPECT_EQ(WebDevice::tab_address("file:///game/assets/privacy.html", {}), std::nullopt);
}

}  // namespace
