#pragma once

#include "core/doc/ScaleViewFactory.h"

class CRunObserver;

// Makes a CHeadlessScaleView for every configured indicator of a headless run.
class CHeadlessViewFactory : public CScaleViewFactory
{
public:
  // pObserver must outlive the views.
  explicit CHeadlessViewFactory(CRunObserver* pObserver) : m_pObserver(pObserver) {}

  CScaleView* CreateScaleView(CWevoDoc* pDoc) override;

private:
  CRunObserver* m_pObserver;
};
