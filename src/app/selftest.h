#pragma once

class Composition;

// "qor --self-test": loads the whole UI offscreen, opens every screen through the navigation wiring
// (every transition once), shows and hides each overlay, and quits: 0 when nothing warned.
namespace SelfTest {
bool requested(int argc, char **argv);
// Before the application object: the offscreen platform where none is chosen, the warning counter,
// and private folders of its own so the run touches no user data.
void prepareEnvironment();
int run(Composition &composition);
} // namespace SelfTest
