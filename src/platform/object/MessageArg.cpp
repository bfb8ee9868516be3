/*
 * The name table is indexed by the variant's alternative, so both orders must match.
 */
#include "platform/object/MessageArg.h"

namespace tb {

const char* MessageArg::kindName() const {
  static const char* const kNames[] = {"none", "bool", "int", "float", "string", "vector", "object"};
  return kNames[value_.index()];
}

}  // namespace tb
