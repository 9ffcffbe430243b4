#pragma once

#include "gui/pictures/PictureDlg.h"

class CLinkLabel;
class QLabel;

// "About Wevo": the program's picture with its version and a link to the maker's web site.
class CAboutBox : public CPictureDlg
{
  Q_OBJECT

public:
  explicit CAboutBox(QWidget* pParent = nullptr);

  CLinkLabel* GetLinkLabel() const { return m_pLink; }
  // "Version: " and the program's version, then the second line of its version block.
  static QString VersionText();

private:
  CLinkLabel* m_pLink;
  QLabel* m_pVersion;
};
