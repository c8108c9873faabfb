#pragma once
// Low-poly shapes made in code, each filling the unit box [-0.5, 0.5]³
// (elongated ones along +Z, upright ones along +Y). Faces are flat-shaded.
// A vertex may carry a colour of its own that replaces part of the
// instance's colour (decks, windows, waterlines).

#include <vector>

#include "engine/math/vector.h"
#include "engine/render/renderer_model.h"

namespace desktop {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float r, g, b;
  float own;  // 0: the instance's colour, 1: the vertex's colour
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // triangles, three vertices each
};

MeshData buildMesh(engine::MeshKind kind);

}  // namespace desktop
