/*
 * Feeds the readings the main panel shows to an MQTT feed and reflects the publisher's state in
 * the panel's broker line. start builds a MeterFeed and routes its publisher's online, away,
 * delivered and problem signals into away_, refused_ and failed_, and every change ends in
 * showState, which picks one status text. readingShown counts each shown reading as answered but
 * hands at most one per IntervalMs to the feed. stop lets the feed close and delete itself once
 * the publisher reports closed. The dialog and Fleet window are built on demand, delete themselves
 * on close and are tracked by QPointer.
 */
#include "DesktopPublisher.h"

#include "FleetWindow.h"
#include "MeterFeed.h"
#include "Panel.h"
#include "PublishDialog.h"
#include "PublishPrefs.h"
#include "Session.h"
#include "UiServices.h"

#include <QDateTime>

DesktopPublisher::DesktopPublisher(Session& session, Panel& panel, QObject* parent)
    : QObject(parent), session_(session), panel_(panel) {
    // This connection is the only path by which readings reach the feed.
    connect(&panel_, &Panel::liveReadingShown, this, &DesktopPublisher::readingShown);
}

// Deleting null does nothing when nothing is publishing. A feed handed off by stop() has left
// feed_, but it was created with this as parent, so Qt still deletes it with this object.
DesktopPublisher::~DesktopPublisher() {
    // The socket closes with it, and the broker publishes the last will "offline".
    delete feed_;
}

namespace {
// "COM 3": the port the main window opened, for the default meter name.
QString portText(const Session& session) {
    // A PortNumber of " 1" becomes "COM 1" after trimming.
    return QStringLiteral("COM ") + session.PortNumber.trimmed();
}

QString readingsText(int n) {
    return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(n);
}
} // namespace

PublishDialog* DesktopPublisher::dialog() const {
    return dialog_;
}

FleetWindow* DesktopPublisher::fleetWindow() const {
    return fleet_;
}

void DesktopPublisher::openDialog() {
    // dialog_ is a QPointer, so it reads null once a closed dialog has deleted itself, and the
    // next call builds a fresh one from the current publishing state.
    if (!dialog_) {
        dialog_ = new PublishDialog(session_.ui, portText(session_), feed_ != nullptr, &panel_);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog_, &PublishDialog::publishRequested, this, &DesktopPublisher::start);
        connect(dialog_, &PublishDialog::stopRequested, this, &DesktopPublisher::stop);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void DesktopPublisher::openFleet() {
    if (fleet_) {
        fleet_->show();
        fleet_->raise();
        fleet_->activateWindow();
        return;
    }
    const PublishPrefs prefs = PublishPrefs::load();
    PublishSettings broker;
    // An empty URL, a broker that fails to parse or files that cannot be read all lead to the
    // Publish dialog instead of the Fleet window.
    if (prefs.url.isEmpty() || !PublishSettings::parseBroker(prefs.texts(), broker).isEmpty() ||
        !broker.readFiles().isEmpty()) {
        session_.ui.message(&panel_, tr("Set the broker in \"Publish\" first."),
                            UiServices::Icon::Information, tr("Fleet"));
        openDialog();
        return;
    }
    fleet_ = new FleetWindow(broker, &panel_);
    fleet_->setAttribute(Qt::WA_DeleteOnClose);
    fleet_->show();
}

void DesktopPublisher::start(PublishSettings settings) {
    // Restarting replaces a running feed at once, without stop()'s orderly close. The reason
    // fields are reset so old texts do not show.
    delete feed_;
    away_.clear();
    failed_.clear();
    refused_ = false;
    // Integer division: IntervalMs 1000 gives 1 second.
    settings.intervalSeconds = IntervalMs / 1000;
    feed_ = new MeterFeed(settings, this);
    MqttPublisher& p = feed_->publisher();
    connect(&p, &MqttPublisher::online, this, [this] {
        away_.clear();
        refused_ = false;
        showState();
    });
    connect(&p, &MqttPublisher::away, this, [this](const QString& reason, bool refused) {
        away_ = reason;
        refused_ = refused;
        showState();
    });
    connect(&p, &MqttPublisher::delivered, this, &DesktopPublisher::showState);
    connect(&p, &MqttPublisher::problem, this, [this](const QString& text) {
        // failed_ keeps a problem only before any connection and outside a reconnect. Later
        // problems just refresh the line, and showState checks online before failed_.
        if (!feed_->publisher().isOnline() && away_.isEmpty())
            failed_ = text;
        showState();
    });
    // Invalidated so the first reading shown after start is published at once.
    sincePublished_.invalidate();
    feed_->start();
    showState();
}

void DesktopPublisher::stop() {
    if (!feed_)
        return;
    MeterFeed* feed = feed_;
    // feed_ is cleared first, so readingShown and showState treat publishing as stopped while the
    // old feed finishes. deleteLater is connected before close(), so the closed signal is caught
    // however soon it comes.
    feed_ = nullptr;
    // "offline" goes before the connection closes; the feed goes once it has.
    connect(&feed->publisher(), &MqttPublisher::closed, feed, &QObject::deleteLater);
    feed->close();
    showState();
}

void DesktopPublisher::resume() {
    const PublishPrefs prefs = PublishPrefs::load();
    if (!prefs.on)
        return;
    PublishSettings settings;
    // A parse or file problem is shown in the broker line, and publishing stays off.
    QString problem = PublishSettings::parse(prefs.texts(), portText(session_), settings);
    if (problem.isEmpty())
        problem = settings.readFiles();
    if (!problem.isEmpty()) {
        panel_.setBrokerLine(tr("Broker: not publishing (%1)").arg(problem));
        return;
    }
    start(settings);
}

void DesktopPublisher::readingShown() {
    if (!feed_)
        return;
    feed_->answered();
    // For readings shown at 0, 400, 900 and 1100 ms, only those at 0 and 1100 ms are published.
    if (sincePublished_.isValid() && sincePublished_.elapsed() < IntervalMs)
        return;
    sincePublished_.start();
    feed_->reading(QDateTime::currentDateTime(), session_.liveReading);
    showState();
}

void DesktopPublisher::showState() {
    if (!feed_) {
        panel_.setBrokerLine(QString());
        return;
    }
    const MqttPublisher& p = feed_->publisher();
    const QString broker = feed_->settings().brokerText();
    const int waiting = p.queued();
    QString text;
    // Precedence is online, then an early failure, then refused, then reconnecting, and otherwise
    // the first connection attempt.
    if (p.isOnline())
        text = tr("Broker: connected to %1 (%2)").arg(broker, feed_->settings().readingTopic());
    else if (!failed_.isEmpty())
        text = tr("Broker: not publishing (%1)").arg(failed_);
    else if (refused_)
        text = tr("Broker: refused (%1), %2 waiting").arg(away_, readingsText(waiting));
    else if (!away_.isEmpty())
        text = tr("Broker: reconnecting, %1 waiting (%2)").arg(readingsText(waiting), away_);
    else
        text = tr("Broker: connecting to %1").arg(broker);
    panel_.setBrokerLine(text);
}
