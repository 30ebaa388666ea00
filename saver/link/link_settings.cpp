/*
 * Reads each settings key as optional through one chain of field reads, whose closing ok() decides
 * for the whole object.
 */
#include "saver/link/link_settings.h"

namespace marquo {

bool fromJson(const json::Value& value, LinkSettings& out) {
  return json::Fields(value)
      .optional("dots", out.dots)
      .optional("mirror", out.mirror)
      .optional("lang", out.lang)
      .optional("night", out.night)
      .optional("schedule", out.schedule)
      .optional("scheduleId", out.scheduleId)
      .ok();
}

}  // namespace marquo
