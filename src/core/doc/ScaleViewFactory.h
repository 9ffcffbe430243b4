#pragma once

class CScaleView;
class CWevoDoc;

// The document's display template: makes the view of one configured indicator.
class CScaleViewFactory
{
public:
  CScaleViewFactory() = default;
  CScaleViewFactory(const CScaleViewFactory&) = delete;
  CScaleViewFactory& operator=(const CScaleViewFactory&) = delete;
  virtual ~CScaleViewFactory() = default;

  // A new, visible view of pDoc, owned by the caller; null when none can be made.
  virtual CScaleView* CreateScaleView(CWevoDoc* pDoc) = 0;
};
