/*
 * Draws a UiBatch with OpenGL over whatever the framebuffer holds. init must succeed once, with a
 * context current, before draw is called: it builds one program for each kind of quad, records the
 * vertex layout and uploads the font's atlas. draw then sends the whole batch to the one vertex
 * buffer and issues a draw call for each run of neighbouring quads of the same kind. The order of
 * the batch is kept because blending depends on it. UiVertex, the attribute locations and the
 * shape numbers in the shader must agree with each other.
 */
#include "platform/render/ui_renderer.h"

#include <array>
#include <cstddef>
#include <string>

namespace desktop {

namespace {

// Maps pixels to clip space with the origin at the bottom left: on a screen 1280 wide, x = 0 gives
// -1, 640 gives 0 and 1280 gives 1. Shape, size and fill are the same at all six vertices of a
// quad, so interpolation hands them to the fragments unchanged. The local position does vary, and
// it is what the fragment shader measures distances from.
constexpr const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
out vec4 vShape;
out vec4 vFill;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Distances are in units of half the icon's side (q in [-1, 1]) unless named
// `px`; `edge` turns them into coverage.
// One program per kind of quad (KIND: 0 plain rectangle, 1 rounded panel,
// 2 glyph, 3 icon), so a full-screen backdrop pays for no icon maths.
constexpr const char* kFs = R"(
uniform sampler2D uAtlas;
in vec2 vLocal;
in vec4 vColor;
in vec4 vShape;
in vec4 vFill;
out vec4 outColor;
const float PI = 3.14159265;

float box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#if KIND == 3
float seg(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float tri(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float star(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float heart(vec2 q) {
  vec2 p = q * 0.6 + vec2(0.0, 0.52);
  p.x = abs(p.x);
  float d;
  if (p.y + p.x > 1.0) {
    d = length(p - vec2(0.25, 0.75)) - sqrt(2.0) / 4.0;
  } else {
    vec2 a = p - vec2(0.0, 1.0);
    vec2 b = p - 0.5 * max(p.x + p.y, 0.0);
    d = sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
  }
  return d / 0.6;
}

float icon(int shape, vec2 q, out float shade) {
  shade = 1.0;
  if (shape == 2) return length(q) - 1.0;
  if (shape == 3) return abs(length(q) - 0.84) - 0.14;
  if (shape == 4) {  // padlock
    float body = box(q - vec2(0.0, -0.32), vec2(0.72, 0.56), 0.14);
    float shackle = max(abs(box(q - vec2(0.0, 0.3), vec2(0.42, 0.52), 0.42)) - 0.12, -q.y + 0.1);
    float d = min(body, shackle);
    float hole = min(length(q - vec2(0.0, -0.22)) - 0.13, box(q - vec2(0.0, -0.45), vec2(0.05, 0.18), 0.02));
    return max(d, -hole);
  }
  if (shape == 5) return star(q, 1.0, 0.45);
  if (shape == 6) return tri(q, vec2(-0.55, -0.8), vec2(-0.55, 0.8), vec2(0.85, 0.0)) - 0.05;
  if (shape == 7) return tri(q, vec2(0.55, -0.8), vec2(0.55, 0.8), vec2(-0.85, 0.0)) - 0.05;
  if (shape == 8) return tri(q, vec2(-0.8, -0.55), vec2(0.8, -0.55), vec2(0.0, 0.85)) - 0.05;
  if (shape == 9) return tri(q, vec2(-0.8, 0.55), vec2(0.8, 0.55), vec2(0.0, -0.85)) - 0.05;
  if (shape == 10) return min(seg(q, vec2(-0.62), vec2(0.62)), seg(q, vec2(-0.62, 0.62), vec2(0.62, -0.62))) - 0.17;
  if (shape == 11) return min(seg(q, vec2(-0.65, 0.0), vec2(-0.2, -0.5)), seg(q, vec2(-0.2, -0.5), vec2(0.7, 0.6))) - 0.16;
  if (shape == 12) return min(box(q - vec2(-0.36, 0.0), vec2(0.2, 0.75), 0.06), box(q - vec2(0.36, 0.0), vec2(0.2, 0.75), 0.06));
  if (shape == 13) {  // coin: a disc with a darker ring
    if (abs(length(q) - 0.68) < 0.08) shade = 0.72;
    return length(q) - 1.0;
  }
  if (shape == 14) {  // gear
    float a = atan(q.y, q.x);
    float r = 0.72 + 0.2 * smoothstep(-0.25, 0.25, cos(a * 8.0));
    return max(length(q) - r, -(length(q) - 0.3));
  }
  if (shape == 15) return min(box(q, vec2(0.75, 0.17), 0.05), box(q, vec2(0.17, 0.75), 0.05));
  if (shape == 16) return box(q, vec2(0.75, 0.17), 0.05);
  if (shape == 17) {  // crosshair
    float ring = abs(length(q) - 0.62) - 0.07;
    float ticks = min(min(seg(q, vec2(0.0, 0.4), vec2(0.0, 0.95)), seg(q, vec2(0.0, -0.4), vec2(0.0, -0.95))),
                      min(seg(q, vec2(0.4, 0.0), vec2(0.95, 0.0)), seg(q, vec2(-0.4, 0.0), vec2(-0.95, 0.0)))) - 0.06;
    return min(min(ring, ticks), length(q) - 0.09);
  }
  if (shape == 18) {  // home
    float roof = tri(q, vec2(-0.95, 0.05), vec2(0.95, 0.05), vec2(0.0, 0.9));
    float body = box(q - vec2(0.0, -0.4), vec2(0.62, 0.5), 0.04);
    float door = box(q - vec2(0.0, -0.62), vec2(0.16, 0.3), 0.03);
    return max(min(roof, body), -door);
  }
  if (shape == 19) {  // speaker
    float cone = min(box(q - vec2(-0.6, 0.0), vec2(0.22, 0.28), 0.03),
                     tri(q, vec2(-0.5, 0.0), vec2(0.05, 0.7), vec2(0.05, -0.7)));
    float w1 = max(abs(length(q - vec2(0.05, 0.0)) - 0.45) - 0.07, -q.x + 0.25);
    float w2 = max(abs(length(q - vec2(0.05, 0.0)) - 0.78) - 0.07, -q.x + 0.38);
    return min(cone, min(w1, w2));
  }
  if (shape == 20) {  // note
    float head = length((q - vec2(-0.3, -0.55)) * vec2(1.0, 1.35)) - 0.3;
    float stem = box(q - vec2(-0.05, 0.1), vec2(0.07, 0.68), 0.02);
    float flag = seg(q, vec2(-0.02, 0.75), vec2(0.5, 0.35)) - 0.1;
    return min(min(head, stem), flag);
  }
  if (shape == 21) {  // video camera
    float body = box(q - vec2(-0.2, 0.0), vec2(0.6, 0.45), 0.12);
    float lens = tri(q, vec2(0.35, 0.0), vec2(0.95, 0.45), vec2(0.95, -0.45));
    return min(body, lens);
  }
  if (shape == 22) return heart(q);
  return box(q, vec2(1.0), 0.0);
}

#endif

void main() {
  vec2 half_ = vShape.yz;
  vec4 color = vColor;
#if KIND == 2
  float value = texture(uAtlas, vLocal).r;
  float px = (value - vFill.w) * vFill.z;
  color.a *= clamp(px + 0.5, 0.0, 1.0);
  if (color.a <= 0.0) discard;
  outColor = color;
#else
  // Fill: horizontal from the left, vertical from the bottom, radial
  // clockwise from the top.
  int method = int(vFill.x + 0.5);
  if (method != 0) {
    float amount = vFill.y;
    if (method == 1 && (vLocal.x + half_.x) > amount * 2.0 * half_.x) discard;
    if (method == 2 && (vLocal.y + half_.y) > amount * 2.0 * half_.y) discard;
    if (method == 3) {
      float a = atan(vLocal.x, vLocal.y) / (2.0 * PI);
      if (a < 0.0) a += 1.0;
      if (a > amount) discard;
    }
  }
#if KIND == 1
  float r = min(vShape.w, min(half_.x, half_.y));
  color.a *= clamp(0.5 - box(vLocal, half_, r), 0.0, 1.0);
  if (color.a <= 0.0) discard;
#elif KIND == 3
  int shape = int(vShape.x + 0.5);
  float m = min(half_.x, half_.y);
  float shade;
  float d = icon(shape, vLocal / m, shade) * m;
  color.rgb *= shade;
  color.a *= clamp(0.5 - d, 0.0, 1.0);
  if (color.a <= 0.0) discard;
#endif
  outColor = color;
#endif
}
)";

// Which program draws a quad of this shape.
int programFor(float shape) {
  // The shape number travels as a float, so it is rounded rather than cut off. The shader does the
  // same with its copy.
  const int s = static_cast<int>(shape + 0.5f);
  if (s == static_cast<int>(Shape::Rect)) return 0;
  if (s == static_cast<int>(Shape::RoundedRect)) return 1;
  if (s == static_cast<int>(Shape::Glyph)) return 2;
  // Icons share one program, whose icon() compares against the numbers of the Shape enum: 2 is the
  // circle, 22 the heart. A value inserted in the middle of the enum shifts those after it, and
  // the shader must be renumbered to match. A number without a branch there is drawn as a full
  // square.
  return 3;
}

}  // namespace

// Returns at the first program that fails to build, before the vertex layout and the atlas are set
// up, so draw must not be used after false.
bool UiRenderer::init(const Font& font) {
  for (int kind = 0; kind < kKinds; ++kind) {
    // The define goes in front of the source because the #if lines in it select the code by KIND.
    // kKinds has to cover the values 0 to 3 that programFor returns, which index programs_.
    const std::string fs = "#define KIND " + std::to_string(kind) + "\n" + kFs;
    if (!programs_[kind].build("ui", kVs, fs)) return false;
  }
  glBindVertexArray(vao_.id());
  // The buffer must be bound before the attribute pointers are set, since each pointer remembers
  // the buffer bound at that moment. The data can be replaced later without repeating this setup.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.id());
  const GLsizei stride = sizeof(UiVertex);
  // Follows the field order of UiVertex: 16 floats, 64 bytes, with the attributes at byte offsets
  // 0, 8, 16, 32 and 48. A field added or moved there needs a change here and in the vertex
  // shader.
  const GLint sizes[5] = {2, 2, 4, 4, 4};
  size_t offset = 0;
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    offset += sizeof(float) * static_cast<size_t>(sizes[i]);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, atlas_.id());
  // Atlas rows are packed bytes. With the default alignment of 4, an atlas 510 wide would be read
  // as if its rows were 512 bytes long, and the glyphs would come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool hasFont = font.loaded();
  const unsigned char blank = 0;
  // Without a font a single zero texel is uploaded, so the sampler still has a complete texture to
  // read.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, hasFont ? font.atlasWidth() : 1,
               hasFont ? font.atlasHeight() : 1, 0, GL_RED, GL_UNSIGNED_BYTE,
               hasFont ? font.atlas().data() : &blank);
  // There are no mipmaps, and the default minifying filter expects them; the texture would count
  // as incomplete. Linear filtering also gives the glyph edge in-between values to work with.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Stops glyphs at the atlas border from blending with texels of the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

void UiRenderer::draw(const UiBatch& batch, int width, int height, int x, int y) {
  // Leaves before any OpenGL state is touched.
  if (batch.vertices.empty()) return;
  glViewport(x, y, width, height);
  // The order of the list decides what is in front, so depth must not reject quads that all lie at
  // the same depth.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that it adds up as coverage. Half-transparent white over an
  // opaque pixel gives 0.5 + 0.5 = 1; with the colour's factor it would give 0.25 + 0.5 = 0.75 and
  // leave the target partly transparent.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Uniforms belong to a program, so each of them needs its own copy. Width and height must be the
  // size the batch was painted for, or the picture is stretched.
  for (gl::Program& program : programs_) {
    glUseProgram(program.id());
    glUniform2f(program.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program.uniform("uAtlas"), 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.id());
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.id());
  // Allocates the storage anew on each call, so batches may grow or shrink freely and the driver
  // need not wait for a draw still using the old data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(UiVertex)),
               batch.vertices.data(), GL_STREAM_DRAW);
  // Back to front in runs of quads of one kind, each with its program.
  const size_t quads = batch.vertices.size() / 6;
  size_t first = 0;
  while (first < quads) {
    // The first vertex of a quad speaks for all six. A panel, an icon, five glyphs and another
    // panel make four draw calls; grouping the two panels would save one but put the second
    // beneath the glyphs.
    const int kind = programFor(batch.vertices[first * 6].shape);
    size_t last = first + 1;
    while (last < quads && programFor(batch.vertices[last * 6].shape) == kind) ++last;
    glUseProgram(programs_[kind].id());
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6),
                 static_cast<GLsizei>((last - first) * 6));
    first = last;
  }
  glBindVertexArray(0);
  // Blending is switched off again, but depth testing and culling stay disabled and the atlas
  // stays bound. Code that draws solid geometry next has to enable what it needs.
  glDisable(GL_BLEND);
  glUseProgram(0);
}

}  // namespace desktop
