// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MPRISROOTADAPTOR_H
#define MPRISROOTADAPTOR_H

#include <QDBusAbstractAdaptor>
#include <QStringList>

// Declares what a bus client sees of the application as a whole: properties with constant answers
// and two commands that are passed to the service. Qt exports the Q_PROPERTY entries and public
// slots under the names written here, so renaming one changes the bus interface.
class MprisService;

// The root bus interface of MprisService (org.mpris.MediaPlayer2), as an adaptor of it, which
// owns it.
class MprisRootAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
    Q_DISABLE_COPY_MOVE(MprisRootAdaptor)

public:
    explicit MprisRootAdaptor(MprisService *service);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // Goes with the exported interfaces: the service creates a root and a player adaptor, and none
    // for a track list.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Telvessa"); }
    QString desktopEntry() const { return QStringLiteral("telvessa"); }
    QStringList supportedUriSchemes() const;
    QStringList supportedMimeTypes() const;

public slots:
    void Raise();
    void Quit();

private:
    // Not owned: the service is this object's parent and deletes it.
    MprisService *m_service;
};

#endif // MPRISROOTADAPTOR_H
