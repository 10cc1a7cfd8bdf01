// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef LIGHTMANAGER_H
#define LIGHTMANAGER_H

// The handset's display-light library. On the desktop the display timer is the screen saver,
// held off through the session's org.freedesktop.ScreenSaver service (see ScreenSaverInhibitor).
// All calls are made on the GUI thread and return at once: the bus work runs on a thread of
// its own, in the order asked, and what the service answers is told by debug lines.

// Starts connecting to the session bus; returns a handle (1, 2, ...), negative when there is no
// session bus to try (DBUS_SESSION_BUS_ADDRESS unset, or naming no Unix socket that exists). No
// bus is ever launched.
int LM_app_connect();

// seconds > 0 asks for the display to be held lit (the screen saver off) for that long,
// replacing a hold already in force; 0 hands the display back to its normal timer (nothing is
// asked when nothing is held by then). Needs a handle from LM_app_connect() to be open.
// Returns 0 once asked, -1 without a connection or for negative seconds, -2 once connecting
// has failed or the connection has gone.
int LM_overrideDisplayTimer(int seconds);

// Waits until what was asked so far is done, for at most timeoutMs; 0 when it is (or nothing
// was asked), -1 otherwise. Not one of the handset library's calls: for tests.
int LM_waitForRequests(int timeoutMs);

// Releases a handle from LM_app_connect(). Releasing the last one also ends a hold still in
// force and closes the connection. Returns 0 on success, -1 for a handle that is not open.
int LM_app_disconnect(int handle);

#endif // LIGHTMANAGER_H
