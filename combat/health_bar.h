#pragma once
// How a health bar shows what is left: the fill, a colour running from green
// through amber to red, and the figure beside it, so the state reads without
// telling green from grey.

#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// Green above 60 %, amber above 30 %, red below; `fraction` is clamped.
engine::Color HealthColour(float fraction);

// Fills `fill` (if any) to hp / max, colours it, and writes hp into `figure`
// (if any). A max of 0 or less shows an empty bar; a negative hp reads 0.
void ShowHealth(engine::Image* fill, engine::Text* figure, int hp, float max);
