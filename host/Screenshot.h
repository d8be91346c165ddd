// --screenshot: open the module, optionally choose a tab and search, render the window to a
// PNG file and leave.
#pragma once

struct HostOptions;
class HostMainWindow;

void SetAnimationWaitingForScreenshot();
// Returns the program's exit code.
int TakeScreenshot(HostMainWindow& window, const HostOptions& options);
