/*
 * Builds each shape as a plain list of triangles, with no index buffer, so corners shared by faces
 * are repeated. `buildMesh` picks a recipe by kind; the recipes place boxes, tubes, cylinders,
 * spheres and single faces through one Builder, which appends to its `data`. Flat faces are turned
 * outward by comparing them with the point `inside`, so that point must lie behind a face before
 * it is added. The part methods set it themselves and put it back afterwards; recipes that add
 * loose faces set it by hand.
 */
#include "platform/render/meshes.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/math/scalar.h"

namespace desktop {

namespace {

using engine::Vector3;
constexpr float kTau = 2 * engine::math::kPi;

// A colour with the weight it has against the instance's colour. The default weight of 0 leaves
// the surface entirely to the instance, while 0.85 lets a little of it show through.
struct Paint {
  float r = 1, g = 1, b = 1, own = 0;
};
constexpr Paint kBase{};
constexpr Paint kDeck{0.55f, 0.5f, 0.42f, 0.85f};
constexpr Paint kDark{0.12f, 0.13f, 0.15f, 1};
constexpr Paint kWindow{0.2f, 0.3f, 0.38f, 1};
constexpr Paint kWhite{0.92f, 0.92f, 0.9f, 0.9f};
constexpr Paint kGlow{1, 0.95f, 0.7f, 1};
constexpr Paint kMetal{0.35f, 0.37f, 0.4f, 0.6f};

class Builder {
 public:
  MeshData data;

  // Flat faces look away from this point, whatever their corner order.
  Vector3 inside{};

  // Corners are put in one winding (outward normal by the right-hand rule),
  // so back faces can be culled.
  void tri(Vector3 a, Vector3 b, Vector3 c, Paint p = kBase) {
    // The cross product gives the normal for the order a, b, c. If it points towards `inside`, the
    // normal is negated and two corners swapped, so the normal and the winding stay in agreement.
    Vector3 n = Vector3::cross(b - a, c - a).normalized();
    if (Vector3::dot(n, (a + b + c) / 3 - inside) < 0) {
      n = -n;
      std::swap(b, c);
    }
    push(a, n, p);
    push(b, n, p);
    push(c, n, p);
  }
  // Corners in order around the face.
  void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Paint p = kBase) {
    // Split along the a-c diagonal, each half with its own normal, so a twisted face shows a
    // slight crease there. The corners must go round the edge, or the halves overlap.
    tri(a, b, c, p);
    tri(a, c, d, p);
  }
  void smoothTri(Vector3 a, Vector3 na, Vector3 b, Vector3 nb, Vector3 c, Vector3 nc,
                 Paint p = kBase) {
    // The winding follows the given normals and not `inside`. Those normals are stored as they
    // come, so callers pass unit ones.
    if (Vector3::dot(Vector3::cross(b - a, c - a), na + nb + nc) < 0) {
      std::swap(b, c);
      std::swap(nb, nc);
    }
    push(a, na, p);
    push(b, nb, p);
    push(c, nc, p);
  }

  // `bottom` false leaves out the face that sits on something.
  void box(Vector3 lo, Vector3 hi, Paint p = kBase, Paint top = kBase, bool bottom = true) {
    // The centre of the box lies behind all six faces, so the corner orders below need only go
    // round each face.
    Around around(*this, (lo + hi) * 0.5f);
    Vector3 c[8];
    // Bit 0 of the index picks x, bit 1 y and bit 2 z: corner 5 is binary 101, so high x, low y,
    // high z.
    for (int i = 0; i < 8; ++i)
      c[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    quad(c[0], c[4], c[6], c[2], p);              // -X
    quad(c[1], c[3], c[7], c[5], p);              // +X
    if (bottom) quad(c[0], c[1], c[5], c[4], p);  // -Y
    quad(c[2], c[6], c[7], c[3], top);            // +Y
    quad(c[0], c[2], c[3], c[1], p);              // -Z
    quad(c[4], c[5], c[7], c[6], p);              // +Z
  }

  // Upright (along Y) between y0 and y1.
  void cylinder(Vector3 centre, float radius, float y0, float y1, int segments, Paint p = kBase,
                bool top = true, bool bottom = true) {
    // y0 and y1 count from `centre`, so the reference point is half way between them on the axis.
    // It turns the caps up and down; the sides get their direction from their normals.
    Around around(*this, centre + Vector3{0, (y0 + y1) * 0.5f, 0});
    for (int i = 0; i < segments; ++i) {
      float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
      float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
      // The angle starts at +Z and turns towards +X. With 6 segments, each step is 60 degrees.
      Vector3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
      Vector3 b0 = centre + d0 * radius + Vector3{0, y0, 0},
              b1 = centre + d1 * radius + Vector3{0, y0, 0};
      Vector3 t0 = b0 + Vector3{0, y1 - y0, 0}, t1 = b1 + Vector3{0, y1 - y0, 0};
      // The side normals point straight out from the axis and are shared by neighbouring segments,
      // so the wall shades as round although it has few sides.
      smoothTri(b0, d0, t1, d1, b1, d1, p);
      smoothTri(b0, d0, t0, d0, t1, d1, p);
      if (top) tri(centre + Vector3{0, y1, 0}, t1, t0, p);
      if (bottom) tri(centre + Vector3{0, y0, 0}, b0, b1, p);
    }
  }

  // Along Z between z0 and z1, radius r0 at z0 and r1 at z1.
  void tube(Vector3 centre, float r0, float r1, float z0, float z1, int segments, Paint p = kBase,
            bool back = true) {
    Around around(*this, centre + Vector3{0, 0, (z0 + z1) * 0.5f});
    for (int i = 0; i < segments; ++i) {
      float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
      float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
      Vector3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0};
      Vector3 b0 = centre + d0 * r0 + Vector3{0, 0, z0}, b1 = centre + d1 * r0 + Vector3{0, 0, z0};
      Vector3 t0 = centre + d0 * r1 + Vector3{0, 0, z1}, t1 = centre + d1 * r1 + Vector3{0, 0, z1};
      // Flat panels, unlike the wall of `cylinder`. When r1 is 0, t0 and t1 meet in a point, and
      // one of the panel's two triangles has no area.
      quad(b0, b1, t1, t0, p);
      // An end with radius 0 is already a point and needs no cap.
      if (r1 > 0) tri(centre + Vector3{0, 0, z1}, t0, t1, p);
      if (r0 > 0 && back) tri(centre + Vector3{0, 0, z0}, b1, b0, p);
    }
  }

  void sphere(Vector3 centre, float radius, int rings, int segments, Paint p = kBase,
              float squash = 1) {
    // Ring 0 is the top pole and ring `rings` the bottom one. On a unit sphere the point is also
    // its own normal, so it serves as both below.
    auto point = [&](int ring, int seg) {
      float v = engine::math::kPi * static_cast<float>(ring) / static_cast<float>(rings);
      float u = kTau * static_cast<float>(seg) / static_cast<float>(segments);
      return Vector3{std::sin(v) * std::sin(u), std::cos(v), std::sin(v) * std::cos(u)};
    };
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segments; ++s) {
        Vector3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
        auto at = [&](Vector3 n) { return centre + Vector3{n.x, n.y * squash, n.z} * radius; };
        // At the top pole a and d coincide, and at the bottom one b and c do, so the triangle that
        // would have no area is left out. A sphere of 8 rings and 12 segments has 12 * 7 * 2 = 168
        // triangles.
        if (r > 0) smoothTri(at(a), a, at(c), c, at(d), d, p);
        if (r < rings - 1) smoothTri(at(a), a, at(b), b, at(c), c, p);
      }
  }

 private:
  // Sets `inside` for one part and restores it after.
  struct Around {
    // Must be a named local: a temporary would restore `inside` at the end of its own statement,
    // before the faces are added.
    Builder& b;
    Vector3 saved;
    Around(Builder& builder, Vector3 centre) : b(builder), saved(builder.inside) {
      b.inside = centre;
    }
    ~Around() { b.inside = saved; }
  };
  void push(Vector3 pos, Vector3 n, Paint p) {
    data.vertices.push_back({pos.x, pos.y, pos.z, n.x, n.y, n.z, p.r, p.g, p.b, p.own});
  }
};

// The hull from stations along its length: half-beam at the deck and the
// deck's height, stern (z -0.5) to bow (z 0.5). The keel runs at y -0.5.
void hull(Builder& b) {
  struct Station {
    float z, halfBeam, deck;
  };
  // Order matters, as neighbouring stations are joined. The last has no beam, so both sides meet
  // there in the stem and the deck runs out to a point.
  const std::array<Station, 7> st = {{{-0.5f, 0.38f, 0.3f},
                                      {-0.35f, 0.47f, 0.3f},
                                      {-0.05f, 0.5f, 0.3f},
                                      {0.2f, 0.46f, 0.33f},
                                      {0.36f, 0.33f, 0.4f},
                                      {0.46f, 0.14f, 0.47f},
                                      {0.5f, 0.0f, 0.5f}}};
  const float keel = -0.5f, bilge = -0.28f;
  // Low on the centreline, below the deck, above the keel and between the sides, so it lies behind
  // the panels added here.
  b.inside = {0, -0.1f, 0};
  for (size_t i = 0; i + 1 < st.size(); ++i) {
    const Station& s0 = st[i];
    const Station& s1 = st[i + 1];
    for (int side = -1; side <= 1; side += 2) {
      float f = static_cast<float>(side);
      Vector3 d0{f * s0.halfBeam, s0.deck, s0.z}, d1{f * s1.halfBeam, s1.deck, s1.z};
      // Each cross-section narrows downwards: a half-beam of 0.5 at the deck becomes 0.425 at the
      // bilge and 0.15 at the keel.
      Vector3 m0{f * s0.halfBeam * 0.85f, bilge, s0.z}, m1{f * s1.halfBeam * 0.85f, bilge, s1.z};
      Vector3 k0{f * s0.halfBeam * 0.3f, keel, s0.z}, k1{f * s1.halfBeam * 0.3f, keel, s1.z};
      // A dark band just above the bilge reads as the waterline.
      Vector3 w0 = m0 + (d0 - m0) * 0.25f, w1 = m1 + (d1 - m1) * 0.25f;
      // Both branches split their panels along the same diagonals, w0-d1 for the upper one, so the
      // two sides mirror each other. The winding itself is settled in `tri`.
      if (side > 0) {
        b.quad(w0, w1, d1, d0);
        b.quad(m0, m1, w1, w0, kDark);
        b.quad(k0, k1, m1, m0, kDark);
      } else {
        b.quad(w0, d0, d1, w1);
        b.quad(m0, w0, w1, m1, kDark);
        b.quad(k0, m0, m1, k1, kDark);
      }
    }
    Vector3 l0{-s0.halfBeam, s0.deck, s0.z}, r0{s0.halfBeam, s0.deck, s0.z};
    Vector3 l1{-s1.halfBeam, s1.deck, s1.z}, r1{s1.halfBeam, s1.deck, s1.z};
    b.quad(l0, l1, r1, r0, kDeck);
    Vector3 kl0{-s0.halfBeam * 0.3f, keel, s0.z}, kr0{s0.halfBeam * 0.3f, keel, s0.z};
    Vector3 kl1{-s1.halfBeam * 0.3f, keel, s1.z}, kr1{s1.halfBeam * 0.3f, keel, s1.z};
    b.quad(kl0, kr0, kr1, kl1, kDark);
  }
  // Transom.
  const Station& s = st[0];
  // The strips above run only between stations, so the stern needs these two faces to close it.
  Vector3 dl{-s.halfBeam, s.deck, s.z}, dr{s.halfBeam, s.deck, s.z};
  Vector3 ml{-s.halfBeam * 0.85f, bilge, s.z}, mr{s.halfBeam * 0.85f, bilge, s.z};
  Vector3 kl{-s.halfBeam * 0.3f, keel, s.z}, kr{s.halfBeam * 0.3f, keel, s.z};
  b.quad(dl, dr, mr, ml);
  b.quad(ml, mr, kr, kl, kDark);
  // A low rail at the bow.
  b.box({-0.02f, 0.47f, 0.3f}, {0.02f, 0.5f, 0.48f}, kWhite);
}

void superstructure(Builder& b) {
  b.box({-0.45f, -0.5f, -0.5f}, {0.45f, 0.0f, 0.5f}, kWhite, kDeck, false);
  b.box({-0.35f, 0.0f, -0.1f}, {0.35f, 0.3f, 0.45f}, kWhite, kWhite, false);
  // Larger than the block behind by 0.01 at the sides and front, so the panes stand proud of the
  // wall and don't flicker against it.
  b.box({-0.36f, 0.12f, 0.3f}, {0.36f, 0.24f, 0.46f}, kWindow, kWindow, false);  // bridge windows
  // The top paint is left at its default, so the roof shows the instance's colour from above and
  // metal at its edges and underside.
  b.box({-0.4f, 0.3f, 0.0f}, {0.4f, 0.34f, 0.45f}, kMetal);
  // The funnel in the ship's colour with a dark top.
  b.cylinder({0, 0, -0.3f}, 0.14f, 0.0f, 0.38f, 6, kBase, false, false);
  // Starts where the funnel ends and is slightly wider, so its cap covers the funnel's open top.
  b.cylinder({0, 0, -0.3f}, 0.145f, 0.38f, 0.5f, 6, kDark, true, false);
  b.box({0.09f, 0.34f, 0.14f}, {0.11f, 0.5f, 0.16f}, kMetal, kMetal, false);
}

void turret(Builder& b) {
  b.cylinder({0, 0, 0}, 0.42f, -0.5f, -0.3f, 8, kMetal, true, false);
  // Mantlet: a box with a sloped front.
  Vector3 lo{-0.32f, -0.3f, -0.35f}, hi{0.32f, 0.05f, 0.2f};
  b.box(lo, hi, kBase, kBase, false);
  // The box has put back the old reference point, so the loose faces of the wedge need their own.
  b.inside = {0, -0.12f, 0};
  // The slope runs from z 0.2 at the top edge to 0.32 at the foot; the two triangles after it
  // close the sides.
  b.quad({-0.32f, 0.05f, 0.2f}, {0.32f, 0.05f, 0.2f}, {0.32f, -0.3f, 0.32f},
         {-0.32f, -0.3f, 0.32f});
  b.tri({-0.32f, 0.05f, 0.2f}, {-0.32f, -0.3f, 0.32f}, {-0.32f, -0.3f, 0.2f});
  b.tri({0.32f, 0.05f, 0.2f}, {0.32f, -0.3f, 0.2f}, {0.32f, -0.3f, 0.32f});
  // At y -0.12 the slope is at about z 0.258, so a tube starting at 0.26 has its rear end against
  // it and needs no back cap.
  b.tube({-0.1f, -0.12f, 0}, 0.05f, 0.04f, 0.26f, 0.5f, 5, kMetal, false);
  b.tube({0.1f, -0.12f, 0}, 0.05f, 0.04f, 0.26f, 0.5f, 5, kMetal, false);
}

void mast(Builder& b) {
  b.cylinder({0, 0, 0}, 0.05f, -0.5f, 0.5f, 6, kMetal);
  b.box({-0.5f, 0.25f, -0.03f}, {0.5f, 0.3f, 0.03f}, kMetal);
  b.sphere({0, 0.5f, 0}, 0.07f, 4, 6, kGlow);
}

void missile(Builder& b) {
  b.tube({0, 0, 0}, 0.5f, 0.5f, -0.5f, 0.2f, 8);
  b.tube({0, 0, 0}, 0.5f, 0.0f, 0.2f, 0.5f, 8, kDark);
  b.box({-0.5f, -0.05f, -0.5f}, {0.5f, 0.05f, -0.3f}, kMetal);
  b.box({-0.05f, -0.5f, -0.5f}, {0.05f, 0.5f, -0.3f}, kMetal);
}

void buoy(Builder& b) {
  b.cylinder({0, 0, 0}, 0.5f, -0.5f, -0.1f, 10);
  b.cylinder({0, 0, 0}, 0.08f, -0.1f, 0.4f, 6, kMetal);
  // The lamp reaches down to y 0.32 and so hides the top of the post at 0.4.
  b.sphere({0, 0.42f, 0}, 0.1f, 4, 6, kGlow);
}

void rock(Builder& b) {
  // A squashed, lumpy sphere; the lumps are fixed so every rock matches.
  const int rings = 5, segments = 8;
  auto point = [&](int ring, int seg) {
    float v = engine::math::kPi * static_cast<float>(ring) / static_cast<float>(rings);
    float u = kTau * static_cast<float>(seg % segments) / static_cast<float>(segments);
    // The lump lies between 0.7 and 1. Wrapping the segment gives segment 8 the lump of segment 0;
    // otherwise the last column would not meet the first and leave a gap.
    float lump = 0.85f + 0.15f * std::sin(static_cast<float>(ring * 7 + (seg % segments) * 13));
    return Vector3{std::sin(v) * std::sin(u) * 0.5f * lump, std::cos(v) * 0.5f,
                   std::sin(v) * std::cos(u) * 0.5f * lump};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      Vector3 a = point(r, s), bb = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
      if (r > 0) b.tri(a, c, d);
      if (r < rings - 1) b.tri(a, bb, c);
    }
}

}  // namespace

MeshData buildMesh(engine::MeshKind kind) {
  using engine::MeshKind;
  Builder b;
  // A kind with no case here gives an empty mesh.
  switch (kind) {
    case MeshKind::Box:
      b.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
      break;
    case MeshKind::Sphere:
      b.sphere({0, 0, 0}, 0.5f, 8, 12);
      break;
    case MeshKind::Capsule:
      // The unit capsule; the renderer uses its parts for other proportions.
      b.cylinder({0, 0, 0}, 0.5f, -0.25f, 0.25f, 12, kBase, false, false);
      // Whole spheres, with their inner halves hidden in the cylinder. The ends reach y -0.75 and
      // 0.75.
      b.sphere({0, 0.25f, 0}, 0.5f, 8, 12, kBase);
      b.sphere({0, -0.25f, 0}, 0.5f, 8, 12, kBase);
      break;
    case MeshKind::Cylinder:
      b.cylinder({0, 0, 0}, 0.5f, -0.5f, 0.5f, 14);
      break;
    case MeshKind::Cone:
      // Between the base at -0.5 and the tip, so the base turns down and the sides outward.
      b.inside = {0, -0.2f, 0};
      for (int i = 0; i < 14; ++i) {
        float a0 = kTau * static_cast<float>(i) / 14, a1 = kTau * static_cast<float>(i + 1) / 14;
        Vector3 p0{0.5f * std::sin(a0), -0.5f, 0.5f * std::cos(a0)};
        Vector3 p1{0.5f * std::sin(a1), -0.5f, 0.5f * std::cos(a1)};
        b.tri({0, 0.5f, 0}, p0, p1);
        b.tri({0, -0.5f, 0}, p1, p0);
      }
      break;
    case MeshKind::Plane:
    case MeshKind::Water:
      // A point below the sheet turns it upward. The default origin lies in the sheet itself and
      // would leave the direction to the corner order.
      b.inside = {0, -1, 0};
      b.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
      break;
    case MeshKind::ShipHull:
      hull(b);
      break;
    case MeshKind::Superstructure:
      superstructure(b);
      break;
    case MeshKind::Turret:
      turret(b);
      break;
    case MeshKind::Barrel:
      b.tube({0, 0, 0}, 0.5f, 0.42f, -0.5f, 0.5f, 8);
      break;
    case MeshKind::Mast:
      mast(b);
      break;
    case MeshKind::Missile:
      missile(b);
      break;
    case MeshKind::Bullet:
      b.tube({0, 0, 0}, 0.5f, 0.2f, -0.5f, 0.5f, 6, kGlow);
      break;
    case MeshKind::Buoy:
      buoy(b);
      break;
    case MeshKind::Rock:
      rock(b);
      break;
  }
  // A member of a local isn't moved by itself on return; without the move the whole list would be
  // copied.
  return std::move(b.data);
}

}  // namespace desktop
