// Opens the line named on its command line as the program does (QSerialPort, which marks it
// exclusive), says "open" and holds it until it is killed.
#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 1;
    QSerialPort port(QString::fromLocal8Bit(argv[1]));
    if (!port.open(QIODevice::ReadWrite)) {
        std::printf("failed %s\n", qPrintable(port.errorString()));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    return app.exec();
}
