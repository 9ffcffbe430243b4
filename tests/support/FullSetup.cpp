/*
 * Fill puts a fixed set of values into a document, and Mismatch compares a document with the same
 * set, typically after it was stored and read back. The values of the scales come from functions
 * of the address that both sides call, so a change there reaches both. The values of the outputs
 * are written out twice and must be changed in both methods. Live state differs on purpose: Fill
 * sets it and Mismatch expects it cleared, so a document straight from Fill does not match.
 */
#include "tests/support/FullSetup.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"

#include <QPoint>
#include <iterator>
#include <type_traits>

namespace {

const QString FULL_PORT = QStringLiteral("/dev/serial/by-id/usb-FTDI_RS485-if00");
constexpr quint32 FULL_BAUD = 14400;
constexpr quint8 FULL_PARITY = 2;
constexpr quint32 FULL_REPLY_TIMEOUT = 77;
constexpr quint32 FULL_EOL_DELAY = 0;
// Bit 0x40 has no name.
constexpr quint32 FULL_FLAGS[] = {0,
                                  SCALE_CONFIGURED,
                                  SCALE_CONFIGURED | SCALE_DETECTED,
                                  SCALE_CONFIGURED | SCALE_SHOW_DISPLAY,
                                  SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY,
                                  SCALE_CONFIGURED | 0x40};

// Every third address has an empty name, so that case is covered too: 2 gives "Scale é 2", 3 gives
// "", 4 gives "Scale é 4".
QString ScaleName(int nAddress)
{
  // Ω is not in the code page, so the first name is stored in the archive's wide form.
  if (nAddress == 1)
    return QStringLiteral("Wägebrücke 1 – Süd, Ω");
  return nAddress % 3 ? QStringLiteral("Scale é %1").arg(nAddress) : QString();
}

// The address modulo the table's length picks the entry, so the six combinations repeat: 1 gives
// SCALE_CONFIGURED, 5 the one with 0x40, 6 gives 0 and 7 is SCALE_CONFIGURED again. A longer table
// shifts the flags of most addresses.
quint32 ScaleFlags(int nAddress)
{
  return FULL_FLAGS[nAddress % std::size(FULL_FLAGS)];
}

// Each address has its own rate, so records that were swapped show up: 1 gives 250 and 98 gives
// 24500. The last address takes 0 to cover that value.
quint32 ScaleRefresh(int nAddress)
{
  return nAddress == 99 ? 0 : 250 * nAddress;
}

// Address 5 gives (5, -5): x and y differ in sign, so swapped coordinates are noticed.
QPoint ScaleFrame(int nAddress)
{
  return nAddress == 1 ? QPoint(-20, 700) : QPoint(nAddress, -nAddress);
}

// Gives "" for equal values and otherwise a text such as "line baud: 9600, expected 14400". Both
// values must have the very same type T, which is why callers write quint8(7) or 115200u and cast
// some fields to int.
template <typename T> QString Differs(const QString& strField, const T& found, const T& expected)
{
  if (found == expected)
    return QString();
  QString strFound;
  QString strExpected;
  // The choice has to be made at compile time, since QString::number takes neither a QString nor a
  // QPoint.
  if constexpr (std::is_same_v<T, QString>) {
    strFound = found;
    strExpected = expected;
  } else if constexpr (std::is_same_v<T, QPoint>) {
    strFound = QStringLiteral("(%1, %2)").arg(found.x()).arg(found.y());
    strExpected = QStringLiteral("(%1, %2)").arg(expected.x()).arg(expected.y());
  } else {
    strFound = QString::number(found);
    strExpected = QString::number(expected);
  }
  // One arg call with three texts fills all places in a single pass, so a "%1" inside a found name
  // is not taken for a place to fill.
  return QStringLiteral("%1: %2, expected %3").arg(strField, strFound, strExpected);
}

} // namespace

void CFullSetup::Fill(CWevoDoc& doc)
{
  CIndicatorLine& line = doc.GetLine();
  line.SetPortName(FULL_PORT);
  line.SetBaudRate(FULL_BAUD);
  line.SetParity(FULL_PARITY);
  line.SetReplyTimeout(FULL_REPLY_TIMEOUT);
  line.SetEolDelay(FULL_EOL_DELAY);
  for (int nAddress = 1; nAddress <= 99; ++nAddress) {
    CScale* pScale = doc.GetScale(nAddress);
    pScale->m_strName = ScaleName(nAddress);
    pScale->m_nFlags = ScaleFlags(nAddress);
    pScale->m_nRefreshMs = ScaleRefresh(nAddress);
    pScale->m_ptFrame = ScaleFrame(nAddress);
    // These three are live state. They are set to values other than the cleared ones, so that a
    // store or load that carried them over would be caught by Mismatch.
    pScale->m_bNet = 128;
    pScale->m_bCommError = 1;
    pScale->m_strDisplay = QStringLiteral("12.5");
  }

  // Mismatch looks the four outputs up by the names given here and expects exactly these kinds
  // under them.
  auto* pFile = new CFileOutput;
  pFile->m_strName = QStringLiteral("Log");
  pFile->m_strFileName = QStringLiteral("logs\\weights.csv");
  doc.GetOutputs().Add(pFile);
  auto* pSerial = new CSerialOutput;
  pSerial->m_strName = QStringLiteral("Remote");
  pSerial->m_strPort = QStringLiteral("COM2");
  pSerial->m_nBaudRate = 115200;
  pSerial->m_nParity = 7;
  pSerial->m_nDataBits = 7;
  pSerial->m_nStopBits = 1;
  doc.GetOutputs().Add(pSerial);
  auto* pPrinter = new CPrinterOutput;
  pPrinter->m_strName = QStringLiteral("label printer");
  pPrinter->m_strPrinterName = QStringLiteral("Zebra_ZD420");
  doc.GetOutputs().Add(pPrinter);
  auto* pDisplay = new CDisplayOutput;
  pDisplay->m_strName = QStringLiteral("Screen");
  pDisplay->SetTitle(QStringLiteral("Weights \"live\""));
  pDisplay->m_bAutoClear = 1;
  pDisplay->m_nX = 30;
  pDisplay->m_nY = -4;
  doc.GetOutputs().Add(pDisplay);
}

QString CFullSetup::Mismatch(CWevoDoc& doc)
{
  CIndicatorLine& line = doc.GetLine();
  // The order of this list decides what is reported: the line first, then the scales by address,
  // then the outputs. Every field is compared, and matching ones leave an empty text that is
  // dropped at the end.
  QStringList found = {
      Differs(QStringLiteral("line port"), line.GetPortName(), FULL_PORT),
      Differs(QStringLiteral("line baud"), line.GetBaudRate(), FULL_BAUD),
      Differs(QStringLiteral("line parity"), line.GetParity(), FULL_PARITY),
      // The data bits follow the parity.
      Differs(QStringLiteral("line data bits"), line.GetDataBits(), quint8(7)),
      Differs(QStringLiteral("line reply timeout"), line.GetReplyTimeout(), FULL_REPLY_TIMEOUT),
      Differs(QStringLiteral("line EOL delay"), line.GetEolDelay(), FULL_EOL_DELAY),
      Differs(QStringLiteral("line on-line"), line.IsOnline(), false),
  };
  for (int nAddress = 1; nAddress <= 99; ++nAddress) {
    const CScale* pScale = doc.GetScale(nAddress);
    const QString strScale = QStringLiteral("scale %1 ").arg(nAddress);
    found << Differs(strScale + QStringLiteral("name"), pScale->m_strName, ScaleName(nAddress))
          << Differs(strScale + QStringLiteral("flags"), pScale->m_nFlags, ScaleFlags(nAddress))
          << Differs(strScale + QStringLiteral("refresh"), pScale->m_nRefreshMs, ScaleRefresh(nAddress))
          << Differs(strScale + QStringLiteral("frame"), pScale->m_ptFrame, ScaleFrame(nAddress))
          << Differs(strScale + QStringLiteral("net"), int(pScale->m_bNet), 0)
          << Differs(strScale + QStringLiteral("comm error"), int(pScale->m_bCommError), 0)
          << Differs(strScale + QStringLiteral("display"), pScale->m_strDisplay, QString());
  }

  COutputMap& outputs = doc.GetOutputs();
  // The cast gives null both for a missing name and for an output of another kind, so the one test
  // below covers both before the pointers are used.
  auto* pFile = dynamic_cast<CFileOutput*>(outputs.Find(QStringLiteral("Log")));
  auto* pSerial = dynamic_cast<CSerialOutput*>(outputs.Find(QStringLiteral("Remote")));
  auto* pPrinter = dynamic_cast<CPrinterOutput*>(outputs.Find(QStringLiteral("label printer")));
  auto* pDisplay = dynamic_cast<CDisplayOutput*>(outputs.Find(QStringLiteral("Screen")));
  if (!pFile || !pSerial || !pPrinter || !pDisplay)
    return QStringLiteral("outputs: one of each kind under its name expected");
  // The count catches an extra output, which the lookups by name would not notice.
  found << Differs(QStringLiteral("output count"), int(outputs.GetCount()), 4)
        << Differs(QStringLiteral("file output path"), pFile->m_strFileName,
                   QStringLiteral("logs\\weights.csv"))
        << Differs(QStringLiteral("serial output port"), pSerial->m_strPort, QStringLiteral("COM2"))
        << Differs(QStringLiteral("serial output baud"), pSerial->m_nBaudRate, 115200u)
        << Differs(QStringLiteral("serial output parity"), pSerial->m_nParity, quint8(7))
        << Differs(QStringLiteral("serial output data bits"), pSerial->m_nDataBits, quint8(7))
        << Differs(QStringLiteral("serial output stop bits"), pSerial->m_nStopBits, quint8(1))
        << Differs(QStringLiteral("printer output queue"), pPrinter->m_strPrinterName,
                   QStringLiteral("Zebra_ZD420"))
        << Differs(QStringLiteral("display output title"), pDisplay->m_strTitle,
                   QStringLiteral("Weights \"live\""))
        << Differs(QStringLiteral("display output auto clear"), pDisplay->m_bAutoClear, 1)
        << Differs(QStringLiteral("display output x"), pDisplay->m_nX, 30)
        << Differs(QStringLiteral("display output y"), pDisplay->m_nY, -4);
  // With the empty texts gone, the first entry left is the first difference. value(0) gives an
  // empty string for an empty list, where at(0) would be out of range.
  found.removeAll(QString());
  return found.value(0);
}
