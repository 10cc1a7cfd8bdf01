// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef LIGHTMANAGER_H
#define LIGHTMANAGER_H

// The handset's display-light library. On the desktop the display timer is the screen saver,
// held off through the session's org.freedesktop.ScreenSaver service (see ScreenSaverInhibitor).
// All calls are made on the GUI thread and block for at most a few seconds.

// Connects to the session bus; returns a handle (1, 2, ...), negative when there is no session
// bus (DBUS_SESSION_BUS_ADDRESS unset or unreachable). No bus is ever launched.
int LM_app_connect();

// seconds > 0 holds the display lit (the screen saver off) for that long, replacing a hold
// already in force; 0 hands the display back to its normal timer, and succeeds at once when
// nothing is held. Needs a handle from LM_app_connect() to be open. Returns 0 on success, -1
// without a connection or for negative seconds, -2 when the screen saver service is missing,
// refuses or does not answer in time.
int LM_overrideDisplayTimer(int seconds);

// Releases a handle from LM_app_connect(). Releasing the last one also ends a hold still in
// force and closes the connection. Returns 0 on success, -1 for a handle that is not open.
int LM_app_disconnect(int handle);

#endif // LIGHTMANAGER_H
