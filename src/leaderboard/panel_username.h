#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/glyph_coverage.h"
#include "platform/ui/input_field.h"

// The second step of the first run: the player types a name and picks a country from a list
// of flags. A confirmed name of five or more characters is stored with the country (−1 when
// none was picked) and the main menu takes over.
class PanelUsername : public engine::Component {
 public:
  // The longest name the field takes, in characters (code points): it fits a leaderboard row
  // beside the score and the flag.
  static constexpr int MaxNameLength = 16;
  // A name is accepted from this many UTF-16 code units on (a character beyond the basic
  // plane, such as most emoji, counts two).
  static constexpr size_t MinNameUnits = 5;
  static constexpr std::string_view EmptyNameMessage = "Please enter username.";
  static constexpr std::string_view ShortNameMessage = "Username is too short.";
  // Shown when a typed character is one the game's fonts cannot draw (it is left out).
  static constexpr std::string_view UndrawableMessage =
      "That character can't be shown in names. Please use another.";

  engine::Ref<engine::InputField> nameText;
  engine::Ref<engine::GameObject> list;
  engine::Ref<engine::GameObject> buttonObject;
  engine::Ref<engine::GameObject> countryButtonText;
  // Child 0 carries the chosen flag's image, child 1 the country's name.
  engine::Ref<engine::GameObject> countryUI;
  int countryIndex = -1;

  void OpenCloseList();
  void SelectCountry(int index);
  void SetName();

  // UTF-16 code units of a UTF-8 text.
  static size_t Utf16Length(std::string_view utf8);
  // The name as the field keeps it: at most MaxNameLength characters, without the invisible
  // marks that reorder the text around them (bidirectional embeddings, overrides and
  // isolates), which would garble a leaderboard row. The field itself drops malformed bytes
  // and control characters.
  static std::string CleanName(std::string_view utf8);
  // The name without the characters that `coverage` does not draw.
  static std::string DrawableName(std::string_view utf8, const engine::GlyphCoverage& coverage);

  void on_start() override;

 private:
  void ShowToast(std::string_view message) const;
};
