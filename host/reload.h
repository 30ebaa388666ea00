#pragma once
// Reloading running hosts, as the installer asks after it copied a new plug-in or rewrote the
// wallpaper store (`marquo-host --reload`).
//
// The asking side sends SIGUSR1 to every other marquo-host of the same user on the same X
// display. A running host that receives it ends its views in the system's order, as on any
// other end, and then starts itself again with its own arguments, so that it loads the plug-in
// and reads the store afresh.

namespace marquo::host {

// Asks the running hosts to reload; how many were asked.
int reloadRunningHosts();

// Ignores SIGUSR1 until a mode's event loop listens for it, so that a host asked to reload
// while it starts is not ended.
void holdReloads();

// Starts this program again with `argv`; returns only when that fails.
void restart(char** argv);

}  // namespace marquo::host
