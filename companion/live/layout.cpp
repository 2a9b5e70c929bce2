#include "live/layout.h"

#include <cinttypes>

#include "util/text.h"

std::string layoutText(const gdLayout& l) {
  return format(
      "{gameEngine:%" PRIu64 " objMgrPtr:%" PRIu64
      " playerMgrOff:%u playerVSlot:%u playerIDOff:%u mapEnd:%u mapBuckets:%u mapMask:%u coordsOff:%u parentOff:%u "
      "nameOff:%u}",
      l.gameEngine, l.objMgrPtr, l.playerMgrOff, l.playerVSlot, l.playerIDOff, l.mapEnd, l.mapBuckets, l.mapMask,
      l.coordsOff, l.parentOff, l.nameOff);
}
