#include "platform/scene/play_area.h"

#include <algorithm>
#include <cstdint>

namespace engine {

PlayArea PlayArea::fit(int window_width, int window_height) {
  PlayArea area{0, 0, std::max(window_width, 0), std::max(window_height, 0)};
  const int64_t w = area.width, h = area.height;
  // Whole numbers, so that the very shapes at the limits keep their whole window.
  if (w * 5 > h * 3) {
    area.width = static_cast<int>(std::max<int64_t>(1, (h * 3 + 2) / 5));
  } else if (w * 16 < h * 9) {
    area.height = static_cast<int>(std::max<int64_t>(1, (w * 16 + 4) / 9));
  }
  area.x = (area.width == 0 ? 0 : (window_width - area.width) / 2);
  area.y = (area.height == 0 ? 0 : (window_height - area.height) / 2);
  return area;
}

}  // namespace engine
