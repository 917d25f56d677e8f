/*
 * Each update sets thisRect's size_delta to childRect's plus offset, when both exist.
 */
#include "flow/match_child_rect.h"

void MatchChildRect::on_update() {
  if (thisRect && childRect) thisRect->size_delta = childRect->size_delta + offset;
}
