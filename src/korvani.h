#ifndef KORVANI_H
#define KORVANI_H

#include "ZKbMainWidget.h"

#include <QString>

class ZLng;

// Run state shared by start-up, the playback window and the file open dialog; one of each per
// process.
extern int mfd;        // write end of the slave channel to the player, -1 when there is none
extern int pid;        // the player's process id: 0 before the launch, -1 when none was created
extern int paused;     // our own record of the player's pause state
extern int menu_mode;  // our own record of the player's on-screen menu state
extern ZLng *lng;      // the language strings; null unless the file choice runs
extern bool maxCPU;    // the CPU boost option

// The process entry: parses the command line, chooses or takes the file, starts the player
// and runs the playback window until the quit key. Returns the exit status.
int korvani_main(int argc, char **argv);

// Runs the file open dialog on folder dir (file-name bytes) with the install root progDir and
// the name patterns exts; current, when given, is the bare name (bytes) of the entry to make
// current. Returns the chosen path's exact bytes as a malloc'ed NUL-terminated string owned
// by the caller, or null when the dialog was left without a file.
char *file_select(char *dir, QString progDir, QString exts, const char *current = nullptr);

// The playback window: an empty full-screen handset window that turns every key release into
// one slave command for the player and ends player and program on the quit key (F2).
class MyZDialog : public ZKbMainWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyZDialog)

public:
    // audio false holds the display lit while the window lives.
    explicit MyZDialog(bool audio);
    ~MyZDialog() override;

    bool eventFilter(QObject *o, QEvent *e) override;

    // Gives the display light back to its normal timer and, when the CPU boost was applied,
    // restores the clock. Only the first call after the override does anything.
    void lightOff();

    // The quit key's exit sequence: light and clock back, every player ended, "quit" sent,
    // the channel closed, the application told to quit. Does nothing once the channel is gone.
    void quitPlayer();

    bool lightIsOn() const { return lightOn; }

private:
    void lightOverride();
    // Sends the key's command; returns the write's result, 0 when nothing was written.
    int sendKey(int key);
    void writeFailure();

    bool lightOn = false;
    int fd = -1;
};

#endif // KORVANI_H
