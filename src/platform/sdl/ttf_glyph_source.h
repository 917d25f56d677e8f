#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/resources.h"
#include "platform/render/glyph_source.h"
#include "platform/ui/glyph_coverage.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

// Glyphs rasterised by SDL2_ttf from the game's three font files (see find_font_file). One
// open font per face, resized to the pixel size asked for.
class TtfGlyphSource : public GlyphSource {
 public:
  // Hands the file of a face to `path`, later: calls `done(true)` once it is there, complete,
  // or `done(false)` when it could not be had.
  using Fetch = std::function<void(const std::filesystem::path& path,
                                   std::function<void(bool arrived)> done)>;
  // Frames (refresh calls) after a failed fetch before a character asks for the face again.
  static constexpr int kFetchRetryFrames = 600;

  // `title_font`: the game's own file of the title face, looked for first (see find_font_file).
  explicit TtfGlyphSource(const std::string& title_font = {});
  // The faces of `resources`' fonts folder, and with `system_fonts` those of the system.
  TtfGlyphSource(const Resources& resources, bool system_fonts, const std::string& title_font = {});
  ~TtfGlyphSource() override;
  TtfGlyphSource(const TtfGlyphSource&) = delete;
  TtfGlyphSource& operator=(const TtfGlyphSource&) = delete;

  bool ok() const override { return fonts_[0] != nullptr; }
  FontFace face_for(FontFace face, char32_t code) override;
  FontMetrics metrics(FontFace face, int pixels) override;
  float kerning(FontFace face, int pixels, char32_t left, char32_t right) override;
  std::optional<GlyphBitmap> glyph(FontFace face, int pixels, char32_t code) override;
  bool refresh() override;

  // Without its file the symbols face is fetched once a text needs a character that only it
  // draws (fonts/coverage.txt names what the three faces draw between them), into the fonts
  // folder under its first name; until it is there such characters are drawn as nothing.
  void fetch_symbols_when_needed(Fetch fetch);

  // The font file behind a face, for the record.
  const std::string& file(FontFace face) const { return files_[static_cast<int>(face)]; }

 private:
  TTF_Font* sized(FontFace face, int pixels);

  bool provides(FontFace face, char32_t code) const;
  void open_face(FontFace face);
  // A character no open face draws: asks for the symbols face's file when it is one only
  // that face draws, or says once that there is none.
  void symbols_needed_for(char32_t code);

  static constexpr int kFaces = 3;
  TTF_Font* fonts_[kFaces] = {nullptr, nullptr, nullptr};
  std::string files_[kFaces];
  int current_size_[kFaces] = {0, 0, 0};
  bool ttf_ = false;
  Resources resources_;
  bool system_fonts_ = true;
  std::string title_font_;
  bool told_missing_ = false;

  // The symbols face fetched on demand: its file, the coverage of the shipped faces, and the
  // state of its fetch (the callbacks hold `fetch_state_` weakly: they may outlive this).
  enum class FetchState { Idle, Asked, Arrived, Failed, Broken };
  Fetch fetch_;
  std::optional<GlyphCoverage> coverage_;
  std::shared_ptr<FetchState> fetch_state_ = std::make_shared<FetchState>(FetchState::Idle);
  int frames_since_failure_ = 0;
};

// Where the game's fonts are, looked for at run time: assets/fonts/ first (cut down from
// Debian's packages by tools/fonts/subset_fonts.sh), then (with `system_fonts`) the Debian
// packages fonts-comfortaa, fonts-dejavu-core and fonts-symbola themselves. The title face is
// the game's `title_font` when it has one of its own, else Comfortaa.
std::string find_font_file(FontFace face, const Resources& resources = Resources(),
                           bool system_fonts = true, const std::string& title_font = {});

}  // namespace engine::sdl
