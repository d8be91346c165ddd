// --screenshot: open the module, optionally choose a tab and search, render the window to a
// PNG file and leave. With --screen login the login dialog is pictured instead, with --screen
// lock the lock screen over the window.
#pragma once

struct HostOptions;
class HostMainWindow;
class TADOConnection;

void SetAnimationWaitingForScreenshot();
// Returns the program's exit code.
int TakeScreenshot(HostMainWindow& window, const HostOptions& options);
// The login dialog with the first operator chosen and a password typed; returns the exit code.
int TakeLoginScreenshot(TADOConnection& connection, const HostOptions& options);
