/*
 * Assigns physics layers to a whole tank, with one pass for each wheel family. The tree is
 * flattened once into a list; each pass picks the objects in it that carry the family's component
 * and walks the subtree of each. Every pass writes layers directly, so where subtrees overlap the
 * later pass decides.
 */
#include "core/Utility_Update_Layer_Settings_CS.h"

#include <string_view>
#include <vector>

#include "core/ClassLookup.h"
#include "core/Layer_Settings_CS.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

TB_DEFINE_COMPONENT(Utility_Update_Layer_Settings_CS,
                    .messages = {TB_MESSAGE(Utility_Update_Layer_Settings_CS, Update_Layer_Settings)})

namespace {

// Every object of the tree below (and including) root, depth-first in sibling order.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.transform().children()) CollectTree(child->gameObject(), out);
}

// The objects of the tree that carry a component of the class (none when it is not linked in).
std::vector<GameObject*> Carriers(const std::vector<GameObject*>& tree, std::string_view className) {
  std::vector<GameObject*> out;
  if (!ClassLookup::Find(className)) return out;
  for (GameObject* o : tree)
    if (ClassLookup::OnObject(*o, className)) out.push_back(o);
  return out;
}

bool Carries(const GameObject& o, std::string_view className) { return ClassLookup::OnObject(o, className) != nullptr; }

}  // namespace

void Utility_Update_Layer_Settings_CS::Update_Layer_Settings() {
  using L = Layer_Settings_CS;
  std::vector<GameObject*> tank;
  CollectTree(gameObject(), tank);
  // Runs before the wheel passes, which may therefore override it. Without a rigid body no object
  // gets the hull layer, and the wheel passes still run.
  if (Rigidbody* hull = gameObject().GetComponentInChildren<Rigidbody>(true))
    hull->gameObject().SetLayer(L::Body_Layer);

  std::vector<GameObject*> set;
  for (GameObject* group : Carriers(tank, "Create_RoadWheels_CS")) {
    // The buffer is shared by all groups; without the clear, objects of earlier groups would be
    // processed again.
    set.clear();
    CollectTree(*group, set);
    // The group object belongs to its own set, so it also goes to Reinforce_Layer unless it
    // carries a Wheel_Rotate_CS itself.
    for (GameObject* o : set) o->SetLayer(Carries(*o, "Wheel_Rotate_CS") ? L::Wheels_Layer : L::Reinforce_Layer);
  }
  for (GameObject* group : Carriers(tank, "Create_SprocketWheels_CS")) {
    set.clear();
    CollectTree(*group, set);
    for (GameObject* o : set)
      if (Carries(*o, "Wheel_Rotate_CS") || Carries(*o, "Wheel_Sync_CS")) o->SetLayer(L::Wheels_Layer);
  }
  for (GameObject* group : Carriers(tank, "Create_SupportWheels_CS")) {
    set.clear();
    CollectTree(*group, set);
    for (GameObject* o : set) o->SetLayer(L::Wheels_Layer);
  }
}

}  // namespace tb
