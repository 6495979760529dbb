// Records a few rows into a real-time list and then waits to be killed, so a test can show that
// rows of a recording survive the end of the program that made them.
#include "List_frm.h"
#include "NullPort.h"
#include "PcRecorder.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ScriptedUiServices ui;
    Session session(std::make_unique<NullPort>(), ui);
    session.dataDir = QString::fromLocal8Bit(argv[1]);
    const int rows = QByteArray(argv[2]).toInt();

    PcRecorder recorder(session, nullptr);
    recorder.startList();
    for (int i = 0; i < rows; ++i) {
        session.liveReading.V1 = float(2300 + i);
        recorder.readingAccepted();
        recorder.tick();
    }
    std::printf("recorded %d\n", rows);
    std::fflush(stdout);
    return app.exec(); // runs until killed
}
