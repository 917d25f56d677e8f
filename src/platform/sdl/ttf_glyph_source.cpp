/*
 * Finds the font files, opens one SDL_ttf font per face and turns characters into metrics, kerning
 * and trimmed alpha bitmaps. The constructor opens what it finds, and slot 0 is the fallback for a
 * missing face, so drawing needs only that slot filled. face_for picks the face that has a
 * character; when none does, it may start a fetch of the symbols file. The fetch's callback only
 * records the outcome in a shared state, and refresh, called once a frame, acts on it by opening
 * the face or allowing a retry.
 */
#include "platform/sdl/ttf_glyph_source.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine::sdl {
namespace {

// A game's shipped title face is cut from Comfortaa Bold and renamed (its licence asks that);
// it comes before these.
const std::vector<std::string> kTitleFiles = {"Comfortaa-Bold.ttf", "Comfortaa-Regular.ttf"};
const std::vector<std::string> kBodyFiles = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};
const std::vector<std::string> kSymbolFiles = {"Symbola.ttf", "Symbola_hint.ttf"};
const char* const kFontFolders[] = {
    "/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/ancient-scripts", "/usr/share/fonts"};

// The alpha of pixel (x, y) of an ARGB8888 surface.
uint8_t alpha_at(const SDL_Surface& surface, int x, int y) {
  // Rows are stepped by pitch, in bytes, because they may be padded; x then counts whole pixels.
  // Alpha is the top byte: 0x80FFFFFF gives 0x80.
  const auto* row = static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch;
  return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
}

// "U+1F3AF".
std::string code_point(char32_t code) {
  // Room for "U+", eight hex digits and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

}  // namespace

// Names are the outer loop and folders the inner one, so a preferred name in the last folder beats
// the second name in the first. An empty string means no file was found.
std::string find_font_file(FontFace face, const Resources& resources, bool system_fonts,
                           const std::string& title_font) {
  std::vector<std::string> names = face == FontFace::Title     ? kTitleFiles
                                   : face == FontFace::Symbols ? kSymbolFiles
                                                               : kBodyFiles;
  if (face == FontFace::Title && !title_font.empty()) names.insert(names.begin(), title_font);
  std::vector<std::filesystem::path> folders{resources.path("fonts")};
  if (system_fonts)
    for (const char* folder : kFontFolders) folders.emplace_back(folder);
  for (const std::string& name : names)
    for (const auto& folder : folders) {
      std::error_code error;
      if (std::filesystem::exists(folder / name, error)) return (folder / name).string();
    }
  if (!system_fonts) return "";
  // Anywhere under the system fonts (another distribution's layout).
  std::error_code error;
  // The same order of names holds here: the whole tree is walked for one name before the next. A
  // directory error ends that walk instead of throwing.
  for (const std::string& name : names)
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      if (it->path().filename() == name) return it->path().string();
  return "";
}

TtfGlyphSource::TtfGlyphSource(const std::string& title_font)
    : TtfGlyphSource(Resources(), true, title_font) {}

TtfGlyphSource::TtfGlyphSource(const Resources& resources, bool system_fonts,
                               const std::string& title_font)
    : resources_(resources), system_fonts_(system_fonts), title_font_(title_font) {
  // ttf_ is set only after this succeeds, so the destructor calls TTF_Quit only to match a
  // successful TTF_Init.
  if (TTF_Init() != 0) {
    Log::error(std::string("text cannot be drawn: ") + TTF_GetError());
    return;
  }
  ttf_ = true;
  for (FontFace face : {FontFace::Body, FontFace::Title, FontFace::Symbols}) open_face(face);
  // The other methods fall back to slot 0, so a lone title font moves there, together with its
  // file name. Slot 1 is then empty and titles reach the same font through the fallback.
  if (!fonts_[0] && fonts_[1]) {  // any face beats none
    std::swap(fonts_[0], fonts_[1]);
    std::swap(files_[0], files_[1]);
  }
  if (!fonts_[0]) {
    Log::error("no font found (install fonts-dejavu-core and fonts-comfortaa): text is not drawn");
    return;
  }
  if (!fonts_[1]) Log::error("no title font (install fonts-comfortaa): titles use the body face");
}

// Leaves the slot null when no file is found or the font does not open. refresh calls it again for
// the symbols face, which repeats the file search and so finds a file fetched meanwhile.
void TtfGlyphSource::open_face(FontFace face) {
  const int i = static_cast<int>(face);
  files_[i] = find_font_file(face, resources_, system_fonts_, title_font_);
  if (files_[i].empty()) return;
  fonts_[i] = TTF_OpenFont(files_[i].c_str(), 32);
  current_size_[i] = 32;
  if (!fonts_[i]) Log::error("cannot open font " + files_[i] + ": " + TTF_GetError());
}

// The coverage is read only when a fetch could happen: a callback is given and the symbols face is
// not open.
void TtfGlyphSource::fetch_symbols_when_needed(Fetch fetch) {
  fetch_ = std::move(fetch);
  if (fetch_ && !fonts_[static_cast<int>(FontFace::Symbols)] && !coverage_)
    coverage_ = GlyphCoverage::load(resources_);
}

void TtfGlyphSource::symbols_needed_for(char32_t code) {
  if (!ttf_ || fonts_[static_cast<int>(FontFace::Symbols)]) return;
  if (!fetch_) {
    // Said once a text needs it: a page fetches it then instead.
    if (!told_missing_) Log::error("no symbols font (install fonts-symbola): emoji are not drawn");
    told_missing_ = true;
    return;
  }
  // Asked, Arrived and Broken all hold back a new request, and Failed does so until refresh has
  // counted its frames.
  if (*fetch_state_ != FetchState::Idle) return;
  // Only for what the symbols face has: no other face draws it, yet the coverage names it.
  if (!coverage_ || !coverage_->covers(code) || provides(FontFace::Title, code)) return;
  const std::filesystem::path path = resources_.path("fonts") / kSymbolFiles[0];
  Log::info("fetching the symbols face for " + code_point(code));
  *fetch_state_ = FetchState::Asked;
  // The callback captures the weak state and not this, so an answer after destruction does
  // nothing. Testing for Asked makes only the first answer count.
  std::weak_ptr<FetchState> state = fetch_state_;
  fetch_(path, [state](bool arrived) {
    if (auto s = state.lock(); s && *s == FetchState::Asked)
      *s = arrived ? FetchState::Arrived : FetchState::Failed;
  });
}

// True only when the symbols face has just been opened, which is when characters that drew as
// nothing may have a glyph. The retry wait counts calls, not time: 600 calls are about 10 seconds
// at 60 frames a second.
bool TtfGlyphSource::refresh() {
  FetchState& state = *fetch_state_;
  if (state == FetchState::Failed && ++frames_since_failure_ >= kFetchRetryFrames) {
    frames_since_failure_ = 0;
    state = FetchState::Idle;  // the next character that needs it asks again
  }
  if (state != FetchState::Arrived) return false;
  open_face(FontFace::Symbols);
  if (!fonts_[static_cast<int>(FontFace::Symbols)]) {
    // A broken file is not asked for again: emoji stay undrawn, the rest of the text is fine.
    Log::error("the fetched symbols face cannot be used: emoji are not drawn");
    state = FetchState::Broken;
    return false;
  }
  Log::info("symbols face " + files_[static_cast<int>(FontFace::Symbols)] + " taken up");
  state = FetchState::Idle;
  return true;
}

// Fonts must be closed before TTF_Quit shuts the library down.
TtfGlyphSource::~TtfGlyphSource() {
  for (TTF_Font* f : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttf_) TTF_Quit();
}

// Needs ok(), as slot 0 is used unchecked. Each slot has one font shared by all sizes, so a
// returned pointer keeps its size only until the next call for that slot. Remembering the size
// skips needless resizing, which drops SDL_ttf's cached glyphs.
TTF_Font* TtfGlyphSource::sized(FontFace face, int pixels) {
  int i = static_cast<int>(face);
  if (!fonts_[i]) i = 0;
  if (current_size_[i] != pixels) {
    TTF_SetFontSize(fonts_[i], pixels);
    current_size_[i] = pixels;
  }
  return fonts_[i];
}

bool TtfGlyphSource::provides(FontFace face, char32_t code) const {
  TTF_Font* font = fonts_[static_cast<int>(face)];
  return font && TTF_GlyphIsProvided32(font, code);
}

// Tries the asked face, then body, then symbols. When none has the character the asked face is
// returned, and glyph then gives nothing for it.
FontFace TtfGlyphSource::face_for(FontFace face, char32_t code) {
  if (provides(face, code)) return face;
  for (FontFace fallback : {FontFace::Body, FontFace::Symbols})
    if (provides(fallback, code)) return fallback;
  symbols_needed_for(code);
  return face;
}

FontMetrics TtfGlyphSource::metrics(FontFace face, int pixels) {
  if (!ok()) return {};
  TTF_Font* font = sized(face, pixels);
  // SDL_ttf gives the descent as a negative number below the baseline; the sign is turned, so -7
  // becomes 7.
  return {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font)),
          static_cast<float>(TTF_FontLineSkip(font))};
}

float TtfGlyphSource::kerning(FontFace face, int pixels, char32_t left, char32_t right) {
  if (!ok()) return 0;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(sized(face, pixels), left, right));
}

// No value means the character cannot be drawn. A bitmap with an advance but no pixels is a valid
// result, as for a space, and still moves the pen.
std::optional<GlyphBitmap> TtfGlyphSource::glyph(FontFace face, int pixels, char32_t code) {
  if (!ok()) return std::nullopt;
  // What no face has is not drawn: a font's own stand-in is an empty box.
  if (!provides(fonts_[static_cast<int>(face)] ? face : FontFace::Body, code)) return std::nullopt;
  TTF_Font* font = sized(face, pixels);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, code, &minx, &maxx, &miny, &maxy, &advance) != 0)
    return std::nullopt;
  GlyphBitmap bitmap;
  bitmap.advance = static_cast<float>(advance);
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, code, SDL_Color{255, 255, 255, 255});
  SDL_Surface* surface =
      rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (rendered) SDL_FreeSurface(rendered);
  if (!surface) return bitmap;

  // Trim the empty border, so the bitmap holds only inked pixels.
  SDL_LockSurface(surface);
  // The bounds start inside out, so a surface without ink leaves x1 at -1, below x0, and the copy
  // is skipped.
  int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (alpha_at(*surface, x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // Both bounds are inclusive: ink in columns 2 to 5 gives a width of 4. For the left edge, x0 = 0
  // with minx = -2 gives -2, so the bitmap starts two pixels before the pen.
  if (x1 >= x0) {
    bitmap.width = x1 - x0 + 1;
    bitmap.height = y1 - y0 + 1;
    bitmap.alpha.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x)
        bitmap.alpha[static_cast<size_t>(y) * bitmap.width + x] =
            alpha_at(*surface, x0 + x, y0 + y);
    // A glyph reaching left of its pen is drawn shifted right by that much.
    bitmap.left = static_cast<float>(x0 + std::min(0, minx));
    // Height of the first inked row above the baseline: an ascent of 30 with ink from row 8 gives
    // 22.
    bitmap.top = static_cast<float>(TTF_FontAscent(font) - y0);
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return bitmap;
}

}  // namespace engine::sdl
