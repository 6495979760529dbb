#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class KeyPanel_frm;
class LoggerFlows;
class Panel;
class PcRecorder;
class PhasorWindow;
class DesktopPublisher;
class QAction;
class QFrame;
class QRadioButton;
class QWidget;
class Session;
class SpectrumWindow;

// The main window's toolbar: its ten buttons, the spectrum's and the phasors', the dispatch on
// their keys, the rule that a window already open is closed and opened afresh, and the manual
// panel.
//
// A button whose window does not exist in this build is shown disabled. Whoever brings that
// window attaches its flow with setHandler(), which enables the button.
class PanelNavigator : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    PanelNavigator(Session& session, Panel& panel);

    // The keys of the toolbar, left to right.
    static QStringList keys();

    // Attaches the work of a toolbar button and enables it (an empty handler disables it again).
    void setHandler(const QString& key, Handler handler);
    QAction* action(const QString& key) const;

    // Toolbar1 ButtonClick: runs the first entry whose key matches; an unknown key does nothing.
    void Toolbar1_ButtonClick(const QString& key);

    // Closes the clock window, if it is loaded. A running recording is left alone.
    void CheckFlag();

    // Closes every loaded top-level window with this object name (a window's objectName is its
    // name, so a later window is found without this class knowing its type).
    static void closeLoadedWindow(const QString& objectName);

    QFrame* PicManual = nullptr;
    LoggerFlows* logger() const { return logger_; }
    // The harmonic spectrum window, opened (or brought forward) by the harmonic page's Spectrum
    // button and the toolbar's.
    void openSpectrum();
    SpectrumWindow* spectrumFrm() const;
    // The phasor window, opened (or brought forward) by the toolbar and the normal page; it
    // follows every reading the main window shows.
    void openPhasors();
    PhasorWindow* phasorWindow() const;
    DesktopPublisher* publisher() const { return publisher_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Button {
        QString key;
        QString tooltip;
        QAction* action = nullptr;
        Handler handler;
    };

    void buildToolbar();
    void buildManualPanel();
    void openSampling();
    void openClock();
    void openKeyPanel();
    // "List": a fresh real-time list; asks first when a recording runs.
    void openList();
    void showManualPanel();
    void OptManual_Click(int index);
    void openNoticeFile(const QString& path);

    Session& session_;
    Panel& panel_;
    std::vector<Button> buttons_;
    std::vector<QRadioButton*> OptManual;
    QPointer<KeyPanel_frm> keyPanel_;
    PcRecorder* recorder_ = nullptr;
    bool recoveryDone_ = false;
    LoggerFlows* logger_ = nullptr;
    QPointer<SpectrumWindow> spectrum_;
    QPointer<PhasorWindow> phasors_;
    DesktopPublisher* publisher_ = nullptr;
};
