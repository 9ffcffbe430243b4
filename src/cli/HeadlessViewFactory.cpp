/*
 * Makes a new view for each call, tied to the given document and the factory's observer.
 */
#include "HeadlessViewFactory.h"

#include "HeadlessScaleView.h"

CScaleView* CHeadlessViewFactory::CreateScaleView(CWevoDoc* pDoc)
{
  return new CHeadlessScaleView(pDoc, m_pObserver);
}
