#pragma once
#include "app/app.h"

// Shows the page in an application-mode browser window with a profile of its
// own in the data folder, or, without such a browser, in the default browser.
// With wait, blocks while the window's browser runs; true only when it ran
// longer than 4 seconds, since a browser that ends sooner has handed the window
// to an instance that was already running and can't be watched.
bool openWindow(App& app, bool wait);
