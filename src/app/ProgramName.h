#pragma once

// The program's name as the system knows it. No application display name is set: window systems
// append that to every window's title, and a window's title is its caption alone ("COM Port",
// "List"), as the user knows it.
namespace ProgramName {
void apply();
} // namespace ProgramName
