#pragma once
// Tank parts and controller neighbours that record the linkage messages they receive.
#include <string>
#include <vector>

#include "core/CameraRigLink.h"
#include "core/ID_Control_CS.h"
#include "platform/object/World.h"

namespace tb::test {

inline std::vector<std::string>& LinkJournal() {
  static std::vector<std::string> j;
  return j;
}

// A tank part: answers "Get_ID_Script", "Pause" and "Destroyed_Linkage", and switches its
// per-frame work off while paused as every tank part does.
class PartProbe : public Component {
  TB_COMPONENT(PartProbe, Component)
 public:
  std::string label = "part";
  Ref<ID_Control_CS> hub;
  bool isPlayerSeenAtStart = false;
  int updates = 0;
  std::vector<bool> pauses;

  void Get_ID_Script(ID_Control_CS* idScript) {
    hub = idScript;
    LinkJournal().push_back(label + ".Get_ID_Script");
  }
  void Start() override {
    isPlayerSeenAtStart = hub && hub->isPlayer;
    LinkJournal().push_back(label + ".Start" + (hub ? "(linked)" : "(unlinked)"));
  }
  void Update() override { updates++; }
  void Pause(bool isPaused) {
    pauses.push_back(isPaused);
    SetEnabled(!isPaused);
  }
  void Destroyed_Linkage() { LinkJournal().push_back(label + ".Destroyed_Linkage"); }
};

// Another component on the game controller's object (as the position-marker controller is).
class ControllerNeighbour : public Component {
  TB_COMPONENT(ControllerNeighbour, Component)
 public:
  std::vector<Ref<ID_Control_CS>> received;
  int removed = 0;
  void Receive_ID_Script(ID_Control_CS* idScript) { received.emplace_back(idScript); }
  void Remove_ID(ID_Control_CS* idScript) { removed++; }
};

// The camera rig as the core sees one. The cameras subsystem has the real Camera_Manager_CS; this
// test executable does not link it, so this stand-in takes its class name and records what it is
// asked.
class Camera_Manager_CS : public Component, public CameraRigLink {
  TB_COMPONENT(Camera_Manager_CS, Component)
 public:
  Ref<Transform> target;
  float offset = 0;
  int followCalls = 0;
  std::vector<bool> pauses;
  void Set_Follow_Target(Transform* t, float o) override {
    target = t;
    offset = o;
    followCalls++;
  }
  void Pause(bool isPaused) { pauses.push_back(isPaused); }
};

}  // namespace tb::test
