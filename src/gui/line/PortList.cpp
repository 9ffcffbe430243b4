/*
 * Lists the serial ports and offers them in an editable combo box. List sorts the system's ports
 * and puts the by-id links ahead of them, so one device can appear twice, under its stable name
 * and under its kernel path. Fill keeps the bare path as item data beside the text shown, and
 * PortName later reads the edit field, not the selected item.
 */
#include "gui/line/PortList.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <algorithm>

namespace {

// Kernel names sort by kind (USB adapters first, built-in ports last), then by their number.
int KindRank(const QString& strName)
{
  static const QStringList prefixes = {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"),
                                       QStringLiteral("ttyS")};
  for (qsizetype i = 0; i < prefixes.size(); ++i) {
    if (strName.startsWith(prefixes.at(i)))
      return static_cast<int>(i);
  }
  // A name with none of these prefixes ranks 3, behind ttyS at 2.
  return static_cast<int>(prefixes.size());
}

QString Describe(const QSerialPortInfo& info)
{
  QString strDescription = info.description();
  if (strDescription.isEmpty())
    strDescription = info.manufacturer();
  return strDescription;
}

} // namespace

QList<CPortList::CEntry> CPortList::List(const QString& strByIdDir)
{
  QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
    const int nRankA = KindRank(a.portName());
    const int nRankB = KindRank(b.portName());
    if (nRankA != nRankB)
      return nRankA < nRankB;
    // Comparing lengths first puts numbers in order of value: ttyUSB2 comes before ttyUSB10, which
    // a plain text comparison would reverse.
    if (a.portName().size() != b.portName().size())
      return a.portName().size() < b.portName().size();
    return a.portName() < b.portName();
  });

  QList<CEntry> entries;
  // QDir::System is needed because the links lead to device files, which QDir::Files alone leaves
  // out.
  const QFileInfoList links = QDir(strByIdDir).entryInfoList(QDir::System | QDir::Files, QDir::Name);
  for (const QFileInfo& link : links) {
    const QString strTarget = link.canonicalFilePath();
    // The canonical path is empty when a link's target no longer exists.
    if (strTarget.isEmpty())
      continue;
    QString strDescription;
    for (const QSerialPortInfo& info : std::as_const(ports)) {
      if (info.systemLocation() == strTarget)
        strDescription = Describe(info);
    }
    entries << CEntry{link.absoluteFilePath(), strDescription};
  }
  for (const QSerialPortInfo& info : std::as_const(ports))
    entries << CEntry{info.systemLocation(), Describe(info)};
  return entries;
}

void CPortList::Fill(QComboBox* pCombo, const QString& strCurrent, const QString& strByIdDir)
{
  pCombo->clear();
  pCombo->setEditable(true);
  // Otherwise Enter would add typed text as an item that has no path in its data.
  pCombo->setInsertPolicy(QComboBox::NoInsert);
  bool bListed = false;
  for (const CEntry& entry : List(strByIdDir)) {
    const QString strShown = entry.m_strDescription.isEmpty()
                                 ? entry.m_strPath
                                 : entry.m_strPath + QStringLiteral("  ") + entry.m_strDescription;
    pCombo->addItem(strShown, entry.m_strPath);
    bListed = bListed || entry.m_strPath == strCurrent;
  }
  if (!bListed && !strCurrent.isEmpty())
    pCombo->addItem(strCurrent, strCurrent);
  // The field holds the path alone, whatever the list shows beside it.
  QObject::connect(pCombo, &QComboBox::activated, pCombo,
                   [pCombo](int nIndex) { pCombo->setEditText(pCombo->itemData(nIndex).toString()); });
  // Selecting an item puts its full text, description included, into the edit field, so the bare
  // path has to be set afterwards.
  pCombo->setCurrentIndex(pCombo->findData(strCurrent));
  pCombo->setEditText(strCurrent);
}

QString CPortList::PortName(const QComboBox* pCombo)
{
  return pCombo->currentText().trimmed();
}
