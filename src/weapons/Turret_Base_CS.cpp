#include "weapons/Turret_Base_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Turret_Base_CS)

}  // namespace tb
