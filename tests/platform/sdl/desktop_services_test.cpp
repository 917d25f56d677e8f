// The desktop's device services, sound mixer and event translation.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/level/game_identity.h"
#include "platform/audio/audio_source.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/desktop_device.h"
#include "platform/sdl/event_pump.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::sdl::DesktopDevice;

// The scheme is matched whatever its case, yet a good scheme is not enough: an address with a
// quote and spaces in it, or with a line break, is refused as well.
TEST(DesktopDeviceTest, OpensOnlyWebAndStoreAddresses) {
  const struct {
    const char* url;
    DesktopDevice::UrlKind kind;
  } cases[] = {
      {"https://example.org/privacy", DesktopDevice::UrlKind::Web},
      {"HTTP://example.org", DesktopDevice::UrlKind::Web},
      {"market://details?id=com.ricochetpaint.game", DesktopDevice::UrlKind::Store},
      {"file:///etc/passwd", DesktopDevice::UrlKind::Refused},
      {"javascript:alert(1)", DesktopDevice::UrlKind::Refused},
      {"https://example.org/\"; rm -rf ~", DesktopDevice::UrlKind::Refused},
      {"https://example.org/\nsecond", DesktopDevice::UrlKind::Refused},
      {"", DesktopDevice::UrlKind::Refused},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopDevice::classify(c.url), c.kind) << c.url;
}

// A document has to exist and lie inside the folder given as the second argument. The path is
// judged after its percent escapes are decoded, so %20 finds the file with a space in its name and
// %2E%2E climbs out just as two dots do.
TEST(DesktopDeviceTest, OpensOnlyTheGamesOwnDocumentsAsFiles) {
  const auto root = std::filesystem::temp_directory_path() / "rp-documents-test";
  std::filesystem::create_directories(root / "game");
  std::ofstream(root / "game" / "privacy policy.html") << "<p>policy</p>";
  // This file exists next to the game folder, so its refusal below comes from where it lies and
  // not from a failed lookup.
  std::ofstream(root / "secret.html") << "<p>not ours</p>";
  // The path is absolute, so the address starts with three slashes, as file addresses without a
  // host do.
  const std::string game = "file://" + (root / "game").string();
  const struct {
    std::string url;
    DesktopDevice::UrlKind kind;
  } cases[] = {
      {game + "/privacy%20policy.html", DesktopDevice::UrlKind::Document},
      {game + "/missing.html", DesktopDevice::UrlKind::Refused},
      {game + "/../secret.html", DesktopDevice::UrlKind::Refused},
      {game + "/%2E%2E/secret.html", DesktopDevice::UrlKind::Refused},
      {game + "/privacy%2", DesktopDevice::UrlKind::Refused},
      {game, DesktopDevice::UrlKind::Refused},  // the folder itself
      {"file:///etc/passwd", DesktopDevice::UrlKind::Refused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopDevice::classify(c.url, root / "game"), c.kind) << c.url;
  // With no document folder given, no file opens.
  EXPECT_EQ(DesktopDevice::classify(cases[0].url), DesktopDevice::UrlKind::Refused);
  std::filesystem::remove_all(root);
}

TEST(DesktopDeviceTest, ApplicationIdentifierComesFromTheEnvironment) {
  const engine::GameIdentity& game = app::game_identity();
  // Cleared first, so that a value from the shell running the tests can't hide the default that
  // comes from the game's identity.
  unsetenv("RICOCHET_PAINT_APP_ID");
  EXPECT_EQ(DesktopDevice(game).application_identifier(), "com.ricochetpaint.game");
  setenv("RICOCHET_PAINT_APP_ID", "org.example.paint", 1);
  EXPECT_EQ(DesktopDevice(game).application_identifier(), "org.example.paint");
  // The environment belongs to the whole process; a value left here would reach the tests that run
  // later.
  unsetenv("RICOCHET_PAINT_APP_ID");
}

TEST(DesktopDeviceTest, StoreAndRefusedAddressesAreLoggedNotOpened) {
  engine::Log::capture();
  DesktopDevice device(app::game_identity());
  device.open_url("market://details?id=x");
  device.open_url("ftp://example.org");
  device.vibrate();  // no rumble device here: an information line
  // A store address is an information line, since there is no store to open it here, while a
  // refused one counts as an error.
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Info, "market://details?id=x"), 1);
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "ftp://example.org"), 1);
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Info, "vibrate"), 1);
  engine::Log::stop_capture();
}

// The mixer library keeps its channels and its music stream per process, so these tests ask the
// library what is playing and don't rely on the mixer's own account of it.
class AudioMixerTest : public WorldTest {
 protected:
  // The file is given relative to the assets folder that the mixer is constructed with.
  engine::AudioClipPtr clip(const std::string& name, const std::string& file) {
    return std::make_shared<engine::AudioClip>(engine::AudioClip{name, file, 0});
  }
  // What is sounding: the effect and source channels, and the music stream.
  static int sounding() { return Mix_Playing(-1) + Mix_PlayingMusic(); }
};

// Asking a source to play makes no sound yet. The request waits in the source until
// mixer.update(world) collects it, which is why each group of requests is followed by an update
// before anything is counted.
TEST_F(AudioMixerTest, PlaysSourcesAndEffectsThroughTheMixer) {
  engine::sdl::AudioMixer mixer(RP_ASSETS_DIR);
  ASSERT_TRUE(mixer.ok());
  auto& o = object("Sound");
  auto& music = o.add_component<engine::AudioSource>();
  music.clip = clip("Game Music", "sounds/game_music.ogg");
  music.loop = true;
  auto& effects = o.add_component<engine::AudioSource>();
  step();
  mixer.update(world);
  EXPECT_EQ(sounding(), 0);

  music.play();
  mixer.update(world);
  EXPECT_EQ(sounding(), 1);
  EXPECT_EQ(Mix_PlayingMusic(), 1);  // looping music streams from its file
  effects.play_one_shot(clip("Obstacle Hit", "sounds/obstacle_hit.wav"), 0.5f);
  effects.play_one_shot(clip("Blast", "sounds/blast.wav"));
  mixer.update(world);
  EXPECT_EQ(mixer.effects_started(), 2);
  // The music stream and two effect channels: 1 + 2 = 3.
  EXPECT_EQ(sounding(), 3);

  // A muted source's effects are dropped; stopping the music halts its channel.
  effects.mute = true;
  // The request is made while the source is muted, so the count of started effects stays at 2
  // after the update.
  effects.play_one_shot(clip("Click", "sounds/click.wav"));
  music.stop();
  mixer.update(world);
  EXPECT_EQ(mixer.effects_started(), 2);
  // The two earlier effects may still be ringing. This halts the channels but not the music
  // stream, so a total of zero shows that music.stop() itself ended the stream.
  Mix_HaltChannel(-1);
  mixer.update(world);
  EXPECT_EQ(sounding(), 0);

  // A removed source falls silent.
  music.play();
  mixer.update(world);
  EXPECT_EQ(sounding(), 1);
  // The music is not stopped first: the mixer has to notice by itself that the source of a playing
  // stream is gone.
  world.remove(o);
  step();
  mixer.update(world);
  EXPECT_EQ(sounding(), 0);
}

// The volumes of the channels and the music stream that are playing, loudest first.
std::vector<int> playing_volumes() {
  std::vector<int> volumes;
  // Passing -1 as the new value makes these library calls report the current number of channels or
  // the current volume without changing it.
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    if (Mix_Playing(channel)) volumes.push_back(Mix_Volume(channel, -1));
  if (Mix_PlayingMusic()) volumes.push_back(Mix_VolumeMusic(-1));
  // Sorting through reverse iterators puts the largest value first.
  std::sort(volumes.rbegin(), volumes.rend());
  return volumes;
}

// The desktop game ducks its sound under a full-screen ad this way.
TEST_F(AudioMixerTest, AGainScalesTheMusicAndTheEffectsAlike) {
  engine::sdl::AudioMixer mixer(RP_ASSETS_DIR);
  ASSERT_TRUE(mixer.ok());
  auto& o = object("Sound");
  auto& music = o.add_component<engine::AudioSource>();
  music.clip = clip("Game Music", "sounds/game_music.ogg");
  music.loop = true;
  auto& effects = o.add_component<engine::AudioSource>();
  step();
  music.play();
  mixer.update(world);
  // With no gain set the music plays at the library's full volume, which is 128.
  EXPECT_EQ(playing_volumes(), std::vector<int>{MIX_MAX_VOLUME});

  mixer.set_gain(0.2f);
  effects.play_one_shot(clip("Blast", "sounds/blast.wav"), 0.5f);
  mixer.update(world);
  // The gain multiplies each sound's own volume and the result is rounded: 128 * 0.2 = 25.6 gives
  // 26 for the music, and 128 * 0.2 * 0.5 = 12.8 gives 13 for the effect.
  EXPECT_EQ(playing_volumes(), (std::vector<int>{26, 13}));

  mixer.set_gain(1);
  mixer.update(world);
  // The effect at half volume may have ended by now or may not, so just the loudest entry, the
  // music, is compared.
  EXPECT_EQ(playing_volumes().front(), MIX_MAX_VOLUME);
  // The channels and the stream are shared by the process, so both are halted before the next test
  // counts what is sounding.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
}

// The game's end: the sound stops and the device closes on its own thread, which the
// destructor waits for, so the next mixer finds the device free.
TEST_F(AudioMixerTest, ClosingInTheBackgroundPlaysNothingMoreAndFreesTheDevice) {
  // The sources are made outside the inner block because they outlive the first mixer and then
  // drive the second one.
  auto& o = object("Sound");
  auto& music = o.add_component<engine::AudioSource>();
  music.clip = clip("Game Music", "sounds/game_music.ogg");
  music.loop = true;
  auto& effects = o.add_component<engine::AudioSource>();
  step();
  {
    engine::sdl::AudioMixer mixer(RP_ASSETS_DIR);
    ASSERT_TRUE(mixer.ok());
    music.play();
    effects.play_one_shot(clip("Blast", "sounds/blast.wav"));
    mixer.update(world);
    ASSERT_EQ(sounding(), 2);
    mixer.close_in_background();
    // The mixer counts as closed as soon as the call returns, even if the device is still being
    // closed on the other thread.
    EXPECT_FALSE(mixer.ok());
    effects.play_one_shot(clip("Click", "sounds/click.wav"));
    mixer.update(world);
    mixer.close_in_background();  // once is enough
    // Blast was started before the closing and Click was asked for after it, so the count stays at
    // 1.
    EXPECT_EQ(mixer.effects_started(), 1);
  }
  engine::sdl::AudioMixer again(RP_ASSETS_DIR);
  ASSERT_TRUE(again.ok());
  // Nothing of the first mixer's music or effect carries over; the music sounds again only after a
  // new play() and an update.
  EXPECT_EQ(sounding(), 0);
  music.play();
  again.update(world);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  Mix_HaltMusic();
}

// A clip's name is used in messages and its file decides what is heard. A clip that can't be
// played is reported the first time and then skipped quietly, so a sound asked for in every frame
// doesn't flood the log.
TEST_F(AudioMixerTest, PlaysEachClipFromItsOwnFileAndReportsFaultsOnce) {
  engine::sdl::AudioMixer mixer(RP_ASSETS_DIR);
  ASSERT_TRUE(mixer.ok());
  auto& effects = object("Sound").add_component<engine::AudioSource>();
  step();
  // The file plays whatever the clip is called.
  effects.play_one_shot(clip("Thud", "sounds/blast.wav"));
  mixer.update(world);
  EXPECT_EQ(mixer.effects_started(), 1);
  // Ogg Vorbis plays as an effect too (the win and fail jingles are).
  effects.play_one_shot(clip("Win", "sounds/win.ogg"));
  effects.play_one_shot(clip("Fail", "sounds/fail.ogg"));
  mixer.update(world);
  EXPECT_EQ(mixer.effects_started(), 3);
  EXPECT_EQ(errors_containing(""), 0);

  // A clip with no file, and one whose file is not there: silent, one error line each.
  for (int i = 0; i < 3; ++i) {
    effects.play_one_shot(clip("Blast", ""));
    effects.play_one_shot(clip("Gone", "sounds/no_such_sound.wav"));
    mixer.update(world);
  }
  // Three rounds ask for both clips, six requests in all, and leave one line for each clip: the
  // first known by its name, the second by its path.
  EXPECT_EQ(errors_containing("\"Blast\""), 1);
  EXPECT_EQ(errors_containing("sounds/no_such_sound.wav"), 1);
  EXPECT_EQ(mixer.effects_started(), 3);
  Mix_HaltChannel(-1);
}

// Events are built by hand and passed straight to handle(), so these tests need neither real input
// devices nor the system's event queue.
class EventPumpTest : public RenderTest {
 protected:
  // SDL_Event is a union in which motion and button events keep their coordinates in different
  // members, so the position has to go into the member that belongs to the type.
  SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards,
  // where mouse events carry whole window units.
  SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  SDL_Event key(Uint32 type, SDL_Keycode code) {
    // Zeroing the event also leaves its repeat field at 0, which makes this a fresh press; a test
    // of a held key sets that field itself.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    return e;
  }
};

TEST_F(EventPumpTest, MouseDrivesThePointerWithTheOriginBottomLeft) {
  engine::sdl::EventPump pump(*window_);
  // Mouse events count in window units, 540 across, while the pointer is kept in drawable pixels.
  // On a high-density display the two differ, and sx is the factor between them.
  const float sx = static_cast<float>(window_->drawable_width()) / 540;
  pump.handle(world, mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  EXPECT_TRUE(world.input().pointer_down());
  EXPECT_FLOAT_EQ(world.input().pointer_position().x, 100 * sx);
  // SDL measures y from the top. The scaled 200 is taken from the screen height to measure from
  // the bottom instead.
  EXPECT_FLOAT_EQ(world.input().pointer_position().y, world.screen().height - 200 * sx);
  pump.handle(world, mouse(SDL_MOUSEMOTION, 150, 200));
  EXPECT_FLOAT_EQ(world.input().pointer_position().x, 150 * sx);
  pump.handle(world, mouse(SDL_MOUSEBUTTONUP, 150, 200));
  EXPECT_TRUE(world.input().pointer_up());

  // Wheel notches add up over the frame, a "natural" (flipped) wheel counted the other way.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  pump.handle(world, wheel);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.y = 3;
  pump.handle(world, wheel);
  // The first event adds 2 and the flipped one takes away 3, which makes -1.
  EXPECT_FLOAT_EQ(world.input().scroll_delta(), -1);
  world.input().end_frame();
  EXPECT_FLOAT_EQ(world.input().scroll_delta(), 0);
}

TEST_F(EventPumpTest, TheFirstFingerDrivesThePointerAndOthersAreIgnored) {
  engine::sdl::EventPump pump(*window_);
  pump.handle(world, finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f));
  EXPECT_TRUE(world.input().pointer_held());
  EXPECT_FLOAT_EQ(world.input().pointer_position().x, 0.25f * world.screen().width);
  // A touch 0.75 of the way down lies 0.25 of the height above the bottom edge.
  EXPECT_FLOAT_EQ(world.input().pointer_position().y, 0.25f * world.screen().height);
  // The second finger moves and lifts while the first is still down. Neither may shift the pointer
  // or release it; only the finger with id 1 can do that.
  pump.handle(world, finger(SDL_FINGERMOTION, 2, 0.9f, 0.9f));
  pump.handle(world, finger(SDL_FINGERUP, 2, 0.9f, 0.9f));
  EXPECT_FALSE(world.input().pointer_up());
  EXPECT_FLOAT_EQ(world.input().pointer_position().x, 0.25f * world.screen().width);
  pump.handle(world, finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  EXPECT_TRUE(world.input().pointer_up());
}

TEST_F(EventPumpTest, KeysTextAndClosingTheWindow) {
  engine::sdl::EventPump pump(*window_);
  const struct {
    SDL_Keycode code;
    engine::Key key;
  } keys[] = {{SDLK_p, engine::Key::P},
              {SDLK_KP_PLUS, engine::Key::KeypadPlus},
              {SDLK_KP_MINUS, engine::Key::KeypadMinus},
              {SDLK_ESCAPE, engine::Key::Escape},
              {SDLK_BACKSPACE, engine::Key::Backspace}};
  for (const auto& k : keys) {
    pump.handle(world, key(SDL_KEYDOWN, k.code));
    EXPECT_TRUE(world.input().key_down(k.key)) << SDL_GetKeyName(k.code);
  }
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The event holds its text in a small fixed array of UTF-8 bytes, so a test string has to be
  // short enough to fit with its closing zero.
  std::strcpy(text.text.text, "é1");
  pump.handle(world, text);
  EXPECT_EQ(world.input().typed_text(), "é1");
  EXPECT_FALSE(pump.quit_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  pump.handle(world, quit);
  EXPECT_TRUE(pump.quit_requested());
}

// Keys pressed and text typed between two frames reach the input as strokes, every one and in
// order: three quick Backspaces are three, and a held Backspace repeats.
TEST_F(EventPumpTest, EveryKeyAndPieceOfTextOfAFrameIsAStrokeInOrder) {
  engine::sdl::EventPump pump(*window_);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ab");
  pump.handle(world, text);
  for (int i = 0; i < 3; ++i) {
    pump.handle(world, key(SDL_KEYDOWN, SDLK_BACKSPACE));
    pump.handle(world, key(SDL_KEYUP, SDLK_BACKSPACE));
  }
  SDL_Event repeat = key(SDL_KEYDOWN, SDLK_BACKSPACE);
  // A held key arrives as further key-down events with repeat set and no key-up between them.
  repeat.key.repeat = 1;
  pump.handle(world, repeat);
  pump.handle(world, key(SDL_KEYDOWN, SDLK_a));  // a letter key: its text comes as text
  std::strcpy(text.text.text, "c");
  pump.handle(world, text);
  const auto& strokes = world.input().strokes();
  std::string seen;
  // Writes each stroke as a mark: text in brackets, a Backspace as <, and another key as a
  // question mark, so one string shows both kind and order.
  for (const engine::Input::Stroke& s : strokes)
    seen += s.is_text ? "[" + s.text + "]" : s.key == engine::Key::Backspace ? "<" : "?";
  // Three presses and one repeat make four < marks. The letter key adds no mark of its own, or its
  // letter would be entered twice, once as key and once as text.
  EXPECT_EQ(seen, "[ab]<<<<[c]");
  world.input().end_frame();
  EXPECT_TRUE(world.input().strokes().empty());
}

}  // namespace
}  // namespace testing_support
