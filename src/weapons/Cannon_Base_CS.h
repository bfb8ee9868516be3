#pragma once
// Build data of a tank's cannon part, kept with the part for the tank builder (see PartBuildData).
#include "weapons/PartBuildData.h"

namespace tb {

class Cannon_Base_CS : public PartBuildData {
  TB_COMPONENT(Cannon_Base_CS, PartBuildData)
};

}  // namespace tb
