#pragma once

#include <QString>
#include <QStringView>

class MediumLayout;
class MenuServices;
class QWidget;

// What the menu's buttons do with the files of the medium: start an installer or open a document.
class MediumActions {
public:
    MediumActions(const MediumLayout& medium, MenuServices& services);

    // Starts an installer of the medium in its own folder. When it cannot be started the user is
    // told which file it was and why, in a message titled like the window that asked. True when
    // it started.
    bool startInstaller(QWidget* parent, const QString& title, QStringView file);

    // Opens a document of the medium with the desktop's viewer. When that fails the menu stays as
    // it was and the reason goes to the log only. True when a viewer took it.
    bool openDocument(QStringView file);

private:
    const MediumLayout& medium_;
    MenuServices& services_;
};
