#include "app/TraceFrame.h"

#include "battle/Score_Manager_CS.h"
#include "core/ID_Control_CS.h"
#include "economy/MoneySystem.h"
#include "platform/math/Euler.h"
#include "platform/object/World.h"
#include "platform/physics/Rigidbody.h"

namespace tb {
namespace {
nlohmann::ordered_json Vec(const Vector3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); }
}  // namespace

void FillTraceFrame(nlohmann::ordered_json& record) {
  nlohmann::ordered_json tanks = nlohmann::ordered_json::array();
  for (ID_Control_CS* hub : World::Current().FindObjectsOfType<ID_Control_CS>(true)) {
    GameObject& root = hub->gameObject();
    Transform* hull = hub->bodyTransform.get();
    Rigidbody* body = hub->bodyRigidbody.get();
    nlohmann::ordered_json t = {{"name", root.name()},
                                {"relationship", hub->relationship},
                                {"isPlayer", hub->isPlayer},
                                {"ai", bool(hub->aiScript)},
                                {"position", Vec(hull ? hull->position() : root.transform().position())},
                                {"euler", Vec(hull ? hull->eulerAngles() : root.transform().eulerAngles())},
                                {"speed", body ? glm::length(body->velocity()) : 0.0f},
                                {"finish", root.CompareTag("Finish")}};
    tanks.push_back(std::move(t));
  }
  record["tanks"] = std::move(tanks);
  if (const Score_Manager_CS* score = Score_Manager_CS::instance.get()) {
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
