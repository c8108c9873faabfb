#pragma once
// DejaVu Sans through stb_truetype: characters 32 to 126 baked once as a
// signed-distance atlas, so one texture serves every size; and the layout of
// a label in its rectangle (word wrap, nine alignments).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace desktop {

// Debian's fonts-dejavu-core.
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One character's quad in screen pixels (origin bottom left) and atlas
// coordinates; `index` is the character's byte offset in the laid-out text.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  size_t index;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  engine::Rect bounds;  // of the laid-out lines
  int lines = 0;
};

class Font {
 public:
  static constexpr int kFirst = 32, kLast = 126;

  // False, with a log line, when the file cannot be read or parsed. With a
  // `cacheDir` the baked atlas is kept there and read back on later starts
  // (baking takes tens of milliseconds), as long as the font file is the same.
  bool load(const std::filesystem::path& file, const std::filesystem::path& cacheDir = {});
  bool loaded() const { return !atlas_.empty(); }

  // `pixelSize` is the em size in screen pixels.
  TextLayout layout(std::string_view text, float pixelSize, const engine::Rect& box,
                    engine::TextAlignment alignment, bool wrap = true) const;
  float lineHeight(float pixelSize) const { return lineHeight_ * pixelSize; }
  float width(std::string_view line, float pixelSize) const;

  const std::vector<uint8_t>& atlas() const { return atlas_; }
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  // Screen pixels of edge distance per unit of atlas value, at em size 1.
  float distanceScale() const { return distanceScale_; }

 private:
  struct Glyph {
    float advance = 0;                     // em units
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, em units, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool visible = false;
  };
  const Glyph& glyph(uint32_t codepoint) const;
  bool bake(const std::filesystem::path& file);
  bool readCache(const std::filesystem::path& cache, uint64_t stamp);
  void writeCache(const std::filesystem::path& cache, uint64_t stamp) const;
  float kerning(uint32_t a, uint32_t b) const;

  std::vector<Glyph> glyphs_;
  std::vector<float> kerning_;  // (a - kFirst) * count + (b - kFirst), em units
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.2f;  // em units
  float distanceScale_ = 0;
};

// The next character of UTF-8 text at `i` (moved past it); '?' for anything
// malformed.
uint32_t nextCodepoint(std::string_view text, size_t& i);

}  // namespace desktop
