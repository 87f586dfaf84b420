#pragma once
// Which permission requests of the page the host grants: only the microphone, for the app's own page.

namespace tavik {

enum class PermissionKind { UserMedia, Other };

struct PermissionAsk {
  PermissionKind kind;
  bool audio;
  bool video;
  bool fromAppOrigin;
};

// True for an audio-only capture asked by the app's own page; everything else is refused.
bool grantPermission(const PermissionAsk& ask);

}  // namespace tavik
