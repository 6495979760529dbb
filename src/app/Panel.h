#pragma once

#include <QMainWindow>
#include <functional>

class EnergyPic;
class HarmonicPic;
class IntervalPanels;
class NoticeBar;
class NormalPic;
class QImage;
class QLabel;
class QToolBar;
class Session;
class ThdPic;

// The main window: it opens the meter's port, polls the meter on every tick of Timer1 and shows
// the page the meter itself shows. Closing it ends the program.
class Panel : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Tarnwell Panel V10.04";

    explicit Panel(Session& session, QWidget* parent = nullptr);
    ~Panel() override;

    // Opens the port and starts the timers. False when the port cannot be opened: the user has
    // been told, and the caller ends the program.
    bool load();

    // The polling tick (Timer1): queues its exchanges and returns; tickEnded tells how it went.
    // A tick whose exchanges are still queued or under way makes a new one do nothing.
    void Timer1_Timer();
    bool tickUnderWay() const { return tickUnderWay_; }
    // The page choice and every label, from the session's LiveReading as it stands.
    void showLiveReading();

    QToolBar* toolbar() const { return Toolbar1; }
    QLabel* dateTimeLbl() const { return DateTimeLbl; }

    // The harmonic page's "Print": the window's picture as it is at the press, stamped with the
    // date and time and without the toolbar, then the printer dialog.
    void Command1_Click();
    // The client area without the toolbar, DateTimeLbl stamped with the present date and time
    // where the toolbar was; the toolbar is back when this returns.
    QImage stampedPicture();
    IntervalPanels& intervalPanels() const { return *intervals_; }
    NormalPic* normalPic() const { return NormalPic_; }
    ThdPic* thdPic() const { return ThdPic_; }
    HarmonicPic* harmonicPic() const { return HarmonicPic_; }
    EnergyPic* energyPic() const;
    // The notices under the pages (see UiServices::notice).
    NoticeBar* notices() const { return notices_; }
    // The broker's state at the right of the status line ("Broker: connected to ..."); an empty
    // text takes it away.
    void setBrokerLine(const QString& text);
    QLabel* brokerLine() const { return brokerLine_; }

signals:
    // A tick has shown a new reading; the key panel follows MaxHold from here.
    void liveReadingShown();
    // A polling tick has ended: shown (the port label reads "COM  n") or failed ("No  COM").
    void tickEnded(bool ok);
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pollLive();
    void liveAccepted();
    void endTick(bool ok);
    void ComLbl_Click();
    void harmonicChosen(int order, int phase);
    void setComLblPort();

    Session& session_;
    bool tickUnderWay_ = false;
    QToolBar* Toolbar1;
    QLabel* ComLbl;
    QLabel* DateTimeLbl;
    NormalPic* NormalPic_;
    ThdPic* ThdPic_;
    HarmonicPic* HarmonicPic_;
    IntervalPanels* intervals_;
    NoticeBar* notices_;
    QLabel* brokerLine_;
    void showStatusLine();
};
