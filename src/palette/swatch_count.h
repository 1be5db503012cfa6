// How many swatches the palette holds: 24, shown as 3 rows of 8.
#pragma once

inline constexpr int swatch_count = 24;
