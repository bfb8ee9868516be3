/*
 * Adds the state of the battle to a trace record that already holds the general frame fields. Each
 * tank is found through its ID_Control_CS, and its values are collected from the components that
 * hub refers to or that sit on its object. Components can be absent, so every read through one has
 * a fallback value and a tank's entry has the same keys in any state. The score is written only
 * while a score manager exists, whereas the tanks and the money are written in every record.
 */
#include "app/TraceFrame.h"

#include "ai/AI_Control_CS.h"
#include "battle/Score_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "damage/Damage_Control_CS.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Fire_Control_CS.h"
#include "core/ID_Control_CS.h"
#include "economy/MoneySystem.h"
#include "platform/math/Euler.h"
#include "platform/object/World.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace tb {
namespace {
nlohmann::ordered_json Vec(const Vector3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); }
// JSON has no infinity: an endless durability is written as null.
nlohmann::ordered_json Number(float v) { return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); }
// Climbs to the topmost object, so a target that is a part of a tank is reported under the whole
// tank's name. No target gives an empty string.
std::string RootName(const Transform* t) { return t ? t->root().gameObject().name() : std::string(); }
}  // namespace

void FillTraceFrame(nlohmann::ordered_json& record) {
  nlohmann::ordered_json tanks = nlohmann::ordered_json::array();
  for (ID_Control_CS* hub : World::Current().FindObjectsOfType<ID_Control_CS>(true)) {
    GameObject& root = hub->gameObject();
    // Position and angles come from the hull when there is one, and from the root object
    // otherwise.
    Transform* hull = hub->bodyTransform.get();
    Rigidbody* body = hub->bodyRigidbody.get();
    // The damage component goes once the tank is destroyed.
    const Damage_Control_CS* damage = root.GetComponent<Damage_Control_CS>();
    const Aiming_Control_CS* aiming = hub->aimingScript.get();
    const Fire_Control_CS* fire = root.GetComponentInChildren<Fire_Control_CS>(true);
    const AI_Control_CS* ai = hub->aiScript.get();
    // Without a damage component the entry reads durability 0, initialDurability null, dead true
    // and an empty spawner. A durability of null therefore means endless, not destroyed.
    nlohmann::ordered_json t = {{"name", root.name()},
                                {"spawner", damage && damage->spawnerScript ? damage->spawnerScript->gameObject().name() : ""},
                                {"relationship", hub->relationship},
                                {"isPlayer", hub->isPlayer},
                                {"ai", bool(hub->aiScript)},
                                {"position", Vec(hull ? hull->position() : root.transform().position())},
                                {"euler", Vec(hull ? hull->eulerAngles() : root.transform().eulerAngles())},
                                {"speed", body ? glm::length(body->velocity()) : 0.0f},
                                {"durability", damage ? Number(damage->currentDurability) : nlohmann::ordered_json(0)},
                                {"initialDurability", damage ? Number(damage->initialDurability) : nlohmann::ordered_json()},
                                {"dead", !damage || damage->isDead},
                                {"finish", root.CompareTag("Finish")},
                                {"aimMode", aiming ? aiming->mode : 0},
                                {"target", aiming ? RootName(aiming->targetTransform.get()) : ""},
                                {"actionType", ai ? ai->actionType : 0},
                                {"isLoaded", fire && fire->isLoaded}};
    tanks.push_back(std::move(t));
  }
  record["tanks"] = std::move(tanks);
  if (const Score_Manager_CS* score = Score_Manager_CS::instance.get()) {
    // A battle is won only once it is finished: with 10 kills required and 10 made, won stays
    // false until isFinished is set, and a battle finished at 9 kills is not won.
    record["score"] = {{"friendTotalKilled", score->friendTotalKilled},
                       {"enemyTotalKilled", score->enemyTotalKilled},
                       {"requiredKillCount", score->requiredKillCount},
                       {"isFinished", score->isFinished},
                       {"won", score->isFinished && score->enemyTotalKilled >= score->requiredKillCount}};
  }
  const MoneySystem* wallet = MoneySystem::Instance();
  record["money"] = wallet ? wallet->CurrentMoney() : 0;
}

}  // namespace tb
