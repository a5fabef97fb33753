#pragma once

// SIGTERM and SIGINT (logging out of the desktop, Ctrl+C) end the event loop in order, as
// closing the window does, so the logic's clean exit is recorded.
namespace QuitSignals {

// Call once the application object exists.
void install();

}
