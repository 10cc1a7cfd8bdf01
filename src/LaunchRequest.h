#ifndef LAUNCHREQUEST_H
#define LAUNCHREQUEST_H

#include <QByteArray>
#include <QString>

#include <vector>

// What start-up hands to the player launch: the media, the player and how to run it.
struct LaunchRequest
{
    QByteArray mfile;                    // the file to play (bytes as given / chosen), may be empty
    QByteArray url;                      // -u address, may be empty
    std::vector<QByteArray> moreFiles;   // desktop mode: further files, played in the same run
    std::vector<QByteArray> passThrough; // arguments handed to the player after the media
    bool faster = false;                 // -f
    bool audio = false;                  // -l given and not "0", or the file matched the patterns
    QByteArray home;                     // -h, else the program folder
    QByteArray playerPath;               // -p, else program folder + "mplayer"
    QString audioPatterns;               // the Audio setting, for the audio test
    bool fromBrowser = false;            // the file came from the file browser
    QByteArray browserFolder;            // that browser's folder, to return to
};

#endif // LAUNCHREQUEST_H
