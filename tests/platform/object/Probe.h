#pragma once
// Components that record what the engine calls on them.
#include <string>
#include <vector>

#include "platform/object/World.h"

namespace tb::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public Component {
  TB_COMPONENT(Probe, Component)
 public:
  std::string label = "p";
  int value = 0;
  void Awake() override { Journal().push_back(label + ".Awake"); }
  void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
  void Start() override { Journal().push_back(label + ".Start(" + std::to_string(value) + ")"); }
  void Update() override { updates++; }
  void FixedUpdate() override { fixedUpdates++; }
  void LateUpdate() override { Journal().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }
  void VisitFields(FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("value", value);
  }

  // Operations reachable by name.
  void Ping() { Journal().push_back(label + ".Ping"); }
  void SetValue(int v) { value = v; }
  void Toggle(bool on) { Journal().push_back(label + (on ? ".on" : ".off")); }
  void Take(Probe* other) { Journal().push_back(label + ".Take(" + (other ? other->label : "null") + ")"); }

  int updates = 0;
  int fixedUpdates = 0;
};

// Starts before everything of order 0.
class EarlyProbe : public Probe {
  TB_COMPONENT(EarlyProbe, Probe)
};

// Ticks nothing: a class without hooks is never in a tick list.
class Quiet : public Component {
  TB_COMPONENT(Quiet, Component)
 public:
  void Ping() { pinged++; }
  int pinged = 0;
};

}  // namespace tb::test
