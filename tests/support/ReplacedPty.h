#pragma once

// Simulated indicators on a pty behind a link that the simulator points at its next pty after a
// hang-up. The first pty's number stays taken meanwhile, so the next one is sure to be another
// device number; a fake sysfs, empty until the test fills it, tells the line whether that is the
// same USB adapter. Header-only, used by tests alone.

#include "sim/SimBus.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/HeldPty.h"

#include <QTemporaryDir>
#include <memory>

class CReplacedPty
{
public:
  // With one simulated indicator at nAddress.
  explicit CReplacedPty(int nAddress = 1) : m_strLink(m_dir.filePath(QStringLiteral("line")))
  {
    if (m_dir.isValid() && m_sysfs.IsValid() && m_bus.OpenPty(m_strLink) && m_bus.AddIndicator(nAddress))
      m_pFirst = std::make_unique<CHeldPty>(m_strLink);
  }
  CReplacedPty(const CReplacedPty&) = delete;
  CReplacedPty& operator=(const CReplacedPty&) = delete;

  bool IsReady() const { return m_pFirst && m_pFirst->IsHeld(); }
  CSimBus& Bus() { return m_bus; }
  // The port name the line opens.
  QString Link() const { return m_strLink; }
  // The first pty's device number.
  quint64 GetFirstDevice() const { return m_pFirst ? m_pFirst->GetDevice() : 0; }
  CFakeSysfs& Sysfs() { return m_sysfs; }

private:
  QTemporaryDir m_dir;
  QString m_strLink;
  CFakeSysfs m_sysfs;
  CSimBus m_bus;
  std::unique_ptr<CHeldPty> m_pFirst;
};
