#ifndef LIGHTMANAGER_H
#define LIGHTMANAGER_H

// The handset's display-light library. On the desktop the display timer is the screen saver,
// held off through the session's org.freedesktop.ScreenSaver service.

// Connects to the light service; returns a handle, negative when there is no service.
int LM_app_connect();

// seconds > 0 holds the display lit (the screen saver off) for that long; 0 hands the display
// back to its normal timer. Returns 0 on success.
int LM_overrideDisplayTimer(int seconds);

// Releases a handle from LM_app_connect(). Returns 0 on success.
int LM_app_disconnect(int handle);

#endif // LIGHTMANAGER_H
