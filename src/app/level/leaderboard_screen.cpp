#include "app/level/leaderboard_screen.h"

#include <algorithm>
#include <string>

#include "app/level/ui_builder.h"
#include "flow/panel_ui.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_settings.h"

namespace app {
namespace {

using ui::Layout;
namespace colors = ui::colors;

constexpr int kRows = 10;
constexpr float kRowWidth = 880;
constexpr float kRowHeight = 92;
constexpr float kRowStep = 104;

constexpr float kRowMargin = 32;
constexpr float kNameSize = 42, kScoreSize = 40;

// Shares the row between the name and the score: the score keeps the room its text needs (a
// digit of the body font is about 0.62 of its size wide), the name the rest, where it ends in
// an ellipsis when it is longer.
class RowFit : public engine::Component {
 public:
  engine::Ref<LeaderboardEntryUI> entry;

  void on_update() override {
    if (!entry || !entry->usernameText || !entry->scoreText) return;
    const std::string& score = entry->scoreText->text;
    if (score == fitted_) return;
    fitted_ = score;
    const float score_width = static_cast<float>(score.size()) * kScoreSize * 0.62f + 24;
    entry->scoreText->game_object().get_component<engine::RectTransform>()->size_delta.x =
        score_width;
    entry->usernameText->game_object().get_component<engine::RectTransform>()->size_delta.x =
        std::max(kRowWidth - 2 * kRowMargin - score_width - 16, 100.0f);
  }

 private:
  std::string fitted_;
};

// One row: its dark strip, the rank with name and flag on the left, the score on the right.
LeaderboardEntryUI& row(engine::World& world, const std::string& name, engine::Transform& parent,
                        const Layout& layout, bool ranked) {
  auto& object = ui::element(world, name, parent, layout);
  auto& entry = object.add_component<LeaderboardEntryUI>();
  entry.thisImage = ui::image(object, LeaderboardEntryUI::OtherRowColor, nullptr, true, false);
  entry.dontIncludeRank = !ranked;
  auto& label = ui::element(world, "Name", object.transform(),
                            {{0, 0.5f}, {kRowMargin, 0}, {480, kRowHeight}, {0, 0.5f}});
  entry.usernameText = ui::label<engine::RichText>(label, "", kNameSize, colors::kWhite, "body",
                                                   engine::TextAlignment::Left);
  entry.usernameText->single_line = true;  // a long name ends in an ellipsis before its flag
  auto& score = ui::element(world, "Score", object.transform(),
                            {{1, 0.5f}, {-kRowMargin, 0}, {320, kRowHeight}, {1, 0.5f}});
  entry.scoreText = ui::label<engine::RichText>(score, "", kScoreSize, colors::kGold, "body",
                                                engine::TextAlignment::Right);
  entry.scoreText->single_line = true;
  object.add_component<RowFit>().entry = entry;
  return entry;
}

// Opens the screen once the database client holds scores, then goes.
class OpenWhenReady : public engine::Component {
 public:
  void on_update() override {
    LeaderboardCanvas* screen =
        GameSettings::gameSettings ? GameSettings::gameSettings->leaderboard() : nullptr;
    if (!screen || !screen->database() || !screen->database()->HasData()) return;
    screen->Open();
    world().remove(*this);
  }
};

}  // namespace

LeaderboardCanvas& build_leaderboard_screen(engine::World& world, engine::Transform& settings) {
  auto& board = world.create_object("Leaderboard", &settings);
  auto& database = board.add_component<LeaderboardDatabase>();
  auto& screen = board.add_component<LeaderboardCanvas>();
  screen.leaderboardDatabase = database;

  // Above every scene's interface, below the settings overlay that shows the toast.
  auto& canvas = ui::canvas(world, "Leaderboard Canvas", 40, &board.transform());
  auto& panel = ui::stretched(world, "Leaderboard Panel", canvas.transform());
  ui::image(panel, colors::kDim);  // takes the pointer: the scene below stays untouched
  screen.panel = panel;
  auto& card = ui::element(world, "Card", panel.transform(), {{0.5f, 0.5f}, {0, 0}, {980, 1640}});
  ui::image(card, colors::kCard, nullptr, true);
  card.add_component<PanelUI>();  // pops in whenever the screen opens
  auto& title = ui::element(world, "Title", card.transform(), {{0.5f, 1}, {0, -110}, {860, 130}});
  ui::breathing_title(title, "LEADERBOARD", 80);

  // The rows are the only children of their list, in order: a row's rank is its place there.
  auto& list = ui::element(world, "Rows", card.transform(),
                           {{0.5f, 1}, {0, -210}, {kRowWidth, kRows * kRowStep}, {0.5f, 1}});
  for (int i = 0; i < kRows; ++i) {
    auto& entry = row(world, "Row " + std::to_string(i + 1), list.transform(),
                      {{0.5f, 1}, {0, -kRowStep * i}, {kRowWidth, kRowHeight}, {0.5f, 1}}, true);
    entry.game_object().set_active(false);
    screen.entries.push_back(entry);
  }

  auto& you = ui::element(world, "You", card.transform(),
                          {{0.5f, 1}, {-kRowWidth / 2 + 20, -1290}, {300, 50}, {0, 0.5f}});
  ui::label(you, "YOU", 34, {0.75f, 0.78f, 0.9f, 1}, "title", engine::TextAlignment::Left);
  screen.personalEntry = row(world, "Personal Row", card.transform(),
                             {{0.5f, 1}, {0, -1320}, {kRowWidth, kRowHeight}, {0.5f, 1}}, false);

  engine::Ref<engine::GameObject> panel_ref = panel;
  ui::button(world, "Close Button", card.transform(), {{0.5f, 0}, {0, 120}, {480, 140}}, "CLOSE",
             colors::kCoral, [panel_ref] {
               if (panel_ref) panel_ref->set_active(false);
             });
  panel.set_active(false);
  return screen;
}

void open_leaderboard_when_ready() {
  LeaderboardCanvas* screen =
      GameSettings::gameSettings ? GameSettings::gameSettings->leaderboard() : nullptr;
  if (screen) screen->game_object().add_component<OpenWhenReady>();
}

}  // namespace app
