/*
 * Checks by table that grantPermission agrees to one kind of ask alone: user media with audio,
 * without video, from the app's own origin.
 */
#include "lib/media_permission.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavik {
namespace {

TEST(MediaPermission, GrantsOnlyTheAppsOwnMicrophoneRequests) {
  struct Row {
    PermissionAsk ask;
    bool granted;
  };
  // The second, fourth, fifth and sixth rows each change a single value of the granted first row,
  // so every condition is shown to matter by itself.
  for (const auto& row : std::vector<Row>{
           {{PermissionKind::UserMedia, true, false, true}, true},
           {{PermissionKind::UserMedia, true, true, true}, false},
           {{PermissionKind::UserMedia, false, true, true}, false},
           {{PermissionKind::UserMedia, false, false, true}, false},
           {{PermissionKind::UserMedia, true, false, false}, false},
           {{PermissionKind::Other, true, false, true}, false},
           {{PermissionKind::Other, false, false, true}, false},
       }) {
    EXPECT_EQ(grantPermission(row.ask), row.granted)
        << "audio " << row.ask.audio << " video " << row.ask.video << " own origin " << row.ask.fromAppOrigin
        << " user media " << (row.ask.kind == PermissionKind::UserMedia);
  }
}

}  // namespace
}  // namespace tavik
