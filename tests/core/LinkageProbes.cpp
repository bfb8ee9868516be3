/*
 * Registers the recording components with the messages each one answers, so that linkage messages
 * sent by name, such as "Pause" or "Remove_ID", arrive at their methods.
 */
#include "LinkageProbes.h"

namespace tb::test {
TB_DEFINE_COMPONENT(PartProbe, .messages = {TB_MESSAGE(PartProbe, Get_ID_Script), TB_MESSAGE(PartProbe, Pause),
                                            TB_MESSAGE(PartProbe, Destroyed_Linkage)})
TB_DEFINE_COMPONENT(ControllerNeighbour, .messages = {TB_MESSAGE(ControllerNeighbour, Receive_ID_Script),
                                                      TB_MESSAGE(ControllerNeighbour, Remove_ID)})
TB_DEFINE_COMPONENT(Camera_Manager_CS, .messages = {TB_MESSAGE(Camera_Manager_CS, Pause)})
}  // namespace tb::test
