/*
 * Draws the scene through cameras that have a target texture into offscreen framebuffers, then
 * lays those textures over the screen where UI images ask for them. `init` comes first, then
 * `drawTargets` fills the textures, and `drawPictures` shows the list from
 * `collectTargetPictures`. The two sides meet only by target name, in a map that keeps each target
 * between frames. A picture whose target hasn't been drawn is skipped.
 */
#include "platform/render/minimap_pass.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/camera/target_image.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_events.h"
#include "platform/render/camera_source.h"

namespace desktop {

namespace {

// Maps pixels to clip space with y 0 at the bottom: on a screen 800 wide, x 600 becomes 600 / 800
// * 2 - 1 = 0.5. The corner doubles as the texture coordinate.
constexpr const char* kPictureVs = R"(
layout(location = 0) in vec2 aCorner;
uniform vec2 uScreen;
uniform vec4 uRect;  // min x, min y, width, height in pixels
out vec2 vUv;
void main() {
  vUv = aCorner;
  vec2 p = uRect.xy + aCorner * uRect.zw;
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A round picture fades out over one pixel at its edge, inside a thin light
// rim that frames it.
constexpr const char* kPictureFs = R"(
uniform sampler2D uPicture;
uniform vec4 uColor;
uniform vec2 uHalf;  // half the rectangle, pixels
uniform float uRound;
in vec2 vUv;
out vec4 outColor;
void main() {
  vec4 c = texture(uPicture, vUv) * uColor;
  if (uRound > 0.5) {
    vec2 p = (vUv * 2.0 - 1.0) * uHalf;
    float r = min(uHalf.x, uHalf.y);
    vec2 q = p * (r / uHalf);
    float inside = r - length(q);
    float rim = clamp(3.5 - inside, 0.0, 1.0);
    c = vec4(mix(c.rgb, vec3(0.86, 0.91, 0.96), rim), c.a * clamp(inside + 0.5, 0.0, 1.0));
  }
  if (c.a <= 0.0) discard;
  outColor = c;
}
)";

}  // namespace

std::vector<TargetPicture> collectTargetPictures(const engine::Engine& engine,
                                                 engine::Vector2 screenSize) {
  std::vector<TargetPicture> out;
  // Without the UI system there is nothing to show. Otherwise the pictures keep the order of the
  // draw list, and later ones cover earlier ones.
  const auto* events = engine.system<engine::UiEvents>();
  if (!events) return out;
  for (const engine::UiDrawItem& item : events->drawList())
    for (const engine::TargetImage* image : item.object->getComponents<engine::TargetImage>())
      if (image->enabled() && !image->texture.empty() && image->color.a > 0)
        out.push_back({image->texture, item.rect, image->color, image->round});
  return out;
}

struct TargetPass::Impl {
  struct Target {
    gl::Texture color;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    int width = 0, height = 0;
    // Set after the first draw. Until then the texture's contents are undefined, so it must not be
    // shown.
    bool drawn = false;

    // This body runs before the colour texture is destroyed, so the framebuffer goes before the
    // texture attached to it.
    ~Target() {
      if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
      if (depth) glDeleteRenderbuffers(1, &depth);
    }
  };

  gl::Program picture;
  gl::VertexArray vao;
  gl::Buffer corners;
  std::map<std::string, std::unique_ptr<Target>> targets;

  // The framebuffer of a target, (re)made at its size; null when the driver
  // refuses it (said once in the log).
  Target* targetFor(const engine::RenderTarget& want) {
    auto& slot = targets[want.name];
    // A refused target keeps its size with framebuffer 0, so asking again at that size returns
    // null without another attempt or log line. A new size tries afresh.
    if (slot && slot->width == want.width && slot->height == want.height)
      return slot->framebuffer ? slot.get() : nullptr;
    // Replacing the slot frees the old GL objects and resets `drawn`.
    slot = std::make_unique<Target>();
    slot->width = want.width;
    slot->height = want.height;
    glBindTexture(GL_TEXTURE_2D, slot->color.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, want.width, want.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Only level 0 exists, and the default minifying filter expects mipmaps, with which the
    // texture would sample as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &slot->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, slot->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, want.width, want.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &slot->framebuffer);
    // Stays bound on success; `drawTargets` restores the caller's framebuffer once all targets are
    // done.
    glBindFramebuffer(GL_FRAMEBUFFER, slot->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->color.id(),
                           0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, slot->depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      engine::log::error("render: the render target \"" + want.name +
                         "\" cannot be made; its picture stays empty");
      glDeleteFramebuffers(1, &slot->framebuffer);
      slot->framebuffer = 0;
      return nullptr;
    }
    return slot.get();
  }
};

TargetPass::TargetPass() : impl_(std::make_unique<Impl>()) {}
TargetPass::~TargetPass() = default;

// When the shader fails to build, this returns false before the corners are set up.
bool TargetPass::init() {
  Impl& m = *impl_;
  if (!m.picture.build("target picture", kPictureVs, kPictureFs)) return false;
  // Two triangles covering the unit square, stretched to each picture's rectangle in the shader.
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glBindVertexArray(m.vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, m.corners.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The vertex array remembers the buffer bound at this call, so drawing later needs only the
  // vertex array.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

void TargetPass::drawTargets(const engine::Engine& engine, SceneRenderer& scene, WorldView& view) {
  // The camera list is asked for without naming an engine, so the pass runs only when `engine` is
  // the current one.
  if (!engine::Engine::exists() || &engine::Engine::current() != &engine) return;
  const std::vector<engine::Camera*> cameras = engine::Camera::targetCameras();
  if (cameras.empty()) return;
  // The caller may itself be drawing into a framebuffer other than 0, so the binding is read and
  // not assumed.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A scissor meant for the window would cut the target's picture.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);

  // `view` is borrowed: its cameras are set aside and its look copied, and both are put back
  // before returning. The rest of the view is used as it is for each target.
  std::vector<ViewCamera> mainCameras = std::move(view.cameras);
  const Look mainLook = view.look;
  for (engine::Camera* camera : cameras) {
    Impl::Target* target = impl_->targetFor(*camera->targetTexture());
    if (!target) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    // One camera at a time, so each target gets only its own camera's picture.
    view.cameras = {viewOf(*camera)};
    // A map wants the sea under it clear, not lost in the horizon's haze.
    // and lit a little brighter than the view from the bridge.
    view.look.fogStart = view.look.fogEnd = camera->farClipPlane * 10;
    const engine::Color a = mainLook.ambientColor;
    // Taken from the saved look, so the factor doesn't build up from camera to camera: 0.4 becomes
    // 0.6 for each.
    view.look.ambientColor = {a.r * 1.5f, a.g * 1.5f, a.b * 1.5f, a.a};
    scene.draw(view, target->width, target->height);
    view.look = mainLook;
    target->drawn = true;
  }
  view.cameras = std::move(mainCameras);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

void TargetPass::drawPictures(const std::vector<TargetPicture>& pictures, int width, int height,
                              int x, int y) {
  Impl& m = *impl_;
  // An empty list or area returns before any GL state is touched.
  if (pictures.empty() || width <= 0 || height <= 0) return;
  glViewport(x, y, width, height);
  // The pictures lie flat over the finished scene, so list order and not depth decides which is on
  // top.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque background stays opaque: a source of 0.5 over 1
  // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m.picture.id());
  glUniform2f(m.picture.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(m.picture.uniform("uPicture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m.vao.id());
  for (const TargetPicture& p : pictures) {
    auto found = m.targets.find(p.texture);
    // Names with no target, targets not drawn yet and refused ones are passed over silently.
    if (found == m.targets.end() || !found->second->drawn || !found->second->framebuffer) continue;
    glBindTexture(GL_TEXTURE_2D, found->second->color.id());
    glUniform4f(m.picture.uniform("uRect"), p.rect.min.x, p.rect.min.y, p.rect.size.x,
                p.rect.size.y);
    // The round mask measures in pixels from the centre. For a 200 by 100 picture the radius is 50
    // and x is scaled by 50 / 100, so the mask becomes an ellipse touching all four sides.
    glUniform2f(m.picture.uniform("uHalf"), p.rect.size.x * 0.5f, p.rect.size.y * 0.5f);
    glUniform4f(m.picture.uniform("uColor"), p.color.r, p.color.g, p.color.b, p.color.a);
    glUniform1f(m.picture.uniform("uRound"), p.round ? 1.0f : 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // On return blending, depth test and culling are all off, whatever they were before.
  glDisable(GL_BLEND);
  glUseProgram(0);
}

// True once the target has a picture to show, by the same tests that `drawPictures` makes.
bool TargetPass::hasTarget(const std::string& name) const {
  auto found = impl_->targets.find(name);
  return found != impl_->targets.end() && found->second->drawn && found->second->framebuffer;
}

}  // namespace desktop
