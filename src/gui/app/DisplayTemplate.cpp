#include "app/DisplayTemplate.h"

CScaleView* CDisplayTemplate::CreateScaleView(CWevoDoc* /*pDoc*/)
{
  // The front panel plugs in here: its frame, added to m_pArea, with its form as the view. Until
  // then a document shows its terminal and no panels.
  return nullptr;
}
