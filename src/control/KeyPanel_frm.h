#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class Session;
class WaitingSign;
struct KeyButton;

// The meter's front keypad on the PC: each button presses one meter key with a "B" command.
//
// Loading (construction) places the window beside the main window and sets KeyPanel_frmOpen;
// closing unloads it (the window deletes itself) and clears the flag.
class KeyPanel_frm : public QWidget {
    Q_OBJECT
public:
    KeyPanel_frm(Session& session, QWidget* mainWindow);
    ~KeyPanel_frm() override;

    QPushButton* button(const QString& name) const;

public slots:
    // Called after each polling tick: ExitMAX can be pressed exactly while the meter is in MAX.
    void followMeter();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildShapes();
    void buildButtons();
    void press(const KeyButton& key);
    void unload();

    Session& session_;
    QPushButton* exitMax_ = nullptr;
    // Keys pressed while a download holds the line, until they go out or are taken back.
    WaitingSign* sign_ = nullptr;
    bool unloaded_ = false;
};
