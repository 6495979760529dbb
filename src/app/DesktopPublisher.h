#pragma once

#include "PublishSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class FleetWindow;
class MeterFeed;
class Panel;
class PublishDialog;
class Session;

// The desktop's publishing: the "Publish" dialog, the readings the main window shows sent to the
// broker once a second through the same code as tarnwell-cli live --mqtt, the broker's state in
// the main window's status line, and the "Fleet" window on the same broker. Publishing that was
// on when the program last ended starts again with the kept settings.
class DesktopPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 1000;

    DesktopPublisher(Session& session, Panel& panel, QObject* parent = nullptr);
    ~DesktopPublisher() override;

    void openDialog();
    // The Fleet window on the kept broker; without one, the dialog asks for it first.
    void openFleet();
    void start(PublishSettings settings);
    void stop();
    // Starts with the kept settings when publishing was on at the last end.
    void resume();

    MeterFeed* feed() const { return feed_; }
    PublishDialog* dialog() const;
    FleetWindow* fleetWindow() const;

private:
    void showState();
    void readingShown();

    Session& session_;
    Panel& panel_;
    MeterFeed* feed_ = nullptr;
    QPointer<PublishDialog> dialog_;
    QPointer<FleetWindow> fleet_;
    QElapsedTimer sincePublished_;
    QString away_;
    bool refused_ = false;
    QString failed_;
};
