/*
 * Turns a level's JSON text into a LevelData, or into one line saying what is wrong with it.
 * load_level fetches the text and passes it to parse_level, which runs read_level and turns the
 * exceptions thrown there into the error line. read_level first copies the fields into the level,
 * then has check_layout compare the pieces with each other and with the ball's home. The optional
 * plan comes last, because its check hashes the finished layout through layout_fingerprint.
 */
#include "app/level/level_loader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/level/footprint.h"
#include "app/level/level_geometry.h"
#include "game/scene_tags.h"
#include "platform/core/json_field.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace app {
namespace {

using engine::JsonField;

// No coordinate, size or speed of a level comes near this; a larger number is a typing slip.
constexpr float kNumberLimit = 1e6f;
// The ball's heading is held within ±75 degrees of straight ahead.
constexpr float kMaxPlanHeading = 75;

// Zero is refused along with negative numbers, so the half sizes, radii and outlines worked out
// later come from real extents.
engine::Vec3 positive_size(const JsonField& f) {
  const engine::Vec3 s = f.vec3();
  if (s.x <= 0 || s.y <= 0 || s.z <= 0) f.fail("expected 3 positive numbers");
  return s;
}

// The start zone and the floor are read with turnable false and keep the default rotation_y.
// check_layout relies on this: it takes the start zone's corners as center ± size / 2 and its
// outline at rotation 0.
ArenaBox read_box(const JsonField& f, std::string default_name, bool turnable) {
  if (turnable)
    f.object({"name", "center", "size", "rotation"});
  else
    f.object({"center", "size"});
  ArenaBox box;
  box.name = f.has("name") ? f["name"].string() : std::move(default_name);
  box.center = f["center"].vec3();
  box.size = positive_size(f["size"]);
  if (turnable && f.has("rotation")) box.rotation_y = f["rotation"].number_in(-360, 360);
  return box;
}

// Shape, position and color must be given; a target without a size becomes a 0.1 cube or a
// cylinder 0.1 wide and 0.1 high.
TargetDesc read_target(const JsonField& f) {
  f.object({"position", "shape", "size", "rotation", "color"});
  TargetDesc t;
  t.position = f["position"].vec3();
  std::string shape = f["shape"].string();
  if (shape == "box")
    t.shape = TargetShape::Box;
  else if (shape == "cylinder")
    t.shape = TargetShape::Cylinder;
  else
    f["shape"].fail("unknown shape \"" + shape + "\" (expected \"box\" or \"cylinder\")");
  t.size = f.has("size") ? positive_size(f["size"]) : engine::Vec3{0.1f, 0.1f, 0.1f};
  // footprint_of takes the radius from size.x alone, so an oval would be tested with the wrong
  // outline. The default size passes, so this can only fail when the file has a "size" to point
  // at.
  if (t.shape == TargetShape::Cylinder && std::abs(t.size.x - t.size.z) > 1e-4f)
    f["size"].fail("a cylinder's first and third numbers (its diameter) must be equal");
  if (f.has("rotation")) t.rotation_y = f["rotation"].number_in(-360, 360);
  t.color = f["color"].color();
  return t;
}

// The index serves only the default name, counted from 1: the first unnamed entry is "Decoration
// 1". Decorations take no part in check_layout or in the fingerprint, so they may stand anywhere
// and can change without making a kept plan stale.
DecorationDesc read_decoration(const JsonField& f, size_t index) {
  f.object({"name", "shape", "position", "size", "rotation", "color", "spin"});
  DecorationDesc d;
  d.name = f.has("name") ? f["name"].string() : "Decoration " + std::to_string(index + 1);
  static const std::pair<const char*, engine::MeshShape> shapes[] = {
      {"box", engine::MeshShape::Box},
      {"sphere", engine::MeshShape::Sphere},
      {"cylinder", engine::MeshShape::Cylinder},
      {"capsule", engine::MeshShape::Capsule},
      {"rounded-box", engine::MeshShape::RoundedBox}};
  std::string shape = f["shape"].string();
  bool known = false;
  for (const auto& [name, mesh] : shapes)
    if (shape == name) d.shape = mesh, known = true;
  if (!known)
    f["shape"].fail("unknown shape \"" + shape +
                    "\" (expected box, sphere, cylinder, capsule or rounded-box)");
  d.position = f["position"].vec3();
  d.size = positive_size(f["size"]);
  if (f.has("rotation")) d.rotation_y = f["rotation"].number_in(-360, 360);
  d.color = f["color"].color();
  if (f.has("spin")) d.spin = f["spin"].vec3();
  return d;
}

// A cylinder looks the same at any turn, so its rotation is left out: size.x 0.1 gives a circle of
// radius 0.05.
Footprint footprint_of(const TargetDesc& t) {
  if (t.shape == TargetShape::Cylinder) return Footprint::circle(t.position, t.size.x / 2);
  return Footprint::box(t.position, t.size, t.rotation_y);
}

// The rules that tie the file to the game's fixed points and keep its pieces apart.
void check_layout(const LevelData& level, const JsonField& root) {
  using namespace geometry;
  // The numbers come from level, while the JSON fields are there to name the faulty place in the
  // error. The same index fits both because read_level appends walls and targets in file order.
  const JsonField arena = root["arena"];
  const JsonField walls = arena["walls"];

  // Exactly one wall must bear the name: a second fails inside the loop and none fails after it,
  // so top_index is valid from there on.
  int top_index = -1;
  for (size_t i = 0; i < level.walls.size(); ++i) {
    if (level.walls[i].name != scene_tags::TopWall) continue;
    if (top_index >= 0) walls.at(i)["name"].fail("a second wall named \"Top\"");
    top_index = static_cast<int>(i);
  }
  if (top_index < 0) walls.fail("no wall named \"Top\" (the far wall, at +Z)");
  const ArenaBox& top = level.walls[top_index];
  for (size_t i = 0; i < level.walls.size(); ++i)
    if (level.walls[i].center.z > top.center.z)
      walls.at(i)["center"].fail("lies beyond the wall named \"Top\", which must be the far wall");

  const ArenaBox& start = level.start;
  // Opposite corners of the start zone. With center z -0.6 and size z 0.2 it spans -0.7 to -0.5,
  // which holds the ball's -0.562; a ball exactly on an edge still counts as inside.
  engine::Vec3 lo = start.center - start.size / 2.0f, hi = start.center + start.size / 2.0f;
  if (kBallHome.x < lo.x || kBallHome.x > hi.x || kBallHome.y < lo.y || kBallHome.y > hi.y ||
      kBallHome.z < lo.z || kBallHome.z > hi.z)
    arena["start"].fail("must contain the ball's home (0, 0.05, -0.562)");
  if (top.center.z <= hi.z)
    walls.at(top_index)["center"].fail("\"Top\" must lie beyond the start zone");

  const ArenaBox& floor = level.floor;
  // The top face is the center plus half the height, so a floor 0.1 thick needs center y -0.05,
  // give or take 0.005.
  if (std::abs(floor.center.y + floor.size.y / 2 - kFloorTop) > 0.005f)
    arena["floor"].fail("its top face must be at y 0, where the ball rests");

  // Everything the ball can meet lies within the walls' outline.
  engine::Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  for (const auto& w : level.walls) {
    // Half the footprint's diagonal covers the wall at any rotation, so the turn needn't be worked
    // out: a 3 by 4 wall reaches 2.5 from its center on both axes. The outline is therefore
    // somewhat generous. In min and max, y holds the world's z.
    float r = glm::length(engine::Vec2{w.size.x, w.size.z}) / 2;
    min = glm::min(min, engine::Vec2{w.center.x - r, w.center.z - r});
    max = glm::max(max, engine::Vec2{w.center.x + r, w.center.z + r});
  }

  const Footprint start_outline = Footprint::box(start.center, start.size, 0);
  const JsonField targets = root["targets"];
  for (size_t i = 0; i < level.targets.size(); ++i) {
    const TargetDesc& t = level.targets[i];
    const JsonField field = targets.at(i);
    // The target's height range must include the ball's. A target 0.1 high at y 0.05 spans 0 to
    // 0.1 and passes; at y 0.2 it starts at 0.15 and the ball would roll beneath it.
    float bottom = t.position.y - t.size.y / 2, top_y = t.position.y + t.size.y / 2;
    if (bottom > kBallHome.y || top_y < kBallHome.y)
      field["position"].fail("the target must reach the ball's height (y 0.05)");
    if (t.position.x < min.x || t.position.x > max.x || t.position.z < min.y ||
        t.position.z > max.y)
      field["position"].fail("lies outside the arena");
    Footprint outline = footprint_of(t);
    if (overlaps(outline, start_outline)) field["position"].fail("overlaps the start zone");
    for (size_t w = 0; w < level.walls.size(); ++w) {
      const ArenaBox& wall = level.walls[w];
      if (overlaps(outline, Footprint::box(wall.center, wall.size, wall.rotation_y)))
        field["position"].fail("overlaps wall \"" + wall.name + "\"");
    }
    // Looking only at earlier targets tests each pair once and never a target against itself; the
    // error lands on the later of the two.
    for (size_t j = 0; j < i; ++j)
      if (overlaps(outline, footprint_of(level.targets[j])))
        field["position"].fail("overlaps targets[" + std::to_string(j) + "]");
  }
}

// A kept plan is a shortcut, never a reason to refuse the level: one that does not read, does not
// fit the shots granted or was solved for another layout is set aside with one line, and the
// solver plans the shots as it would with none.
std::vector<float> read_plan(const JsonField& f, const LevelData& level) {
  // Each check below leaves by throwing, so the caller gets either the whole plan or an empty one,
  // never the headings read before a bad one.
  try {
    f.object({"layout", "headings"});
    const JsonField headings = f["headings"];
    const size_t count = headings.array(1);
    // Fewer headings than shots are accepted: two headings fit a level that grants three shots,
    // four do not.
    if (count > static_cast<size_t>(level.shots))
      headings.fail(std::to_string(count) + " shots but the level grants " +
                    std::to_string(level.shots));
    std::vector<float> plan;
    for (size_t i = 0; i < count; ++i)
      plan.push_back(headings.at(i).number_in(-kMaxPlanHeading, kMaxPlanHeading));
    // The headings hold only for the layout they were solved on, so moving one wall changes the
    // fingerprint and drops the plan.
    if (f["layout"].string() != layout_fingerprint(level))
      f["layout"].fail("solved for another layout of the level");
    return plan;
  } catch (const engine::JsonFieldError& e) {
    engine::Log::error(level.file + ": " + e.what() + "; its plan is ignored, the solver plans");
    return {};
  }
}

// Keeps the error to one line whatever the file's keys and texts hold.
std::string one_line(std::string text) {
  // Without the cast, a platform with signed char would see the bytes of UTF-8 letters as
  // negative, hence below 0x20, and turn them into question marks.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

// The library's text starts with its own "[json.exception...] " prefix; keep what says what.
std::string reason(const nlohmann::json::exception& e) {
  std::string what = e.what();
  auto end = what.find("] ");
  return what.rfind("[json.exception", 0) == 0 && end != std::string::npos ? what.substr(end + 2)
                                                                           : what;
}

// Optional keys that are absent leave LevelData's own defaults in place. The first fault throws,
// so no half-read level gets out.
LevelData read_level(const nlohmann::json& doc, const std::string& file) {
  const JsonField root(doc, "", kNumberLimit);
  root.object({"title", "shots", "par", "rotationSpeed", "colors", "arena", "targets",
               "decorations", "plan"});
  LevelData level;
  level.file = file;
  level.title = root.has("title") ? root["title"].string() : "";
  level.shots = root["shots"].integer_in(1, 99);
  if (root.has("par")) level.par = root["par"].integer_in(1, 99);
  if (root.has("rotationSpeed")) level.rotation_speed = root["rotationSpeed"].number_in(1, 1e5f);
  if (root.has("colors")) {
    const JsonField colors = root["colors"];
    colors.object({"walls", "floor", "start", "paint"});
    if (colors.has("walls")) level.wall_color = colors["walls"].color();
    if (colors.has("floor")) level.floor_color = colors["floor"].color();
    if (colors.has("start")) level.start_color = colors["start"].color();
    if (colors.has("paint")) level.paint = colors["paint"].color();
  }

  const JsonField arena = root["arena"];
  arena.object({"walls", "start", "floor"});
  const JsonField walls = arena["walls"];
  size_t wall_count = walls.array(1);
  for (size_t i = 0; i < wall_count; ++i)
    level.walls.push_back(read_box(walls.at(i), "Wall " + std::to_string(i + 1), true));
  level.start = read_box(arena["start"], scene_tags::Start, false);
  level.floor = read_box(arena["floor"], scene_tags::Ground, false);

  const JsonField targets = root["targets"];
  size_t target_count = targets.array(1);
  for (size_t i = 0; i < target_count; ++i) level.targets.push_back(read_target(targets.at(i)));

  if (root.has("decorations")) {
    const JsonField decorations = root["decorations"];
    size_t count = decorations.array(0);
    for (size_t i = 0; i < count; ++i)
      level.decorations.push_back(read_decoration(decorations.at(i), i));
  }

  // Needs walls, start, floor and targets already filled. It runs before the plan is read, so a
  // level with a bad layout is refused without a word about its plan.
  check_layout(level, root);
  if (root.has("plan")) level.plan = read_plan(root["plan"], level);
  return level;
}

}  // namespace

// On success error stays empty; on failure level stays unset, because read_level throws before the
// assignment happens.
LevelParseResult parse_level(std::string_view json_text, const std::string& file) {
  LevelParseResult result;
  try {
    result.level = read_level(engine::parse_json(json_text), file);
  } catch (const engine::JsonFieldError& e) {
    result.error = file + ": " + e.what();
  } catch (const nlohmann::json::exception& e) {
    // Whatever else the library meets in a file is the file's fault: one error line, no crash.
    result.error = file + ": cannot be read: " + reason(e);
  }
  result.error = one_line(std::move(result.error));
  return result;
}

std::optional<LevelData> load_level(const engine::Resources& resources, const std::string& file) {
  if (!resources.exists(file)) {
    engine::Log::error(file + ": no such level file in " + resources.root().string());
    return std::nullopt;
  }
  auto text = resources.read_text(file);
  if (!text) return std::nullopt;
  LevelParseResult result = parse_level(*text, file);
  if (!result.level) engine::Log::error(result.error);
  // A member of a local is not moved implicitly on return; without std::move the whole level would
  // be copied.
  return std::move(result.level);
}

// Covers the shots, the walls, start and floor, and the targets' shapes, places, sizes and turns.
// Recoloring keeps a plan valid, while reordering two different walls does not. Changing what is
// mixed in, or the order, makes the plans already stored in level files stale.
std::string layout_fingerprint(const LevelData& level) {
  // FNV-1a over the numbers' bits, in file order.
  uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  };
  auto number = [&](float v) { mix(&v, sizeof v); };
  auto vec = [&](const engine::Vec3& v) {
    number(v.x);
    number(v.y);
    number(v.z);
  };
  auto box = [&](const ArenaBox& b) {
    // The extra byte is the string's terminating zero, which marks where the name ends and the
    // numbers begin.
    mix(b.name.data(), b.name.size() + 1);
    vec(b.center);
    vec(b.size);
    number(b.rotation_y);
  };
  mix(&level.shots, sizeof level.shots);
  for (const ArenaBox& wall : level.walls) box(wall);
  box(level.start);
  box(level.floor);
  for (const TargetDesc& t : level.targets) {
    // The enum's numeric value goes into the hash, so renumbering TargetShape changes the
    // fingerprints as well.
    const int shape = static_cast<int>(t.shape);
    mix(&shape, sizeof shape);
    vec(t.position);
    vec(t.size);
    number(t.rotation_y);
  }
  // 16 hex digits and the terminating zero. Padding with zeros keeps the text the same length for
  // small hashes, and the cast matches %llx where uint64_t is another type.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// A level from parse_level has exactly one such wall, so null can only come from a LevelData
// filled in some other way. The pointer goes into walls and is invalid once that vector
// reallocates.
const ArenaBox* LevelData::top_wall() const {
  for (const auto& w : walls)
    if (w.name == scene_tags::TopWall) return &w;
  return nullptr;
}

}  // namespace app
