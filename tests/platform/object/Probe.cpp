/*
 * Registers the test components, listing the operations callable by name and giving EarlyProbe an
 * execution order of -100.
 */
#include "Probe.h"

namespace tb::test {
TB_DEFINE_COMPONENT(Probe, .messages = {TB_MESSAGE(Probe, Ping), TB_MESSAGE(Probe, SetValue), TB_MESSAGE(Probe, Toggle),
                                        TB_MESSAGE(Probe, Take)})
TB_DEFINE_COMPONENT(EarlyProbe, .executionOrder = -100)
TB_DEFINE_COMPONENT(Quiet, .messages = {TB_MESSAGE(Quiet, Ping)})
}  // namespace tb::test
