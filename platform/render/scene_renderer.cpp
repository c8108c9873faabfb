/*
 * Draws the collected world with OpenGL: meshes as instances, the sea as a ring grid, the sky as
 * one big triangle, and ribbons, particles and debug lines as effect vertices. `init` builds the
 * programs and fixed buffers and has to succeed before `draw` is of use, while mesh buffers are
 * made when a kind is first drawn. For each camera, `draw` goes from opaque meshes to sea to sky,
 * then to the blended things, which test depth without writing it. Effects pass through one shared
 * vertex list that is filled, drawn and emptied batch by batch.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "platform/render/meshes.h"

namespace desktop {

namespace {

using engine::Color;
using engine::Vector3;

// Put in front of the other shader sources, so all surfaces fade into the same haze and the sea
// mirrors the same sky that is drawn. `uFog` holds start and end distance: with 100 and 300, a
// point 200 away is half fogged. The `max` with 1.0 keeps the division sound when the two are
// equal.
constexpr const char* kLightingGlsl = R"(
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uSkyColor;
uniform vec2 uFog;
float fogAmount(vec3 world) {
  return clamp((distance(world, uCamPos) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
}
vec3 skyAlong(vec3 dir) {
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 c = mix(uFogColor, uSkyColor, smoothstep(0.0, 0.45, up));
  float s = max(dot(dir, uSunDir), 0.0);
  return c + uSunColor * (pow(s, 400.0) * 1.5 + pow(s, 12.0) * 0.18);
}
)";

// Makes its corners from the vertex number, with no buffer: (-1, -1), (3, -1) and (-1, 3), a
// triangle that covers the whole viewport. The depth of 0.9999 lies just short of the far plane,
// so the sky passes where depth is still clear and fails behind nearer things already drawn.
constexpr const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// Takes the pixel back to a world point on the far plane; the division by w must come before the
// camera position is subtracted to get the view direction.
constexpr const char* kSkyFs = R"(
uniform mat4 uInvViewProj;
in vec2 vNdc;
out vec4 outColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  outColor = vec4(skyAlong(dir), 1.0);
}
)";

// The model matrix takes four attribute slots and the normal matrix three, whose first spare w
// carries the unlit flag. The paint's alpha says how far a vertex's own colour replaces the
// instance's: 0 keeps the instance colour, 1 shows only the paint. Opacity comes from the instance
// alone.
constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPaint;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iN0;
layout(location = 9) in vec4 iN1;
layout(location = 10) in vec4 iN2;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out float vUnlit;
void main() {
  vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal;
  vColor = vec4(mix(iColor.rgb, aPaint.rgb, aPaint.a), iColor.a);
  vUnlit = iN0.w;
  gl_Position = uViewProj * w;
}
)";

// Unlit colours leave before the fog as well as the light, so they keep their colour at a
// distance. The ambient share depends on the way the surface faces: 1.0 for straight up, 0.65 for
// sideways, 0.3 for straight down.
constexpr const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in float vUnlit;
out vec4 outColor;
void main() {
  if (vUnlit > 0.5) {
    outColor = vColor;
    return;
  }
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uSunDir), 0.0);
  float sky = 0.65 + 0.35 * n.y;
  vec3 lit = vColor.rgb * (uAmbient * sky + uSunColor * diffuse * 0.85);
  vec3 v = normalize(uCamPos - vWorld);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;
  lit += uSkyColor * rim;
  outColor = vec4(mix(lit, uFogColor, fogAmount(vWorld)), vColor.a);
}
)";

// Sums four sine waves and, along with the height, their slope `g`, from which the normal follows
// without looking at neighbouring vertices. Both are scaled alike by wave height and fade, or the
// light would not fit the shape. Clamping to the bounds folds outer vertices onto the edge, where
// their triangles lose their area, so one grid serves a sea of any size.
constexpr const char* kWaterVs = R"(
layout(location = 0) in vec2 aOffset;
uniform mat4 uViewProj;
uniform vec2 uOrigin;
uniform float uHeight;
uniform float uTime;
uniform float uWave;
uniform vec4 uBounds;  // centre x, z and half sizes; half 0: unbounded
out vec3 vWorld;
out vec3 vNormal;
out float vFade;
void wave(vec2 p, vec2 dir, float k, float speed, float amp, inout float h, inout vec2 g) {
  float phase = dot(dir, p) * k + uTime * speed;
  h += amp * sin(phase);
  g += amp * k * cos(phase) * dir;
}
void main() {
  vec2 p = uOrigin + aOffset;
  if (uBounds.z > 0.0) p.x = clamp(p.x, uBounds.x - uBounds.z, uBounds.x + uBounds.z);
  if (uBounds.w > 0.0) p.y = clamp(p.y, uBounds.y - uBounds.w, uBounds.y + uBounds.w);
  float dist = length(p - uCamPos.xz);
  // Far waves would only shimmer; they flatten out with distance.
  float fade = 1.0 - smoothstep(120.0, 700.0, dist);
  float h = 0.0;
  vec2 g = vec2(0.0);
  wave(p, vec2(0.8, 0.6), 0.11, 1.3, 1.0, h, g);
  wave(p, vec2(-0.45, 0.89), 0.23, 1.9, 0.45, h, g);
  wave(p, vec2(0.96, -0.28), 0.41, 2.6, 0.22, h, g);
  wave(p, vec2(-0.7, -0.71), 0.07, 0.8, 0.8, h, g);
  h *= uWave * fade;
  g *= uWave * fade;
  vWorld = vec3(p.x, uHeight + h, p.y);
  vNormal = normalize(vec3(-g.x, 1.0, -g.y));
  vFade = fade;
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// The mirrored sky's weight comes from the viewing angle: the fresnel term is 0.04 looking
// straight down and 1.0 at a grazing angle. The reflected ray's height is made positive, because a
// tilted wave may send it below the horizon, where there is no sky to show.
constexpr const char* kWaterFs = R"(
uniform vec3 uWaterColor;
uniform float uTime;
uniform int uDetail;  // 0: no ripples or sun glints
in vec3 vWorld;
in vec3 vNormal;
in float vFade;
out vec4 outColor;
void main() {
  vec2 p = vWorld.xz;
  vec3 n = normalize(vNormal);
  if (uDetail != 0) {
    vec2 ripple = vec2(sin(p.x * 1.3 + uTime * 2.1 + sin(p.y * 0.7)),
                       sin(p.y * 1.1 - uTime * 1.7 + sin(p.x * 0.9))) * 0.06 * vFade;
    n = normalize(vNormal + vec3(ripple.x, 0.0, ripple.y));
  }
  vec3 v = normalize(uCamPos - vWorld);
  float facing = max(dot(n, v), 0.0);
  float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
  vec3 body = uWaterColor * (uAmbient * 0.9 + uSunColor * max(dot(n, uSunDir), 0.0) * 0.35);
  vec3 r = reflect(-v, n);
  r.y = abs(r.y);
  vec3 color = mix(body, skyAlong(r), clamp(fresnel * 0.85, 0.0, 1.0));
  if (uDetail != 0) {
    float glint = pow(max(dot(reflect(-uSunDir, n), v), 0.0), 120.0);
    color += uSunColor * glint * 0.8;
  }
  outColor = vec4(mix(color, uFogColor, fogAmount(vWorld)), 1.0);
}
)";

constexpr const char* kEffectVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aUvMode;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vUvMode;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vUvMode = aUvMode;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

constexpr const char* kEffectFs = R"(
in vec4 vColor;
in vec3 vUvMode;
in vec3 vWorld;
out vec4 outColor;
void main() {
  float a = vColor.a;
  if (vUvMode.z > 0.5) {
    float d = length(vUvMode.xy * 2.0 - 1.0);
    a *= 1.0 - smoothstep(0.45, 1.0, d);
  }
  if (a <= 0.003) discard;
  float fog = fogAmount(vWorld);
  outColor = vec4(mix(vColor.rgb, uFogColor, fog), a * (1.0 - fog * 0.7));
}
)";

// `buildEffects` describes this layout to OpenGL, and `mode` travels as the third part of the
// texture coordinate: 1 for a soft round spot, 0 for a plain fill.
struct EffectVertex {
  float x, y, z;
  float r, g, b, a;
  float u, v, mode;
};

// Copied to the instance buffer byte for byte, so the order here must match the offsets in
// `meshFor` and the attribute slots in the mesh shader.
struct InstanceData {
  float model[16];
  float color[4];
  float normal[12];  // three columns; the first's w is the unlit flag
};

// The determinant of the rotation and scale part; it is negative when the matrix mirrors.
float determinant3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Keeps normals upright under uneven scale. For a scale of (2, 1, 1) the cofactors are (1, 2, 2)
// on the diagonal, which is the inverse (0.5, 1, 1) times the determinant 2. Nothing is divided by
// the determinant, so a mesh squashed flat gives no infinities here.
void normalMatrix(const Mat4& m, float out[12], bool unlit) {
  // Inverse transpose of the upper 3×3, through cofactors.
  const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  float cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                     {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                     {b * f - c * e, -(a * f - c * d), a * e - b * d}};
  // The cofactor matrix is the inverse transpose times the determinant; its
  // sign and size do not matter once the shader normalises, except for sign.
  float det = a * cof[0][0] + b * cof[0][1] + c * cof[0][2];
  float s = det < 0 ? -1.0f : 1.0f;
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) out[col * 4 + row] = cof[row][col] * s;
    out[col * 4 + 3] = 0;
  }
  out[3] = unlit ? 1.0f : 0.0f;
}

// The program must be in use already, since uniforms go to the current one. A name that a program
// does not use gets location -1, which OpenGL ignores, so one function serves all four. The fog's
// start is held to 0.9 of its end: with an end of 500 it is at most 450, even if the look asks for
// more.
void setLook(GLuint program, const Look& look, const ViewCamera& cam, const Vector3& sunDir,
             float fogEnd) {
  glUniform3f(glGetUniformLocation(program, "uCamPos"), cam.position.x, cam.position.y,
              cam.position.z);
  glUniform3f(glGetUniformLocation(program, "uSunDir"), sunDir.x, sunDir.y, sunDir.z);
  glUniform3f(glGetUniformLocation(program, "uSunColor"), look.sunColor.r, look.sunColor.g,
              look.sunColor.b);
  glUniform3f(glGetUniformLocation(program, "uAmbient"), look.ambientColor.r, look.ambientColor.g,
              look.ambientColor.b);
  glUniform3f(glGetUniformLocation(program, "uFogColor"), look.horizonColor.r, look.horizonColor.g,
              look.horizonColor.b);
  glUniform3f(glGetUniformLocation(program, "uSkyColor"), look.skyColor.r, look.skyColor.g,
              look.skyColor.b);
  glUniform2f(glGetUniformLocation(program, "uFog"), std::min(look.fogStart, fogEnd * 0.9f),
              fogEnd);
}

}  // namespace

struct SceneRenderer::Impl {
  gl::Program sky, mesh, water, effect;
  gl::VertexArray skyVao;

  struct MeshBuffers {
    gl::VertexArray vao;
    gl::Buffer vertices, instances;
    GLsizei count = 0;
  };
  std::map<engine::MeshKind, std::unique_ptr<MeshBuffers>> meshes;

  gl::VertexArray waterVao;
  gl::Buffer waterVertices, waterIndices;
  GLsizei waterIndexCount = 0;
  // The outermost ring's radius; `draw` ends the fog inside it so that the rim of the sea stays
  // hidden.
  float waterRadius = 0;

  gl::VertexArray effectVao;
  gl::Buffer effectBuffer;
  // Gathered by `quad` and by the debug lines, and emptied by `flushEffects`, so between batches
  // it is empty but keeps its memory.
  std::vector<EffectVertex> effectVertices;
  std::vector<InstanceData> instanceScratch;

  // Builds the buffers for a kind on first use and hands back the same ones afterwards, so the map
  // may grow in the middle of a frame. The entries are held by pointer.
  MeshBuffers& meshFor(engine::MeshKind kind) {
    auto& slot = meshes[kind];
    if (slot) return *slot;
    slot = std::make_unique<MeshBuffers>();
    MeshData data = buildMesh(kind);
    slot->count = static_cast<GLsizei>(data.vertices.size());
    glBindVertexArray(slot->vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, slot->vertices.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, r)));
    // An attribute remembers the buffer bound when its pointer is set, so the instance buffer has
    // to be bound between the vertex attributes above and the instance ones below. The divisor of
    // 1 moves those on once per instance instead of once per vertex.
    glBindBuffer(GL_ARRAY_BUFFER, slot->instances.id());
    const GLsizei istride = sizeof(InstanceData);
    for (int k = 0; k < 4; ++k) {
      glEnableVertexAttribArray(3 + k);
      glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, istride,
                            reinterpret_cast<const void*>(sizeof(float) * 4 * k));
      glVertexAttribDivisor(3 + k, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, istride,
                          reinterpret_cast<const void*>(offsetof(InstanceData, color)));
    glVertexAttribDivisor(7, 1);
    for (int k = 0; k < 3; ++k) {
      glEnableVertexAttribArray(8 + k);
      glVertexAttribPointer(
          8 + k, 4, GL_FLOAT, GL_FALSE, istride,
          reinterpret_cast<const void*>(offsetof(InstanceData, normal) + sizeof(float) * 4 * k));
      glVertexAttribDivisor(8 + k, 1);
    }
    glBindVertexArray(0);
    return *slot;
  }

  // Rings that grow outward, so vertices are dense near the camera.
  void buildWater(int rings, int segments) {
    std::vector<float> v;
    v.push_back(0);
    v.push_back(0);
    float r = 0.6f;
    for (int ring = 0; ring < rings; ++ring) {
      for (int s = 0; s < segments; ++s) {
        float a = 2 * engine::math::kPi * static_cast<float>(s) / segments;
        v.push_back(r * std::cos(a));
        v.push_back(r * std::sin(a));
      }
      // Noted before `r` grows, so after the loop it is the last ring really built. With 90 rings
      // the step is r * 1.075 + 0.35, taking 0.6 to 0.995; with 45 rings it is r * 1.15 + 0.7,
      // taking 0.6 to 1.39.
      waterRadius = r;
      // Fewer rings reach as far by growing faster.
      r = r * (1.0f + 0.075f * 90.0f / static_cast<float>(rings)) +
          0.35f * 90.0f / static_cast<float>(rings);
    }
    std::vector<GLuint> idx;
    // Vertex 0 is the centre, so ring vertices start at 1. The remainder joins the last segment to
    // the first.
    for (int s = 0; s < segments; ++s) {
      idx.push_back(0);
      idx.push_back(1 + static_cast<GLuint>(s));
      idx.push_back(1 + static_cast<GLuint>((s + 1) % segments));
    }
    for (int ring = 0; ring + 1 < rings; ++ring)
      for (int s = 0; s < segments; ++s) {
        // Two triangles between this ring and the next. With 8 segments, ring 1 and s = 7 give a =
        // 16, b = 9, c = 24 and d = 17: b and d have wrapped round to the start of their rings.
        GLuint a = 1 + static_cast<GLuint>(ring * segments + s);
        GLuint b = 1 + static_cast<GLuint>(ring * segments + (s + 1) % segments);
        GLuint c = a + segments, d = b + segments;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    waterIndexCount = static_cast<GLsizei>(idx.size());
    glBindVertexArray(waterVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, waterVertices.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    // The vertex array records the index buffer, so it must be bound while `waterVao` is; `draw`
    // then binds only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, waterIndices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)),
                 idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
  }

  void buildEffects() {
    glBindVertexArray(effectVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer.id());
    const GLsizei stride = sizeof(EffectVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, u)));
    glBindVertexArray(0);
  }

  // Corners go round the quad: a and d form the end coloured `ca`, b and c the end coloured `cb`,
  // so a trail can fade along its length. The corners are only queued here, and whoever calls must
  // flush them.
  void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color ca, Color cb, bool soft) {
    const float m = soft ? 1.0f : 0.0f;
    auto vtx = [&](Vector3 p, Color col, float u, float v) {
      effectVertices.push_back({p.x, p.y, p.z, col.r, col.g, col.b, col.a, u, v, m});
    };
    vtx(a, ca, 0, 0);
    vtx(b, cb, 1, 0);
    vtx(c, cb, 1, 1);
    vtx(a, ca, 0, 0);
    vtx(c, cb, 1, 1);
    vtx(d, ca, 0, 1);
  }

  // Draws either the solid or the see-through instances with the program in use, one call per mesh
  // kind and winding. Distance is measured to an instance's origin, the matrix's translation in
  // m[12] to m[14], and not to its nearest point.
  void drawInstances(const std::vector<MeshInstance>& all, bool transparent, Vector3 eye,
                     float reach) {
    // A mirroring scale turns the winding round; those instances go apart.
    std::map<std::pair<engine::MeshKind, bool>, std::vector<const MeshInstance*>> byKind;
    // Squared to compare without a root. For the "no limit" value 1e30 the square overflows to
    // infinity, and every finite distance passes.
    const float reach2 = reach * reach;
    for (const MeshInstance& m : all)
      if ((m.color.a < 0.999f) == transparent &&
          (Vector3{m.model.m[12], m.model.m[13], m.model.m[14]} - eye).sqrMagnitude() <= reach2)
        byKind[{m.mesh, determinant3(m.model) < 0}].push_back(&m);
    for (auto& [key, list] : byKind) {
      MeshBuffers& buffers = meshFor(key.first);
      glFrontFace(key.second ? GL_CCW : GL_CW);
      instanceScratch.resize(list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        InstanceData& d = instanceScratch[i];
        std::copy(std::begin(list[i]->model.m), std::end(list[i]->model.m), d.model);
        d.color[0] = list[i]->color.r;
        d.color[1] = list[i]->color.g;
        d.color[2] = list[i]->color.b;
        d.color[3] = list[i]->color.a;
        normalMatrix(list[i]->model, d.normal, list[i]->unlit);
      }
      glBindVertexArray(buffers.vao.id());
      glBindBuffer(GL_ARRAY_BUFFER, buffers.instances.id());
      // The buffer is given fresh storage of the batch's exact size, so there is no fixed limit on
      // the number of instances.
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(instanceScratch.size() * sizeof(InstanceData)),
                   instanceScratch.data(), GL_STREAM_DRAW);
      glDrawArraysInstanced(GL_TRIANGLES, 0, buffers.count,
                            static_cast<GLsizei>(instanceScratch.size()));
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
  }

  // One call draws everything queued under the blend mode and program set at that moment, so a
  // batch must be flushed before either changes.
  void flushEffects(GLenum mode) {
    if (effectVertices.empty()) return;
    glBindVertexArray(effectVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(effectVertices.size() * sizeof(EffectVertex)),
                 effectVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(effectVertices.size()));
    glBindVertexArray(0);
    effectVertices.clear();
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where `Impl` is complete, because `unique_ptr` needs the whole type to delete it.
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::init() {
  Impl& m = *impl_;
  const std::string lighting = kLightingGlsl;
  bool ok = m.sky.build("sky", kSkyVs, lighting + kSkyFs);
  // `ok` stands on the right so that each build runs even after an earlier one failed.
  ok = m.mesh.build("mesh", kMeshVs, lighting + kMeshFs) && ok;
  // The water's vertex shader gets the lighting text too, as it needs `uCamPos` to flatten far
  // waves.
  ok = m.water.build("water", lighting + kWaterVs, lighting + kWaterFs) && ok;
  ok = m.effect.build("effect", kEffectVs, lighting + kEffectFs) && ok;
  if (!ok) return false;
  m.buildWater(quality_.waterRings, quality_.waterSegments);
  m.buildEffects();
  return true;
}

// May be called before `init`: without a water program the settings are only stored, and `init`
// builds the grid from them. Later the grid is rebuilt only when its counts change.
void SceneRenderer::setQuality(const RenderQuality& quality) {
  const bool newSea =
      quality.waterRings != quality_.waterRings || quality.waterSegments != quality_.waterSegments;
  quality_ = quality;
  // Two rings are the fewest that give a band around the centre fan.
  quality_.waterRings = std::max(quality_.waterRings, 2);
  quality_.waterSegments = std::max(quality_.waterSegments, 8);
  if (newSea && impl_->water.id() != 0)
    impl_->buildWater(quality_.waterRings, quality_.waterSegments);
}

void SceneRenderer::draw(const WorldView& view, int width, int height, int x, int y) {
  Impl& m = *impl_;
  glViewport(x, y, width, height);
  glDisable(GL_BLEND);
  // Clearing depth obeys the depth mask, so writing must be on before any clear below.
  glDepthMask(GL_TRUE);
  if (view.cameras.empty()) {
    glClearColor(kNoCameraColor[0], kNoCameraColor[1], kNoCameraColor[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const Look& look = view.look;
  const Color& horizon = look.horizonColor;
  glClearColor(horizon.r, horizon.g, horizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  // The look's angles give the way the light travels; the shaders want the direction towards the
  // sun, hence the minus.
  const Vector3 sunDir =
      -(engine::Quaternion::euler(look.sunEuler) * Vector3::forward()).normalized();

  for (const ViewCamera& cam : view.cameras) {
    const Mat4 viewProj = cam.projection(aspect) * cam.view();
    // The nearest of the three limits wins: with a look's fog end of 2000, a far clip of 1000 and
    // a sea radius of 1500, it is 1000 * 0.92 = 920. At a distance scale of 0.5 that becomes 460,
    // and meshes are then dropped beyond 506.
    const float fogEnd = std::min(look.fogEnd, std::min(cam.farClip, m.waterRadius) * 0.92f) *
                         quality_.drawDistanceScale;
    // Past the fog's end a mesh is all haze; a little beyond it, big hulls
    // still fade in rather than pop.
    const float reach = quality_.drawDistanceScale < 1 ? fogEnd * 1.1f : 1e30f;
    // Each camera starts with empty depth, so it draws over the earlier ones whatever their
    // distances were.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);

    // A camera with its own colour wipes the picture so far and gets no sky below; one without
    // relies on the sky to fill what meshes and sea leave open.
    if (cam.clearColor) {
      glClearColor(cam.clearColor->r, cam.clearColor->g, cam.clearColor->b, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Near to far, so hidden sea and sky are rejected by depth before shading.
    glUseProgram(m.mesh.id());
    setLook(m.mesh.id(), look, cam, sunDir, fogEnd);
    glUniformMatrix4fv(m.mesh.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    // Front faces wind clockwise on screen: the meshes wind by the right-hand
    // rule in a left-handed world.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    m.drawInstances(view.meshes, false, cam.position, reach);
    glDisable(GL_CULL_FACE);
    glUseProgram(m.water.id());
    setLook(m.water.id(), look, cam, sunDir, fogEnd);
    glUniformMatrix4fv(m.water.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    // The grid moves with the camera in whole steps, so vertices do not swim.
    const float step = 4;
    // A camera at x = 9 puts the grid's centre at 8, and one at x = 10 puts it at 12.
    glUniform2f(m.water.uniform("uOrigin"), std::round(cam.position.x / step) * step,
                std::round(cam.position.z / step) * step);
    // Wrapped at 3600 while still in double precision, so the float sent to the shader stays fine
    // enough for smooth waves.
    glUniform1f(m.water.uniform("uTime"), static_cast<float>(std::fmod(view.time, 3600.0)));
    glUniform1i(m.water.uniform("uDetail"), quality_.waterRipples ? 1 : 0);
    glBindVertexArray(m.waterVao.id());
    for (const Sea& sea : view.seas) {
      if (!sea.present) continue;
      glUniform1f(m.water.uniform("uHeight"), sea.height);
      glUniform1f(m.water.uniform("uWave"), sea.waveHeight);
      glUniform3f(m.water.uniform("uWaterColor"), sea.color.r, sea.color.g, sea.color.b);
      glUniform4f(m.water.uniform("uBounds"), sea.centre.x, sea.centre.z, sea.halfX, sea.halfZ);
      glDrawElements(GL_TRIANGLES, m.waterIndexCount, GL_UNSIGNED_INT, nullptr);
    }

    if (!cam.clearColor) {
      glUseProgram(m.sky.id());
      setLook(m.sky.id(), look, cam, sunDir, fogEnd);
      const Mat4 inv = viewProj.inverse();
      glUniformMatrix4fv(m.sky.uniform("uInvViewProj"), 1, GL_FALSE, inv.m);
      glDepthMask(GL_FALSE);
      // The sky has no attributes, but the core profile still wants a vertex array bound for a
      // draw.
      glBindVertexArray(m.skyVao.id());
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glDepthMask(GL_TRUE);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // From here on depth is tested but not written, so solid things hide the blended ones while
    // blended ones do not cut holes in each other.
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    // The sea and sky programs ran since; the mesh program keeps its uniforms.
    glUseProgram(m.mesh.id());
    m.drawInstances(view.meshes, true, cam.position, reach);
    glDisable(GL_CULL_FACE);

    // Trails, lines and particles face the camera.
    glUseProgram(m.effect.id());
    setLook(m.effect.id(), look, cam, sunDir, fogEnd);
    glUniformMatrix4fv(m.effect.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    const Vector3 camRight = cam.rotation * Vector3::right();
    const Vector3 camUp = cam.rotation * Vector3::up();
    for (const Ribbon& r : view.ribbons) {
      Vector3 along = r.b - r.a;
      // Across both the ribbon and the line to the camera, so the flat side faces the viewer. A
      // ribbon seen end on has no such direction, and the camera's right stands in.
      Vector3 side = Vector3::cross(along, cam.position - r.a).normalized();
      if (side == Vector3::zero()) side = camRight;
      m.quad(r.a - side * (r.widthA * 0.5f), r.b - side * (r.widthB * 0.5f),
             r.b + side * (r.widthB * 0.5f), r.a + side * (r.widthA * 0.5f), r.colorA, r.colorB,
             false);
    }
    m.flushEffects(GL_TRIANGLES);
    // Ordinary particles first, then the glowing ones that add their light. The blend mode changes
    // after the second batch is gathered but before it is flushed.
    for (int additive = 0; additive < 2; ++additive) {
      // An even share of the particles: every k-th, by a running fraction.
      float kept = 0;
      for (const Particle& p : view.particles) {
        if (p.additive != (additive == 1)) continue;
        // With a share of 0.25 the sum reaches 1 at the fourth particle, which is drawn, and
        // starts again from 0; a share of 1 draws them all.
        kept += quality_.particleShare;
        if (kept < 1) continue;
        kept -= 1;
        Vector3 rx = camRight * (p.size * 0.5f), ry = camUp * (p.size * 0.5f);
        m.quad(p.position - rx - ry, p.position + rx - ry, p.position + rx + ry,
               p.position - rx + ry, p.color, p.color, true);
      }
      if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      m.flushEffects(GL_TRIANGLES);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Ribbon& l : view.debugLines) {
      // Two vertices per line, with mode 0 so the shader does not round them off. They share the
      // effect buffer but are flushed as lines.
      m.effectVertices.push_back(
          {l.a.x, l.a.y, l.a.z, l.colorA.r, l.colorA.g, l.colorA.b, l.colorA.a, 0, 0, 0});
      m.effectVertices.push_back(
          {l.b.x, l.b.y, l.b.z, l.colorB.r, l.colorB.g, l.colorB.b, l.colorB.a, 0, 0, 0});
    }
    m.flushEffects(GL_LINES);
    // Must be on again before the next camera, whose depth clear would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_DEPTH_TEST);
  glUseProgram(0);
}

}  // namespace desktop
