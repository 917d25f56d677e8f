#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flagatlas {

// A picture in memory: RGBA, 8 bits a channel, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

struct Country {
  std::string code;  // ISO 3166-1 alpha-2, upper case
  std::string name;  // English short name
  Pixels flag;
};

// Box-filtered shrink (each output pixel averages the source area it covers, alpha-weighted).
Pixels shrink(const Pixels& source, int width, int height);

// The key the list is sorted by: the name with accents taken off its Latin letters, case
// folded, so "Åland Islands" sorts among the A's.
std::string sort_key(const std::string& name);

// Cells of cell_w x cell_h in rows of `columns`; each flag sits in its cell with `pad` pixels of
// its own edge repeated around it, so filtering never mixes in a neighbour.
struct Layout {
  int columns = 16;
  int flag_w = 48, flag_h = 36, pad = 2;
  int cell_w() const { return flag_w + 2 * pad; }
  int cell_h() const { return flag_h + 2 * pad; }
};
Pixels pack(const std::vector<Country>& countries, const Layout& layout);

}  // namespace flagatlas
