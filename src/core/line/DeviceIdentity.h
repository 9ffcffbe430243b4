#pragma once

#include <QString>
#include <QtGlobal>

// Where the kernel shows its devices; tests give a tree of the same shape made in a folder.
constexpr const char* DEVICE_SYSFS_ROOT = "/sys";

// Which device a character-device node leads to, told apart from whatever may take its name later:
// its device number and, for a USB serial adapter, the adapter's vendor, product and serial
// number, the interface that carries the tty and the USB port it is plugged into, all read from
// sysfs (/sys/dev/char/MAJ:MIN leads to .../usbB/B-P/B-P:C.I/ttyUSB0/tty/ttyUSB0, and the B-P
// folder holds idVendor, idProduct and serial).
class CDeviceIdentity
{
public:
  // No device: the same as none.
  CDeviceIdentity() = default;

  // The identity of the device open on fd; none when fd is not a character device.
  static CDeviceIdentity OfDescriptor(int fd, const QString& strSysfsRoot);
  // The identity of the device the node at strPath leads to (links followed), without opening it;
  // none when there is no character device there.
  static CDeviceIdentity OfPath(const QString& strPath, const QString& strSysfsRoot);
  // The identity of device number nDevice as sysfs under strSysfsRoot describes it.
  static CDeviceIdentity OfDeviceNumber(quint64 nDevice, const QString& strSysfsRoot);

  bool IsValid() const { return m_bValid; }
  // Whether other is this very device. A USB adapter is when vendor, product, interface and
  // serial number agree: its device number changes when it is plugged in again. An adapter that
  // has no serial number cannot be told from another of its kind, so it must also sit in the
  // same USB port. Any other device is the same only with the same device number. Never true
  // when either is none.
  bool IsSameDevice(const CDeviceIdentity& other) const;

  // For the port's trace: "188:0 usb 0403:6001 serial A10K1ZQ3 interface 00 at 1-2".
  QString Describe() const;

  quint64 GetDeviceNumber() const { return m_nDevice; }
  bool IsUsb() const { return m_bUsb; }
  QString GetVendor() const { return m_strVendor; }
  QString GetProduct() const { return m_strProduct; }
  QString GetSerial() const { return m_strSerial; }
  QString GetInterface() const { return m_strInterface; }
  QString GetUsbPort() const { return m_strUsbPort; }

private:
  bool m_bValid = false;
  quint64 m_nDevice = 0;
  bool m_bUsb = false;
  QString m_strVendor;
  QString m_strProduct;
  QString m_strSerial;    // empty for an adapter that has none
  QString m_strInterface; // bInterfaceNumber of the interface the tty hangs off
  QString m_strUsbPort;   // the device folder's name, bus and port chain ("1-2.3")
};
