/*
 * Defines the component class of the desktop aiming input, nothing more.
 */
#include "core/Aiming_Control_Input_01_Desktop_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Aiming_Control_Input_01_Desktop_CS)

}  // namespace tb
