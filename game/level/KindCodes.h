#pragma once

// The class codes an element stores in its constructor, and the second codes of a few classes.
// The units dispatch orders on them and the board finds stations and houses by them, so every
// class takes its spelling from here.
namespace Pine::KindCode {

inline constexpr char kNone[] = "_none_";
inline constexpr char kTree[] = "TREE";
inline constexpr char kObstacle[] = "OBSTACLE";
inline constexpr char kResource[] = "RESOURCE";
inline constexpr char kBonus[] = "BONUS";
inline constexpr char kBridge[] = "BRIDGE";
inline constexpr char kArtefakt[] = "ARTEFAKT";
inline constexpr char kKey[] = "KEY";
inline constexpr char kAnimal[] = "ANIMAL";
inline constexpr char kAnimation[] = "ANIMATION";
inline constexpr char kNotify[] = "NOTIFY";
inline constexpr char kResGenerator[] = "RES_GENERATOR";
inline constexpr char kGuard[] = "GUARD";
inline constexpr char kBuilding[] = "BUILDING";
inline constexpr char kDestPoint[] = "DESTPOINT";
inline constexpr char kLadder[] = "LADDER";
inline constexpr char kRope[] = "ROPE";
inline constexpr char kTeleport[] = "TELEPORT";
inline constexpr char kEffectItem[] = "EFFECT_ITEM";
inline constexpr char kBaseUnit[] = "_base_unit_";
inline constexpr char kWorker[] = "WORKER";

} // namespace Pine::KindCode

namespace Pine::SpecialKind {

inline constexpr char kIdol[] = "IDOL";
inline constexpr char kBarbarian[] = "BARBARIAN";
inline constexpr char kHouse[] = "HOUSE";
inline constexpr char kStore[] = "STORE";
inline constexpr char kBoatStation[] = "BOATSTATION";
inline constexpr char kBalloonStation[] = "BALLOONSTATION";
inline constexpr char kUnderWater[] = "UNDERWATER";
inline constexpr char kTransport[] = "TRANSPORT";

} // namespace Pine::SpecialKind
