#pragma once

#include "core/doc/Prompt.h"

class QWidget;

// The document's messages as modal message boxes over the main frame.
class CDesktopPrompt : public CPrompt
{
public:
  explicit CDesktopPrompt(QWidget* pParent) : m_pParent(pParent) {}

  int MessageBox(const QString& strText, int nIcon, int nButtons) override;

private:
  QWidget* m_pParent;
};
