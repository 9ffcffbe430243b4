#pragma once

#include "core/doc/Scale.h"

#include <QRect>
#include <QRgb>
#include <array>

// What a control of the front panel is.
enum PanelControlKind : int {
  PANEL_DISPLAY, // the indicator's display window
  PANEL_LAMP,    // painted over its lamp spot of the picture
  PANEL_KEY,     // transparent over its key picture; sends a key command
  PANEL_STRIP,   // a text strip; the limit strips open the limits dialog
};

// Open modes of the limits dialog: which field gets the focus.
enum LimitsOpenMode : int {
  LIMITS_OPEN_NONE = 0,
  LIMITS_OPEN_OVER = 1,
  LIMITS_OPEN_UNDER = 2,
  LIMITS_OPEN_TARE = 3,
  LIMITS_OPEN_ACCEPT = 4,
};

constexpr int PANEL_ID_DISPLAY = 1000;
constexpr int PANEL_ID_STATUS = 1040;
constexpr int PANEL_ID_LOWER = 1012;
constexpr int PANEL_ID_ACCEPT = 1015;
constexpr int PANEL_ID_UPPER = 1014;
constexpr int PANEL_ID_TARE = 1003;

// One control of the panel's template: its place in dialog units and what it does.
struct CPanelControl
{
  int m_nId;
  QRect m_rcDialog; // x, y, width, height in dialog units
  PanelControlKind m_nKind;
  const char* m_pszObjectName;
  int m_nNameId;               // GuiString id of its accessible name and tool tip
  int m_nWhatsThisId;          // GuiString id of what context help says of it
  qint32 CScale::*m_pLampFlag; // lamps: the record's flag that lights it
  QRgb m_rgbLit;               // lamps: the colour it is lit in
  const char* m_pszCommand;    // keys: the command the key sends
  LimitsOpenMode m_nOpenMode;  // limit strips: the field the limits dialog opens on
};

constexpr int PANEL_CONTROL_COUNT = 27;
constexpr int PANEL_TEMPLATE_WIDTH = 197; // dialog units
constexpr int PANEL_TEMPLATE_HEIGHT = 129;
constexpr QRgb PANEL_LAMP_DARK = qRgb(50, 50, 50);

// The panel's 27 controls in tab order.
extern const std::array<CPanelControl, PANEL_CONTROL_COUNT> g_panelTemplate;

// The control with nId, or null.
const CPanelControl* FindPanelControl(int nId);
