/*
 * Turns a font file into one distance-field atlas with glyph metrics and a kerning table, then
 * uses them to measure text and place its quads. Loading tries the cache first, bakes on a miss
 * and stores the result for the next start. Metrics are kept in em units, so measuring and layout
 * only multiply by the pixel size wanted. Layout first splits the text into lines, using the same
 * width sum that later moves the pen, then aligns the block and emits quads. Without loaded
 * glyphs, measuring gives 0 and layout an empty result.
 */
#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"

namespace desktop {

namespace {

constexpr float kBakeEm = 40;  // atlas em size in pixels
constexpr int kPadding = 6;
// The atlas value on a glyph's outline; higher values lie inside, lower ones outside.
constexpr unsigned char kOnEdge = 160;
// Makes the value reach 0 exactly at the padding's rim: 160 / 6 is about 26.7 per pixel, so 6
// pixels outside the outline nothing is left. Inside, it saturates at 255 after about 3.6 pixels.
constexpr float kValuePerPixel = 160.0f / kPadding;

struct Line {
  size_t begin, end;  // bytes of the text
  float width;
};

}  // namespace

// The caller must keep i below text.size(). Malformed input moves i by one byte only, so decoding
// picks up again at the next valid lead byte and a loop over the text always advances.
uint32_t nextCodepoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  // The lead byte's high bits give the number of continuation bytes; -1 marks a stray continuation
  // byte or an invalid lead.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return '?';
  }
  // Keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the loop makes
  // (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    unsigned char cont = byte(i + static_cast<size_t>(k));
    if ((cont >> 6) != 2) {
      ++i;
      return '?';
    }
    cp = (cp << 6) | (cont & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

namespace {

// The stamp covers the font file alone, not the bake constants, the Glyph layout or the order of
// fields. Change this mark along with any of those, or an old cache may be accepted.
constexpr char kCacheMagic[8] = {'B', 'S', 'F', 'O', 'N', 'T', '0', '1'};

// Size and modification time of the font file: a new font bakes anew.
uint64_t fileStamp(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // 0 stands for "no stamp" and makes load skip the cache altogether.
  if (ec) return 0;
  const auto time = std::filesystem::last_write_time(file, ec);
  if (ec) return 0;
  return static_cast<uint64_t>(size) * 1000003u ^
         static_cast<uint64_t>(time.time_since_epoch().count());
}

// Values are written as their bytes in memory, so T must be trivially copyable and the cache suits
// only builds with the same byte order and struct layout.
template <class T>
void put(std::ofstream& out, const T& value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
bool get(std::ifstream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

}  // namespace

bool Font::load(const std::filesystem::path& file, const std::filesystem::path& cacheDir) {
  // Without a cache directory the stamp is 0 as well, so the cache is neither read nor written.
  const uint64_t stamp = cacheDir.empty() ? 0 : fileStamp(file);
  const std::filesystem::path cache = cacheDir / "font-atlas.bin";
  if (stamp != 0 && readCache(cache, stamp)) return true;
  if (!bake(file)) return false;
  // Failure to write is ignored: the baked font is already in memory, and the next start simply
  // bakes again.
  if (stamp != 0) writeCache(cache, stamp);
  return true;
}

bool Font::readCache(const std::filesystem::path& cache, uint64_t stamp) {
  std::ifstream in(cache, std::ios::binary);
  if (!in) return false;
  char magic[8];
  uint64_t stored = 0;
  int32_t w = 0, h = 0, count = 0;
  if (!in.read(magic, sizeof magic) || !std::equal(magic, magic + 8, kCacheMagic) ||
      !get(in, stored) || stored != stamp || !get(in, w) || !get(in, h) || !get(in, count))
    return false;
  const int expected = kLast - kFirst + 1;
  // Checked before anything is allocated, so a damaged header cannot ask for more than 4096 * 4096
  // bytes of atlas.
  if (count != expected || w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  // Read into locals and moved into the members only after the last field has arrived; a file that
  // ends early leaves the font as it was for bake to fill.
  std::vector<Glyph> glyphs(static_cast<size_t>(count));
  std::vector<float> kerning(static_cast<size_t>(count) * static_cast<size_t>(count));
  std::vector<uint8_t> atlas(static_cast<size_t>(w) * static_cast<size_t>(h));
  float ascent = 0, descent = 0, lineHeight = 0, distanceScale = 0;
  for (Glyph& g : glyphs)
    if (!get(in, g)) return false;
  if (!in.read(reinterpret_cast<char*>(kerning.data()),
               static_cast<std::streamsize>(kerning.size() * sizeof(float))) ||
      !in.read(reinterpret_cast<char*>(atlas.data()), static_cast<std::streamsize>(atlas.size())) ||
      !get(in, ascent) || !get(in, descent) || !get(in, lineHeight) || !get(in, distanceScale))
    return false;
  glyphs_ = std::move(glyphs);
  kerning_ = std::move(kerning);
  atlas_ = std::move(atlas);
  atlasWidth_ = w;
  atlasHeight_ = h;
  ascent_ = ascent;
  descent_ = descent;
  lineHeight_ = lineHeight;
  distanceScale_ = distanceScale;
  return true;
}

void Font::writeCache(const std::filesystem::path& cache, uint64_t stamp) const {
  std::error_code ec;
  std::filesystem::create_directories(cache.parent_path(), ec);
  // Written aside and renamed, so a cut-off write never leaves half a cache.
  const std::filesystem::path partial = cache.string() + ".part";
  {
    // The enclosing block closes the stream before the rename below.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(kCacheMagic, sizeof kCacheMagic);
    put(out, stamp);
    put(out, static_cast<int32_t>(atlasWidth_));
    put(out, static_cast<int32_t>(atlasHeight_));
    put(out, static_cast<int32_t>(glyphs_.size()));
    for (const Glyph& g : glyphs_) put(out, g);
    out.write(reinterpret_cast<const char*>(kerning_.data()),
              static_cast<std::streamsize>(kerning_.size() * sizeof(float)));
    out.write(reinterpret_cast<const char*>(atlas_.data()),
              static_cast<std::streamsize>(atlas_.size()));
    put(out, ascent_);
    put(out, descent_);
    put(out, lineHeight_);
    put(out, distanceScale_);
    if (!out) {
      out.close();
      std::filesystem::remove(partial, ec);
      return;
    }
  }
  std::filesystem::rename(partial, cache, ec);
}

bool Font::bake(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  // A missing file shows up here as empty data. stb_truetype keeps a pointer into data, so the
  // buffer must outlive each use of info in this function.
  if (data.empty() ||
      !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    engine::log::error("desktop: cannot read the font " + file.string());
    return false;
  }
  // Converts font units to bake pixels; dividing by kBakeEm afterwards turns those into em units.
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, kBakeEm);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale / kBakeEm;
  descent_ = static_cast<float>(descent) * scale / kBakeEm;
  // descent is negative below the baseline, so subtracting it adds to the height.
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale / kBakeEm;

  struct Baked {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0, xoff = 0, yoff = 0;
  };
  const int count = kLast - kFirst + 1;
  std::vector<Baked> baked(static_cast<size_t>(count));
  glyphs_.assign(static_cast<size_t>(count), Glyph{});
  for (int c = kFirst; c <= kLast; ++c) {
    Baked& b = baked[static_cast<size_t>(c - kFirst)];
    // Returns null for a character without an outline, such as the space. It gets no place in the
    // atlas and stays invisible, but its advance is still recorded below.
    b.pixels = stbtt_GetCodepointSDF(&info, scale, c, kPadding, kOnEdge, kValuePerPixel, &b.w, &b.h,
                                     &b.xoff, &b.yoff);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
    glyphs_[static_cast<size_t>(c - kFirst)].advance =
        static_cast<float>(advance) * scale / kBakeEm;
  }

  // Shelf packing into a fixed-width atlas.
  atlasWidth_ = 512;
  int x = 1, y = 1, shelf = 0;
  std::vector<std::pair<int, int>> place(static_cast<size_t>(count));
  for (size_t i = 0; i < baked.size(); ++i) {
    if (!baked[i].pixels) continue;
    // Starts a new shelf when the glyph and its one-pixel gap no longer fit: at x = 490 a glyph 30
    // wide would need 521 of 512. The new shelf lies below the tallest glyph of the last one.
    if (x + baked[i].w + 1 > atlasWidth_) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    place[i] = {x, y};
    x += baked[i].w + 1;
    shelf = std::max(shelf, baked[i].h);
  }
  // Rounded up to a power of two: 300 rows in use give a height of 512.
  atlasHeight_ = 1;
  while (atlasHeight_ < y + shelf + 1) atlasHeight_ *= 2;
  atlas_.assign(static_cast<size_t>(atlasWidth_) * static_cast<size_t>(atlasHeight_), 0);
  for (size_t i = 0; i < baked.size(); ++i) {
    const Baked& b = baked[i];
    if (!b.pixels) continue;
    auto [px, py] = place[i];
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.pixels + row * b.w, b.w,
                  atlas_.begin() + (static_cast<ptrdiff_t>(py + row) * atlasWidth_ + px));
    Glyph& g = glyphs_[i];
    g.visible = true;
    g.x0 = static_cast<float>(b.xoff) / kBakeEm;
    g.x1 = static_cast<float>(b.xoff + b.w) / kBakeEm;
    // stb_truetype measures yoff downwards from the baseline, while quads have y up, hence the
    // sign change. With yoff = -30 and h = 36, y1 is 0.75 and y0 is -0.15.
    g.y1 = static_cast<float>(-b.yoff) / kBakeEm;
    g.y0 = static_cast<float>(-b.yoff - b.h) / kBakeEm;
    g.u0 = static_cast<float>(px) / static_cast<float>(atlasWidth_);
    g.u1 = static_cast<float>(px + b.w) / static_cast<float>(atlasWidth_);
    // v0 belongs to the bitmap's first row, the glyph's top, so layout pairs it with y1 and pairs
    // v1 with y0.
    g.v0 = static_cast<float>(py) / static_cast<float>(atlasHeight_);
    g.v1 = static_cast<float>(py + b.h) / static_cast<float>(atlasHeight_);
    stbtt_FreeSDF(b.pixels, nullptr);
  }

  kerning_.assign(static_cast<size_t>(count * count), 0);
  for (int a = kFirst; a <= kLast; ++a)
    for (int b = kFirst; b <= kLast; ++b)
      kerning_[static_cast<size_t>((a - kFirst) * count + (b - kFirst))] =
          static_cast<float>(stbtt_GetCodepointKernAdvance(&info, a, b)) * scale / kBakeEm;
  // One atlas value step is 1/kValuePerPixel bake pixels of distance.
  distanceScale_ = 255.0f / kValuePerPixel / kBakeEm;
  return true;
}

const Font::Glyph& Font::glyph(uint32_t codepoint) const {
  // Characters outside the baked range are drawn as '?'. The index is not checked against an empty
  // table, so callers return early when no font is loaded.
  if (codepoint < kFirst || codepoint > kLast) codepoint = '?';
  return glyphs_[codepoint - kFirst];
}

float Font::kerning(uint32_t a, uint32_t b) const {
  if (a < kFirst || a > kLast || b < kFirst || b > kLast) return 0;
  const int count = kLast - kFirst + 1;
  return kerning_[(a - kFirst) * static_cast<uint32_t>(count) + (b - kFirst)];
}

float Font::width(std::string_view line, float pixelSize) const {
  if (glyphs_.empty()) return 0;
  float pen = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < line.size();) {
    uint32_t cp = nextCodepoint(line, i);
    // 0 means no character yet, so the first one gets no kerning.
    if (previous) pen += kerning(previous, cp);
    pen += glyph(cp).advance;
    previous = cp;
  }
  return pen * pixelSize;
}

TextLayout Font::layout(std::string_view text, float pixelSize, const engine::Rect& box,
                        engine::TextAlignment alignment, bool wrap) const {
  TextLayout out;
  if (glyphs_.empty() || pixelSize <= 0) return out;

  // Break into lines: at newlines, and at spaces where a line would overflow.
  std::vector<Line> lines;
  size_t start = 0;
  // The <= lets empty text, or text ending in a newline, produce a final empty line: "a\n" counts
  // as two lines.
  while (start <= text.size()) {
    size_t newline = text.find('\n', start);
    size_t stop = newline == std::string_view::npos ? text.size() : newline;
    size_t lineStart = start;
    while (true) {
      std::string_view rest = text.substr(lineStart, stop - lineStart);
      float w = width(rest, pixelSize);
      // What remains is taken whole if it fits or has no space to break at; a single long word may
      // therefore stick out of the box.
      if (!wrap || w <= box.size.x || rest.find(' ') == std::string_view::npos) {
        lines.push_back({lineStart, stop, w});
        break;
      }
      // The longest run of words that fits; at least one word.
      size_t cut = std::string_view::npos;
      for (size_t space = rest.find(' '); space != std::string_view::npos;
           space = rest.find(' ', space + 1)) {
        // Stops at the first space whose run is too wide, once an earlier cut exists. In "aa bb
        // cc" with room for "aa bb", the cut moves from 2 to 5. If even the first word is too
        // wide, it still gets a line of its own, so the loop advances.
        if (width(rest.substr(0, space), pixelSize) > box.size.x && cut != std::string_view::npos)
          break;
        cut = space;
      }
      if (cut == std::string_view::npos) {
        lines.push_back({lineStart, stop, w});
        break;
      }
      lines.push_back({lineStart, lineStart + cut, width(rest.substr(0, cut), pixelSize)});
      // Skips the space at the cut, which then belongs to neither line.
      lineStart += cut + 1;
    }
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }

  const int a = static_cast<int>(alignment);
  // Relies on the enum running left, centre, right within top, middle and bottom: value 5 gives
  // column 2, row 1, the middle right.
  const int column = a % 3, row = a / 3;  // 0 left/top, 1 centre/middle, 2 right/bottom
  const float lh = lineHeight(pixelSize);
  const float total = lh * static_cast<float>(lines.size());
  const float top = box.min.y + box.size.y;
  // The top edge of the first line, with y up. In a box 100 high, a block of 60 set in the middle
  // starts 20 below the top; a block taller than the box overflows equally at both ends.
  float firstTop = row == 0   ? top
                   : row == 1 ? top - (box.size.y - total) * 0.5f
                              : box.min.y + total;
  out.lines = static_cast<int>(lines.size());
  // Starts inverted, so the first line sets both edges.
  float minX = box.min.x + box.size.x, maxX = box.min.x;
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float x = column == 0   ? box.min.x
              : column == 1 ? box.min.x + (box.size.x - line.width) * 0.5f
                            : box.min.x + box.size.x - line.width;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + line.width);
    // Lines sit on whole pixels so small text stays crisp.
    float baseline = std::round(firstTop - static_cast<float>(l) * lh - ascent_ * pixelSize);
    // Rounded only after the bounds were taken, so the quads may lie up to half a pixel away from
    // them.
    x = std::round(x);
    uint32_t previous = 0;
    for (size_t i = line.begin; i < line.end;) {
      // Saved before nextCodepoint moves i, so the quad carries the offset of its character's
      // first byte.
      size_t at = i;
      uint32_t cp = nextCodepoint(text, i);
      if (previous) x += kerning(previous, cp) * pixelSize;
      const Glyph& g = glyph(cp);
      // Spaces move the pen without a quad, so quads can be fewer than characters; match them to
      // the text by their index.
      if (g.visible)
        out.quads.push_back({x + g.x0 * pixelSize, baseline + g.y0 * pixelSize,
                             x + g.x1 * pixelSize, baseline + g.y1 * pixelSize, g.u0, g.v1, g.u1,
                             g.v0, at});
      x += g.advance * pixelSize;
      previous = cp;
    }
  }
  out.bounds = {{minX, firstTop - total}, {std::max(0.0f, maxX - minX), total}};
  return out;
}

}  // namespace desktop
