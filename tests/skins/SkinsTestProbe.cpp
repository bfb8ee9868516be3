/*
 * Defines the probe component once, outside the header that declares it.
 */
#include "SkinsFixture.h"

namespace tb::test {
TB_DEFINE_COMPONENT(SkinEventProbe)
}
