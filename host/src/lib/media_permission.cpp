/*
 * An ask for microphone and camera together is refused whole, not narrowed to audio.
 */
#include "lib/media_permission.hpp"

namespace tavik {

bool grantPermission(const PermissionAsk& ask) {
  return ask.kind == PermissionKind::UserMedia && ask.audio && !ask.video && ask.fromAppOrigin;
}

}  // namespace tavik
