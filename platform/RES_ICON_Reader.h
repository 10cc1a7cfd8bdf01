#ifndef RES_ICON_READER_H
#define RES_ICON_READER_H

#include <QPixmap>
#include <QString>

// Reads the handset's icon resources by name ("fm_folder_small.k", "fm_audio_small.g", ...).
// Every name gives a picture: unknown names get a generic one.
class RES_ICON_Reader
{
public:
    RES_ICON_Reader();
    ~RES_ICON_Reader();

    // The icon called name; `large` is the framework's size choice and has no effect here.
    QPixmap getIcon(const QString &name, bool large = false);
};

#endif // RES_ICON_READER_H
