#include "weapons/Barrel_Base_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Barrel_Base_CS)

}  // namespace tb
