/*
 * Configures a hull once and then deletes the component, so the build data that VisitFields
 * exposes lasts only until Start has done its work.
 */
#include "core/MainBody_Settings_CS.h"

#include "core/Layer_Settings_CS.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

TB_DEFINE_COMPONENT(MainBody_Settings_CS)

void MainBody_Settings_CS::VisitFields(FieldVisitor& v) {
  v.Field("bodyMass", bodyMass);
  v.Field("bodyMesh", bodyMesh);
  v.Field("materialsNum", materialsNum);
  v.Field("materials", materials);
  v.Field("collidersNum", collidersNum);
  v.Field("collidersMesh", collidersMesh);
  v.Field("solverIterationCount", solverIterationCount);
  v.Field("hasChanged", hasChanged);
}

// A missing rigid body costs only the solver setting: after the error is logged, the layer change
// and the removal still happen.
void MainBody_Settings_CS::Start() {
  if (Rigidbody* body = GetComponent<Rigidbody>())
    body->SetSolverIterations(solverIterationCount);
  else
    log::Error("{}: MainBody_Settings_CS needs the hull's Rigidbody on its object", gameObject().path());
  gameObject().SetLayer(Layer_Settings_CS::Body_Layer);
  Destroy(this);
}

}  // namespace tb
