#pragma once
// The on-screen picture of the engine's UI and of the simulated ads, as a
// list of shaded quads in screen pixels (origin bottom left). No OpenGL here:
// UiRenderer draws the list.

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/font.h"
#include "platform/render/rich_text_colours.h"
#include "platform/render/sprites.h"

namespace desktop {

struct UiVertex {
  float x, y;    // screen pixels
  float lx, ly;  // pixels from the quad's centre; atlas coordinates for glyphs
  float r, g, b, a;
  float shape, halfWidth, halfHeight, radius;
  float fillMethod, fillAmount, edgeScale, edgeValue;  // the last two: glyphs only
};

class UiBatch {
 public:
  void shape(const engine::Rect& rect, Shape shape, engine::Color color, float radius = 0,
             engine::FillMethod fill = engine::FillMethod::None, float amount = 1);
  // Returns the layout, for tests and for tapping links. Characters inside a
  // colour run take the run's colour.
  TextLayout text(const Font& font, std::string_view text, float pixelSize, const engine::Rect& box,
                  engine::TextAlignment alignment, engine::Color color,
                  const std::vector<ColourRun>& colours = {});
  void clear() { vertices.clear(); }
  std::vector<UiVertex> vertices;
};

// Where the parts of the ads on screen go.
struct AdLayout {
  std::optional<engine::Rect> card;         // a full-screen ad's card
  std::optional<engine::Rect> closeButton;  // on the card
  std::vector<engine::Rect> banners;        // in the order of AdScreen::banners
  std::vector<engine::Rect> elements;       // icons and native ads
};
AdLayout layoutAds(const platform::AdScreen& screen, engine::Vector2 screenSize);

// The character of a label's shown text under a screen point, laid out as the
// label is drawn in `rect` at the canvas's `scale`; none when the point is
// beside every character.
std::optional<size_t> characterAt(const Font& font, const engine::Text& text,
                                  const engine::Rect& rect, float scale, engine::Vector2 point);

// Hands a tap to the top-most label with links under the point
// (engine::Text::tapCharacter); returns whether one took it.
bool tapTextLink(const engine::Engine& engine, const Font& font, engine::Vector2 screenSize,
                 engine::Vector2 point);

// The keyboard focus's frame around a button's screen rectangle.
void paintFocus(const engine::Rect& button, UiBatch& batch);

class UiPainter {
 public:
  // Every root canvas's hierarchy, back to front, through the engine's UI
  // draw list; then the on-screen controls' live parts (a held joystick).
  void paintUi(const engine::Engine& engine, const Font& font, engine::Vector2 screenSize,
               UiBatch& batch);
  // The ads on top of everything; `videoSeconds` is the full length of a
  // rewarded video, for its progress bar.
  void paintAds(const platform::AdScreen& screen, const Font& font, engine::Vector2 screenSize,
                double videoSeconds, UiBatch& batch) const;
};

}  // namespace desktop
