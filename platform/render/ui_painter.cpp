/*
 * Turns the engine's UI draw list and the state of the simulated ads into one flat vertex list,
 * six vertices to a quad, in screen pixels with y pointing up. Quads are appended in paint order
 * and later ones cover earlier ones, so the order of the calls is the layering. Shapes carry their
 * size, radius and fill in the vertices for the shader to cut out, while glyphs carry atlas
 * coordinates in the same fields. Taps on links repeat the text layout used for painting, so both
 * must be given the same font, rectangle and scale.
 */
#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/modal.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_focus.h"
#include "platform/virtual_input.h"

namespace desktop {

namespace {

using engine::Color;
using engine::Rect;
using engine::Vector2;

// Multiplies alpha too, so a half-transparent tint on a half-transparent image leaves a quarter.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rect centred(Vector2 centre, Vector2 size) { return {centre - size * 0.5f, size}; }

// Objects outside a canvas are drawn at scale 1.
float canvasScale(const engine::SceneObject& object, Vector2 screen) {
  const engine::Canvas* canvas = object.getComponentInParent<engine::Canvas>();
  return canvas ? canvas->scaleFactor(screen) : 1.0f;
}

void paintScrollbar(const engine::Scrollbar& bar, const Rect& r, float scale, UiBatch& batch) {
  const bool horizontal = bar.direction == engine::ScrollDirection::LeftToRight ||
                          bar.direction == engine::ScrollDirection::RightToLeft;
  const bool reversed = bar.direction == engine::ScrollDirection::RightToLeft ||
                        bar.direction == engine::ScrollDirection::TopToBottom;
  // Positions count from the left or the bottom, so the two directions that start at the right or
  // the top flip the value.
  const float v = reversed ? 1 - bar.value() : bar.value();
  Rect handle = r;
  if (horizontal) {
    // The handle's length is the bar's share of the track, with a floor that keeps it visible for
    // long content. It travels over what the handle leaves free: on a 200 pixel track with size
    // 0.25 and value 0.5 the handle is 50 long and starts at 0.5 * 150 = 75.
    handle.size.x = std::max(r.size.x * bar.size(), 8 * scale);
    handle.min.x = r.min.x + v * (r.size.x - handle.size.x);
  } else {
    handle.size.y = std::max(r.size.y * bar.size(), 8 * scale);
    handle.min.y = r.min.y + v * (r.size.y - handle.size.y);
  }
  // Capped at a fifth of the track's shorter side, so a thin bar keeps at least 60% of its
  // thickness after both edges are taken off.
  const float inset = std::min(2 * scale, std::min(r.size.x, r.size.y) * 0.2f);
  handle.min += Vector2{inset, inset};
  handle.size -= Vector2{2 * inset, 2 * inset};
  Color c = bar.interactable ? Color{0.88f, 0.9f, 0.93f, 0.95f} : Color{0.6f, 0.6f, 0.6f, 0.6f};
  batch.shape(handle, Shape::RoundedRect, c, std::min(handle.size.x, handle.size.y) * 0.5f);
}

void paintThrottle(const platform::VirtualThrottle& t, const Rect& r, float scale, UiBatch& batch) {
  const float span = t.maxValue - t.minValue;
  // A range of zero length has no position to show; the handle rests in the middle and the
  // division is skipped.
  const float f = span != 0 ? engine::math::clamp01((t.value() - t.minValue) / span) : 0.5f;
  const float radius = std::min(r.size.x, r.size.y) * 0.5f;
  batch.shape(r, Shape::RoundedRect, {0.05f, 0.08f, 0.12f, 0.35f}, radius);
  // The zero mark is drawn only when zero lies strictly inside the range, which also makes span
  // positive. With a range of -0.25 to 1 it sits at 0.25 / 1.25, a fifth of the way up.
  if (t.minValue < 0 && t.maxValue > 0) {
    float zero = r.min.y + r.size.y * (-t.minValue / span);
    batch.shape({{r.min.x + r.size.x * 0.2f, zero - scale}, {r.size.x * 0.6f, 2 * scale}},
                Shape::Rect, {1, 1, 1, 0.5f});
  }
  const float h = std::max(14 * scale, r.size.y * 0.1f);
  // Moving over the height less h keeps the handle within the track at both ends.
  Rect handle{{r.min.x, r.min.y + f * (r.size.y - h)}, {r.size.x, h}};
  batch.shape(handle, Shape::RoundedRect, {0.95f, 0.75f, 0.2f, 0.95f}, h * 0.4f);
}

}  // namespace

// Appends two triangles, or nothing for an empty rectangle or a fully transparent colour.
// UiRenderer finds quads by counting vertices in sixes, so whatever adds to the list must add
// whole quads.
void UiBatch::shape(const Rect& rect, Shape s, Color c, float radius, engine::FillMethod fill,
                    float amount) {
  if (rect.size.x <= 0 || rect.size.y <= 0 || c.a <= 0) return;
  const float hw = rect.size.x * 0.5f, hh = rect.size.y * 0.5f;
  // One pixel of margin lets the shader's edge smoothing fall off inside the quad.
  const float m = s == Shape::Rect ? 0.0f : 1.0f;
  // The margin widens the quad but not hw and hh, which still describe the real outline. A 100
  // pixel wide icon gets local x from -51 to 51 with a half width of 50, so the shader sees the
  // pixels just outside the edge.
  const float x0 = rect.min.x - m, y0 = rect.min.y - m, x1 = rect.min.x + rect.size.x + m,
              y1 = rect.min.y + rect.size.y + m;
  auto vtx = [&](float x, float y) {
    vertices.push_back({x, y, x - (rect.min.x + hw), y - (rect.min.y + hh), c.r, c.g, c.b, c.a,
                        static_cast<float>(s), hw, hh, radius, static_cast<float>(fill), amount, 0,
                        0});
  };
  vtx(x0, y0);
  vtx(x1, y0);
  vtx(x1, y1);
  vtx(x0, y0);
  vtx(x1, y1);
  vtx(x0, y1);
}

TextLayout UiBatch::text(const Font& font, std::string_view text, float px, const Rect& box,
                         engine::TextAlignment alignment, Color base,
                         const std::vector<ColourRun>& colours) {
  TextLayout layout = font.layout(text, px, box, alignment);
  // The layout is returned even when nothing is drawn, so a caller can still measure invisible
  // text. A base alpha of zero also hides characters whose colour run is opaque.
  if (base.a <= 0) return layout;
  // The shader subtracts edgeValue from the atlas value and multiplies by edgeScale, then adds one
  // half for the coverage. An atlas value equal to edgeValue is thus half covered, and scaling
  // with px makes the edge ramp steeper as text grows.
  const float edgeScale = font.distanceScale() * px;
  const float edgeValue = 160.0f / 255.0f;
  for (const GlyphQuad& q : layout.quads) {
    const Color c = colours.empty() ? base : colourAt(colours, q.index, base);
    auto vtx = [&](float x, float y, float u, float v) {
      // The local position fields hold atlas coordinates here, and the half sizes, radius and fill
      // method stay zero because the glyph program does not read them.
      vertices.push_back({x, y, u, v, c.r, c.g, c.b, c.a, static_cast<float>(Shape::Glyph), 0, 0, 0,
                          0, 1, edgeScale, edgeValue});
    };
    vtx(q.x0, q.y0, q.u0, q.v0);
    vtx(q.x1, q.y0, q.u1, q.v0);
    vtx(q.x1, q.y1, q.u1, q.v1);
    vtx(q.x0, q.y0, q.u0, q.v0);
    vtx(q.x1, q.y1, q.u1, q.v1);
    vtx(q.x0, q.y1, q.u0, q.v1);
  }
  return layout;
}

void UiPainter::paintUi(const engine::Engine& engine, const Font& font, Vector2 screen,
                        UiBatch& batch) {
  const auto* events = engine.system<engine::UiEvents>();
  if (!events) return;
  for (const engine::UiDrawItem& item : events->drawList()) {
    const engine::SceneObject& object = *item.object;
    const Rect& r = item.rect;
    const float scale = canvasScale(object, screen);
    const engine::Button* button = object.getComponent<engine::Button>();
    // An enabled button tints the images on its own object. Its labels keep their own colour, and
    // a disabled button leaves the images untinted.
    const Color tint = button && button->enabled() ? button->currentColor() : Color::white();
    for (const engine::Image* image : object.getComponents<engine::Image>()) {
      if (!image->enabled()) continue;
      const Shape s = shapeForSprite(image->sprite);
      // Icons keep their square; panels and bars stretch.
      Rect area = r;
      // On a 200 x 80 button an icon gets a centred 80 x 80 square.
      if (s != Shape::Rect && s != Shape::RoundedRect) {
        const float side = std::min(r.size.x, r.size.y);
        area = centred(r.center(), {side, side});
      }
      // A backdrop over the whole screen keeps square corners.
      const bool fullScreen =
          r.min.x <= 1 && r.min.y <= 1 && r.max().x >= screen.x - 1 && r.max().y >= screen.y - 1;
      const float radius =
          fullScreen ? 0.0f : std::min(14 * scale, std::min(r.size.x, r.size.y) * 0.3f);
      batch.shape(area, s, times(image->color, tint), radius, image->fillMethod,
                  image->fillAmount());
    }
    // Controls are drawn only where the scene placed them with a rectangle.
    const bool placed = object.getComponent<engine::UiRect>() != nullptr;
    for (const engine::Scrollbar* bar : object.getComponents<engine::Scrollbar>())
      if (bar->enabled() && placed) paintScrollbar(*bar, r, scale, batch);
    for (const auto* throttle : object.getComponents<platform::VirtualThrottle>())
      if (throttle->enabled() && placed) paintThrottle(*throttle, r, scale, batch);
    for (const auto* stick : object.getComponents<platform::VirtualJoystick>()) {
      // Shown only while held, and placed by the touch rather than by the item's rectangle, so it
      // does not need the placed test above.
      if (!stick->enabled() || !stick->held()) continue;
      // Whichever finger holds it, the stick is drawn where that one went down.
      const Vector2 origin = stick->origin();
      const float radius = stick->radius;
      batch.shape(centred(origin, {2 * radius, 2 * radius}), Shape::Circle, {0, 0, 0, 0.25f});
      batch.shape(centred(origin, {2 * radius, 2 * radius}), Shape::Ring, {1, 1, 1, 0.6f});
      // The knob's centre moves by value times radius. Its own radius is 0.4 of the stick's, so
      // with the value at length 1 it reaches 0.4 radius past the ring.
      batch.shape(centred(origin + stick->value() * radius, {0.8f * radius, 0.8f * radius}),
                  Shape::Circle, {1, 1, 1, 0.75f});
    }
    for (const engine::Text* text : object.getComponents<engine::Text>()) {
      if (!text->enabled()) continue;
      const std::string shown = text->shownText();
      // Glyphs come from the shown text but colour runs are read from the source text, where the
      // markup still is. Plain labels pass no runs, which gives every glyph the label's colour.
      batch.text(font, shown, static_cast<float>(text->fontSize) * scale, r, text->alignment,
                 text->color, text->richText ? colourRuns(text->text) : std::vector<ColourRun>{});
    }
  }
  // Painted after the whole draw list, so no item covers the frame.
  if (const auto* focus = engine.system<engine::UiFocus>())
    if (auto rect = focus->focusedRect()) paintFocus(*rect, batch);
}

void paintFocus(const Rect& button, UiBatch& batch) {
  // A bright frame just outside the button, on every background.
  const float gap = 4, width = 4;
  // The frame starts eight pixels outside the button: one at (10, 10) sized 100 x 40 gets a frame
  // from (2, 2) sized 116 x 56. The strips overlap at the corners, which does not show because the
  // colour is opaque.
  const Vector2 lo = button.min - Vector2{gap + width, gap + width};
  const Vector2 size = button.size + Vector2{2 * (gap + width), 2 * (gap + width)};
  const Color colour{1.0f, 0.92f, 0.35f, 1};
  batch.shape({lo, {size.x, width}}, Shape::Rect, colour);
  batch.shape({{lo.x, lo.y + size.y - width}, {size.x, width}}, Shape::Rect, colour);
  batch.shape({lo, {width, size.y}}, Shape::Rect, colour);
  batch.shape({{lo.x + size.x - width, lo.y}, {width, size.y}}, Shape::Rect, colour);
}

std::optional<size_t> characterAt(const Font& font, const engine::Text& text, const Rect& rect,
                                  float scale, Vector2 point) {
  // Size, shown text and alignment must match what paintUi passes to the batch, or the tap is
  // tested against characters in other places.
  const float px = static_cast<float>(text.fontSize) * scale;
  const TextLayout layout = font.layout(text.shownText(), px, rect, text.alignment);
  // Quads hug the ink: the nearest character on the tapped line counts when
  // the tap falls between characters.
  const float line = font.lineHeight(px);
  std::optional<size_t> best;
  // A tap may miss the ink sideways by up to 0.3 of the text size, 6 pixels for 20 pixel text.
  float bestGap = 0.3f * px;
  for (const GlyphQuad& q : layout.quads) {
    if (std::fabs(point.y - (q.y0 + q.y1) * 0.5f) > line * 0.5f) continue;
    const float gap = std::max({q.x0 - point.x, point.x - q.x1, 0.0f});
    // Later characters win ties. With ink at 100 to 108 and 112 to 120, a tap at 109 picks the
    // first (gap 1 against 3), and a tap at 110 picks the second (2 against 2).
    if (gap <= bestGap) {
      bestGap = gap;
      best = q.index;
      if (gap == 0) break;
    }
  }
  return best;
}

bool tapTextLink(const engine::Engine& engine, const Font& font, Vector2 screen, Vector2 point) {
  const auto* events = engine.system<engine::UiEvents>();
  if (!events) return false;
  const auto items = events->drawList();
  // Under an open dialog only the dialog's own labels take taps.
  const engine::Modal* modal = events->topModal();
  // Walks the draw list backwards, so what was painted last is asked first. A label that has no
  // character near the point, or whose tapCharacter returns false, lets the search go on to the
  // items beneath it.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->rect.contains(point)) continue;
    if (modal && !engine::insideModal(*modal, *it->object)) continue;
    for (engine::Text* text : it->object->getComponents<engine::Text>()) {
      if (!text->isActiveAndEnabled() || text->links().empty()) continue;
      const auto index =
          characterAt(font, *text, it->rect, canvasScale(*it->object, screen), point);
      if (index && text->tapCharacter(*index)) return true;
    }
  }
  return false;
}

AdLayout layoutAds(const platform::AdScreen& screen, Vector2 size) {
  AdLayout out;
  // One unit is a pixel of a 1280 x 720 window, enlarged by 1.3. The tighter side decides, and
  // below 640 x 360 the scale stops shrinking. paintAds computes the same value for its text and
  // margins, so the two must change together.
  const float s = std::max(0.5f, std::min(size.x / 1280, size.y / 720)) * 1.3f;
  if (screen.fullScreen) {
    // The card takes a share of the window up to a fixed limit: at 1280 x 720 it is about 1101 x
    // 590, set by the window and not by the limits of 1170 x 728.
    Vector2 card{std::min(size.x * 0.86f, 900 * s), std::min(size.y * 0.82f, 560 * s)};
    out.card = centred(size * 0.5f, card);
    const float c = 44 * s;
    out.closeButton =
        Rect{{out.card->max().x - c - 12 * s, out.card->max().y - c - 12 * s}, {c, c}};
  }
  // Banners keep their nominal size on a 1280 x 720 window, so a rectangle
  // banner fits beside a centred dialog instead of over it.
  const float bannerScale = std::max(0.5f, std::min(size.x / 1280, size.y / 720));
  for (const platform::ShownBanner& b : screen.banners) {
    platform::BannerDimensions d = platform::dimensions(b.size);
    // A width of zero or less means the full width of the screen. A 320 x 50 banner on a 1920 x
    // 1080 window becomes 480 x 75, and centred it starts at x = 720.
    Vector2 dim{d.width > 0 ? static_cast<float>(d.width) * bannerScale : size.x,
                static_cast<float>(d.height) * bannerScale};
    float left = 0, mid = (size.x - dim.x) * 0.5f, right = size.x - dim.x;
    float bottom = 0, centre = (size.y - dim.y) * 0.5f, top = size.y - dim.y;
    Vector2 at;
    switch (b.position) {
      case platform::BannerPosition::Top:
        at = {mid, top};
        break;
      case platform::BannerPosition::Bottom:
        at = {mid, bottom};
        break;
      case platform::BannerPosition::TopLeft:
        at = {left, top};
        break;
      case platform::BannerPosition::TopRight:
        at = {right, top};
        break;
      case platform::BannerPosition::BottomLeft:
        at = {left, bottom};
        break;
      case platform::BannerPosition::BottomRight:
        at = {right, bottom};
        break;
      case platform::BannerPosition::Center:
        at = {mid, centre};
        break;
    }
    out.banners.push_back({at, dim});
  }
  // Icons and native ads stack down the right edge, below any top banner.
  float y = size.y * 0.75f;
  for (const platform::ShownElement& e : screen.elements) {
    Vector2 dim =
        e.kind == platform::AdKind::Native ? Vector2{260 * s, 110 * s} : Vector2{90 * s, 90 * s};
    // The height is taken off first because y is the bottom of the element. At 1280 x 720 a native
    // ad of height 143 starts at 540 - 143 - 13 = 384, and an icon after it at 384 - 117 - 13 =
    // 254.
    y -= dim.y + 10 * s;
    out.elements.push_back({{size.x - dim.x - 10 * s, y}, dim});
  }
  return out;
}

void UiPainter::paintAds(const platform::AdScreen& screen, const Font& font, Vector2 size,
                         double videoSeconds, UiBatch& batch) const {
  const AdLayout layout = layoutAds(screen, size);
  const float s = std::max(0.5f, std::min(size.x / 1280, size.y / 720)) * 1.3f;
  const Color label{1, 1, 1, 1};
  const Color faint{1, 1, 1, 0.7f};
  using engine::TextAlignment;
  for (size_t i = 0; i < screen.banners.size(); ++i) {
    // layoutAds adds one rectangle for each banner and each element in list order, which is what
    // allows the shared index here and in the next loop.
    const Rect& r = layout.banners[i];
    batch.shape(r, Shape::Rect, {0.12f, 0.13f, 0.16f, 0.96f});
    batch.shape({{r.min.x, r.max().y - 2 * s}, {r.size.x, 2 * s}}, Shape::Rect,
                {0.98f, 0.76f, 0.18f, 1});
    // Low banners limit the text: one 50 pixels high at 1280 x 720 gets 18 pixel text instead of
    // 23.4.
    const float px = std::min(18 * s, r.size.y * 0.36f);
    Rect upper{{r.min.x, r.min.y + r.size.y * 0.4f}, {r.size.x, r.size.y * 0.6f}};
    Rect lower{r.min, {r.size.x, r.size.y * 0.45f}};
    batch.text(font, "Placeholder ad", px, upper, TextAlignment::MiddleCentre, label);
    batch.text(font, screen.banners[i].name, px * 0.7f, lower, TextAlignment::MiddleCentre, faint);
  }
  for (size_t i = 0; i < screen.elements.size(); ++i) {
    const Rect& r = layout.elements[i];
    batch.shape(r, Shape::RoundedRect, {0.16f, 0.18f, 0.24f, 0.95f}, 10 * s);
    const float px = std::min(12 * s, r.size.x / 8);
    batch.text(font, "Placeholder ad", px, {r.min, {r.size.x, r.size.y * 0.95f}},
               TextAlignment::TopCentre, label);
    batch.text(font, screen.elements[i].name, px * 0.85f, {r.min + Vector2{0, 6 * s}, r.size},
               TextAlignment::BottomCentre, faint);
  }
  // Past this point the card and the close button are set, since layoutAds fills both exactly when
  // there is a full-screen ad.
  if (!screen.fullScreen) return;
  const platform::FullScreenAd& ad = *screen.fullScreen;
  const bool video = ad.kind == platform::AdKind::RewardedVideo;
  // Comes after the banners and icons so that it dims them along with the scene.
  batch.shape({{0, 0}, size}, Shape::Rect, {0.02f, 0.03f, 0.05f, 0.88f});
  const Rect& card = *layout.card;
  batch.shape(card, Shape::RoundedRect,
              video ? Color{0.15f, 0.26f, 0.45f, 1} : Color{0.32f, 0.18f, 0.38f, 1}, 24 * s);
  batch.shape(centred(card.center() + Vector2{0, card.size.y * 0.12f}, {120 * s, 120 * s}),
              video ? Shape::Video : Shape::Star, {1, 1, 1, 0.85f});
  Rect title{{card.min.x, card.min.y + card.size.y * 0.62f}, {card.size.x, card.size.y * 0.3f}};
  batch.text(font, "Placeholder ad", 44 * s, title, TextAlignment::MiddleCentre, label);
  Rect sub{{card.min.x, card.min.y + card.size.y * 0.18f}, {card.size.x, card.size.y * 0.2f}};
  // Rounded up, so 4.2 seconds show as 5 and 0 appears only once the time has run out.
  const int left = static_cast<int>(std::ceil(ad.secondsLeft));
  std::string line = video ? "Rewarded video - reward in " + std::to_string(left) + " s"
                           : "Closes in " + std::to_string(left) + " s";
  batch.text(font, line, 24 * s, sub, TextAlignment::MiddleCentre, label);
  Rect name{{card.min.x, card.min.y + card.size.y * 0.08f}, {card.size.x, card.size.y * 0.1f}};
  batch.text(font, ad.name, 16 * s, name, TextAlignment::MiddleCentre, faint);
  if (video && videoSeconds > 0) {
    // With 12 of 30 seconds left the bar is 0.6 full. The clamp covers a remaining time above the
    // full length.
    float done = engine::math::clamp01(static_cast<float>(1 - ad.secondsLeft / videoSeconds));
    Rect bar{{card.min.x + card.size.x * 0.15f, card.min.y + card.size.y * 0.06f},
             {card.size.x * 0.7f, 10 * s}};
    batch.shape(bar, Shape::RoundedRect, {1, 1, 1, 0.25f}, 5 * s);
    // Same rectangle as the track, cut by the fill amount. The rounded outline therefore stays
    // that of the whole bar, and the growing end is straight.
    batch.shape(bar, Shape::RoundedRect, {0.98f, 0.76f, 0.18f, 1}, 5 * s,
                engine::FillMethod::Horizontal, done);
  }
  const Rect& close = *layout.closeButton;
  batch.shape(close, Shape::Circle, {0, 0, 0, 0.45f});
  batch.shape(centred(close.center(), close.size * 0.55f), Shape::Cross, label);
}

}  // namespace desktop
