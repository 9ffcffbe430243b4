/*
 * Creates an indicator's panel in the window area on request, and rebuilds the titles of open
 * panels by walking each document's addresses from first to last inclusive.
 */
#include "gui/app/DisplayTemplate.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "gui/display/ScaleDisplayForm.h"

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
