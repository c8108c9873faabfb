#pragma once

#include <cstdint>

// The kinds of enemy vessel, as enemies.json names them.
enum class EnemyType : int32_t {
  BattleShip = 0,
  Crusier = 1,
  Cannons = 2,
  Tank = 3,
  AircraftCarrier = 4,
  OilTankers = 5,
};
