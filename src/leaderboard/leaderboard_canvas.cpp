#include "leaderboard/leaderboard_canvas.h"

#include <algorithm>
#include <string>

#include "flow/text_format.h"
#include "flow/toast.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/number_format.h"
#include "profile/game_settings.h"

namespace {

// A name as a row can draw it on its one line: control characters (C0, DEL, C1, and the line
// and paragraph separators) are dropped; everything else stays as the player typed it.
std::string WithoutControls(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) continue;
    if (c == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    if (c == 0xE2 && i + 2 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x80) {
      const auto last = static_cast<unsigned char>(name[i + 2]);
      if (last == 0xA8 || last == 0xA9) {
        i += 2;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

// "{0} <sprite={1}>": the name part of a username value and its country's flag glyph. A
// country outside the flag list (such as -1, none chosen) or a flag missing from the glyph
// table shows the name alone.
std::string NameAndFlag(std::string_view usernameValue, int countryIndex) {
  // Names come from every player's table entry: shown as typed, never read as tags.
  const std::string name =
      engine::RichText::escape(WithoutControls(GameSettings::DisplayName(usernameValue)));
  const GameSettings* settings = GameSettings::gameSettings.get();
  if (!settings || !settings->flagsSpriteAsset || countryIndex < 0 ||
      countryIndex >= static_cast<int>(settings->Flags().size()))
    return name;
  const int flag = settings->GetIndex(countryIndex);
  if (flag < 0 || flag >= static_cast<int>(settings->flagsSpriteAsset->glyphs.size())) return name;
  return FormatText("{0} <sprite={1}>", {name, std::to_string(flag)});
}

// The flags are drawn from the settings object's glyph table.
void UseFlagGlyphs(LeaderboardEntryUI& row) {
  if (row.usernameText && !row.usernameText->sprite_asset && GameSettings::gameSettings)
    row.usernameText->sprite_asset = GameSettings::gameSettings->flagsSpriteAsset;
}

}  // namespace

void LeaderboardEntryUI::Set(const std::string& username, int score, bool ownEntry) {
  if (thisImage) thisImage->color = ownEntry ? OwnRowColor : OtherRowColor;
  if (usernameText)
    usernameText->text =
        dontIncludeRank
            ? username
            : FormatText("{0}. {1}", {std::to_string(transform().sibling_index() + 1), username});
  if (scoreText) scoreText->text = "Score: " + engine::format_whole_number(score);
}

void LeaderboardCanvas::Open() {
  LeaderboardDatabase* db = database();
  if (!db || !db->HasData()) {
    if (Toast* toast = Toast::toast())
      toast->Show(std::string(LoadingMessage));
    else
      engine::Log::error("LeaderboardCanvas: no toast to say the data is still loading");
    return;
  }
  if (panel) panel->set_active(true);
  if (personalEntry) {
    UseFlagGlyphs(*personalEntry);
    personalEntry->Set(NameAndFlag(GameSettings::Username(), GameSettings::CountryIndex()),
                       GameSettings::TotalEarnings(), true);
  }
}

void LeaderboardCanvas::Populate(const std::vector<LeaderboardEntry>& leaderboardEntries) {
  for (const auto& row : entries)
    if (row) row->game_object().set_active(false);
  const std::string own = GameSettings::Username();
  const size_t shown = std::min(entries.size(), leaderboardEntries.size());
  for (size_t i = 0; i < shown; ++i) {
    const LeaderboardEntry& entry = leaderboardEntries[i];
    LeaderboardEntryUI* row = entries[i].get();
    if (!row) continue;
    UseFlagGlyphs(*row);
    row->Set(NameAndFlag(entry.username, entry.countryIndex), entry.score, entry.username == own);
    row->game_object().set_active(true);
  }
}
