/*
 * Keeps one marker record per registered hub and recolours and moves the markers in LateUpdate.
 * Initialize has to find the canvas before hubs register, since Receive_ID_Script creates nothing
 * without it. Control_Markers then projects each hull through the main camera and chooses the top
 * edge, a side or the bottom edge. The objects behind a record can vanish on their own, so their
 * Refs are checked again on each pass.
 */
#include "battle/PosMarker_Control_CS.h"

#include <algorithm>

#include "ai/AI_Control_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/render/Camera.h"
#include "platform/scenes/Prefabs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(PosMarker_Control_CS, .messages = {TB_MESSAGE(PosMarker_Control_CS, Receive_ID_Script),
                                                       TB_MESSAGE(PosMarker_Control_CS, Remove_ID)})

namespace {
constexpr float kAttackScale = 1.5f;
constexpr float kPatrolAlpha = 0.25f;
constexpr float kFrontDepth = 100;
constexpr float kBehindDepth = -100;
}  // namespace

void PosMarker_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("markerPrefab", markerPrefab);
  v.Field("canvasName", canvasName);
  v.Field("friendColor", friendColor);
  v.Field("enemyColor", enemyColor);
  v.Field("upperOffset", upperOffset);
  v.Field("sideOffset", sideOffset);
  v.Field("bottomOffset", bottomOffset);
}

void PosMarker_Control_CS::Awake() { Initialize(); }

void PosMarker_Control_CS::Initialize() {
  leftRot = AngleAxis(-90, Vector3(0, 0, 1));
  rightRot = AngleAxis(90, Vector3(0, 0, 1));
  auto fail = [this](const char* text) {
    log::Warning("{} ({})", text, gameObject().path());
    Destroy(this);
  };
  if (!markerPrefab) return fail("'Prefab for 'Position Maker' is not assigned.");
  if (canvasName.empty()) return fail("Canvas name for 'Position Maker' is not assigned.");
  GameObject* canvasObject = GameObject::Find(canvasName);
  canvas = canvasObject ? canvasObject->GetComponent<Canvas>() : nullptr;
  if (!canvas) return fail("Canvas for 'Position Maker' cannot be found.");
  // The scaler is optional; without it Control_Markers uses a scale of 1.
  canvasScaler = canvasObject->GetComponent<CanvasScaler>();
}

void PosMarker_Control_CS::Receive_ID_Script(ID_Control_CS* idScript) {
  // Also turns away hubs that register after a failed Initialize has destroyed this component.
  if (!idScript || isDestroyed()) return;
  Canvas* target = canvas.get();
  if (!target) return;
  GameObject* marker = Instantiate(markerPrefab, &target->transform());
  if (!marker) return;
  // Added only once the marker exists, so that both lists gain their entries together and keep the
  // same order.
  idScriptsList.emplace_back(idScript);
  PositionMarkerProp prop;
  prop.idScript = idScript;
  prop.markerImage = marker->GetComponentInChildren<Image>();
  prop.markerTransform = &marker->transform();
  prop.rootTransform = &idScript->transform();
  // Hull and AI are read once, here, so the hub must have them set before it registers. Its
  // isPlayer and relationship are read anew each frame.
  prop.bodyTransform = idScript->bodyTransform;
  prop.aiScript = idScript->aiScript;
  if (!prop.markerImage) log::Warning("{}: marker template \"{}\" has no Image", gameObject().path(), markerPrefab.name());
  markerDictionary.push_back(std::move(prop));
}

void PosMarker_Control_CS::Remove_ID(ID_Control_CS* idScript) {
  if (!idScript) return;
  // By handle: the hub is being removed and may already read as absent through a Ref.
  const ObjectHandle h = idScript->handle();
  for (size_t i = 0; i < markerDictionary.size(); ++i) {
    if (markerDictionary[i].idScript.handle() != h) continue;
    // Destroys the marker's whole object, not just its transform; erasing the record alone would
    // leave the image on the canvas.
    if (Transform* marker = markerDictionary[i].markerTransform.get()) Destroy(&marker->gameObject());
    markerDictionary.erase(markerDictionary.begin() + std::ptrdiff_t(i));
    break;
  }
  std::erase_if(idScriptsList, [h](const Ref<ID_Control_CS>& r) { return r.handle() == h; });
}

void PosMarker_Control_CS::LateUpdate() { Control_Markers(); }

void PosMarker_Control_CS::Control_Markers() {
  const float W = float(Screen::width());
  const float H = float(Screen::height());
  const CanvasScaler* scaler = canvasScaler.get();
  // Converts reference pixels to screen pixels: a 1920 wide screen with a 1280 wide reference
  // gives 1.5, so an offset of 64 becomes 96.
  const float k = scaler && scaler->referenceResolution.x > 0 ? W / scaler->referenceResolution.x : 1.0f;
  const Camera* camera = Camera::main();
  for (PositionMarkerProp& prop : markerDictionary) {
    const ID_Control_CS* hub = prop.idScript.get();
    Image* image = prop.markerImage.get();
    Transform* marker = prop.markerTransform.get();
    // An incomplete record is passed over, not erased; erasing is left to Remove_ID.
    if (!hub || !image || !marker) continue;
    if (hub->isPlayer || hub->gameObject().CompareTag(tags::Finish)) {
      image->SetEnabled(false);
      continue;
    }
    const AI_Control_CS* ai = prop.aiScript.get();
    const bool attacking = ai && ai->actionType == 1;
    if (hub->relationship == 1) {
      image->SetEnabled(true);
      if (ai) {
        enemyColor.a = attacking ? 1.0f : kPatrolAlpha;
        // Written in both cases, so the marker shrinks back when the attack ends.
        marker->SetLocalScale(Vector3(attacking ? kAttackScale : 1.0f));
      }
      image->SetColor(enemyColor);
    } else if (hub->relationship == 0) {
      image->SetEnabled(true);
      if (ai) friendColor.a = attacking ? 1.0f : kPatrolAlpha;
      image->SetColor(friendColor);
    } else {
      image->SetEnabled(false);  // a tank of neither side
      continue;
    }

    const Transform* body = prop.bodyTransform.get();
    // Without a camera or hull the marker keeps its last place, although its colour is already up
    // to date.
    if (!camera || !body) continue;
    const Vector3 hull = body->position();
    const Vector3 p = camera->WorldToScreenPoint(hull);
    const float d = glm::length(hull - camera->transform().position());
    // Height of a side marker, rising with distance: 0.2 of the screen height right at the camera,
    // 0.55 at 250 units, and 0.9 from 500 units on.
    const float band = (std::min(d / 500.0f, 1.0f) * 0.7f + 0.2f) * H;
    Vector3 place;
    // Stays unturned for the top and bottom edges, which straightens a marker that has just left a
    // side.
    Quaternion turn = kIdentity;
    // The edge tests use the unscaled side offset; the placement uses the scaled offsets.
    if (p.z > 0) {
      if (p.x < sideOffset) {
        place = {k * sideOffset, band, kFrontDepth};
        turn = leftRot;
      } else if (p.x > W - sideOffset) {
        place = {W - k * sideOffset, band, kFrontDepth};
        turn = rightRot;
      } else {
        // Follows the tank's horizontal place only; the height is fixed below the top edge.
        place = {p.x, H - k * upperOffset, kFrontDepth};
      }
    } else {
      // Behind the camera the projection is mirrored: its left and right are swapped.
      if (p.x > W - sideOffset) {
        place = {k * sideOffset, band, kBehindDepth};
        turn = leftRot;
      } else if (p.x < sideOffset) {
        place = {W - k * sideOffset, band, kBehindDepth};
        turn = rightRot;
      } else {
        // Undoes the mirroring: on a 1920 wide screen a projected x of 600 is placed at 1320.
        place = {W - p.x, k * bottomOffset, kBehindDepth};
      }
    }
    marker->SetPositionAndRotation(place, turn);
  }
}

}  // namespace tb
