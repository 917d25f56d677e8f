/*
 * Scales flag pictures down, derives the keys that order them and copies them into one grid
 * picture. The functions share no state: each takes its input by const reference and returns a new
 * value. The caller has to shrink and sort first, because pack neither scales nor reorders; a
 * country's index in the list alone decides its cell.
 */
#include "atlas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

namespace flagatlas {

Pixels shrink(const Pixels& source, int width, int height) {
  Pixels out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  const double sx = static_cast<double>(source.width) / width;
  const double sy = static_cast<double>(source.height) / height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[4] = {0, 0, 0, 0}, area = 0;
      const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      // With 100 source columns going to 48, sx is about 2.083, so output column 0 takes columns 0
      // and 1 whole and 0.083 of column 2. The min with the source size stops rounding in x1 or y1
      // from reading past the edge.
      for (int v = static_cast<int>(y0); v < std::min<int>(source.height, std::ceil(y1)); ++v) {
        const double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
        for (int u = static_cast<int>(x0); u < std::min<int>(source.width, std::ceil(x1)); ++u) {
          const double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
          const uint8_t* p = &source.rgba[(static_cast<size_t>(v) * source.width + u) * 4];
          const double a = p[3] / 255.0;
          for (int k = 0; k < 3; ++k) sum[k] += p[k] * a * w;
          sum[3] += a * w;
          area += w;
        }
      }
      uint8_t* q = &out.rgba[(static_cast<size_t>(y) * width + x) * 4];
      // Dividing by the summed alpha undoes the weighting, so clear pixels don't darken a flag's
      // edge; a fully clear area becomes 0.
      for (int k = 0; k < 3; ++k)
        q[k] = static_cast<uint8_t>(sum[3] > 0 ? std::lround(sum[k] / sum[3]) : 0);
      q[3] = static_cast<uint8_t>(area > 0 ? std::lround(255 * sum[3] / area) : 0);
    }
  }
  return out;
}

std::string sort_key(const std::string& name) {
  std::string key;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0xC3 && i + 1 < name.size()) {
      // Latin-1 letters U+00C0..U+00FF: two bytes, C3 then 80..BF.
      static const char kBase[] =
          "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
      const unsigned char second = static_cast<unsigned char>(name[++i]);
      if (second >= 0x80 && second <= 0xBF) key += kBase[second - 0x80];
      continue;
    }
    key += static_cast<char>(std::tolower(c));
  }
  // The table yields capitals too: C3 85 picks entry 5, "A", which this pass folds to "a".
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

Pixels pack(const std::vector<Country>& countries, const Layout& layout) {
  // Rounds up so a part-filled last row still counts: 17 countries in 16 columns need 2 rows.
  const int rows = (static_cast<int>(countries.size()) + layout.columns - 1) / layout.columns;
  Pixels atlas{layout.columns * layout.cell_w(), rows * layout.cell_h(), {}};
  atlas.rgba.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
  for (size_t i = 0; i < countries.size(); ++i) {
    const Pixels& flag = countries[i].flag;
    const int cx = static_cast<int>(i) % layout.columns * layout.cell_w();
    const int cy = static_cast<int>(i) / layout.columns * layout.cell_h();
    for (int y = 0; y < layout.cell_h(); ++y) {
      // With pad 2 and height 36, rows 0 and 1 read flag row 0, and rows 38 and 39 read row 35.
      // The flag must have at least one pixel each way, or clamp's upper bound falls below its
      // lower one.
      const int fy = std::clamp(y - layout.pad, 0, flag.height - 1);
      for (int x = 0; x < layout.cell_w(); ++x) {
        const int fx = std::clamp(x - layout.pad, 0, flag.width - 1);
        const uint8_t* p = &flag.rgba[(static_cast<size_t>(fy) * flag.width + fx) * 4];
        uint8_t* q = &atlas.rgba[(static_cast<size_t>(cy + y) * atlas.width + cx + x) * 4];
        std::copy(p, p + 4, q);
      }
    }
  }
  return atlas;
}

}  // namespace flagatlas
