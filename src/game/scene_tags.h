#pragma once

// The tags and names that the game's code compares, and that the level scenes are built with.
// Tag tests are exact unless a rule says "contains". Plain C strings, so that they serve as
// names and tags alike.
namespace scene_tags {

inline constexpr const char* Ball = "Ball";
// Walls: they reflect the path and play their bounce animation when the ball meets them.
inline constexpr const char* Blocks = "Blocks";
// The start zone, where the ball rests between shots.
inline constexpr const char* Start = "Start";
// The floor (also the name searched for when nothing carries the tag).
inline constexpr const char* Ground = "Ground";
// Not a tag: the name of the far wall, across the arena from the start zone.
inline constexpr const char* TopWall = "Top";

}  // namespace scene_tags
