/*
 * Builds inactive models of shots, effects, props and enemies under one holder, then copies them
 * into levels or lets player ships refer to them. The first call that needs the set creates it,
 * and later calls on the same engine reuse it. Order matters while building: effects come before
 * the shots that name them, and shots before the enemy turrets that fire them. Enemy figures come
 * from loaded content, while those of projectiles and of the player's weapons stand in the code.
 * Level copies are adjusted while still inactive and activated last, so their components wake with
 * final settings.
 */
#include "combat/templates.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "combat/automatic_weapons.h"
#include "combat/enemy_sight.h"
#include "combat/health_bar.h"
#include "combat/level_props.h"
#include "combat/object_pool.h"
#include "combat/projectiles.h"
#include "combat/ship_controller.h"
#include "combat/weapon_launcher.h"
#include "combat/weapon_pack_controller.h"
#include "combat/world_bar.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

using engine::Color;
using engine::MeshKind;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace combat {

// ---------------------------------------------------------------- enemies.json

int32_t scaledHp(const EnemyKind& kind, float strength) {
  // Halves round away from zero, and the floor of 1 keeps a weak level from giving an enemy no hit
  // points: 50 at strength 1.25 is 62.5 and becomes 63, while 3 at 0.1 is 0.3, rounds to 0 and is
  // raised to 1.
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(kind.hp * strength)));
}

// Loaded at the first call and kept until the program ends, so content files changed later are not
// picked up. If the load throws, the static stays unset and the next call tries again.
const EnemyContent& enemyContent() {
  static const EnemyContent content = loadEnemies(content::contentDirectory());
  return content;
}

// ---------------------------------------------------------------- building blocks

namespace {

constexpr float kTurretHeight = 0.8f;
constexpr float kBarrelHeight = 0.4f;  // above the turret's origin

// Position and yaw are relative to the parent. A child made below an inactive template sleeps with
// it, so only the template's root has to be switched off and on.
SceneObject* child(engine::Engine& e, const std::string& name, SceneObject& parent,
                   Vector3 localPosition = {}, float yaw = 0) {
  SceneObject* o = e.createObject(name, &parent.transform());
  o->transform().setLocalPosition(localPosition);
  if (yaw != 0) o->transform().setLocalEulerAngles({0, yaw, 0});
  return o;
}

engine::MeshRenderer* mesh(SceneObject& o, MeshKind kind, Vector3 size, Color color,
                           Vector3 offset = {}) {
  auto* m = o.addComponent<engine::MeshRenderer>();
  m->mesh = kind;
  m->size = size;
  m->color = color;
  m->offset = offset;
  return m;
}

// A template: built inactive, so nothing of it comes to life until copied.
SceneObject* templateObject(engine::Engine& e, const std::string& name, SceneObject& holder) {
  SceneObject* o = e.createObject(name, &holder.transform());
  // Comes before the callers add components. An `Explosion` pushes as soon as it is enabled, so on
  // an active template it would go off at the holder's place while being built.
  o->setActive(false);
  return o;
}

engine::AudioClipPtr clip(const std::string& name, float seconds) {
  return engine::AudioClip::make(name, seconds);
}

engine::ParticleEffect* particles(SceneObject& o, engine::ParticleKind kind, float size,
                                  float duration, Color color) {
  auto* p = o.addComponent<engine::ParticleEffect>();
  p->kind = kind;
  p->size = size;
  p->duration = duration;
  p->color = color;
  return p;
}

// Templates that keep the default 0 have their time set elsewhere, such as a bullet by its mover's
// `Lifetime` or debris by `LifeTimeObject`. Effects and rays that end by the clock pass their
// seconds here.
ObjectPool* pooledFor(SceneObject& o, float lifeTime = 0) {
  auto* pool = o.addComponent<ObjectPool>();
  pool->LifeTime = lifeTime;
  return pool;
}

// Filled by position at the calls, so the field order matters: {0.3f, 90, 2, 12, ...} means radius
// 0.3, speed 90, two seconds of flight and 12 damage. Swapping the two integers would still
// compile.
struct BulletLook {
  float radius;
  float speed;
  int32_t lifetime;
  int32_t damage;
  Color color;
};

SceneObject* bulletTemplate(engine::Engine& e, SceneObject& holder, const std::string& name,
                            const BulletLook& look, SceneObject* hitEffect) {
  SceneObject* b = templateObject(e, name, holder);
  b->setTag("Projectile");
  b->setLayer(kProjectileLayer);
  auto* body = b->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  body->setMass(0.05f);
  auto* sphere = b->addComponent<engine::SphereCollider>();
  sphere->setRadius(look.radius);
  // A trigger reports the contact without a physical response, so the shot does not shove its
  // victim; `Damage` takes the hit in `onTriggerBegin`.
  sphere->setIsTrigger(true);
  auto* m = mesh(*b, MeshKind::Bullet, {look.radius, look.radius, 1.6f}, look.color);
  m->unlit = true;
  auto* mover = b->addComponent<MoverBullet>();
  // With both speeds equal the bullet starts at full speed. Together with the gravity switched off
  // above, this lets `MoverBullet` leave the physics step, which matters when many bullets are in
  // flight.
  mover->Speed = mover->SpeedMax = look.speed;
  mover->Lifetime = look.lifetime;
  auto* damage = b->addComponent<Damage>();
  damage->DamageBase::Damage = look.damage;
  damage->Effect = hitEffect;
  pooledFor(*b);
  return b;
}

// `duration` is the particles' own time and `poolLife` the object's. Where a pool life is given it
// is the longer one, so the object is not taken back in mid effect: the wreck stays 5 seconds
// because its smoke child runs that long, although its fireball lasts 2.
SceneObject* effectTemplate(engine::Engine& e, SceneObject& holder, const std::string& name,
                            engine::ParticleKind kind, float size, float duration, Color color,
                            float poolLife) {
  SceneObject* fx = templateObject(e, name, holder);
  fx->setLayer(kProjectileLayer);
  particles(*fx, kind, size, duration, color);
  pooledFor(*fx, poolLife);
  return fx;
}

struct BarPlace {
  Vector2 anchor;
  Vector2 pivot{0.5f, 0.5f};
  Vector2 position;
  Vector2 size;
};

// A UI bar: a dark back with a coloured fill; returns the fill.
engine::Image* bar(engine::Engine& e, SceneObject& parent, const std::string& name,
                   const BarPlace& place, Color fillColor) {
  SceneObject* back = child(e, name, parent);
  auto* rect = back->addComponent<engine::UiRect>();
  rect->anchorMin = rect->anchorMax = place.anchor;
  rect->pivot = place.pivot;
  rect->anchoredPosition = place.position;
  rect->size = place.size;
  auto* backImage = back->addComponent<engine::Image>();
  backImage->color = {0.05f, 0.05f, 0.08f, 0.75f};
  // Bars only show something; taking no raycasts, they leave pointer input to whatever lies behind
  // them.
  backImage->raycastTarget = false;
  SceneObject* fill = child(e, "Fill", *back);
  auto* fillRect = fill->addComponent<engine::UiRect>();
  fillRect->anchorMin = {0, 0};
  fillRect->anchorMax = {1, 1};
  // The anchors stretch the fill over the whole back, so this size is a difference, not a length:
  // a back of 320 by 22 gives a fill of 316 by 18 and leaves a dark rim.
  fillRect->size = {-4, -4};
  auto* image = fill->addComponent<engine::Image>();
  image->color = fillColor;
  image->fillMethod = engine::FillMethod::Horizontal;
  image->raycastTarget = false;
  return image;
}

// The hit points as a figure just right of a bar made by `bar`.
engine::Text* barFigure(engine::Engine& e, engine::Image& fill, int fontSize) {
  // `fill` must be an image returned by `bar`, because its parent is taken to be the back. The
  // figure hangs from the back, not from the fill, so that it stays outside the part that shows
  // the level.
  SceneObject* back = &fill.transform().parent()->object();
  SceneObject* label = child(e, "Figure", *back);
  auto* rect = label->addComponent<engine::UiRect>();
  rect->anchorMin = rect->anchorMax = {1, 0.5f};
  rect->pivot = {0, 0.5f};
  // The label's left edge is pinned to the middle of the back's right edge, with a gap of 6.
  rect->anchoredPosition = {6, 0};
  // The box grows with the font: size 12 gives 48 by 18, size 20 gives 80 by 26.
  rect->size = {static_cast<float>(fontSize) * 4, static_cast<float>(fontSize) + 6};
  auto* text = label->addComponent<engine::Text>();
  text->fontSize = fontSize;
  text->color = engine::Color::white();
  text->alignment = engine::TextAlignment::MiddleLeft;
  return text;
}

// The pointers and the sound are optional: without `shell` no eject points are made, and without
// `sound` the launcher's list stays empty. `missiles` changes only the look and spacing of the
// barrels, while `seeker` makes the shots seek and shows the HUD, so a missile turret needs both.
struct TurretSetup {
  std::string name;
  Vector3 position;
  float yaw = 0;
  SceneObject* projectile = nullptr;
  float fireRate = 0.1f;
  int32_t ammo = 10;
  float reload = 1;
  int32_t barrels = 2;
  bool missiles = false;
  bool seeker = false;
  SceneObject* muzzle = nullptr;
  SceneObject* shell = nullptr;
  engine::AudioClipPtr sound;
  Color color{0.45f, 0.47f, 0.5f, 1};
};

// A turret on `hull`: a mount at its rest heading, the turning turret with
// the shooter and launcher, an elevating gun group and level muzzle points,
// so shots fly flat toward the target's bearing.
AutomaticShooter* turret(engine::Engine& e, SceneObject& hull, const TurretSetup& s) {
  SceneObject* mount = child(e, s.name, hull, s.position, s.yaw);
  SceneObject* body = child(e, "Turret", *mount);
  mesh(*body, MeshKind::Turret, {1.8f, kTurretHeight, 2.2f}, s.color, {0, kTurretHeight / 2, 0});
  auto* shooter = body->addComponent<AutomaticShooter>();
  shooter->isRotate = true;
  auto* launcher = body->addComponent<WeaponLauncher>();
  auto* audio = body->addComponent<engine::AudioSource>();
  audio->setSpatialBlend(1);

  SceneObject* guns = child(e, "Guns", *body, {0, kBarrelHeight, 0.6f});
  // The shooter gets the gun group, not a muzzle, as its shooting point. The barrels below it are
  // what is seen to move; the muzzles belong to the turret body.
  shooter->shootingPoint = &guns->transform();
  const float spacing = s.missiles ? 0.5f : 0.35f;
  for (int32_t i = 0; i < s.barrels; ++i) {
    // Centres the row on the turret: two barrels at spacing 0.35 stand at -0.175 and 0.175, three
    // at -0.35, 0 and 0.35, and a single one at 0.
    const float x = (static_cast<float>(i) - (static_cast<float>(s.barrels) - 1) / 2) * spacing;
    SceneObject* barrel = child(e, "Barrel" + std::to_string(i), *guns, {x, 0, 0});
    mesh(*barrel, s.missiles ? MeshKind::Cylinder : MeshKind::Barrel,
         s.missiles ? Vector3{0.4f, 0.4f, 1.6f} : Vector3{0.22f, 0.22f, 2.0f}, s.color,
         {0, 0, 1.0f});
    // A child of the turret body, so elevating the guns does not tilt the shot. Its distance of
    // 2.7 lies just past the barrel tip at 0.6 + 1.0 + half of 2.0 = 2.6.
    SceneObject* muzzle = child(e, "Muzzle" + std::to_string(i), *body, {x, kBarrelHeight, 2.7f});
    launcher->MissileOuter.emplace_back(&muzzle->transform());
    if (s.shell) {
      // Cases leave sideways, away from the row: barrels left of the middle eject to the left, the
      // others to the right, including a single barrel at x = 0.
      SceneObject* eject = child(e, "Eject" + std::to_string(i), *body,
                                 {x < 0 ? -1.0f : 1.0f, kBarrelHeight, 0}, x < 0 ? -90.0f : 90.0f);
      launcher->ShellOuter.emplace_back(&eject->transform());
    }
  }

  launcher->OnActive = true;  // reloads run only while active
  launcher->Missile = s.projectile;
  launcher->FireRate = s.fireRate;
  // The launcher starts with a full magazine; setting `Ammo` alone would leave the size it reloads
  // to at another value.
  launcher->Ammo = launcher->AmmoMax = s.ammo;
  launcher->ReloadTime = s.reload;
  launcher->Muzzle = s.muzzle;
  launcher->MuzzleLifeTime = 0.25f;
  launcher->Shell = s.shell;
  launcher->ShellLifeTime = 2;
  launcher->ShellOutForce = 2;
  if (s.sound) launcher->SoundGun.push_back(s.sound);
  launcher->Seeker = s.seeker;
  launcher->ShowHUD = s.seeker;
  launcher->TargetLockOnTexture = {"hud_lockon", {48, 48}};
  launcher->TargetLockedTexture = {"hud_locked", {56, 56}};
  return shooter;
}

Color enemyGrey(EnemyType type) {
  switch (type) {
    case EnemyType::Cannons:
    case EnemyType::Tank:
      return {0.42f, 0.44f, 0.34f, 1};
    case EnemyType::OilTankers:
      return {0.5f, 0.24f, 0.18f, 1};
    default:
      return {0.36f, 0.38f, 0.42f, 1};
  }
}

// Declared ahead because `combatTemplatesFrom` calls it before its body appears. The body stands
// in a later unnamed namespace, which within one source file is the same namespace as this one.
void buildTemplates(engine::Engine& e, CombatTemplates& t, SceneObject& holder,
                    const EnemyContent& content);

// A name other than "heavy" or "ray", a misspelt one included, falls back to the ordinary bullet.
// The shots must already be in `t`; before that the references give null.
SceneObject* enemyProjectile(const CombatTemplates& t, const WeaponStats& w) {
  if (w.projectile == "heavy") return t.enemyShell.get();
  if (w.projectile == "ray") return t.enemyRay.get();
  return t.enemyBullet.get();
}

// A trigger projectile on the projectile layer with a rigid body, as the
// launchers' shots are.
SceneObject* shotTemplate(engine::Engine& e, SceneObject& holder, const std::string& name,
                          float radius) {
  SceneObject* shot = templateObject(e, name, holder);
  shot->setTag("Projectile");
  shot->setLayer(kProjectileLayer);
  auto* body = shot->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  body->setMass(0.2f);
  auto* sphere = shot->addComponent<engine::SphereCollider>();
  sphere->setRadius(radius);
  sphere->setIsTrigger(true);
  return shot;
}

// A hit-scan shot: its ray, drawn as a bright band, lives `life` seconds.
SceneObject* rayTemplate(engine::Engine& e, SceneObject& holder, const std::string& name,
                         int32_t range, int32_t damage, float width, Color color,
                         SceneObject* impact) {
  // Unlike the moving shots, a ray has no body, collider or "Projectile" tag: `RayShoot` finds its
  // victim by casting, so nothing here has to touch anything.
  SceneObject* ray = templateObject(e, name, holder);
  ray->setLayer(kProjectileLayer);
  auto* line = ray->addComponent<engine::LineRenderer>();
  line->startWidth = width;
  line->endWidth = width * 0.6f;
  line->startColor = color;
  line->endColor = {color.r, color.g, color.b, 0.6f};
  auto* shot = ray->addComponent<RayShoot>();
  shot->Range = range;
  shot->DamageBase::Damage = damage;
  shot->Explosion = impact;
  shot->LifeTime = 0.35f;
  shot->Trail = line;
  // Kept equal to the shot's own `LifeTime`, so the pool takes the ray back at the moment its
  // drawn line is over. Change both together.
  pooledFor(*ray, 0.35f);
  return ray;
}

// Reads `debris`, `explosion` and `hitSpark` from `t`, so these must be built first. The
// references are copied here, and one copied while empty would stay empty.
void buildPackTemplates(engine::Engine& e, CombatTemplates& t, SceneObject& holder) {
  using engine::ParticleKind;
  // A torpedo strike: a column of water, a push and pieces of hull flying.
  SceneObject* blast = effectTemplate(e, holder, "TorpedoBlast", ParticleKind::Splash, 14, 1.6f,
                                      {0.85f, 0.92f, 1, 1}, 3);
  // The fire is a child of the splash, so both appear and return to the pool as one object.
  particles(*child(e, "Fire", *blast), ParticleKind::Explosion, 9, 1.1f, {1, 0.5f, 0.15f, 1});
  auto* push = blast->addComponent<Explosion>();
  push->Force = 900;
  push->Radius = 10;
  push->Sounds = {clip("torpedo_explosion", 2)};
  auto* pieces = blast->addComponent<ExplosionObject>();
  pieces->Prefab = t.debris;
  pieces->Num = 5;
  pieces->Scale = 1;
  pieces->Force = {200, 400, 200};
  pieces->LifeTimeObject = 2.5f;
  t.torpedoBlast = blast;

  SceneObject* torpedo = shotTemplate(e, holder, "Torpedo", 0.6f);
  mesh(*torpedo, MeshKind::Missile, {0.5f, 0.5f, 2.6f}, {0.2f, 0.22f, 0.25f, 1});
  auto* wake = torpedo->addComponent<engine::TrailRenderer>();
  wake->time = 1.5f;
  wake->startWidth = 1.2f;
  wake->startColor = {0.9f, 0.95f, 1, 0.7f};
  auto* run = torpedo->addComponent<MoverBullet>();
  // From 30 to 55 at 20 per second takes 1.25 seconds and about 53 units; the remaining 4.75
  // seconds at full speed add about 261, so a torpedo that meets nothing runs some 314 units.
  run->Speed = 30;
  run->SpeedMax = 55;
  run->SpeedMult = 20;
  run->Lifetime = 6;
  auto* warhead = torpedo->addComponent<Damage>();
  warhead->DamageBase::Damage = 110;
  warhead->Explosive = true;
  // Damage reaches 6 units, while the blast named below pushes bodies within 10. Vessels in
  // between are rocked but not hurt.
  warhead->ExplosionRadius = 6;
  warhead->Effect = blast;
  pooledFor(*torpedo);
  t.torpedo = torpedo;

  SceneObject* rocket = shotTemplate(e, holder, "Rocket", 0.35f);
  mesh(*rocket, MeshKind::Missile, {0.25f, 0.25f, 1.3f}, {0.9f, 0.3f, 0.2f, 1});
  auto* smoke = rocket->addComponent<engine::TrailRenderer>();
  smoke->time = 0.6f;
  smoke->startWidth = 0.45f;
  auto* seeker = rocket->addComponent<MoverMissile>();
  // Full speed comes after one second and 80 units; with 2.5 seconds at 110 after that, the rocket
  // flies about 355 units, well past its lock distance of 180.
  seeker->Speed = 50;
  seeker->SpeedMax = 110;
  seeker->SpeedMult = 60;
  seeker->Noise = {2, 2, 2};
  seeker->Damping = 4;
  // The cosine 0.6 is about 53 degrees, so only targets within that angle of the nose can be
  // locked. The search repeats after 5 frames, twice as often as the player missile's 10.
  seeker->TargetLockDirection = 0.6f;
  seeker->DistanceLock = 180;
  seeker->DurationLock = 5;
  seeker->Seeker = true;
  seeker->LifeTime = 3.5f;
  auto* charge = rocket->addComponent<Damage>();
  charge->DamageBase::Damage = 35;
  charge->Explosive = true;
  charge->ExplosionRadius = 5;
  charge->Effect = t.explosion;
  pooledFor(*rocket);
  t.rocket = rocket;

  SceneObject* impact = effectTemplate(e, holder, "RailImpact", ParticleKind::Sparks, 4, 0.5f,
                                       {0.5f, 0.95f, 1, 1}, 1);
  // This component only pushes; the 80 damage belongs to the rail shot itself and reaches what the
  // ray hits, not everything near the impact.
  auto* knock = impact->addComponent<Explosion>();
  knock->Force = 300;
  knock->Radius = 5;
  knock->Sounds = {clip("rail_impact", 0.5f)};
  t.railImpact = impact;
  t.railShot = rayTemplate(e, holder, "RailShot", 240, 80, 0.7f, {0.45f, 0.95f, 1, 1}, impact);
  t.enemyRay =
      rayTemplate(e, holder, "EnemyRay", 130, 18, 0.5f, {1, 0.35f, 0.25f, 1}, t.hitSpark.get());
  // The link's range equals the chain's `Distance` of 150 set below. A shorter ray would fall
  // short of the farthest target the chain may pick.
  t.arcLink =
      rayTemplate(e, holder, "ArcLink", 150, 30, 0.45f, {0.75f, 0.5f, 1, 1}, t.hitSpark.get());

  SceneObject* arc = templateObject(e, "ArcSource", holder);
  arc->setLayer(kProjectileLayer);
  particles(*arc, ParticleKind::Sparks, 3, 0.3f, {0.75f, 0.5f, 1, 1});
  auto* chain = arc->addComponent<ChainDamage>();
  chain->ChainObject = t.arcLink;
  chain->NumberChain = 2;
  chain->Distance = 150;
  // The cosine 0.35 allows targets up to about 70 degrees off the forward on either side, a wider
  // cone than the rocket's.
  chain->Direction = 0.35f;
  pooledFor(*arc, 0.3f);
  t.arcSource = arc;
}

// Vessels that only sail the level's path: no collider, no receiver.
void buildPropTemplates(engine::Engine& e, CombatTemplates& t, SceneObject& holder) {
  SceneObject* wreck = templateObject(e, "DriftingWreck", holder);
  SceneObject* hulk = child(e, "Hull", *wreck);
  hulk->transform().setLocalEulerAngles({6, 0, 14});  // listing, low in the water
  mesh(*hulk, MeshKind::ShipHull, {5, 2.2f, 16}, {0.16f, 0.14f, 0.13f, 1}, {0, -0.3f, 0});
  // Both effects of the wreck loop because it drifts through the whole level; played once, the
  // smoke would end after 4 seconds.
  particles(*child(e, "Smoke", *wreck, {0, 2, -2}), engine::ParticleKind::Smoke, 9, 4,
            {0.12f, 0.12f, 0.12f, 0.7f})
      ->loop = true;
  particles(*child(e, "Fire", *wreck, {0, 1, -2}), engine::ParticleKind::Fire, 3, 1.2f,
            {1, 0.45f, 0.1f, 1})
      ->loop = true;
  // The key is the text a level placement gives as its `kind`. `buildLevelProps` passes over kinds
  // it does not find, so a renamed key makes those vessels vanish without an error.
  t.props["wreck"] = wreck;

  SceneObject* barge = templateObject(e, "CargoBarge", holder);
  mesh(*barge, MeshKind::ShipHull, {6, 2, 20}, {0.32f, 0.26f, 0.2f, 1}, {0, 0.2f, 0});
  const Color crates[] = {{0.7f, 0.3f, 0.2f, 1}, {0.25f, 0.45f, 0.6f, 1}, {0.75f, 0.6f, 0.2f, 1}};
  // The count must match the colours above, one per stack; the stacks stand at z = -5, 0 and 5.
  for (int i = 0; i < 3; ++i)
    mesh(*child(e, "Crates" + std::to_string(i), *barge, {0, 2, -5.0f + 5.0f * i}), MeshKind::Box,
         {4, 2, 4}, crates[i]);
  t.props["barge"] = barge;

  SceneObject* patrol = templateObject(e, "PatrolBoat", holder);
  mesh(*patrol, MeshKind::ShipHull, {3, 2, 9}, {0.5f, 0.52f, 0.5f, 1}, {0, 0.3f, 0});
  mesh(*child(e, "Mast", *patrol, {0, 1.5f, -1}), MeshKind::Mast, {0.3f, 5, 0.3f},
       {0.3f, 0.3f, 0.32f, 1});
  auto* lamp = mesh(*child(e, "Lamp", *patrol, {0, 6.5f, -1}), MeshKind::Sphere, {0.6f, 0.6f, 0.6f},
                    {1, 0.9f, 0.5f, 1});
  lamp->unlit = true;
  t.props["patrol"] = patrol;
}

}  // namespace

// ---------------------------------------------------------------- scene parts

SceneObject* buildWeaponSystem(engine::Engine& e) {
  // Makes a new system at each call without looking for one; `combatTemplatesFrom` checks for a
  // pool manager before calling it, so a scene that built its own keeps it.
  SceneObject* system = e.createObject("WeaponSystem");
  system->addComponent<ObjectPoolManager>();
  system->addComponent<WeaponSystemManager>();
  return system;
}

static CombatTemplates& combatTemplatesFrom(engine::Engine& e, const EnemyContent& content) {
  // Once a set exists, `content` is ignored: hulls, turrets and masses stay those of the content
  // that came first. Another content needs a new set, or its changes show only where level code
  // reads it directly.
  if (auto* existing = e.findObjectOfType<CombatTemplates>()) return *existing;
  if (!e.findObjectOfType<ObjectPoolManager>()) buildWeaponSystem(e);
  // Projectiles never act on one another (a hit skips a partner with its own
  // tag), so they need not pair at all: a dense volley would make many pairs,
  // each one checked every substep.
  engine::physicsWorld(e).ignoreLayerCollision(kProjectileLayer, kProjectileLayer);
  // Shots fly through checkpoints without a contact, so a checkpoint neither stops a bullet nor is
  // set off by one.
  engine::physicsWorld(e).ignoreLayerCollision(kProjectileLayer, kCheckpointLayer);
  SceneObject* holder = e.createObject("CombatTemplates");
  // The component doubles as the marker that the search above finds, which is how later calls know
  // that the set is built.
  auto* t = holder->addComponent<CombatTemplates>();
  buildTemplates(e, *t, *holder, content);
  return *t;
}

CombatTemplates& combatTemplates(engine::Engine& e) {
  return combatTemplatesFrom(e, enemyContent());
}

namespace {

void buildTemplates(engine::Engine& e, CombatTemplates& t, SceneObject& holder,
                    const EnemyContent& content) {
  using engine::ParticleKind;
  t.hitSpark = effectTemplate(e, holder, "HitSpark", ParticleKind::Sparks, 1.5f, 0.4f,
                              {1, 0.8f, 0.4f, 1}, 0);
  t.muzzleFlash = effectTemplate(e, holder, "MuzzleFlash", ParticleKind::MuzzleFlash, 1.4f, 0.15f,
                                 {1, 0.85f, 0.5f, 1}, 0);

  SceneObject* blast = effectTemplate(e, holder, "Explosion", ParticleKind::Explosion, 8, 1.2f,
                                      {1, 0.55f, 0.2f, 1}, 2);
  auto* push = blast->addComponent<Explosion>();
  push->Force = 400;
  push->Radius = 8;
  push->Sounds = {clip("explosion", 1.5f)};
  t.explosion = blast;

  SceneObject* debris = templateObject(e, "Debris", holder);
  debris->setLayer(kProjectileLayer);
  mesh(*debris, MeshKind::Rock, {0.8f, 0.6f, 0.9f}, {0.2f, 0.2f, 0.22f, 1});
  // Debris and shell cases get a body but no collider, and gravity is not switched off as it is
  // for the shots: they are thrown, then fall through everything.
  debris->addComponent<engine::Rigidbody>()->setMass(1);
  pooledFor(*debris);
  t.debris = debris;

  SceneObject* wreck =
      effectTemplate(e, holder, "Wreck", ParticleKind::Explosion, 16, 2, {1, 0.5f, 0.15f, 1}, 5);
  SceneObject* smoke = child(e, "Smoke", *wreck);
  particles(*smoke, ParticleKind::Smoke, 12, 5, {0.15f, 0.15f, 0.15f, 0.8f});
  auto* pieces = wreck->addComponent<ExplosionObject>();
  pieces->Prefab = debris;
  pieces->Num = 6;
  pieces->Scale = 1;
  pieces->Force = {150, 300, 150};
  pieces->LifeTimeObject = 3;
  pieces->Sounds = {clip("explosion_big", 2.5f)};
  t.wreck = wreck;

  SceneObject* shell = templateObject(e, "ShellCase", holder);
  shell->setLayer(kProjectileLayer);
  mesh(*shell, MeshKind::Cylinder, {0.12f, 0.3f, 0.12f}, {0.85f, 0.65f, 0.25f, 1});
  shell->addComponent<engine::Rigidbody>()->setMass(0.05f);
  pooledFor(*shell);
  t.shellCase = shell;

  // Reach is speed times lifetime: 90 * 2 = 180 units for the player's bullet, 70 * 2 = 140 for
  // the enemy's and 60 * 3 = 180 for the heavy shell. Weapon ranges beyond these would open fire
  // on targets the shots cannot reach.
  t.playerBullet = bulletTemplate(e, holder, "PlayerBullet", {0.3f, 90, 2, 12, {1, 0.9f, 0.4f, 1}},
                                  t.hitSpark.get());
  t.enemyBullet = bulletTemplate(e, holder, "EnemyBullet", {0.3f, 70, 2, 4, {1, 0.35f, 0.25f, 1}},
                                 t.hitSpark.get());
  t.enemyShell = bulletTemplate(e, holder, "EnemyShell", {0.4f, 60, 3, 12, {1, 0.55f, 0.2f, 1}},
                                t.hitSpark.get());

  SceneObject* missile = templateObject(e, "PlayerMissile", holder);
  missile->setTag("Projectile");
  missile->setLayer(kProjectileLayer);
  auto* body = missile->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  body->setMass(0.2f);
  auto* sphere = missile->addComponent<engine::SphereCollider>();
  sphere->setRadius(0.4f);
  sphere->setIsTrigger(true);
  mesh(*missile, MeshKind::Missile, {0.35f, 0.35f, 1.8f}, {0.85f, 0.85f, 0.8f, 1});
  auto* trail = missile->addComponent<engine::TrailRenderer>();
  trail->time = 0.8f;
  trail->startWidth = 0.6f;
  auto* mover = missile->addComponent<MoverMissile>();
  // The missile gains 35 at 25 per second, so it is at full speed after 1.4 seconds and about 108
  // units; the other 2.6 seconds at 95 bring the flight to about 355.
  mover->Speed = 60;
  mover->SpeedMax = 95;
  mover->SpeedMult = 25;
  mover->Noise = {1.5f, 1.5f, 1.5f};
  mover->DistanceLock = 150;
  mover->DurationLock = 10;
  mover->Seeker = true;
  mover->LifeTime = 4;
  auto* warhead = missile->addComponent<Damage>();
  warhead->DamageBase::Damage = 45;
  warhead->Explosive = true;
  warhead->ExplosionRadius = 6;
  warhead->Effect = blast;
  pooledFor(*missile);
  t.playerMissile = missile;

  // Has to come before the enemies, since it makes `enemyRay`, which a turret with a "ray" weapon
  // picks up below.
  buildPackTemplates(e, t, holder);
  buildPropTemplates(e, t, holder);

  // Enemies, one per kind.
  const auto gunSound = clip("gun_enemy", 0.4f);
  const auto hitSound = clip("hit_metal", 0.3f);
  // The enum value is the index into both `content.kinds` and `t.enemies`, so the types must run
  // from 0 without gaps and the content must keep the same order.
  for (size_t i = 0; i < static_cast<size_t>(kEnemyTypeCount); ++i) {
    const auto type = static_cast<EnemyType>(i);
    const EnemyKind& kind = content.kinds[i];
    SceneObject* enemy = templateObject(e, std::string(enemyTypeName(static_cast<EnemyType>(i))), holder);
    enemy->setTag("Enemy");
    const bool onLand = type == EnemyType::Cannons || type == EnemyType::Tank;
    auto* rb = enemy->addComponent<engine::Rigidbody>();
    rb->setMass(kind.mass);
    rb->setDrag(1);
    rb->setAngularDrag(2);
    // Those whose death switches the body to the simulation wait kinematic.
    const bool kinematic = onLand || type == EnemyType::OilTankers;
    rb->setKinematic(kinematic);
    // Gravity is set in advance for the kinematic ones and does nothing until their body is handed
    // to the simulation, when the wreck falls or sinks. The other ships float because they have
    // none.
    rb->setUseGravity(kinematic);
    auto* hullBox = enemy->addComponent<engine::BoxCollider>();
    hullBox->setSize(kind.hull);
    // Puts the bottom of the box one unit below the origin whatever the height: a hull 6 high is
    // centred at 2 and spans -1 to 5.
    hullBox->setCenter({0, kind.hull.y / 2 - 1, 0});

    const Color grey = enemyGrey(type);
    SceneObject* look = child(e, "Hull", *enemy);
    switch (type) {
      case EnemyType::Cannons:
        // One less than the hull's height and raised by half of that, so the drawn gun base ends
        // level with the top of the collider: both at 5 for a height of 6.
        mesh(*look, MeshKind::Cylinder, {kind.hull.x, kind.hull.y - 1, kind.hull.z}, grey,
             {0, (kind.hull.y - 1) / 2, 0});
        break;
      case EnemyType::Tank:
        mesh(*look, MeshKind::Box, {kind.hull.x, 1.6f, kind.hull.z}, grey, {0, 0.8f, 0});
        break;
      default:
        mesh(*look, MeshKind::ShipHull, {kind.hull.x, 3, kind.hull.z}, grey, {0, 0.5f, 0});
        if (type == EnemyType::AircraftCarrier)
          mesh(*child(e, "Deck", *look, {0, 2.1f, 0}), MeshKind::Plane,
               {kind.hull.x, 0.1f, kind.hull.z}, {0.3f, 0.32f, 0.3f, 1});
        else
          mesh(*child(e, "Bridge", *look, {0, 2, -kind.hull.z * 0.15f}), MeshKind::Superstructure,
               {kind.hull.x * 0.6f, 3, kind.hull.z * 0.2f}, grey);
        break;
    }

    SceneObject* canvasObject = child(e, "BarCanvas", *enemy);
    // Below the player's HUD, which has order 5, so enemy bars passing behind it do not cover it.
    canvasObject->addComponent<engine::Canvas>()->sortOrder = -1;
    engine::Image* fill = bar(e, *canvasObject, "HealthBar", {{0, 0}, {0.5f, 0.5f}, {}, {70, 9}},
                              {0.9f, 0.25f, 0.2f, 1});
    // Set on the back, the fill's parent, so that back, fill and figure follow the enemy together.
    auto* follow = fill->transform().parent()->object().addComponent<WorldBar>();
    follow->target = &enemy->transform();
    follow->offset = {0, kind.hull.y + 3, 0};

    auto* receiver = enemy->addComponent<DamageManagerEnemy>();
    receiver->enemyType = type;
    receiver->HP = kind.hp;
    receiver->HealthBar = fill;
    receiver->HealthText = barFigure(e, *fill, 12);
    // Current and full value are the same here, so the bar starts full and its figure is right
    // before the first hit.
    ShowHealth(fill, receiver->HealthText.get(), receiver->HP, static_cast<float>(receiver->HP));
    receiver->Effect = wreck;
    receiver->HitSound = {hitSound};

    auto* weapons = enemy->addComponent<AutomaticWeapons>();
    weapons->tagsToFind = {"Player"};
    weapons->tagsToIgnore = {"Enemy"};
    weapons->range = kind.range;

    // One sight asset per kind, shared by all its vessels.
    auto sightAsset = std::make_shared<AI_Sight_Parameters>();
    sightAsset->DetectingDistance = kind.sight;
    auto* sight = enemy->addComponent<EnemySight>();
    sight->sightParam = std::move(sightAsset);
    auto* alert = enemy->addComponent<EnemyAlert>();
    alert->sight = sight;
    alert->weapons = weapons;
    // Gun positions and tanks keep their heading, and only their turrets turn; vessels bring the
    // hull round at 12.
    alert->turnRate = onLand ? 0.0f : 12.0f;
    SceneObject* alarm = child(e, "AlarmLight", *enemy, {0, kind.hull.y + 1.5f, 0});
    mesh(*alarm, MeshKind::Sphere, {1.2f, 1.2f, 1.2f}, {1, 0.12f, 0.08f, 1})->unlit = true;
    alert->alarmLight = alarm;
    int n = 0;
    for (const TurretMount& m : kind.turrets) {
      // Relies on each mounted weapon being listed in `content.weapons`, as the result is read
      // without a test. A new weapon name must be added to that table before a kind uses it.
      const WeaponStats& w = content.weapons.find(m.weapon)->second;
      TurretSetup s;
      s.name = "Mount" + std::to_string(n++);
      s.position = m.position;
      s.yaw = m.yaw;
      s.projectile = enemyProjectile(t, w);
      s.fireRate = w.fireRate;
      s.ammo = w.ammo;
      s.reload = w.reload;
      s.barrels = w.barrels;
      // `shell` stays null, so enemy guns throw no cases and their turrets get no eject points.
      s.muzzle = t.muzzleFlash.get();
      s.sound = gunSound;
      s.color = grey;
      weapons->Weapons.emplace_back(turret(e, *enemy, s));
    }
    t.enemies[i] = enemy;
  }
}

}  // namespace

// ---------------------------------------------------------------- player ships

std::string_view weaponPackName(std::string_view pack) {
  if (pack == "torpedoes") return "Torpedoes";
  if (pack == "rockets") return "Rockets";
  if (pack == "railgun") return "Rail gun";
  if (pack == "tesla") return "Arc cannon";
  // An unknown pack gives an empty name here and no launchers from `packLaunchers`. It still takes
  // a place in the controller's list, as a pack with nothing to fire.
  return {};
}

namespace {

// One manually fired launcher of a pack, aimed along the bow.
struct PackLauncher {
  // Filled by position in `packLaunchers`: after the place and projectile come fire rate, ammo,
  // reload and spread. The last three numbers of a rocket launcher, 4, 4 and 3, are ammo, reload
  // and spread.
  Vector3 position;
  SceneObject* projectile = nullptr;
  float fireRate = 0.5f;
  int32_t ammo = 4;
  float reload = 4;
  float spread = 1;
  std::string sound;
  MeshKind look = MeshKind::Barrel;
  Vector3 lookSize{0.5f, 0.5f, 2};
};

std::vector<PackLauncher> packLaunchers(const CombatTemplates& t, std::string_view pack,
                                        Vector3 hull) {
  // Launchers are placed from the hull's size, so they stay at the bow and sides as ships grow. A
  // hull 4.5 wide and 14 long gives a bow of 7 and a beam of 1.65, hence torpedo tubes at x = 1.65
  // and -1.65, z = 6.
  const float bow = hull.z / 2;
  const float beam = hull.x / 2 - 0.6f;
  if (pack == "torpedoes")
    return {{{beam, 0.6f, bow - 1},
             t.torpedo.get(),
             1.0f,
             2,
             5,
             0.5f,
             "torpedo_launch",
             MeshKind::Cylinder,
             {0.7f, 0.7f, 0.7f}},
            {{-beam, 0.6f, bow - 1},
             t.torpedo.get(),
             1.0f,
             2,
             5,
             0.5f,
             "torpedo_launch",
             MeshKind::Cylinder,
             {0.7f, 0.7f, 0.7f}}};
  if (pack == "rockets")
    return {{{beam - 0.4f, 3, 1},
             t.rocket.get(),
             0.3f,
             4,
             4,
             3,
             "rocket_launch",
             MeshKind::Box,
             {1, 0.8f, 1.6f}},
            {{-beam + 0.4f, 3, 1},
             t.rocket.get(),
             0.3f,
             4,
             4,
             3,
             "rocket_launch",
             MeshKind::Box,
             {1, 0.8f, 1.6f}}};
  // The gun stands half a unit ahead of the bow, outside the ship's own box hull, which ends at
  // `bow`.
  if (pack == "railgun")
    return {{{0, 2.5f, bow + 0.5f},
             t.railShot.get(),
             0.7f,
             3,
             4,
             0.2f,
             "railgun",
             MeshKind::Barrel,
             {0.45f, 0.45f, 4}}};
  if (pack == "tesla")
    return {{{0, 3.5f, bow - 2},
             t.arcSource.get(),
             0.6f,
             4,
             5,
             0,
             "tesla_cannon",
             MeshKind::Sphere,
             {1.2f, 1.2f, 1.2f}}};
  return {};
}

void addWeaponPacks(engine::Engine& e, const CombatTemplates& t, SceneObject& ship, Vector3 hull,
                    const std::vector<std::string>& packs) {
  SceneObject* holder = child(e, "WeaponPacks", ship);
  auto* controller = ship.addComponent<WeaponPackController>();
  controller->TargetTag = {"Enemy"};
  controller->IgnoreTag = {"Player"};
  for (const std::string& name : packs) {
    SceneObject* packObject = child(e, std::string(weaponPackName(name)), *holder);
    WeaponPack pack;
    int n = 0;
    for (const PackLauncher& fitting : packLaunchers(t, name, hull)) {
      SceneObject* mount = child(e, "Launcher" + std::to_string(n++), *packObject, fitting.position);
      mesh(*mount, fitting.look, fitting.lookSize, {0.3f, 0.32f, 0.36f, 1});
      auto* launcher = mount->addComponent<WeaponLauncher>();
      // Names the ship as the one that fires, which the shots need to leave out contacts with its
      // hierarchy.
      launcher->Owner = &ship;
      launcher->Missile = fitting.projectile;
      launcher->FireRate = fitting.fireRate;
      launcher->Ammo = launcher->AmmoMax = fitting.ammo;
      launcher->ReloadTime = fitting.reload;
      launcher->Spread = fitting.spread;
      launcher->Muzzle = t.muzzleFlash;
      launcher->MuzzleLifeTime = 0.25f;
      launcher->SoundGun = {clip(fitting.sound, 0.6f)};
      launcher->ShowHUD = false;
      pack.WeaponLists.emplace_back(launcher);
    }
    // Packs enter in the order of the content's list, so a position in `weaponPacks` is a position
    // in `packs`. `pack` is moved from and made anew for the next name.
    controller->weaponPacks.emplace_back(std::move(pack));
  }
  ship.addComponent<GunHanddle>()->weaponPackController = controller;
}

}  // namespace

SceneObject* buildPlayerShip(engine::Engine& e, const content::ShipContent& content,
                             int storeIndex) {
  CombatTemplates& t = combatTemplates(e);
  const content::ShipSettings& settings = content.settings;
  const float grow = static_cast<float>(storeIndex);
  ShipTemplate shape;
  // Later ships in the store are larger: index 0 is 4.5 wide and 14 long, index 4 is 5.7 by 24.
  // The height stays 6, and the guns, launchers and bridge below take their places from this.
  shape.hullSize = {4.5f + 0.3f * grow, 6, 14 + 2.5f * grow};
  shape.finalSpeed = settings.m_FinalSpeed;
  ShipController* controller = createShip(e, content.name, shape);
  SceneObject& ship = controller->object();
  // Switched off before the rest is added, or the engine sound, which plays on enable, would start
  // while the ship is being built. The ship is returned inactive, and the caller wakes the one to
  // be sailed.
  ship.setActive(false);
  ship.setTag("Player");
  controller->m_FinalSpeed = settings.m_FinalSpeed;
  controller->setEnginePitchRange(settings.m_boatAudioMinPitch, settings.m_boatAudioMaxPitch);

  auto* engineSound = ship.addComponent<engine::AudioSource>();
  engineSound->clip = clip("ship_engine", 3);
  engineSound->loop = true;
  engineSound->playOnEnable = true;
  controller->setEngineSound(engineSound, settings.m_enableAudio);

  const Vector3 hull = shape.hullSize;
  const Color paint{0.82f, 0.84f, 0.86f, 1};
  SceneObject* look = child(e, "Hull", ship);
  mesh(*look, MeshKind::ShipHull, {hull.x, 3, hull.z}, paint, {0, 0.5f, 0});
  mesh(*child(e, "Bridge", *look, {0, 2, -hull.z * 0.12f}), MeshKind::Superstructure,
       {hull.x * 0.6f, 3, hull.z * 0.22f}, paint);

  SceneObject* hud = child(e, "ShipHud", ship);
  hud->addComponent<engine::Canvas>()->sortOrder = 5;
  // Anchor and pivot {0, 1} hold the bar by its top left corner, 24 units in from the left and the
  // top of the screen.
  engine::Image* fill =
      bar(e, *hud, "HealthBar", {{0, 1}, {0, 1}, {24, -24}, {320, 22}}, {0.3f, 0.85f, 0.4f, 1});

  auto* receiver = ship.addComponent<DamageManagerPlayer>();
  receiver->HP = settings.HP;
  receiver->maxHealth = settings.maxHealth;
  receiver->healthBar = fill;
  receiver->healthText = barFigure(e, *fill, 20);
  // Hit points and maximum are separate settings, so unlike an enemy's the bar may start partly
  // filled.
  ShowHealth(fill, receiver->healthText.get(), settings.HP, static_cast<float>(settings.maxHealth));
  receiver->Effect = t.wreck;
  receiver->HitSound = {clip("hit_metal", 0.3f)};

  auto* weapons = ship.addComponent<AutomaticWeapons>();
  weapons->tagsToFind = {"Enemy"};
  weapons->tagsToIgnore = {"Player"};
  // The first ship engages at 120 and the fifth at 160, both within the 180 units a player bullet
  // flies.
  weapons->range = 120 + 10 * grow;

  // Keeps both guns 3 units inside the ends of the hull: at z = 4 and -4 on the first ship.
  const float ends = hull.z / 2 - 3;
  const auto gunSound = clip("gun_player", 0.35f);
  TurretSetup gun;
  gun.projectile = t.playerBullet.get();
  gun.muzzle = t.muzzleFlash.get();
  gun.shell = t.shellCase.get();
  gun.sound = gunSound;
  gun.color = {0.6f, 0.62f, 0.66f, 1};
  gun.name = "ForeGun";
  gun.position = {0, 2.2f, ends};
  weapons->Weapons.emplace_back(turret(e, ship, gun));
  // The same setup serves both guns, so whatever is not set again carries over from the fore gun.
  // The yaw of 180 makes this one rest facing astern.
  gun.name = "AftGun";
  gun.position = {0, 2.2f, -ends};
  gun.yaw = 180;
  weapons->Weapons.emplace_back(turret(e, ship, gun));

  TurretSetup launcher;
  launcher.projectile = t.playerMissile.get();
  launcher.fireRate = 0.6f;
  launcher.ammo = 4;
  launcher.reload = 3;
  launcher.missiles = true;
  launcher.seeker = true;
  launcher.sound = clip("missile_launch", 1);
  launcher.color = gun.color;
  // The third and fourth ships carry one missile turret and the fifth and later ones two, set on
  // opposite sides so that they do not overlap.
  if (storeIndex >= 2) {
    launcher.name = "MissileFore";
    launcher.position = {1.2f, 2.2f, 0};
    weapons->Weapons.emplace_back(turret(e, ship, launcher));
  }
  if (storeIndex >= 4) {
    launcher.name = "MissileAft";
    launcher.position = {-1.2f, 2.2f, -1.5f};
    launcher.yaw = 180;
    weapons->Weapons.emplace_back(turret(e, ship, launcher));
  }
  // A ship without packs gets neither a pack controller nor a `GunHanddle`, so code that looks for
  // them must expect null.
  if (!content.packs.empty()) addWeaponPacks(e, t, ship, hull, content.packs);
  return &ship;
}

std::vector<SceneObject*> buildPlayerShips(engine::Engine& e,
                                           const std::vector<content::ShipContent>& ships) {
  std::vector<SceneObject*> out;
  // The place in the list becomes the store index, which sets hull size, range and missile
  // turrets. Reordering the ships therefore changes how they are built.
  for (size_t i = 0; i < ships.size(); ++i)
    out.push_back(buildPlayerShip(e, ships[i], static_cast<int>(i)));
  return out;
}

std::vector<SceneObject*> buildPlayerShips(engine::Engine& e) {
  const std::filesystem::path path = content::contentDirectory() / "ships.json";
  return buildPlayerShips(e, content::parseShips(content::readContentFile(path), path.string()));
}

// ---------------------------------------------------------------- levels

std::vector<SceneObject*> buildLevelProps(engine::Engine& e, const EnemyContent& content,
                                          int levelIndex, Transform& levelObject) {
  std::vector<SceneObject*> out;
  if (levelIndex < 0 || levelIndex >= static_cast<int>(content.levels.size())) return out;
  const LevelEnemies& level = content.levels[static_cast<size_t>(levelIndex)];
  // Props only follow the path, so a level without one gets none, even when placements are listed.
  if (level.path.empty()) return out;
  CombatTemplates& t = combatTemplatesFrom(e, content);

  SceneObject* path = e.createObject(WaypointRider::kPathName, &levelObject);
  path->addComponent<WaypointManager>();
  int n = 0;
  // Laps are laid end to end as separate points instead of a loop: 4 points and 3 laps give
  // Waypoint1 to Waypoint12, and 0 laps an empty path.
  for (int32_t lap = 0; lap < level.laps; ++lap)
    for (const Vector3& at : level.path) {
      SceneObject* point = child(e, "Waypoint" + std::to_string(++n), *path, at);
      // A marker for laying out the path; hidden once the level runs.
      mesh(*point, MeshKind::Buoy, {1.5f, 2.5f, 1.5f}, {0.95f, 0.8f, 0.2f, 1});
      point->addComponent<Waypoint>();
    }

  n = 0;
  for (const PropPlacement& placement : level.props) {
    auto found = t.props.find(placement.kind);
    SceneObject* source = found == t.props.end() ? nullptr : found->second.get();
    // Tested before the counter moves, so a skipped placement leaves no gap in the numbers.
    if (!source) continue;
    SceneObject* prop = e.copyObject(*source, &levelObject);
    prop->setName(source->name() + " " + std::to_string(++n));
    prop->transform().setLocalPosition(placement.position);
    prop->transform().setLocalEulerAngles({0, placement.yaw, 0});
    // Added while the copy is still inactive, so the rider has its speed when the vessel wakes on
    // the next line.
    prop->addComponent<WaypointRider>()->movementSpeed = placement.speed;
    prop->setActive(true);
    out.push_back(prop);
  }
  return out;
}

std::vector<SceneObject*> buildLevelProps(engine::Engine& e, int levelIndex,
                                          Transform& levelObject) {
  return buildLevelProps(e, enemyContent(), levelIndex, levelObject);
}

std::vector<SceneObject*> buildLevelEnemies(engine::Engine& e, const EnemyContent& content,
                                            int levelIndex, Transform& levelObject,
                                            std::function<void()> onEnemyDead) {
  std::vector<SceneObject*> out;
  // An index outside the levels returns before the templates are asked for, so it builds nothing.
  if (levelIndex < 0 || levelIndex >= static_cast<int>(content.levels.size())) return out;
  CombatTemplates& t = combatTemplatesFrom(e, content);
  const LevelEnemies& level = content.levels[static_cast<size_t>(levelIndex)];
  int n = 0;
  for (const EnemyPlacement& placement : level.enemies) {
    SceneObject* source = t.enemy(placement.type);
    if (!source) continue;
    SceneObject* enemy = e.copyObject(*source, &levelObject);
    enemy->setName(std::string(enemyTypeName(placement.type)) + " " + std::to_string(++n));
    enemy->transform().setLocalPosition(placement.position);
    enemy->transform().setLocalEulerAngles({0, placement.yaw, 0});
    const EnemyKind& kind = content.kinds[static_cast<size_t>(placement.type)];
    // Taken from the `content` given, not from the copied template, so the hit points are right
    // even when the templates came from another content.
    enemy->getComponent<DamageManagerEnemy>()->HP = scaledHp(kind, level.strength);
    // Each enemy holds its own copy of the callback, so whatever it captures must live as long as
    // the level's enemies.
    enemy->addComponent<EnemyDeathRelay>()->onDead = onEnemyDead;
    if (!placement.weapon.empty()) {
      const WeaponStats& w = content.weapons.find(placement.weapon)->second;
      // One weapon replaces those of all turrets on this copy; the number of barrels, the flash
      // and the sound remain the template's. The argument `true` takes in inactive objects, which
      // is needed because the copy still sleeps.
      for (AutomaticShooter* mount : enemy->getComponentsInChildren<AutomaticShooter>(true))
        if (auto* launcher = mount->object().getComponent<WeaponLauncher>()) {
          launcher->Missile = enemyProjectile(t, w);
          launcher->FireRate = w.fireRate;
          launcher->Ammo = launcher->AmmoMax = w.ammo;
          launcher->ReloadTime = w.reload;
        }
    }
    // At speed 0 the enemy gets no rider and holds its place, and the `rider` of its alert stays
    // null.
    if (placement.speed > 0) {
      auto* rider = enemy->addComponent<WaypointRider>();
      rider->movementSpeed = placement.speed;
      enemy->getComponent<EnemyAlert>()->rider = rider;
    }
    enemy->setActive(true);
    out.push_back(enemy);
  }
  return out;
}

std::vector<SceneObject*> buildLevelEnemies(engine::Engine& e, int levelIndex,
                                            Transform& levelObject,
                                            std::function<void()> onEnemyDead) {
  return buildLevelEnemies(e, enemyContent(), levelIndex, levelObject, std::move(onEnemyDead));
}

}  // namespace combat
