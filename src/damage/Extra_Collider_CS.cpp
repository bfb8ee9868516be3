/*
 * Changes the layer once at start, then destroys just this component, not its object.
 */
#include "damage/Extra_Collider_CS.h"

#include "core/Layer_Settings_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Extra_Collider_CS)

void Extra_Collider_CS::Start() {
  gameObject().SetLayer(Layer_Settings_CS::Extra_Collider_Layer);
  Destroy(this);
}

}  // namespace tb
