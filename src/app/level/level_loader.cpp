#include "app/level/level_loader.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "app/level/footprint.h"
#include "app/level/level_geometry.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace app {
namespace {

using nlohmann::json;

// A fault in the file: `where` is the path of the field ("targets[4].size").
struct LevelError : std::runtime_error {
  LevelError(const std::string& where, const std::string& what)
      : std::runtime_error(where.empty() ? what : where + ": " + what) {}
};

// A JSON value with the path that leads to it, so every complaint can name its field.
struct Field {
  const json& value;
  std::string path;

  [[noreturn]] void fail(const std::string& what) const { throw LevelError(path, what); }

  std::string join(std::string_view key) const {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }
  bool has(std::string_view key) const { return value.contains(key); }
  Field operator[](std::string_view key) const {
    auto it = value.find(key);
    if (it == value.end()) throw LevelError(join(key), "missing");
    return {*it, join(key)};
  }
  Field at(size_t i) const { return {value[i], path + "[" + std::to_string(i) + "]"}; }

  // An object whose keys are all among the known ones (a misspelt key is a mistake).
  const Field& object(std::initializer_list<std::string_view> known) const {
    if (!value.is_object()) fail("expected an object");
    for (const auto& [key, _] : value.items()) {
      bool ok = false;
      for (auto k : known) ok = ok || key == k;
      if (!ok) throw LevelError(join(key), "unknown field");
    }
    return *this;
  }
  size_t array(size_t min_size) const {
    if (!value.is_array()) fail("expected an array");
    if (value.size() < min_size) fail("expected at least " + std::to_string(min_size) + " entries");
    return value.size();
  }
  float number() const {
    if (!value.is_number()) fail("expected a number");
    double d = value.get<double>();
    if (!std::isfinite(d) || std::abs(d) > 1e6) fail("number out of range");
    return static_cast<float>(d);
  }
  float number_in(float low, float high) const {
    float n = number();
    if (n < low || n > high) fail("expected a number from " + fmt(low) + " to " + fmt(high));
    return n;
  }
  int integer_in(int low, int high) const {
    if (!value.is_number_integer()) fail("expected a whole number");
    long long n = value.get<long long>();
    if (n < low || n > high)
      fail("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(n);
  }
  std::string string() const {
    if (!value.is_string()) fail("expected a text");
    return value.get<std::string>();
  }
  engine::Vec3 vec3() const {
    if (!value.is_array() || value.size() != 3) fail("expected 3 numbers");
    for (const auto& v : value)
      if (!v.is_number()) fail("expected 3 numbers");
    return {at(0).number(), at(1).number(), at(2).number()};
  }
  engine::Vec3 size3() const {
    engine::Vec3 s = vec3();
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) fail("expected 3 positive numbers");
    return s;
  }
  engine::Color color() const {
    if (value.is_string()) return hex_color();
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
      fail("expected \"#RRGGBB\", \"#RRGGBBAA\" or 3 or 4 numbers from 0 to 1");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) c[i] = at(i).number_in(0, 1);
    return {c[0], c[1], c[2], c[3]};
  }

 private:
  static std::string fmt(float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  engine::Color hex_color() const {
    std::string s = value.get<std::string>();
    auto hex = [](char ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      return -1;
    };
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      fail("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
      int hi = hex(s[i]), lo = hex(s[i + 1]);
      if (hi < 0 || lo < 0) fail("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
      c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
  }
};

ArenaBox read_box(const Field& f, std::string default_name, bool turnable) {
  if (turnable)
    f.object({"name", "center", "size", "rotation"});
  else
    f.object({"center", "size"});
  ArenaBox box;
  box.name = f.has("name") ? f["name"].string() : std::move(default_name);
  box.center = f["center"].vec3();
  box.size = f["size"].size3();
  if (turnable && f.has("rotation")) box.rotation_y = f["rotation"].number_in(-360, 360);
  return box;
}

TargetDesc read_target(const Field& f) {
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
  t.size = f.has("size") ? f["size"].size3() : engine::Vec3{0.1f, 0.1f, 0.1f};
  if (t.shape == TargetShape::Cylinder && std::abs(t.size.x - t.size.z) > 1e-4f)
    f["size"].fail("a cylinder's first and third numbers (its diameter) must be equal");
  if (f.has("rotation")) t.rotation_y = f["rotation"].number_in(-360, 360);
  t.color = f["color"].color();
  return t;
}

DecorationDesc read_decoration(const Field& f, size_t index) {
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
  d.size = f["size"].size3();
  if (f.has("rotation")) d.rotation_y = f["rotation"].number_in(-360, 360);
  d.color = f["color"].color();
  if (f.has("spin")) d.spin = f["spin"].vec3();
  return d;
}

Footprint footprint_of(const TargetDesc& t) {
  if (t.shape == TargetShape::Cylinder) return Footprint::circle(t.position, t.size.x / 2);
  return Footprint::box(t.position, t.size, t.rotation_y);
}

// The rules that tie the file to the game's fixed points and keep its pieces apart.
void check_layout(const LevelData& level, const Field& root) {
  using namespace geometry;
  const Field arena = root["arena"];
  const Field walls = arena["walls"];

  int top_index = -1;
  for (size_t i = 0; i < level.walls.size(); ++i) {
    if (level.walls[i].name != "Top") continue;
    if (top_index >= 0) walls.at(i)["name"].fail("a second wall named \"Top\"");
    top_index = static_cast<int>(i);
  }
  if (top_index < 0) walls.fail("no wall named \"Top\" (the far wall, at +Z)");
  const ArenaBox& top = level.walls[top_index];
  for (size_t i = 0; i < level.walls.size(); ++i)
    if (level.walls[i].center.z > top.center.z)
      walls.at(i)["center"].fail("lies beyond the wall named \"Top\", which must be the far wall");

  const ArenaBox& start = level.start;
  engine::Vec3 lo = start.center - start.size / 2.0f, hi = start.center + start.size / 2.0f;
  if (kBallHome.x < lo.x || kBallHome.x > hi.x || kBallHome.y < lo.y || kBallHome.y > hi.y ||
      kBallHome.z < lo.z || kBallHome.z > hi.z)
    arena["start"].fail("must contain the ball's home (0, 0.05, -0.562)");
  if (top.center.z <= hi.z)
    walls.at(top_index)["center"].fail("\"Top\" must lie beyond the start zone");

  const ArenaBox& floor = level.floor;
  if (std::abs(floor.center.y + floor.size.y / 2 - kFloorTop) > 0.005f)
    arena["floor"].fail("its top face must be at y 0, where the ball rests");

  // Everything the ball can meet lies within the walls' outline.
  engine::Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  for (const auto& w : level.walls) {
    float r = glm::length(engine::Vec2{w.size.x, w.size.z}) / 2;
    min = glm::min(min, engine::Vec2{w.center.x - r, w.center.z - r});
    max = glm::max(max, engine::Vec2{w.center.x + r, w.center.z + r});
  }

  const Footprint start_outline = Footprint::box(start.center, start.size, 0);
  const Field targets = root["targets"];
  for (size_t i = 0; i < level.targets.size(); ++i) {
    const TargetDesc& t = level.targets[i];
    const Field field = targets.at(i);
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
    for (size_t j = 0; j < i; ++j)
      if (overlaps(outline, footprint_of(level.targets[j])))
        field["position"].fail("overlaps targets[" + std::to_string(j) + "]");
  }
}

LevelData read_level(const json& doc, const std::string& file) {
  const Field root{doc, ""};
  root.object(
      {"title", "shots", "par", "rotationSpeed", "colors", "arena", "targets", "decorations"});
  LevelData level;
  level.file = file;
  level.title = root.has("title") ? root["title"].string() : "";
  level.shots = root["shots"].integer_in(1, 99);
  if (root.has("par")) level.par = root["par"].integer_in(1, 99);
  if (root.has("rotationSpeed")) level.rotation_speed = root["rotationSpeed"].number_in(1, 1e5f);
  if (root.has("colors")) {
    const Field colors = root["colors"];
    colors.object({"walls", "floor", "start", "paint"});
    if (colors.has("walls")) level.wall_color = colors["walls"].color();
    if (colors.has("floor")) level.floor_color = colors["floor"].color();
    if (colors.has("start")) level.start_color = colors["start"].color();
    if (colors.has("paint")) level.paint = colors["paint"].color();
  }

  const Field arena = root["arena"];
  arena.object({"walls", "start", "floor"});
  const Field walls = arena["walls"];
  size_t wall_count = walls.array(1);
  for (size_t i = 0; i < wall_count; ++i)
    level.walls.push_back(read_box(walls.at(i), "Wall " + std::to_string(i + 1), true));
  level.start = read_box(arena["start"], "Start", false);
  level.floor = read_box(arena["floor"], "Ground", false);

  const Field targets = root["targets"];
  size_t target_count = targets.array(1);
  for (size_t i = 0; i < target_count; ++i) level.targets.push_back(read_target(targets.at(i)));

  if (root.has("decorations")) {
    const Field decorations = root["decorations"];
    size_t count = decorations.array(0);
    for (size_t i = 0; i < count; ++i)
      level.decorations.push_back(read_decoration(decorations.at(i), i));
  }

  check_layout(level, root);
  return level;
}

// Keeps the error to one line whatever the file's keys and texts hold.
std::string one_line(std::string text) {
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

}  // namespace

LevelParseResult parse_level(std::string_view json_text, const std::string& file) {
  LevelParseResult result;
  try {
    json doc = json::parse(json_text);
    result.level = read_level(doc, file);
  } catch (const LevelError& e) {
    result.error = file + ": " + e.what();
  } catch (const json::parse_error& e) {
    result.error = file + ": not valid JSON: " + reason(e);
  } catch (const json::exception& e) {
    // Valid syntax the reader cannot hold, such as a number beyond double range.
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
  return std::move(result.level);
}

const ArenaBox* LevelData::top_wall() const {
  for (const auto& w : walls)
    if (w.name == "Top") return &w;
  return nullptr;
}

}  // namespace app
