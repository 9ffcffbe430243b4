#pragma once

#include "core/output/DisplayOutputWindow.h"

class CRunObserver;

// A display output's window in a headless run: each text written to it goes to the observer as a
// display event; the position is kept so that the set-up keeps it.
class CHeadlessDisplayWindow : public CDisplayOutputWindow
{
public:
  CHeadlessDisplayWindow(const QString& strOutputName, CRunObserver* pObserver);

  // There is no window to show, hide, caption, bring forward or trim.
  void Show() override {}
  void Hide() override {}
  void SetCaption(const QString& /*strCaption*/) override {}
  void Activate() override {}
  void ClearText() override {}
  void RemoveFront(qsizetype /*nCount*/) override {}
  void AppendText(const QString& strText) override;
  QPoint GetOffset() const override { return m_ptOffset; }
  void MoveTo(const QPoint& offset) override { m_ptOffset = offset; }

private:
  QString m_strOutputName;
  CRunObserver* m_pObserver;
  QPoint m_ptOffset;
};
