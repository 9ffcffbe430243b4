#pragma once

#include "core/doc/ScaleView.h"
#include "core/weight/WeightValue.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>

class CPanelButton;
class CPanelDisplay;
class CPanelLamp;
class CScale;
class CScaleDisplayFrame;
class CWevoDoc;
struct CPanelControl;

constexpr int PANEL_LAMP_COUNT = 13;

// The live front panel of one indicator: the panel picture with its lamps, display, keys and text
// strips over it, refreshed from the indicator's scale record when the document reports a reply.
// While on-line it polls its indicator at the record's refresh rate, also while its frame is hidden.
// The document owns it; destroying it destroys its frame.
class CScaleDisplayForm : public QWidget, public CScaleView
{
  Q_OBJECT

public:
  explicit CScaleDisplayForm(CWevoDoc* pDoc, QWidget* pParent = nullptr);
  ~CScaleDisplayForm() override;

  void SetScaleAddress(int nAddress) override;
  void SetOnline(bool bOnline) override;
  void OnUpdate(int nHint, const void* pObject) override;
  void ShowFrame(bool bShow) override;
  void UpdateFrameTitle() override;
  QPoint GetFramePosition() const override;
  void MoveFrame(const QPoint& ptTopLeft) override;

  int GetAddress() const { return m_nAddress; }
  bool IsOnline() const { return m_bOnline; }
  // "Name [07]"; "" without a document or a record for the address.
  QString GetScaleTitle() const;
  // The period the poll timer runs at while on-line, 0 while it is stopped.
  int GetPollPeriod() const;
  // The panel's window, or null while it has none.
  CScaleDisplayFrame* Frame() const;

protected:
  void paintEvent(QPaintEvent* pEvent) override;
  // Offers the indicator's Statistics window.
  void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
  // The piece of the picture under rc, for a control to draw as its own background.
  QImage Background(const QRect& rc) const;
  CScale* GetScale() const;
  void CreateControls();
  void UpdateStatus();
  void UpdateLimits();
  void UpdateCursors();
  void StartTimer();
  void OnKey(const char* pszCommand);
  void OpenLimits(int nMode);
  void ShowTerminal();

  CWevoDoc* m_pDoc;
  int m_nAddress = 0;
  bool m_bOnline = false;
  QTimer m_timer;
  QImage m_picture;
  CPanelDisplay* m_pDisplay = nullptr;
  std::array<CPanelLamp*, PANEL_LAMP_COUNT> m_lamps{};
  std::array<const CPanelControl*, PANEL_LAMP_COUNT> m_lampControls{};
  CPanelButton* m_pStatus = nullptr;
  CPanelButton* m_pLower = nullptr;
  CPanelButton* m_pAccept = nullptr;
  CPanelButton* m_pUpper = nullptr;
  CPanelButton* m_pTare = nullptr;
  QList<CPanelButton*> m_handButtons; // keys and strips
  // The lower limit, upper limit and tare the limit strips were last made from.
  std::array<CWeightValue, 3> m_limitsShown;
  bool m_bLimitsShown = false;
  bool m_bLimitsShownOnline = false;
};
