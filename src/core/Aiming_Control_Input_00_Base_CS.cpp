/*
 * Defines the component class of the aiming input base, nothing more.
 */
#include "core/Aiming_Control_Input_00_Base_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Aiming_Control_Input_00_Base_CS)

}  // namespace tb
