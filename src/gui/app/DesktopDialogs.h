#pragma once

#include "core/doc/DocDialogs.h"

class QWidget;

// The dialogs a document's own logic opens, as windows over the main frame.
class CDesktopDialogs : public CDocDialogs
{
public:
  explicit CDesktopDialogs(QWidget* pParent) : m_pParent(pParent) {}

  // The Settings sheet over the main frame.
  bool RunSettingsSheet(CWevoDoc* pDoc, CSerialPageValues& values) override;
  bool CanRunSettingsSheet() const;
  bool RunDirectCommand(QString& strCommand, int& nAddress) override;

private:
  QWidget* m_pParent;
};
