#include "app/DisplayTemplate.h"

#include "display/ScaleDisplayForm.h"
#include "doc/Scale.h"
#include "doc/WevoDoc.h"

void CDisplayTemplate::UpdateTitles(const QList<CWevoDoc*>& documents)
{
  for (CWevoDoc* pDoc : documents) {
    for (int nAddress = pDoc->GetFirstAddress(); nAddress <= pDoc->GetLastAddress(); ++nAddress) {
      if (CScaleView* pView = pDoc->GetScale(nAddress)->m_pView)
        pView->UpdateFrameTitle();
    }
  }
}

CScaleView* CDisplayTemplate::CreateScaleView(CWevoDoc* pDoc)
{
  return CScaleDisplayFrame::CreateDisplay(m_pArea, pDoc, m_fnDocTitle);
}
