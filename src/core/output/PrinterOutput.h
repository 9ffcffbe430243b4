#pragma once

#include "core/output/Output.h"

#include <QStringList>

// Sends every block to one printer as a raw print job of its own, named IDS_PRINTER_JOB_NAME
// ("Wevo output"); the bytes reach the printer unchanged.
class CPrinterOutput : public COutput
{
public:
  CPrinterOutput() = default;

  // The registered settings dialog on the fields; 0.
  int Configure() override;
  // Nothing to prepare: 0.
  int Open() override;
  // 0.
  int Close() override;
  // One raw job on m_strPrinterName holding exactly the block: 0 once the print system has taken
  // all of it, else -1 with the job cancelled. An empty or unknown printer name fails without a job.
  // 0 bytes make no job, since the print system refuses an empty document; the result is still 0.
  int Write(const char* pData, quint32 nLength) override;
  // m_strPrinterName.
  QString GetTarget() const override;
  OutputType GetType() const override { return OUTPUT_TYPE_PRINTER; }
  // The name, then the printer name.
  void Serialize(CArchive& ar) override;

  // The names of the printers the print system offers, for choosing one; empty when there are none
  // or it cannot be reached.
  static QStringList GetPrinterNames();

  // The printer's name as the print system knows it.
  QString m_strPrinterName;
};
