// Pointer motion sent as fast as the X server takes it.
#pragma once

#include <utility>
#include <vector>

namespace motion_flood
{

// One XTest motion per point, all sent in one stream with no wait between them; returns once
// the server has handled them all.
void send (const std::vector<std::pair<int, int>> &points);

} // namespace motion_flood
