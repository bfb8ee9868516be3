#pragma once
// One marker image per tank on a screen canvas, so the player sees where the other tanks are:
// over a tank in view, along the top edge; at the left or right edge, turned sideways, for a
// tank outside the view; along the bottom edge for a tank behind the camera. Friendly markers
// take friendColor, hostile ones enemyColor; an attacking AI tank's marker is fully opaque (and
// 1.5 times larger when hostile), a patrolling one's faint. The player's own tank, destroyed
// tanks and tanks of neither side show no marker.
//
// It sits on the game controller's object and learns about tanks from the hubs' registry
// messages "Receive_ID_Script" and "Remove_ID". Markers live from a hub's registration until
// its removal and are hidden, not removed, while not shown. Placement runs after all frame
// updates (LateUpdate).
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class AI_Control_CS;
class Canvas;
class CanvasScaler;
class ID_Control_CS;
class Image;

// One tank's marker.
struct PositionMarkerProp {
  Ref<ID_Control_CS> idScript;  // the hub it belongs to
  Ref<Image> markerImage;
  Ref<Transform> markerTransform;
  Ref<Transform> rootTransform;  // the tank root (the hub's node)
  Ref<Transform> bodyTransform;  // the hull
  Ref<AI_Control_CS> aiScript;   // absent for tanks without AI
};

class PosMarker_Control_CS : public Component {
  TB_COMPONENT(PosMarker_Control_CS, Component)
 public:
  // Per-scene values.
  Prefab markerPrefab;                         // the marker: an object with an Image (required)
  std::string canvasName = "Canvas_Images";    // scene object whose canvas holds the markers
  Color friendColor{0, 0, 1, 1};               // its opacity is rewritten per tank
  Color enemyColor{1, 0, 0, 1};                // its opacity is rewritten per tank
  float upperOffset = 64;    // reference pixels: distance of on-screen markers from the top edge
  float sideOffset = 64;     // reference pixels: distance of edge markers from the sides, and edge zone width
  float bottomOffset = 96;   // reference pixels: height of markers for tanks behind the camera

  // Run-time state.
  std::vector<Ref<ID_Control_CS>> idScriptsList;    // registered hubs, in registration order
  std::vector<PositionMarkerProp> markerDictionary;  // each hub's marker, in the same order
  Ref<Canvas> canvas;
  Ref<CanvasScaler> canvasScaler;
  Quaternion leftRot;   // -90 degrees about the screen normal
  Quaternion rightRot;  // +90 degrees about the screen normal

  // Initialize.
  void Awake() override;
  // Control_Markers.
  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;

  // Finds the canvas and its scaler. Each failure logs a warning and removes the component:
  // no template, an empty canvas name, no canvas of that name.
  void Initialize();
  // Creates the hub's marker below the canvas.
  void Receive_ID_Script(ID_Control_CS* idScript);
  // Removes the hub's marker.
  void Remove_ID(ID_Control_CS* idScript);
  // Colours and places every marker for this frame's main camera and screen.
  void Control_Markers();
};

}  // namespace tb
