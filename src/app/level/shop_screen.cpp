#include "app/level/shop_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ads/ads_manager.h"
#include "ads/banner_ad.h"
#include "app/level/ball_skins.h"
#include "app/level/level_layers.h"
#include "app/level/shipped_pictures.h"
#include "app/level/ui_builder.h"
#include "flow/click_animation.h"
#include "game/auto_rotate.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "profile/coins_text.h"
#include "profile/free_coins.h"
#include "profile/game_settings.h"
#include "shop/ball_shop.h"
#include "shop/shop_item.h"

namespace app {
namespace {

using ui::Layout;
namespace colors = ui::colors;

constexpr int kPictureSize = 256;  // pixels of each live ball picture
// Where the studio stands: far below every arena, each skin 3 units from the next.
constexpr engine::Vec3 kStudio{0, -100, 0};
constexpr float kStudioSpacing = 3;
// The item list: its top under the daily reward, its bottom above the strip kept for the banner
// and the development ad buttons (two buttons of a twentieth of the height each); canvas units
// of the 1920-high screen.
constexpr float kListTop = 530;
constexpr float kListBottom = 1920 * (BannerAd::ReservedShare + 2.0f / 20) + 16;
constexpr float kRowTop = 10;  // room above the first row for its shadow
constexpr float kRowStep = 268;

engine::SpritePtr flat_sprite(const std::string& name, engine::Color color) {
  auto texture = std::make_shared<engine::Texture>();
  texture->name = name;
  texture->width = texture->height = 4;
  const uint8_t rgba[4] = {static_cast<uint8_t>(color.r * 255), static_cast<uint8_t>(color.g * 255),
                           static_cast<uint8_t>(color.b * 255),
                           static_cast<uint8_t>(color.a * 255)};
  for (int i = 0; i < 16; ++i) texture->rgba.insert(texture->rgba.end(), rgba, rgba + 4);
  return std::make_shared<engine::Sprite>(engine::Sprite{name, texture});
}

// cos 12θ from cos θ, through cos 2θ and cos 6θ: the rays below are drawn when the shop is
// built, at every start, and this keeps trigonometry out of their pixels.
float cos_twelve_times(float cosine) {
  const float c2 = 2 * cosine * cosine - 1;
  const float c6 = (4 * c2 * c2 - 3) * c2;
  return 2 * c6 * c6 - 1;
}

// Soft white rays round a centre, fading outwards: the glow behind a bought ball. Twelve rays
// are symmetric about both axes: one quarter is worked out and mirrored into the others.
engine::SpritePtr rays_sprite() {
  constexpr int kSize = 256, kHalf = kSize / 2;
  auto texture = std::make_shared<engine::Texture>();
  texture->name = "Shop Rays";
  texture->width = texture->height = kSize;
  texture->rgba.assign(kSize * kSize * 4, 255);
  for (int y = 0; y < kHalf; ++y)
    for (int x = 0; x < kHalf; ++x) {
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float ray = std::clamp((cos_twelve_times(dx / r) - 0.2f) * 3, 0.0f, 1.0f);
      const float fade = std::clamp(1 - r, 0.0f, 1.0f);
      const float alpha = std::clamp(ray * fade * 1.4f + fade * fade * 0.35f, 0.0f, 1.0f);
      const auto a = static_cast<uint8_t>(alpha * 255);
      for (int row : {y, kSize - 1 - y})
        for (int column : {x, kSize - 1 - x})
          texture->rgba[(static_cast<size_t>(row) * kSize + column) * 4 + 3] = a;
    }
  return std::make_shared<engine::Sprite>(engine::Sprite{"Shop Rays", texture});
}

// The name players see: the picture's name without its two-character position.
std::string display_name(const BallSkin& skin) {
  return std::string(skin.name.substr(std::min<size_t>(2, skin.name.size())));
}

// A full-screen layer that dims what is under it and takes the pointer; starts hidden.
engine::GameObject& overlay(engine::World& world, const char* name, engine::Transform& parent,
                            engine::Color dim = colors::kDim) {
  auto& object = ui::stretched(world, name, parent);
  ui::image(object, dim);
  object.set_active(false);
  return object;
}

engine::GameObject& card(engine::World& world, engine::Transform& parent, const Layout& layout) {
  auto& object = ui::element(world, "Card", parent, layout);
  ui::image(object, colors::kCard, picture_sprite(pictures::kPanel));
  return object;
}

engine::GameObject& text(engine::World& world, const char* name, engine::Transform& parent,
                         const Layout& layout, const std::string& words, float size,
                         engine::Color color = colors::kWhite, const char* font = "body",
                         engine::TextAlignment align = engine::TextAlignment::Center) {
  auto& object = ui::element(world, name, parent, layout);
  ui::label<engine::RichText>(object, words, size, color, font, align);
  return object;
}

engine::RichText& rich(engine::GameObject& object) {
  return *object.get_component<engine::RichText>();
}

void coin_icon(engine::World& world, engine::Transform& parent, const Layout& layout) {
  auto& coin = ui::element(world, "Coin", parent, layout);
  ui::image(coin, colors::kWhite, picture_sprite(pictures::kCoin), false, false).preserve_aspect =
      true;
}

// A small round button with a glyph: the close controls.
engine::Button& close_button(engine::World& world, engine::Transform& parent, const Layout& layout,
                             std::function<void()> on_click) {
  engine::Button& b =
      ui::button(world, "Close Button", parent, layout, "X", colors::kCoral, std::move(on_click));
  auto* image = b.game_object().get_component<engine::Image>();
  image->sprite = nullptr;
  image->rounded = true;
  return b;
}

// One camera per skin films the skin's ball, turning, into the skin's texture. Both sit on
// their own layer, which only these cameras draw.
void studio(engine::World& world, engine::Transform& settings_root, GameSettings& settings) {
  const int layer = layers::ball_preview();
  auto& root = world.create_object("Ball Studio", &settings_root);
  root.set_layer(layer);
  int k = 0;
  for (const BallSkin& skin : ball_skins()) {
    const engine::Vec3 spot =
        kStudio + engine::Vec3{kStudioSpacing * static_cast<float>(k++), 0, 0};
    auto& ball = world.create_object(std::string(skin.name) + " Model", &root.transform());
    ball.set_layer(layer);
    ball.transform().set_position(spot);
    ball.transform().set_local_euler_angles({-18, 0, 0});  // tipped towards the camera
    auto& mesh = ball.add_component<engine::MeshRenderer>(
        engine::MeshShape::Sphere,
        engine::make_material(std::string(skin.name), {1, 1, 1, 1}, picture(ball_skin_file(skin))));
    mesh.casts_shadow = false;
    ball.add_component<AutoRotate>().rotationSpeed = {0, 90, 0};

    auto texture = std::make_shared<engine::Texture>();
    texture->name = std::string(skin.name);  // "Status-" + this name marks it bought
    texture->width = texture->height = kPictureSize;
    texture->render_target = true;
    auto& eye = world.create_object(std::string(skin.name) + " Camera", &root.transform());
    eye.set_layer(layer);
    eye.transform().set_position(spot + engine::Vec3{0, 0.35f, -2.2f});
    eye.transform().look_at(spot);
    auto& camera = eye.add_component<engine::Camera>();
    camera.field_of_view = 30;
    // Clear: each picture shows the ball on whatever lies behind it (an item's button, a card,
    // the rays of the congratulation panel, the menu's shop button).
    camera.background = {0.1f, 0.11f, 0.16f, 0};
    camera.target_texture = texture;
    camera.culling_mask = engine::Layers::bit(layer);
    settings.ballCameras.push_back(camera);
    settings.ballTextures.push_back(texture);
  }
}

// A live ball picture: a raw image the studio camera of the shown skin draws into.
engine::RawImage& ball_picture(engine::World& world, engine::Transform& parent,
                               const Layout& layout) {
  auto& raw = ui::element(world, "Ball Picture", parent, layout).add_component<engine::RawImage>();
  raw.color = colors::kWhite;
  raw.raycast_target = false;
  return raw;
}

void item(engine::World& world, engine::Transform& list, const BallSkin& skin, int index) {
  const float x = index % 2 == 0 ? -245.0f : 245.0f;
  const float y = -(kRowTop + 125) - kRowStep * static_cast<float>(index / 2);
  auto& object = ui::element(world, std::string(skin.name), list, {{0.5f, 1}, {x, y}, {470, 250}});
  auto& shop_item = object.add_component<ShopItem>();
  shop_item.price = BallShop::SkinPrices[index % std::size(BallShop::SkinPrices)];
  auto& look = ui::image(object, colors::kWhite, nullptr, true);
  shop_item.buttonImage = look;
  shop_item.clickAnimation = object.add_component<ClickAnimation>();

  shop_item.ballImage = ball_picture(world, object.transform(), {{0, 0.5f}, {125, 0}, {210, 210}});

  shop_item.nameText =
      rich(text(world, "Name", object.transform(), {{0, 0.5f}, {355, 48}, {230, 70}},
                display_name(skin), 44, colors::kWhite, "title"));
  shop_item.statusText = rich(
      text(world, "Status", object.transform(), {{0, 0.5f}, {355, -48}, {230, 70}}, "USE", 44));
  auto& price = ui::element(world, "Price", object.transform(), {{0, 0.5f}, {355, -48}, {230, 70}});
  coin_icon(world, price.transform(), {{0, 0.5f}, {30, 0}, {56, 56}});
  shop_item.priceText = rich(text(
      world, "Price Label", price.transform(), {{0, 0.5f}, {70, 0}, {160, 70}, {0, 0.5f}},
      std::to_string(shop_item.price), 44, colors::kGold, "title", engine::TextAlignment::Left));
}

void daily_reward(engine::World& world, engine::Transform& screen, CoinsText& coins) {
  auto& panel = card(world, screen, {{0.5f, 1}, {0, -420}, {980, 200}});
  panel.set_name("Daily Reward");
  auto& free = panel.add_component<FreeCoins>();
  free.rewardHours = FreeCoins::DailyRewardHours;
  free.rewardSeconds = 0;
  free.coinsText = coins;
  free.messageTMP =
      rich(text(world, "Message", panel.transform(), {{0, 0.5f}, {40, 0}, {420, 150}, {0, 0.5f}},
                "", 42, colors::kWhite, "body", engine::TextAlignment::Left));
  engine::Ref<FreeCoins> owner = free;
  auto& claim =
      ui::element(world, "Claim Button", panel.transform(), {{1, 0.5f}, {-230, 0}, {400, 140}});
  free.buttonImage = ui::image(claim, colors::kWhite, picture_sprite(pictures::kButton));
  claim.add_component<ClickAnimation>().event.add([owner] {
    if (owner) owner->GetCoins();
  });
  free.timeTMP = rich(text(world, "Time", claim.transform(), {{0.5f, 0.5f}, {0, 7}, {380, 110}}, "",
                           50, colors::kWhite, "title"));

  // Shown while the balance counts up.
  auto& reward = overlay(world, "Reward Panel", screen);
  auto& box = card(world, reward.transform(), {{0.5f, 0.5f}, {0, 0}, {760, 640}});
  text(world, "Title", box.transform(), {{0.5f, 1}, {0, -120}, {680, 120}}, "DAILY REWARD", 72,
       colors::kGold, "title");
  coin_icon(world, box.transform(), {{0.5f, 0.5f}, {-110, 0}, {170, 170}});
  text(world, "Amount", box.transform(), {{0.5f, 0.5f}, {90, 0}, {260, 150}},
       "+" + std::to_string(FreeCoins::RewardCoins), 96, colors::kGold, "title");
  ui::button(world, "Collect Button", box.transform(), {{0.5f, 0}, {0, 130}, {420, 140}}, "GREAT",
             colors::kGreen, [owner] {
               if (owner) owner->Close();
             });
  free.rewardPanel = reward;
}

void warning(engine::World& world, engine::Transform& parent, BallShop& shop) {
  auto& panel = overlay(world, "Warning Panel", parent);
  auto& box = card(world, panel.transform(), {{0.5f, 0.5f}, {0, 0}, {880, 1000}});
  text(world, "Title", box.transform(), {{0.5f, 1}, {-25, -150}, {680, 120}}, "NOT ENOUGH COINS",
       56, colors::kCoral, "title");
  shop.warningImage = ball_picture(world, box.transform(), {{0.5f, 0.5f}, {0, 100}, {280, 280}});
  shop.warningText =
      rich(text(world, "Message", box.transform(), {{0.5f, 0.5f}, {0, -110}, {760, 180}}, "", 50));
  engine::Ref<BallShop> owner = shop;
  ui::button(world, "Free Coins Button", box.transform(), {{0.5f, 0}, {0, 140}, {640, 150}},
             "FREE " + std::to_string(BallShop::FreeCoinsReward) + " COINS", colors::kGreen,
             [owner] {
               if (owner) owner->ShowAd();
               // The coins come with the video watched to its end.
               if (AdsManager* ads = AdsManager::adsManager.get()) ads->video.Show();
             });
  close_button(world, box.transform(), {{1, 1}, {-55, -55}, {80, 80}}, [owner] {
    if (owner) owner->CloseWarning();
  });
  shop.warningPanel = panel;
}

void congratulation(engine::World& world, engine::Transform& parent, BallShop& shop) {
  auto& panel = overlay(world, "Unlocked Panel", parent, {0.06f, 0.07f, 0.11f, 1});
  text(world, "Title", panel.transform(), {{0.5f, 0.5f}, {0, 620}, {1000, 160}}, "CONGRATULATIONS!",
       84, colors::kGold, "title");
  auto& rays = ui::element(world, "Rays", panel.transform(), {{0.5f, 0.5f}, {0, 80}, {900, 900}});
  ui::image(rays, {1, 0.85f, 0.35f, 0.85f}, rays_sprite(), false, false);
  shop.rays = rays;
  shop.unlockedImage = ball_picture(world, panel.transform(), {{0.5f, 0.5f}, {0, 80}, {420, 420}});
  text(world, "Message", panel.transform(), {{0.5f, 0.5f}, {0, -470}, {900, 110}},
       "NEW BALL UNLOCKED", 60);
  engine::Ref<BallShop> owner = shop;
  ui::button(world, "Continue Button", panel.transform(), {{0.5f, 0.5f}, {0, -680}, {520, 160}},
             "GREAT", colors::kGreen, [owner] {
               if (owner) owner->CloseUnlocked();
             });
  shop.unlockedPanel = panel;
}

}  // namespace

void build_ball_shop(engine::World& world, GameSettings& settings) {
  auto& root = settings.transform();
  studio(world, root, settings);

  // Under the settings overlay (50), so the toast shows over the shop.
  auto& object = ui::canvas(world, "Ball Shop", 40, &root);
  auto& shop = object.add_component<BallShop>();
  settings.ballShop = shop;
  shop.lockedSprite = flat_sprite("Shop Item Locked", {0.2f, 0.22f, 0.3f, 1});
  shop.unlockedSprite = flat_sprite("Shop Item Owned", {0.17f, 0.38f, 0.5f, 1});
  shop.blankSprite = flat_sprite("Shop Item In Use", {0.2f, 0.62f, 0.42f, 1});

  auto& screen = overlay(world, "Shop Screen", object.transform(), {0.1f, 0.11f, 0.16f, 1});
  shop.background = screen;
  text(world, "Title", screen.transform(), {{0.5f, 1}, {0, -120}, {760, 130}}, "BALL SHOP", 96,
       colors::kGold, "title");
  engine::Ref<BallShop> owner = shop;
  close_button(world, screen.transform(), {{0, 1}, {90, -110}, {110, 110}}, [owner] {
    if (owner) owner->Close();
  });
  auto& balance =
      ui::element(world, "Coins", screen.transform(), {{0.5f, 1}, {0, -255}, {420, 90}});
  coin_icon(world, balance.transform(), {{0, 0.5f}, {45, 0}, {80, 80}});
  auto& coins = balance.add_component<CoinsText>();
  coins.text = rich(text(world, "Coins Label", balance.transform(),
                         {{0, 0.5f}, {100, 0}, {320, 90}, {0, 0.5f}}, "0", 64, colors::kGold,
                         "title", engine::TextAlignment::Left));
  daily_reward(world, screen.transform(), coins);

  // The list scrolls (drag or wheel) in the space between the daily reward and the bottom
  // strip that the banner and the development ad buttons take, so every row can be reached.
  auto& view = ui::element(world, "Items View", screen.transform(),
                           {{0.5f, 1}, {0, -kListTop}, {980, 100}, {0.5f, 1}});
  auto& view_rect = *view.get_component<engine::RectTransform>();
  view_rect.set_anchors({0.5f, 0}, {0.5f, 1});
  view_rect.size_delta = {980, -(kListTop + kListBottom)};
  view.add_component<engine::RectMask>();
  auto& scroll = view.add_component<engine::ScrollRect>();
  const int rows = static_cast<int>((std::size(ball_skins()) + 1) / 2);
  auto& list = ui::element(world, "Items", view.transform(),
                           {{0.5f, 1}, {0, 0}, {980, kRowTop + kRowStep * rows}, {0.5f, 1}});
  scroll.content = *list.get_component<engine::RectTransform>();
  int index = 0;
  for (const BallSkin& skin : ball_skins()) item(world, list.transform(), skin, index++);
  for (engine::Transform* child : list.transform().children())
    shop.shopItems.push_back(*child->game_object().get_component<ShopItem>());

  warning(world, object.transform(), shop);
  congratulation(world, object.transform(), shop);
}

}  // namespace app
