#pragma once

#include <QString>

class QWidget;
class UiServices;

// The file dialogs of the list files.
class FileDialogs {
public:
    // Turns a "Description|pattern|Description|pattern|" filter into a Qt one,
    // "Description (patterns)", the description kept as it is written ("Data files(*.tlg)").
    // "*.*" becomes "*" so that names without a dot are offered too on every system.
    static QString qtFilter(const QString& barSeparated);

    // The save dialog for list data files; empty when the user cancelled or gave no name.
    static QString ChooseSaveFile(UiServices& ui, QWidget* parent);
    // The save dialog of "Export CSV"; a name without an extension gets ".csv". Empty when the
    // user cancelled or gave no name.
    static QString ChooseCsvFile(UiServices& ui, QWidget* parent);
    // The open dialog for list data files; empty when the user cancelled.
    static QString ChooseOpenFile(UiServices& ui, QWidget* parent);
};
