/*
 * Works out which device a descriptor, path or device number stands for and compares two such
 * answers. OfDescriptor and OfPath both reduce to a device number by way of FromStat, and
 * OfDeviceNumber then climbs the sysfs tree from that number to look for a USB device above it.
 * What it finds there decides how IsSameDevice compares: USB devices by their attributes, others
 * by number.
 */
#include "core/line/DeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The first line of a sysfs attribute, or empty when there is none.
QString ReadAttribute(const QString& strFolder, const char* pszName)
{
  QFile file(strFolder + QLatin1Char('/') + QLatin1String(pszName));
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromLatin1(file.readLine()).trimmed();
}

CDeviceIdentity FromStat(int nResult, const struct stat& info, const QString& strSysfsRoot)
{
  // A failed stat call and a node of another type, such as a plain file, both give the invalid
  // identity.
  if (nResult != 0 || !S_ISCHR(info.st_mode))
    return CDeviceIdentity();
  // st_rdev is the device the node stands for; st_dev would be the file system that holds the
  // node.
  return CDeviceIdentity::OfDeviceNumber(info.st_rdev, strSysfsRoot);
}

} // namespace

CDeviceIdentity CDeviceIdentity::OfDescriptor(int fd, const QString& strSysfsRoot)
{
  struct stat info = {};
  // FromStat takes info by reference and reads it only in its body, after fstat has filled it.
  return FromStat(::fstat(fd, &info), info, strSysfsRoot);
}

CDeviceIdentity CDeviceIdentity::OfPath(const QString& strPath, const QString& strSysfsRoot)
{
  struct stat info = {};
  return FromStat(::stat(QFile::encodeName(strPath).constData(), &info), info, strSysfsRoot);
}

CDeviceIdentity CDeviceIdentity::OfDeviceNumber(quint64 nDevice, const QString& strSysfsRoot)
{
  CDeviceIdentity identity;
  identity.m_bValid = true;
  identity.m_nDevice = nDevice;
  // The folder below is resolved through links, so the root must be too, or the prefix test of the
  // climb would fail for a root reached by a link.
  const QString strRoot = QFileInfo(strSysfsRoot).canonicalFilePath();
  const QString strNode =
      QStringLiteral("%1/dev/char/%2:%3").arg(strSysfsRoot).arg(major(nDevice)).arg(minor(nDevice));
  // A device sysfs does not know (a pseudo-terminal) has its number alone.
  QString strFolder = QFileInfo(strNode).canonicalFilePath();
  if (strRoot.isEmpty() || strFolder.isEmpty())
    return identity;
  // Up from the tty's own folder to the first that describes a USB device; the folder passed
  // just before it is the interface the tty belongs to.
  QString strChild;
  // The added slash ends the climb at the root itself and keeps a sibling such as "/sys2" from
  // passing for "/sys".
  while (strFolder.startsWith(strRoot + QLatin1Char('/'))) {
    // From .../1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0 the climb stops at 1-2, with strChild at 1-2:1.0.
    // Stopping at the first match matters, as the hubs above have an idVendor as well.
    if (QFileInfo::exists(strFolder + QStringLiteral("/idVendor"))) {
      identity.m_bUsb = true;
      identity.m_strVendor = ReadAttribute(strFolder, "idVendor");
      identity.m_strProduct = ReadAttribute(strFolder, "idProduct");
      identity.m_strSerial = ReadAttribute(strFolder, "serial");
      identity.m_strInterface = strChild.isEmpty() ? QString() : ReadAttribute(strChild, "bInterfaceNumber");
      identity.m_strUsbPort = QFileInfo(strFolder).fileName();
      break;
    }
    strChild = strFolder;
    strFolder = QFileInfo(strFolder).path();
  }
  return identity;
}

bool CDeviceIdentity::IsSameDevice(const CDeviceIdentity& other) const
{
  if (!m_bValid || !other.m_bValid || m_bUsb != other.m_bUsb)
    return false;
  if (!m_bUsb)
    return m_nDevice == other.m_nDevice;
  if (m_strVendor != other.m_strVendor || m_strProduct != other.m_strProduct ||
      m_strInterface != other.m_strInterface || m_strSerial != other.m_strSerial)
    return false;
  // The serial numbers are equal by now, so testing one is enough; when both are empty the USB
  // port decides.
  return !m_strSerial.isEmpty() || m_strUsbPort == other.m_strUsbPort;
}

QString CDeviceIdentity::Describe() const
{
  if (!m_bValid)
    return QStringLiteral("no device");
  QString strText = QStringLiteral("%1:%2").arg(major(m_nDevice)).arg(minor(m_nDevice));
  if (!m_bUsb)
    return strText;
  strText += QStringLiteral(" usb %1:%2").arg(m_strVendor, m_strProduct);
  if (!m_strSerial.isEmpty())
    strText += QStringLiteral(" serial ") + m_strSerial;
  return strText + QStringLiteral(" interface %1 at %2").arg(m_strInterface, m_strUsbPort);
}
