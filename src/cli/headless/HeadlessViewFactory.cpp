/*
 * Builds each view with the observer the factory was given.
 */
#include "cli/headless/HeadlessViewFactory.h"

#include "cli/headless/HeadlessScaleView.h"

CScaleView* CHeadlessViewFactory::CreateScaleView(CWevoDoc* pDoc)
{
  return new CHeadlessScaleView(pDoc, m_pObserver);
}
