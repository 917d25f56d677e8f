#pragma once

// The reward that a completed rewarded video grants.
enum class AdRewardType {
  FreeCoins = 0,  // the ball shop's free coins
  ExtraLife = 1,  // one more shot after a failed level
};
