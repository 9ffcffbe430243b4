#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

class CPrompt;

// GotoUrl's reason when no browser could be started.
constexpr int LINK_NO_BROWSER = 2;

// A label that looks and acts like a hyperlink: underlined, blue until followed, purple after,
// a hand over it and its address as its tool tip. A click opens the address in the browser.
class CLinkLabel : public QLabel
{
  Q_OBJECT

public:
  explicit CLinkLabel(QWidget* pParent = nullptr);

  // The address; when empty the label's text is taken, and an empty text shows the address.
  void SetUrl(const QString& strUrl);
  QString GetUrl() const { return m_strUrl; }
  void SetVisited(bool bVisited);
  bool IsVisited() const { return m_bVisited; }
  // Where a failure to open the link is reported; a message box when not set.
  void SetPrompt(CPrompt* pPrompt) { m_pPrompt = pPrompt; }
  // Shrinks the label to its text around its alignment, as placed in its parent.
  void PositionWindow();

  // Opens strUrl in the desktop's browser: a result above 32 is success, else the reason
  // (2: no browser could be started). When the desktop's opener starts but finds no browser,
  // fnGaveUp follows later, unless pContext has gone.
  static int GotoUrl(const QString& strUrl, QObject* pContext, std::function<void()> fnGaveUp);
  // "Unable to open hyperlink:" and the text for nCode.
  static QString ErrorText(int nCode);

  QColor m_crLink{0, 0, 238};
  QColor m_crVisited{85, 26, 139};
  bool m_bUnderline = true;
  bool m_bAdjustToFit = true;

protected:
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void paintEvent(QPaintEvent* pEvent) override;

private:
  void ReportError(int nCode);

  QString m_strUrl;
  bool m_bVisited = false;
  CPrompt* m_pPrompt = nullptr;
};
