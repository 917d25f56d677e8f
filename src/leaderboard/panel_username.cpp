/*
 * Runs the name and country form: it filters the name while it is typed, shows the picked flag and
 * stores both on confirmation. Each edit passes through CleanName and then DrawableName, and the
 * field is rewritten only when they changed something. SelectCountry keeps the index in
 * countryIndex until SetName checks the name's length, saves the two values and asks the main menu
 * to close the panel. The text helpers walk UTF-8 by sequence so that a character is never split.
 */
#include "leaderboard/panel_username.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "flow/main_menu.h"
#include "flow/toast.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "profile/game_settings.h"

namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14,
  // so 3; 0xF0 >> 3 is 30, so 4. A result of at least 1 keeps the scanning loops moving forward.
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
}

bool ReordersText(std::string_view sequence) {
  // U+202A..U+202E (E2 80 AA..AE) and U+2066..U+2069 (E2 81 A6..A9).
  if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xE2) return false;
  // Held as unsigned char because a plain char may be signed, and then bytes from 0x80 up would be
  // negative and fail the comparisons below.
  const unsigned char b1 = sequence[1], b2 = sequence[2];
  return (b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

}  // namespace

size_t PanelUsername::Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
    // A 4-byte sequence becomes a surrogate pair in UTF-16. Three letters and one such emoji make
    // 3 + 2 = 5 units, just enough for MinNameUnits.
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

std::string PanelUsername::CleanName(std::string_view utf8) {
  std::string clean;
  int characters = 0;
  for (size_t i = 0; i < utf8.size() && characters < MaxNameLength;) {
    // Cut to the bytes that remain, so a sequence broken off at the end of the text does not carry
    // i past it.
    const size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view sequence = utf8.substr(i, length);
    // Only kept characters count towards the limit: a reordering mark among 16 letters costs none
    // of them.
    if (!ReordersText(sequence)) {
      clean += sequence;
      ++characters;
    }
    i += length;
  }
  return clean;
}

std::string PanelUsername::DrawableName(std::string_view utf8,
                                        const engine::GlyphCoverage& coverage) {
  std::string kept;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = std::min(SequenceLength(lead), utf8.size() - i);
    // The mask strips the length bits from the lead byte, and each following byte adds six bits.
    // For E2 82 AC the code goes 0x2, 0x82, 0x20AC, the euro sign.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (coverage.covers(code)) kept += utf8.substr(i, length);
    i += length;
  }
  return kept;
}

void PanelUsername::on_start() {
  if (!nameText) return;
  // The panel keeps the limit itself, so that marks it drops never count against it.
  nameText->character_limit = 0;
  engine::Ref<engine::InputField> field = nameText;
  // What no shipped font draws is refused as it is typed, with a word why: it would show as
  // an empty box in the field and on every leaderboard.
  std::optional<engine::GlyphCoverage> coverage = engine::GlyphCoverage::load(world().resources());
  engine::Ref<PanelUsername> self(this);
  nameText->on_value_changed = [field, self, coverage](const std::string& typed) {
    std::string clean = CleanName(typed);
    // Without loaded coverage this filter is skipped and names are only cleaned. The toast
    // compares against the cleaned text, so cutting a long name or dropping a mark raises no
    // message.
    if (coverage) {
      std::string drawable = DrawableName(clean, *coverage);
      if (drawable != clean && self) self->ShowToast(UndrawableMessage);
      clean = std::move(drawable);
    }
    // The comparison also ends any repeat: if set_text calls this handler again, the text is
    // already clean and stays as it is.
    if (field && clean != typed) field->set_text(clean);
  };
  if (!nameText->text.empty()) nameText->set_text(nameText->text);
}

void PanelUsername::OpenCloseList() {
  if (list) list->set_active(!list->active_self());
}

void PanelUsername::SelectCountry(int index) {
  // Stored before the display work, so the choice counts even when countryUI is missing and the
  // method returns early.
  countryIndex = index;
  if (buttonObject) buttonObject->set_active(true);
  if (countryButtonText) countryButtonText->set_active(false);
  if (list) list->set_active(false);
  if (!countryUI) return;
  countryUI->set_active(true);

  // An index outside the list (a scene fault) shows no flag and no name.
  const GameSettings* settings = GameSettings::gameSettings.get();
  engine::SpritePtr flag;
  if (settings && index >= 0 && index < static_cast<int>(settings->Flags().size()))
    flag = settings->Flags()[index];
  else
    engine::Log::error("PanelUsername: no flag for country " + std::to_string(index));
  const engine::Transform& display = countryUI->transform();
  if (display.child_count() > 0)
    if (auto* image = display.child(0).game_object().get_component<engine::Image>())
      image->sprite = flag;
  // The label is the flag sprite's own name, so renaming that asset changes what the player reads.
  if (display.child_count() > 1)
    if (auto* name = display.child(1).game_object().get_component<engine::Text>())
      name->text = flag ? flag->name : std::string();
}

void PanelUsername::SetName() {
  const std::string name = nameText ? nameText->text : std::string();
  // Tested before the length, since an empty name is also too short and would otherwise get the
  // wrong message.
  if (name.empty()) {
    ShowToast(EmptyNameMessage);
    return;
  }
  if (Utf16Length(name) < MinNameUnits) {
    ShowToast(ShortNameMessage);
    return;
  }
  // Both values are stored before the menu is looked up, so they are kept even when no menu is
  // found.
  GameSettings::Username(name);
  GameSettings::CountryIndex(countryIndex);
  if (MainMenu* menu = MainMenu::mainMenu.get())
    menu->CloseUsernamePanel();
  else
    engine::Log::error("PanelUsername: no main menu to go on to");
}

void PanelUsername::ShowToast(std::string_view message) const {
  if (Toast* toast = Toast::toast())
    toast->Show(std::string(message));
  else
    engine::Log::error("PanelUsername: no toast for \"" + std::string(message) + "\"");
}
