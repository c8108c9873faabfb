/*
 * Forwards the shared button click to the audio controller's instance.
 */
#include "services/button_click.h"

#include "framework/audio_controller.h"

namespace services {

void playClick() { Orvik::AudioController::Instance()->Click(); }

}  // namespace services
