#include "app/level/level_hud.h"

#include "ads/ads_manager.h"
#include "app/level/banner_lift.h"
#include "app/level/level_title_caption.h"
#include "app/level/shipped_pictures.h"
#include "app/level/ui_builder.h"
#include "flow/click_animation.h"
#include "flow/corvaro_button.h"
#include "flow/level_complete_panel.h"
#include "flow/level_fain_panel.h"
#include "flow/rate_canvas.h"
#include "flow/ui_panels.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"

namespace app {
namespace {

using ui::Layout;
namespace colors = ui::colors;

// A result panel over the whole screen: a dimmed backdrop that takes the pointer and fades by
// its canvas group, a card (the backdrop's first child), a title; `Panel` is the panel's own
// component, on the backdrop, given that canvas group.
template <class Panel>
Panel& result_panel(engine::World& world, const char* name, engine::Transform& hud,
                    const char* title, engine::Color title_color) {
  auto& backdrop = ui::stretched(world, name, hud);
  ui::image(backdrop, colors::kDim);
  auto& group = backdrop.add_component<engine::CanvasGroup>();
  group.alpha = 0;
  auto& card = ui::card(world, "Card", backdrop.transform(), {{0.5f, 0.5f}, {0, 40}, {860, 980}});
  // One line across the card: the longest title fits with a margin either side, also while
  // its letters breathe.
  auto& heading = ui::element(world, "Title", card.transform(), {{0.5f, 1}, {0, -150}, {780, 140}});
  ui::breathing_title(heading, title, 72, title_color);
  backdrop.set_active(false);
  Panel& own = backdrop.add_component<Panel>();
  own.canvasGroup = group;
  return own;
}

void complete_panel(engine::World& world, engine::Transform& hud, UIPanels& panels) {
  auto& complete = result_panel<LevelCompletePanel>(world, "Level Complete Panel", hud,
                                                    "LEVEL COMPLETE", colors::kGold);
  auto& card = complete.transform().child(0);

  auto& breakdown = ui::element(world, "Score Label", card, {{0.5f, 0.5f}, {0, 140}, {760, 200}});
  auto& score_label = ui::label<engine::RichText>(breakdown, "", 54);
  score_label.line_spacing = 12;
  complete.scoreLabel = score_label;

  // The coin display (the coins label's parent) stays hidden until the count-up begins.
  // The coin, and the count beside it reading on from the coin's edge.
  auto& coins = ui::element(world, "Coins", card, {{0.5f, 0.5f}, {35, -60}, {560, 130}});
  auto& coin = ui::element(world, "Coin", coins.transform(), {{0, 0.5f}, {120, 0}, {120, 120}});
  ui::image(coin, colors::kWhite, picture_sprite(pictures::kCoin), false, false).preserve_aspect =
      true;
  auto& amount = ui::element(world, "Coins Label", coins.transform(),
                             {{0, 0.5f}, {200, 0}, {360, 130}, {0, 0.5f}});
  complete.coinsLabel = ui::label<engine::RichText>(amount, "x 0", 84, colors::kGold, "title",
                                                    engine::TextAlignment::Left);
  coins.set_active(false);

  engine::Ref<UIPanels> hud_ref = panels;
  auto& next = ui::button(world, "Next Button", card, {{0.5f, 0}, {0, 150}, {520, 150}}, "NEXT",
                          colors::kGreen, [hud_ref] {
                            if (hud_ref) hud_ref->OnNextButtonpress();
                          });
  next.game_object().set_active(false);
  complete.nextButton = next.game_object();
  panels.levelCompletePanel = complete;
}

void fail_panel(engine::World& world, engine::Transform& hud, UIPanels& panels) {
  auto& failed = result_panel<LevelFainPanel>(world, "Level Failed Panel", hud, "OUT OF SHOTS",
                                              colors::kCoral);
  auto& card = failed.transform().child(0);

  auto& note = ui::element(world, "Note", card, {{0.5f, 0.5f}, {0, 150}, {760, 160}});
  ui::label(note, "Targets are still standing.", 50, {0.85f, 0.87f, 0.95f, 1});

  engine::Ref<UIPanels> hud_ref = panels;
  auto& ads = ui::button(world, "Ads Button", card, {{0.5f, 0.5f}, {0, -80}, {560, 150}}, "+1 SHOT",
                         colors::kSky, [hud_ref] {
                           if (hud_ref) hud_ref->OnWatchVideoBUttonPress();
                           // The extra shot comes with the video watched to its end.
                           if (AdsManager* ads = AdsManager::adsManager.get()) ads->video.Show();
                         });
  ads.game_object().set_active(false);
  failed.adsButton = ads.game_object();
  auto& retry = ui::button(world, "Retry Button", card, {{0.5f, 0}, {0, 150}, {560, 150}}, "RETRY",
                           colors::kCoral, [hud_ref] {
                             if (hud_ref) hud_ref->OnRetryButtonPress();
                           });
  retry.game_object().set_active(false);
  failed.retryButton = retry.game_object();
  panels.levelFailPanel = failed;
}

// The rate prompt, over everything: counts the outcomes of the levels played while it lives
// (one per level scene; the count itself is shared) and asks on every fifth.
void rate_prompt(engine::World& world) {
  auto& canvas = ui::canvas(world, "Rate", 20);
  auto& rate = canvas.add_component<RateCanvas>();
  engine::Ref<RateCanvas> owner = rate;
  auto& panel = ui::stretched(world, "Rate Panel", canvas.transform());
  ui::image(panel, colors::kDim);
  auto& card = ui::card(world, "Card", panel.transform(), {{0.5f, 0.5f}, {0, 40}, {860, 820}});
  auto& heading = ui::element(world, "Title", card.transform(), {{0.5f, 1}, {0, -140}, {780, 130}});
  ui::breathing_title(heading, "ENJOYING IT?", 72);
  auto& note = ui::element(world, "Note", card.transform(), {{0.5f, 1}, {0, -320}, {740, 180}});
  ui::label(note, "A rating in the store helps the game find new players.", 44,
            {0.85f, 0.87f, 0.95f, 1});
  ui::button(world, "Rate Button", card.transform(), {{0.5f, 0}, {0, 290}, {520, 150}}, "RATE",
             colors::kGreen, [owner] {
               if (owner) owner->Rate();
             });
  ui::button(world, "Later Button", card.transform(), {{0.5f, 0}, {0, 120}, {520, 130}}, "LATER",
             colors::kSky, [owner] {
               if (owner) owner->Cancel();
             });
  ui::round_button(world, "Close Button", card.transform(), {{1, 1}, {-60, -60}, {80, 80}},
                   "\u2715", 40, {0.2f, 0.22f, 0.3f, 0.95f}, colors::kWhite, [owner] {
                     if (owner) owner->Close();
                   });
  panel.set_active(false);
  rate.panel = panel;
}

}  // namespace

engine::GameObject& build_level_hud(engine::World& world, const std::string& level_title) {
  auto& hud = ui::canvas(world, "HUD", 10);
  auto& panels = hud.add_component<UIPanels>();
  auto& root = hud.transform();

  auto& score = ui::element(world, "Score", root, {{0, 1}, {60, -50}, {360, 130}, {0, 1}});
  panels.scoreText =
      ui::label(score, "0", 100, colors::kWhite, "title", engine::TextAlignment::Left);

  auto& title = ui::element(world, "Level", root, {{0.5f, 1}, {0, -60}, {600, 110}, {0.5f, 1}});
  panels.levelNumberText = ui::label(title, "LEVEL 1", 70, colors::kWhite, "title");
  auto& name =
      ui::element(world, "Level Title", root, {{0.5f, 1}, {0, -172}, {760, 70}, {0.5f, 1}});
  name.add_component<LevelTitleCaption>().label =
      ui::label(name, level_title, 44, {1, 0.9f, 0.6f, 1}, "body");

  auto& added =
      ui::element(world, "Added Score", root, {{0.5f, 1}, {0, -190}, {400, 130}, {0.5f, 1}});
  panels.Addedscore = ui::label(added, "", 100, colors::kGold, "title");

  auto& shots = ui::element(world, "Balls Count", root, {{0.5f, 0}, {0, 300}, {420, 150}});
  shots.add_component<BannerLift>();  // stays under the ball when the arena moves up
  panels.BallsCountInPlaceBall =
      ui::label<engine::RichText>(shots, "", 56, colors::kWhite, "title");

  // The swipe hint never takes the pointer: the first press must aim, not hit the hand.
  // It sweeps inside a holder that follows the arena up while the banner shows.
  auto& hand_area = ui::stretched(world, "Hand Area", root);
  hand_area.add_component<BannerLift>();
  auto& hand =
      ui::element(world, "Hand", hand_area.transform(), {{0.5f, 0.5f}, {-300, -400}, {170, 170}});
  ui::image(hand, colors::kWhite, picture_sprite(pictures::kHand), false, false).preserve_aspect =
      true;
  panels.hand = *hand.get_component<engine::RectTransform>();

  // Back to the main menu, beside the settings fold-out.
  auto& home = ui::round_button(world, "Main Menu Button", root, {{1, 1}, {-220, -94}, {88, 88}},
                                "\u2302", 56, {0.2f, 0.22f, 0.3f, 0.95f}, colors::kWhite, nullptr);
  auto& shortcut = home.game_object().add_component<CorvaroButton>();
  shortcut.type = CorvaroButton::ButtonType::MainMenu;
  shortcut.clickAnimation = home.game_object().get_component<ClickAnimation>();

  complete_panel(world, root, panels);
  fail_panel(world, root, panels);
  rate_prompt(world);

  world.create_object("EventSystem").add_component<engine::EventSystem>();
  return hud;
}

}  // namespace app
