#pragma once

// A sysfs tree of the kernel's own shape in a temporary folder, for the identity of serial
// devices: /dev/char/MAJ:MIN links into /devices, where a USB adapter's folder holds idVendor,
// idProduct and serial, its interface folder bInterfaceNumber, and below that the tty. Header-only,
// used by tests alone.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/sysmacros.h>
#include <unistd.h>

class CFakeSysfs
{
public:
  // How the tty hangs off its USB interface: usb-serial (ttyUSB) has a folder of its own between.
  enum TtyShape { SHAPE_USB_SERIAL, SHAPE_ACM };

  CFakeSysfs() = default;
  CFakeSysfs(const CFakeSysfs&) = delete;
  CFakeSysfs& operator=(const CFakeSysfs&) = delete;

  bool IsValid() const { return m_dir.isValid(); }
  QString Root() const { return m_dir.path(); }

  // The tty strTty at device number nDevice on interface nInterface of a USB adapter in port
  // strUsbPort ("1-2", "3-1.4": bus, then the port chain); an empty serial number makes an adapter
  // that has none. The bus's root hub has its own idVendor above, as in the kernel's tree.
  bool AddUsbTty(quint64 nDevice, const QString& strUsbPort, const QString& strVendor,
                 const QString& strProduct, const QString& strSerial, int nInterface, const QString& strTty,
                 TtyShape nShape = SHAPE_USB_SERIAL)
  {
    const QString strTtyFolder =
        MakeUsbTty(nDevice, strUsbPort, strVendor, strProduct, strSerial, nInterface, strTty, nShape);
    return !strTtyFolder.isEmpty() && Link(nDevice, strTtyFolder);
  }

  // A port on the mainboard, which has no USB device above it.
  bool AddFixedTty(quint64 nDevice, const QString& strTty)
  {
    const QString strTtyFolder = QStringLiteral("devices/platform/serial8250/tty/") + strTty;
    return MakeFolder(strTtyFolder) && WriteDev(strTtyFolder, nDevice) && Link(nDevice, strTtyFolder);
  }

  // Makes every pseudo-terminal number but nExcept (0: none) the tty of one FTDI adapter with
  // serial number strSerial in USB port strUsbPort, so that a pty the simulator makes anew counts
  // as that adapter plugged in again.
  bool AddPtysAsUsb(const QString& strUsbPort, const QString& strSerial, quint64 nExcept = 0)
  {
    const QString strTtyFolder = MakeUsbTty(makedev(188, 0), strUsbPort, QStringLiteral("0403"),
                                            QStringLiteral("6001"), strSerial, 0, QStringLiteral("ttyUSB0"));
    if (strTtyFolder.isEmpty())
      return false;
    // The majors of the Unix 98 pty slaves, 256 numbers each.
    for (unsigned int nMajor = 136; nMajor <= 143; ++nMajor) {
      for (unsigned int nMinor = 0; nMinor < 256; ++nMinor) {
        const quint64 nDevice = makedev(nMajor, nMinor);
        if (nDevice != nExcept && !Link(nDevice, strTtyFolder))
          return false;
      }
    }
    return true;
  }

private:
  // The folders and attributes of a USB adapter's tty; the tty's folder, or empty on failure.
  QString MakeUsbTty(quint64 nDevice, const QString& strUsbPort, const QString& strVendor,
                     const QString& strProduct, const QString& strSerial, int nInterface,
                     const QString& strTty, TtyShape nShape = SHAPE_USB_SERIAL) const
  {
    const QString strBus = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb%1")
                               .arg(strUsbPort.section(QLatin1Char('-'), 0, 0));
    const QString strDevice = strBus + QLatin1Char('/') + strUsbPort;
    const QString strInterface = strDevice + QStringLiteral("/%1:1.%2").arg(strUsbPort).arg(nInterface);
    const QString strTtyFolder = nShape == SHAPE_USB_SERIAL
                                     ? strInterface + QStringLiteral("/%1/tty/%1").arg(strTty)
                                     : strInterface + QStringLiteral("/tty/%1").arg(strTty);
    bool bOk = MakeFolder(strTtyFolder) &&
               Write(strBus + QStringLiteral("/idVendor"), QStringLiteral("1d6b")) &&
               Write(strBus + QStringLiteral("/idProduct"), QStringLiteral("0002")) &&
               Write(strDevice + QStringLiteral("/idVendor"), strVendor) &&
               Write(strDevice + QStringLiteral("/idProduct"), strProduct) &&
               Write(strInterface + QStringLiteral("/bInterfaceNumber"),
                     QStringLiteral("%1").arg(nInterface, 2, 16, QLatin1Char('0'))) &&
               WriteDev(strTtyFolder, nDevice);
    if (bOk && !strSerial.isEmpty())
      bOk = Write(strDevice + QStringLiteral("/serial"), strSerial);
    return bOk ? strTtyFolder : QString();
  }
  QString Path(const QString& strRelative) const { return m_dir.filePath(strRelative); }
  bool MakeFolder(const QString& strRelative) const { return QDir().mkpath(Path(strRelative)); }
  bool Write(const QString& strRelative, const QString& strText) const
  {
    QFile file(Path(strRelative));
    return file.open(QIODevice::WriteOnly) && file.write((strText + QLatin1Char('\n')).toLatin1()) > 0;
  }
  bool WriteDev(const QString& strTtyFolder, quint64 nDevice) const
  {
    return Write(strTtyFolder + QStringLiteral("/dev"),
                 QStringLiteral("%1:%2").arg(major(nDevice)).arg(minor(nDevice)));
  }
  // dev/char/MAJ:MIN -> ../../<target>, relative as the kernel makes it.
  bool Link(quint64 nDevice, const QString& strTarget) const
  {
    if (!MakeFolder(QStringLiteral("dev/char")))
      return false;
    const QString strLink = Path(QStringLiteral("dev/char/%1:%2").arg(major(nDevice)).arg(minor(nDevice)));
    return ::symlink(QFile::encodeName(QStringLiteral("../../") + strTarget).constData(),
                     QFile::encodeName(strLink).constData()) == 0;
  }

  QTemporaryDir m_dir;
};
