// Announcements: what a screen reader says as the end of an action.
#pragma once

#include <string>

// Has a screen reader say the text once, as the end of an action: nothing is shown.
void announce (const std::string &text);
