#pragma once

#include "core/doc/Prompt.h"

// Message boxes without a desktop: the text goes to stderr as one line, and since nobody can
// answer, the safe answer is taken: OK where OK is the only button, else Cancel or No.
class CHeadlessPrompt : public CPrompt
{
public:
  int MessageBox(const QString& strText, int nIcon, int nButtons) override;

  // How many messages have been shown so far.
  int GetCount() const { return m_nCount; }

private:
  int m_nCount = 0;
};
