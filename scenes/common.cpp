/*
 * Builds the pieces the scene builders share: sound, camera, video offer, modal panels and sea.
 * Each function creates its scene objects, adds their components and links them through the
 * components' public fields, and most hand back a pointer for the caller to wire further. No state
 * is kept here; the objects belong to the engine's scene.
 */
#include "scenes/common.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/modal.h"
#include "framework/audio_controller.h"
#include "services/watch_video_ad_handler.h"

namespace scenes {

// Both sources hang under the controller's object, which reaches them through its two fields. They
// are created whatever `music` says; the flag just decides whether the music starts when its
// source is enabled.
void addSound(engine::Engine& engine, bool music) {
  engine::SceneObject* holder = engine.createObject("AudioController");
  auto* controller = holder->addComponent<Orvik::AudioController>();

  engine::SceneObject* musicObject = engine.createObject("Music", &holder->transform());
  auto* musicSource = musicObject->addComponent<engine::AudioSource>();
  musicSource->clip = engine::AudioClip::make("music", 16.0f);
  musicSource->loop = true;
  musicSource->setVolume(0.5f);
  musicSource->playOnEnable = music;
  controller->BackGroundMusic = musicSource;

  engine::SceneObject* clickObject = engine.createObject("Click", &holder->transform());
  auto* click = clickObject->addComponent<engine::AudioSource>();
  click->clip = engine::AudioClip::make("click", 0.08f);
  controller->clickAudio = click;
}

engine::SceneObject* addCamera(engine::Engine& engine, engine::Vector3 position,
                               engine::Vector3 target) {
  engine::SceneObject* o = engine.createObject("Main Camera");
  o->setTag("MainCamera");
  o->addComponent<engine::Camera>();
  o->addComponent<engine::AudioListener>();
  o->transform().setPosition(position);
  // Must follow setPosition, since the direction to the target depends on where the camera stands.
  o->transform().lookAt(target);
  return o;
}

Orvik::WatchVideoAdHandler* addVideoPanel(UiKit& ui, engine::SceneObject* canvas) {
  // Over the whole screen, so that nothing under the offer takes a tap; the
  // texts and buttons sit on the box in its middle.
  engine::SceneObject* panel = ui.fullPanel(canvas, "VideoPanel");
  ui.panel(panel, "Box", Place::centre({0, 0}, {640, 340}));
  auto* handler = panel->addComponent<Orvik::WatchVideoAdHandler>();
  // The handler is held as a Ref and tested before use, because the callback may outlive the
  // component. Going back counts as declining the offer.
  modal(panel)->onBack().add([handler = engine::Ref<Orvik::WatchVideoAdHandler>(handler)] {
    if (handler) handler->Decline();
  });
  handler->TitleText =
      ui.label(panel, "Title", "", Place::at({0.5f, 1}, {0, -45}, {600, 60}), 40, palette::kAccent);
  handler->RewardforText = ui.label(panel, "Message", "", Place::centre({0, 20}, {600, 80}), 26);
  // The two buttons are 250 wide with centres at -140 and 140, so they span -265 to -15 and 15 to
  // 265, inside the box's 320 to each side.
  handler->WatchVideo = ui.button(panel, "WatchVideo", "WATCH VIDEO",
                                  Place::centre({-140, -100}, {250, 76}), palette::kGood);
  handler->Cancel = ui.button(panel, "Cancel", "NO THANKS", Place::centre({140, -100}, {250, 76}),
                              palette::kButtonQuiet);
  // Hidden once everything is linked; the returned handler is the caller's way to the offer.
  panel->setActive(false);
  return handler;
}

// Adds a component on every call, so a panel should be passed once; addVideoPanel has already done
// it for its own.
engine::Modal* modal(engine::SceneObject* panel) { return panel->addComponent<engine::Modal>(); }

void addWater(engine::Engine& engine) {
  auto* water = engine.createObject("Water")->addComponent<engine::MeshRenderer>();
  water->mesh = engine::MeshKind::Water;
  water->color = {0.05f, 0.25f, 0.4f, 1};
  water->size = {0, 0, 0};
}

}  // namespace scenes
