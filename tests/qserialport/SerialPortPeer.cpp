// Another program on the same serial port, as any program built on Qt SerialPort is one: it opens
// the port with QSerialPort, which keeps to lock files alone.
//   wevo-qserialport-peer DEVICE
// It prints "opened" and holds the port until its standard input ends, then closes it and exits
// with 0; a port it cannot open it reports as "refused: <Qt's reason>" and exits with 1.
#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>
#include <cstdio>

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: wevo-qserialport-peer DEVICE\n");
    return 2;
  }
  QSerialPort port(QString::fromLocal8Bit(argv[1]));
  if (!port.open(QIODevice::ReadWrite)) {
    std::printf("refused: %s\n", qPrintable(port.errorString()));
    return 1;
  }
  std::printf("opened\n");
  std::fflush(stdout);
  QFile input;
  if (input.open(stdin, QIODevice::ReadOnly))
    input.readAll();
  port.close();
  return 0;
}
