#pragma once

// Drives modal dialogs from the event loop: each step waits for a modal window of its type to
// come up (a window counts again once it has been hidden and shown anew) and acts on it. Used
// by tests alone.

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

class CModalScript : public QObject
{
public:
  CModalScript()
  {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &CModalScript::Tick);
    m_timer.start();
  }

  template <class T> CModalScript& Then(std::function<void(T*)> fnAction)
  {
    m_steps << CStep{[](QWidget* pWidget) { return qobject_cast<T*>(pWidget) != nullptr; },
                     [fnAction](QWidget* pWidget) { fnAction(qobject_cast<T*>(pWidget)); }};
    return *this;
  }
  // A message box: its text is recorded, whether it stays above the program's other windows
  // counted, and the given button pressed.
  CModalScript& Answer(QMessageBox::StandardButton button)
  {
    return Then<QMessageBox>([this, button](QMessageBox* pBox) {
      m_messages << pBox->text();
      if (!pBox->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        ++m_nNotOnTop;
      pBox->button(button)->click();
    });
  }
  bool IsDone() const { return m_steps.isEmpty(); }
  QStringList m_messages;
  // Message boxes answered that a tool window of the program could hide.
  int m_nNotOnTop = 0;

private:
  struct CStep
  {
    std::function<bool(QWidget*)> m_fnMatches;
    std::function<void(QWidget*)> m_fnAction;
  };

  void Tick()
  {
    QWidget* pModal = QApplication::activeModalWidget();
    if (!pModal || !pModal->isVisible() || pModal == m_pLast || m_steps.isEmpty() ||
        !m_steps.first().m_fnMatches(pModal))
      return;
    m_pLast = pModal;
    pModal->installEventFilter(this);
    // Run from a timer of its own, so that a dialog the action opens is driven by this one.
    QTimer::singleShot(0, pModal, [step = m_steps.takeFirst(), pModal] { step.m_fnAction(pModal); });
  }

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override
  {
    // A dialog that closes and comes back (after a refused name) counts as a new appearance.
    if (pWatched == m_pLast && pEvent->type() == QEvent::Hide)
      m_pLast = nullptr;
    return QObject::eventFilter(pWatched, pEvent);
  }

  QList<CStep> m_steps;
  QPointer<QWidget> m_pLast;
  QTimer m_timer;
};
