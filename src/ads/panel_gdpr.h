#pragma once

#include <string>

#include "platform/core/component.h"

// The first-run consent question: whether the ads may be personalised. Its two answer
// controls call SetValue, its link control OpenPolicy.
class PanelGDPR : public engine::Component {
 public:
  // The shipped privacy policy, a file of assets/.
  static constexpr const char* DefaultPrivacyPolicy = "privacy.html";

  // Where the privacy policy is: a web address, or a file of assets/ (opened from the disk).
  std::string privacyPolicyAddress = DefaultPrivacyPolicy;

  // Stores the answer (the question counts as answered from now on) and moves on to the
  // username entry. The ads learn the new answer at the next start of the game.
  void SetValue(bool value);
  // Plays the click sound and opens the privacy policy in the system browser.
  void OpenPolicy();
  // The address OpenPolicy opens: privacyPolicyAddress, a shipped file as a file:// address.
  std::string PolicyUrl() const;
};
