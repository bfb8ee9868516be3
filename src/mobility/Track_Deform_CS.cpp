/*
 * Bends the track mesh by rebuilding it on each update from its rest-pose vertices and shifting
 * each anchor's listed vertices by that anchor's travel. The per-anchor arrays are parallel: one
 * index picks the anchor, its rest position and its vertex list. Start resolves the anchors and
 * checks the arrays against each other and the mesh, which is why Deform_Vertices can index them
 * without checks of its own.
 */
#include "mobility/Track_Deform_CS.h"

#include "platform/log/Log.h"
#include "platform/render/MeshFilter.h"

namespace tb {

TB_DEFINE_COMPONENT(Track_Deform_CS, .messages = {TB_MESSAGE(Track_Deform_CS, Pause)})

void Track_Deform_CS::VisitFields(FieldVisitor& v) {
  v.Field("anchorNum", anchorNum);
  v.Field("anchorArray", anchorArray);
  v.Field("anchorNames", anchorNames);
  v.Field("anchorParentNames", anchorParentNames);
  v.Field("widthArray", widthArray);
  v.Field("heightArray", heightArray);
  v.Field("offsetArray", offsetArray);
  v.Field("initialPosArray", initialPosArray);
  v.Field("initialVertices", initialVertices);
  v.Field("movableVerticesList", movableVerticesList);
  v.Field("hasChanged", hasChanged);
}

void Track_Deform_CS::Start() {
  auto fail = [&](const std::string& why) {
    log::Error("{}: Track_Deform_CS {}; the track does not bend", gameObject().path(), why);
    Destroy(this);
  };
  MeshFilter* filter = GetComponent<MeshFilter>();
  thisMesh = filter ? filter->mesh() : nullptr;
  if (!thisMesh) return fail("needs a MeshFilter with a mesh");
  thisMesh->MarkDynamic();
  // Sized once here because Deform_Vertices copies into this buffer without growing it.
  currentVertices.assign(initialVertices.size(), Vector3(0.0f));

  // A negative anchorNum counts as zero anchors, leaving the mesh in its rest pose.
  const size_t n = size_t(anchorNum < 0 ? 0 : anchorNum);
  if (anchorArray.size() < n) anchorArray.resize(n);
  Transform* parent = transform().parent();
  for (size_t i = 0; i < n; ++i) {
    if (anchorArray[i]) continue;
    const std::string* name = i < anchorNames.size() ? &anchorNames[i] : nullptr;
    const std::string* parentName = i < anchorParentNames.size() ? &anchorParentNames[i] : nullptr;
    if (!name || !parentName || name->empty() || parentName->empty()) {
      log::Error("'Anchor wheels' of the Track are not assigned.");
      Destroy(this);
      return;
    }
    // The path is relative to the track's parent. Without a parent the slot stays empty and the
    // next line rejects it.
    if (parent) anchorArray[i] = parent->Find(*parentName + "/" + *name);
    if (!anchorArray[i]) return fail("cannot find its anchor wheel '" + *parentName + "/" + *name + "'");
  }
  // Longer lists are accepted; entries past anchorNum are ignored.
  if (initialPosArray.size() < n || movableVerticesList.size() < n)
    return fail("has " + std::to_string(n) + " anchors but initialPosArray holds " +
                std::to_string(initialPosArray.size()) + " and movableVerticesList " +
                std::to_string(movableVerticesList.size()));
  if (initialVertices.size() != thisMesh->vertexCount())
    return fail("has " + std::to_string(initialVertices.size()) + " initialVertices for a mesh of " +
                std::to_string(thisMesh->vertexCount()) + " vertices");
  // Negative indices are tested before the cast, which would turn them into huge unsigned values.
  for (size_t i = 0; i < n; ++i)
    for (int k : movableVerticesList[i].intArray)
      if (k < 0 || size_t(k) >= initialVertices.size())
        return fail("lists vertex " + std::to_string(k) + " under anchor " + std::to_string(i) +
                    ", outside the mesh");
}

void Track_Deform_CS::Update() { Deform_Vertices(); }

void Track_Deform_CS::Deform_Vertices() {
  if (!thisMesh) return;
  // Starting over from the rest pose keeps the shifts from adding up over frames.
  std::copy(initialVertices.begin(), initialVertices.end(), currentVertices.begin());
  const size_t n = size_t(anchorNum < 0 ? 0 : anchorNum);
  for (size_t i = 0; i < n; ++i) {
    const Transform* anchor = anchorArray[i].get();
    // An anchor that no longer exists leaves its vertices at rest height.
    if (!anchor) continue;
    // With a rest value of 0.50 and a current x of 0.58, d is 0.08 and the listed vertices rise by
    // 0.08.
    const float d = anchor->localPosition().x - initialPosArray[i];
    for (int k : movableVerticesList[i].intArray) currentVertices[size_t(k)].y += d;
  }
  thisMesh->SetVertices(currentVertices);
}

void Track_Deform_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

void Track_Deform_CS::OnDestroy() { thisMesh.reset(); }

}  // namespace tb
