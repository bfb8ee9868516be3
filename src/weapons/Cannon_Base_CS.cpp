#include "weapons/Cannon_Base_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Cannon_Base_CS)

}  // namespace tb
