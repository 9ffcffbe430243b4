#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class CMainFrame;
class CSimBus;
class QMdiArea;
class QWidget;

// `wevo --demo`: simulated indicators on a pseudo-terminal and a demo set-up on them, opened in the
// main frame like any document, its front panels side by side. The set-up and its weighing log
// stay in a temporary folder of their own, so the log can be read after the demo.
class CDesktopDemo : public QObject
{
  Q_OBJECT

public:
  // The set-up finds its leaders over pluginPatterns, as every document of the program does.
  CDesktopDemo(CMainFrame& frame, const QStringList& pluginPatterns, QObject* pParent = nullptr);
  ~CDesktopDemo() override;

  // Starts the bus, writes the set-up and opens it; false with the reason in strError.
  bool Start(QString& strError);

  // Places the area's visible windows left to right in rows nWidth wide (the area's width when
  // negative), so that none covers another; the rectangle they take together.
  static QRect LayOutSideBySide(QMdiArea& area, int nWidth = -1);

protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
  // The panels side by side, and the records window beside or below them.
  void LayOut();
  // The text area that shows ten records, one line each.
  static QSize RecordsSize(const QWidget& window);
  static void PlaceRecordsWindow(QWidget& window, const QMdiArea& area, const QRect& rcPanels);

  CMainFrame& m_frame;
  QStringList m_pluginPatterns;
  std::unique_ptr<CSimBus> m_pBus;
  QString m_strLogPath;
};
