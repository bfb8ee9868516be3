/*
 * Links the parts of one tank when it starts and keeps it listed with the game controller until
 * the hub is removed. Start fills the references, hands the hub to the parts, directs the camera
 * rig to the player's hull and registers the tank. Destroyed_Linkage only changes the tag, so it
 * does not unregister the tank.
 */
#include "core/ID_Control_CS.h"

#include "core/CameraRigLink.h"
#include "core/ClassLookup.h"
#include "core/Game_Controller_CS.h"
#include "core/Tags.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

TB_DEFINE_COMPONENT(ID_Control_CS, .executionOrder = ID_Control_CS::kExecutionOrder,
                    .messages = {TB_MESSAGE(ID_Control_CS, Destroyed_Linkage)})

void ID_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("isPlayer", isPlayer);
  v.Field("relationship", relationship);
  v.Field("cost", cost);
  v.Field("cameraOffset", cameraOffset);
}

bool ID_Control_CS::Store_Components() {
  Rigidbody* body = gameObject().GetComponentInChildren<Rigidbody>();
  if (!body) return false;
  bodyRigidbody = body;
  bodyTransform = &body->transform();
  // The object holding the first body found counts as the hull. The searches below start from it,
  // so parts elsewhere in the tank are not found.
  GameObject& hull = body->gameObject();
  aimingScript =
      ClassLookup::As<Aiming_Control_CS>(ClassLookup::OnObject(hull, "Aiming_Control_CS"), "Aiming_Control_CS");
  wheelControlScript =
      ClassLookup::As<Wheel_Control_CS>(ClassLookup::OnObject(hull, "Wheel_Control_CS"), "Wheel_Control_CS");
  fireSpawnScript = ClassLookup::As<Fire_Spawn_CS>(ClassLookup::InTree(hull, "Fire_Spawn_CS"), "Fire_Spawn_CS");
  aiScript = ClassLookup::As<AI_Control_CS>(ClassLookup::InTree(hull, "AI_Control_CS"), "AI_Control_CS");
  return true;
}

void ID_Control_CS::Start() {
  if (!Store_Components()) {
    log::Error("{}: ID_Control_CS cannot link the tank: there is no Rigidbody in its tree", gameObject().path());
    return;
  }
  // Sent after Store_Components, so a receiver can already read the hub's references.
  gameObject().BroadcastMessage(linkage::Get_ID_Script, this);
  if (isPlayer) {
    if (CameraRigLink* rig = CameraRigLink::Follow()) rig->Set_Follow_Target(bodyTransform.get(), cameraOffset);
  }
  // Without a controller the tank is still linked, just not registered.
  if (Game_Controller_CS* controller = Game_Controller_CS::instance.get())
    controller->gameObject().SendMessage(linkage::Receive_ID_Script, this);
}

void ID_Control_CS::OnDestroy() {
  // Also runs when Start stopped for want of a rigid body; Remove_ID then finds no entry and
  // changes nothing.
  if (Game_Controller_CS* controller = Game_Controller_CS::instance.get())
    controller->gameObject().SendMessage(linkage::Remove_ID, this);
}

void ID_Control_CS::Destroyed_Linkage() { gameObject().SetTag(std::string(tags::Finish)); }

}  // namespace tb
