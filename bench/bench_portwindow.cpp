// Start-up of the port window, the program's first window: from its creation to its first drawn
// pixels, on this machine's real list of serial devices. The floor is a bare Qt dialog with the
// same controls (a bar, four buttons, a list of sixteen entries, a label), measured in turns with
// the figure in the same run; the median of the turns is reported.
#include "BenchSupport.h"
#include "NullPort.h"
#include "PortFrm.h"
#include "Session.h"
#include "SystemPortFactory.h"
#include "UiServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Notes when a window starts drawing for the first time. The clock is read right there: work the
// window leaves for later turns of the event loop may run in the same processEvents() call.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
    qint64 paintedAtNs = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && paintedAtNs < 0)
            paintedAtNs = clock_.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

// Milliseconds from creating the window to its first paint; the window is destroyed after.
double startUpMs(const std::function<QWidget*()>& create) {
    QElapsedTimer t;
    t.start();
    QWidget* window = create();
    FirstPaint paint(t);
    window->installEventFilter(&paint);
    window->show();
    while (paint.paintedAtNs < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = paint.paintedAtNs / 1e6;
    window->removeEventFilter(&paint);
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

QWidget* bareDialog() {
    auto* d = new QDialog;
    d->setWindowTitle(QStringLiteral("COM Port"));
    d->setFixedSize(173, 126);
    auto* bar = new QProgressBar(d);
    bar->setGeometry(6, 6, 161, 12);
    const char* captions[] = {"Device Manager", "Reset", "Scan", "OK"};
    const QRect places[] = {
        {6, 24, 100, 26}, {110, 24, 57, 26}, {82, 56, 42, 26}, {128, 56, 39, 26}};
    for (int i = 0; i < 4; ++i)
        (new QPushButton(QString::fromLatin1(captions[i]), d))->setGeometry(places[i]);
    auto* list = new QComboBox(d);
    list->setGeometry(6, 56, 72, 26);
    for (int n = 1; n <= 16; ++n)
        list->addItem(QStringLiteral("COM  %1").arg(n));
    (new QLabel(QStringLiteral("COM  1 -> /dev/ttyS0"), d))->setGeometry(6, 86, 161, 36);
    return d;
}

} // namespace

int main(int argc, char** argv) {
    // On a display (an X server, Xvfb will do) the figure includes mapping the window, as a user
    // sees it; without one it runs offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietUi ui;
    SystemPortFactory ports;
    Session session(std::make_unique<NullPort>(), ui);

    constexpr int Turns = 21;
    std::vector<double> figure, floor;
    // One of each first, so that fonts and styles are loaded before anything is counted.
    startUpMs(bareDialog);
    startUpMs([&] { return new Port_frm(session.ui, session.PortNumber, ports, QString()); });
    for (int turn = 0; turn < Turns; ++turn) {
        floor.push_back(startUpMs(bareDialog));
        figure.push_back(startUpMs(
            [&] { return new Port_frm(session.ui, session.PortNumber, ports, QString()); }));
    }
    if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
        QElapsedTimer t;
        t.start();
        auto* w = new Port_frm(session.ui, session.PortNumber, ports, QString());
        std::printf("parts: construct %.2f ms\n", t.nsecsElapsed() / 1e6);
        t.restart();
        w->show();
        std::printf("parts: show %.2f ms\n", t.nsecsElapsed() / 1e6);
        t.restart();
        QCoreApplication::processEvents();
        std::printf("parts: first events %.2f ms\n", t.nsecsElapsed() / 1e6);
        delete w;
    }
    // After the first paint the window reads the system's port list once, to show which device
    // each entry stands for: the time until that is shown, for information.
    std::vector<double> ready;
    for (int turn = 0; turn < 5; ++turn) {
        QElapsedTimer t;
        t.start();
        auto* w = new Port_frm(session.ui, session.PortNumber, ports, QString());
        w->show();
        auto* label = w->findChild<QLabel*>(QStringLiteral("DeviceLbl"));
        while (!label->text().contains(QChar(0x2192)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ready.push_back(t.nsecsElapsed() / 1e6);
        delete w;
    }
    const double f = median(figure);
    const double b = median(floor);
    std::printf("serial devices the system reports: %lld\n",
                static_cast<long long>(QSerialPortInfo::availablePorts().size()));
    std::printf("platform %s, medians of %d turns\n", qPrintable(QGuiApplication::platformName()),
                Turns);
    std::printf("%-46s %9.2f ms   floor %9.2f ms   ratio %5.2f   (goal <= 1.5x)\n",
                "port window: creation to first paint", f, b, f / b);
    std::printf("%-46s %9.2f ms   (one reading of the system's port list included)\n",
                "port window: creation to devices shown", median(ready));
    return 0;
}
