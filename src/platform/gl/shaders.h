#pragma once

// GLSL sources of the renderer, written for GLSL ES 3.00 (they also compile as GLSL 3.30 core);
// ShaderProgram adds the #version line.
namespace engine::gl::shaders {

// Instanced meshes: per instance a model matrix (locations 3..6), a colour (7) and a texture
// scale (8). Lit: soft sun, sky/ground ambient, a little shine.
extern const char* const kMeshVertex;
extern const char* const kMeshLitFragment;
// Flat pictures in the world (decals): texture times colour, no light.
extern const char* const kMeshUnlitFragment;
// Soft contact shadows on the floor, one instanced quad each.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Paint droplets: camera-facing round billboards.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// Ribbons given in clip space (the screen-space path line and world lines): texture x colour.
extern const char* const kRibbonVertex;
extern const char* const kRibbonFragment;
// Interface quads in pixels: texture x colour, optionally a rounded rectangle or its shadow.
extern const char* const kInterfaceVertex;
extern const char* const kInterfaceFragment;
// The camera's background as a soft vertical gradient, on the far plane: drawn after the opaque
// objects, it shades only the pixels they leave uncovered.
extern const char* const kBackdropVertex;
extern const char* const kBackdropFragment;
extern const char* const kBackdropPictureFragment;
extern const char* const kPostOnePassFragment;
// The full-screen post pass, FXAA then exposure, contrast, saturation, tint and vignette, in
// two draws so the costly smoothing runs only where it is needed: the flat pass grades every
// pixel whose neighbourhood is smooth and discards the others; the edge pass, stencilled to the
// pixels the first one left, smooths and grades them (on its own it does the whole picture).
extern const char* const kPostVertex;
// Both post fragment shaders are kPostCommon followed by their own main.
extern const char* const kPostCommon;
extern const char* const kPostFlatFragment;
extern const char* const kPostEdgeFragment;

}  // namespace engine::gl::shaders
