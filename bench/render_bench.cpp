// Frames per second and draw calls per frame of a full level (60 targets, the HUD) at
// 540 x 960 through the OpenGL renderer, offscreen, at rest, while aiming and in the middle of
// a burst of half its targets; and of the menu with the ball shop open, its ten live ball
// pictures drawn every frame.
//   SDL_VIDEODRIVER=offscreen bench_render_bench

#ifdef RP_HAS_DESKTOP

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/level/game_identity.h"
#include "app/level/game_scenes.h"
#include "app/level/level_catalog.h"
#include "app/level/level_scene.h"
#include "flow/main_menu.h"
#include "game/color_object.h"
#include "game/scene_tags.h"
#include "platform/core/log.h"
#include "platform/gl/renderer.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/scene/world.h"
#include "platform/sdl/image_file.h"
#include "platform/sdl/sdl_image_source.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/sdl/window.h"
#include "platform/storage/memory_settings_store.h"
#include "shop/ball_shop.h"

namespace {

constexpr int kWidth = 540, kHeight = 960, kTargets = 60;

using Target = decltype(app::LevelData::targets)::value_type;

// The first shipped level with its targets replaced by a 6 x 10 grid across the arena.
app::LevelData sixty_target_level(const engine::Resources& resources) {
  app::LevelData level = app::LevelCatalog(resources).level_for_scene(1);
  const Target model = level.targets.empty() ? Target{} : level.targets.front();
  level.targets.clear();
  const engine::Color colours[] = {{1, 0.35f, 0.37f, 1},
                                   {1, 0.7f, 0, 1},
                                   {0, 0.65f, 0.6f, 1},
                                   {0.48f, 0.38f, 1, 1},
                                   {0.24f, 0.86f, 0.59f, 1}};
  for (int i = 0; i < kTargets; ++i) {
    Target t = model;
    t.shape = i % 3 == 0 ? app::TargetShape::Cylinder : app::TargetShape::Box;
    t.size = {0.07f, 0.07f, 0.07f};
    t.position = {-0.4f + 0.16f * (i % 6), model.position.y, -0.2f + 0.12f * (i / 6)};
    t.color = colours[i % 5];
    level.targets.push_back(t);
  }
  return level;
}

// CPU time of all the process's threads, the rasteriser's included, in ms: steadier than the
// wall clock on a shared host, which at times gives the cores to its other guests.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Setup {
  std::unique_ptr<engine::sdl::Window> window;
  std::unique_ptr<engine::sdl::SdlImageSource> images;
  std::unique_ptr<engine::sdl::TtfGlyphSource> glyphs;
  std::unique_ptr<engine::gl::Renderer> renderer;
  std::unique_ptr<engine::World> world;
};

Setup& setup() {
  static Setup s = [] {
    Setup s;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Log::capture();
    s.window = std::make_unique<engine::sdl::Window>(
        engine::sdl::WindowOptions{"bench", kWidth, kHeight, true});
    if (!s.window->ok()) return s;
    s.images = std::make_unique<engine::sdl::SdlImageSource>();
    s.glyphs = std::make_unique<engine::sdl::TtfGlyphSource>(app::game_identity().title_font);
    s.renderer = std::make_unique<engine::gl::Renderer>(s.window->gles(), RP_ASSETS_DIR, *s.images,
                                                        *s.glyphs);
    s.world = std::make_unique<engine::World>();
    s.world->set_settings(std::make_unique<engine::MemorySettingsStore>());
    s.world->screen() = {s.window->drawable_width(), s.window->drawable_height()};
    const app::LevelData level = sixty_target_level(s.world->resources());
    s.world->register_scene(1, "Bench Level",
                            [level](engine::World& w) { app::build_level_scene(w, level); });
    s.world->load_scene(1);
    return s;
  }();
  return s;
}

void frame(Setup& s) {
  s.world->step(1.0f / 60.0f);
  s.renderer->render(*s.world, kWidth, kHeight);
  glFinish();  // the software rasteriser's work belongs to the frame
}

// The frames inside the timing loops, kept out of line so an instruction profiler can count
// just them: valgrind --tool=callgrind --toggle-collect='*measured_frame*'.
[[gnu::noinline]] void measured_frame(Setup& s) {
  frame(s);
}

void run(benchmark::State& state, bool aiming) {
  Setup& s = setup();
  if (!s.renderer) {
    state.SkipWithError("no offscreen GL window");
    return;
  }
  // Each run starts on a freshly loaded level with the ball settled in the start zone.
  engine::Input& input = s.world->input();
  s.world->load_scene(1);
  for (int i = 0; i < 30; ++i) frame(s);
  if (aiming) {
    input.press({kWidth * 0.5f, kHeight * 0.45f});
    frame(s);
    input.move({kWidth * 0.53f, kHeight * 0.45f});
  }
  for (int i = 0; i < 5; ++i) frame(s);
  int draw_calls = 0;
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    measured_frame(s);
    draw_calls = s.renderer->last_frame().draw_calls;
  }
  // RP_BENCH_FRAME=file.png keeps a picture of what was measured.
  if (const char* file = std::getenv("RP_BENCH_FRAME"))
    engine::sdl::save_png(file, kWidth, kHeight, s.renderer->read_pixels(kWidth, kHeight));
  if (aiming) input.release();
  frame(s);
  state.counters["cpu_ms"] =
      (process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = draw_calls;
}

// Every other target painted by the ball and burst at once: the frames measured are those of
// the splashes in flight, each splash thrown again once it is half spent, over the spills and
// the 30 targets left.
void BM_LevelFrameMidBurst(benchmark::State& state) {
  Setup& s = setup();
  if (!s.renderer) {
    state.SkipWithError("no offscreen GL window");
    return;
  }
  s.world->load_scene(1);
  for (int i = 0; i < 30; ++i) frame(s);
  engine::GameObject* ball = s.world->find_with_tag(scene_tags::Ball);
  const std::vector<ColorObject*> targets = s.world->find_components<ColorObject>();
  if (!ball || targets.size() < 2) {
    state.SkipWithError("the bench level has no ball or targets");
    return;
  }
  for (size_t i = 0; i < targets.size(); i += 2) targets[i]->on_contact_begin(*ball);
  targets[1]->StartScalling();  // bursts the list in the next step, as the container's call does
  for (int i = 0; i < 12; ++i) frame(s);
  int draw_calls = 0, particles = 0;
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    for (engine::ParticleSystem* p : s.world->find_components<engine::ParticleSystem>())
      if (p->elapsed() > p->duration * 0.5f) p->play();
    measured_frame(s);
    draw_calls = s.renderer->last_frame().draw_calls;
    particles = static_cast<int>(s.renderer->particles().drawn(engine::kAllLayers).size());
  }
  if (const char* file = std::getenv("RP_BENCH_FRAME"))
    engine::sdl::save_png(file, kWidth, kHeight, s.renderer->read_pixels(kWidth, kHeight));
  state.counters["cpu_ms"] =
      (process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = draw_calls;
  state.counters["particles"] = particles;
}

void BM_LevelFrame(benchmark::State& state) {
  run(state, false);
}
void BM_LevelFrameAiming(benchmark::State& state) {
  run(state, true);
}

// The menu scene (the settings object with its shop and studio) with the shop open. Its world
// is the running one from here on, so this case is registered last.
void BM_ShopOpenFrame(benchmark::State& state) {
  Setup& s = setup();
  if (!s.renderer) {
    state.SkipWithError("no offscreen GL window");
    return;
  }
  engine::World world;
  world.set_settings(std::make_unique<engine::MemorySettingsStore>());
  world.screen() = s.world->screen();
  app::register_game_scenes(world);
  world.load_scene(app::kMenuScene);
  if (BallShop* shop = BallShop::ballShop()) shop->Open();
  auto shop_frame = [&] {
    world.step(1.0f / 60.0f);
    s.renderer->render(world, kWidth, kHeight);
    glFinish();
  };
  for (int i = 0; i < 70; ++i) shop_frame();  // past the settings object's start-up
  engine::gl::DrawStats stats;
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    shop_frame();
    stats = s.renderer->last_frame();
  }
  if (const char* file = std::getenv("RP_BENCH_FRAME"))
    engine::sdl::save_png(file, kWidth, kHeight, s.renderer->read_pixels(kWidth, kHeight));
  state.counters["cpu_ms"] =
      (process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = stats.draw_calls;
  state.counters["texture_cameras"] = stats.texture_cameras;
}

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelFrameAiming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelFrameMidBurst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShopOpenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#endif  // RP_HAS_DESKTOP
