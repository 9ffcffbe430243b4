#include "core/output/PrinterOutput.h"

#include "core/CoreStrings.h"
#include "core/doc/Archive.h"
#include "core/output/OutputDialogs.h"

#include <cups/cups.h>
#include <memory>

namespace {

struct CDestDeleter
{
  void operator()(cups_dest_t* pDest) const { cupsFreeDests(1, pDest); }
};
using CDestPtr = std::unique_ptr<cups_dest_t, CDestDeleter>;

// A job that has been created and not yet handed over complete: cancelled when it goes out of scope
// unless Release() was called, so that no failing step leaves a half job waiting in the queue.
class CPendingJob
{
public:
  CPendingJob(const char* pszPrinter, int nJobId) : m_pszPrinter(pszPrinter), m_nJobId(nJobId) {}
  CPendingJob(const CPendingJob&) = delete;
  CPendingJob& operator=(const CPendingJob&) = delete;
  ~CPendingJob()
  {
    if (m_nJobId > 0)
      cupsCancelJob2(CUPS_HTTP_DEFAULT, m_pszPrinter, m_nJobId, 0);
  }
  void Release() { m_nJobId = 0; }

private:
  const char* m_pszPrinter;
  int m_nJobId;
};

} // namespace

int CPrinterOutput::Configure()
{
  return COutputDialogs::Run(*this);
}

int CPrinterOutput::Open()
{
  return 0;
}

int CPrinterOutput::Close()
{
  return 0;
}

int CPrinterOutput::Write(const char* pData, quint32 nLength)
{
  // An empty name would select the default printer; this output prints only where it was told to.
  if (m_strPrinterName.isEmpty())
    return -1;
  const QByteArray printer = m_strPrinterName.toUtf8();
  const CDestPtr pDest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr));
  if (!pDest)
    return -1;
  if (nLength == 0)
    return 0;

  const QByteArray title = CoreString(IDS_PRINTER_JOB_NAME).toUtf8();
  const int nJobId = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0, nullptr);
  if (nJobId <= 0)
    return -1;
  CPendingJob job(printer.constData(), nJobId);
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), nJobId, title.constData(), CUPS_FORMAT_RAW,
                        1) != HTTP_STATUS_CONTINUE)
    return -1;
  // The request data goes out completely or not at all, so the count taken is the whole block or none.
  const bool bWritten = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pData, nLength) == HTTP_STATUS_CONTINUE;
  // The document is ended in either case, so the connection is left ready for the next request.
  const bool bFinished =
      cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) <= IPP_STATUS_OK_CONFLICTING;
  if (!bWritten || !bFinished)
    return -1;
  job.Release();
  return 0;
}

QString CPrinterOutput::GetTarget() const
{
  return m_strPrinterName;
}

void CPrinterOutput::Serialize(CArchive& ar)
{
  COutput::Serialize(ar);
  if (ar.IsStoring())
    ar << m_strPrinterName;
  else
    ar >> m_strPrinterName;
}

QStringList CPrinterOutput::GetPrinterNames()
{
  cups_dest_t* pDests = nullptr;
  const int nCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &pDests);
  QStringList names;
  for (int i = 0; i < nCount; ++i) {
    // Instances ("printer/instance") are option sets of one queue, which a raw job ignores.
    if (pDests[i].instance == nullptr)
      names.append(QString::fromUtf8(pDests[i].name));
  }
  cupsFreeDests(nCount, pDests);
  return names;
}
