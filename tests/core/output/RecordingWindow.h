#pragma once

#include "core/output/DisplayOutputWindow.h"

// Applies every call to a text of its own, so a test sees what a real window would show.
class CRecordingWindow : public CDisplayOutputWindow
{
public:
  void Show() override { m_bVisible = true; }
  void Hide() override { m_bVisible = false; }
  void SetCaption(const QString& strCaption) override { m_strCaption = strCaption; }
  void Activate() override { ++m_nActivations; }
  void ClearText() override { m_strText.clear(); }
  void AppendText(const QString& strText) override { m_strText += strText; }
  void RemoveFront(qsizetype nCount) override { m_strText.remove(0, nCount); }
  QPoint GetOffset() const override { return m_offset; }
  void MoveTo(const QPoint& offset) override
  {
    m_offset = offset;
    ++m_nMoves;
  }

  bool m_bVisible = false;
  QString m_strCaption;
  QString m_strText;
  int m_nActivations = 0;
  QPoint m_offset;
  int m_nMoves = 0;
};
