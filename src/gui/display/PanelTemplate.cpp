/*
 * Holds the table from which the front panel is built, and a lookup by control id.
 * CScaleDisplayForm::CreateControls walks the table once and makes a widget from each entry, so
 * the order here settles the tab order and the numbering of the lamps. Four small builders, one
 * for each kind of control, fill in the members that their kind does not use. The table is
 * constant, and the form keeps pointers into it.
 */
#include "gui/display/PanelTemplate.h"

#include "gui/app/GuiStrings.h"

#include <algorithm>

namespace {

constexpr QRgb RED = qRgb(200, 0, 0);
constexpr QRgb GREEN = qRgb(0, 200, 0);
constexpr QRgb YELLOW = qRgb(230, 230, 30);

// Each control's name and What's This text come as a pair of ids.
struct CPanelTexts
{
  // Two adjacent ints convert silently if swapped; the name comes first, then the help text, as in
  // the braces of the table.
  int m_nNameId;
  int m_nWhatsThisId;
};

// Like the other builders, this fills CPanelControl by position, so a member added or moved there
// must be matched in each of the four.
constexpr CPanelControl Display(int nId, QRect rc, const char* pszName, CPanelTexts texts)
{
  return {nId,     rc, PANEL_DISPLAY, pszName,         texts.m_nNameId, texts.m_nWhatsThisId,
          nullptr, 0,  nullptr,       LIMITS_OPEN_NONE};
}
// pFlag points to a member of CScale, not to a value. The form applies it to whichever record it
// shows, so one table serves every indicator.
constexpr CPanelControl Lamp(int nId, QRect rc, const char* pszName, CPanelTexts texts, qint32 CScale::*pFlag,
                             QRgb rgbLit)
{
  return {nId,   rc,     PANEL_LAMP, pszName,         texts.m_nNameId, texts.m_nWhatsThisId,
          pFlag, rgbLit, nullptr,    LIMITS_OPEN_NONE};
}
// The command's pointer is stored, not its text, and the form's click handler holds on to it. It
// must therefore point to a string that lives as long as the program, as a literal does.
constexpr CPanelControl Key(int nId, QRect rc, const char* pszName, CPanelTexts texts, const char* pszCommand)
{
  return {nId,     rc, PANEL_KEY,  pszName,         texts.m_nNameId, texts.m_nWhatsThisId,
          nullptr, 0,  pszCommand, LIMITS_OPEN_NONE};
}
// LIMITS_OPEN_NONE suits the status strip, which the form recognises by its id and connects to the
// terminal instead of the limits dialog.
constexpr CPanelControl Strip(int nId, QRect rc, const char* pszName, CPanelTexts texts, LimitsOpenMode nMode)
{
  return {nId, rc, PANEL_STRIP, pszName, texts.m_nNameId, texts.m_nWhatsThisId, nullptr, 0, nullptr, nMode};
}

} // namespace

// One display, 13 lamps, 8 keys and 5 strips make the 27 of PANEL_CONTROL_COUNT. An entry too many
// does not compile, but one too few leaves a zeroed entry, whose kind 0 is PANEL_DISPLAY, and the
// form would then take that for its display. A new lamp also concerns PANEL_LAMP_COUNT, which
// bounds the form's loop over the lamps. Rectangles are x, y, width, height: the lower strip
// starts at 34 and is 43 wide, so the accept strip starts at 77 and the upper one at 120.
const std::array<CPanelControl, PANEL_CONTROL_COUNT> g_panelTemplate = {{
    Display(PANEL_ID_DISPLAY, {45, 45, 108, 20}, "display", {IDS_PANEL_DISPLAY, IDS_WHATSTHIS_PANEL_DISPLAY}),
    Lamp(1011, {47, 31, 11, 14}, "lampUnder2", {IDS_PANEL_LAMP_UNDER2, IDS_WHATSTHIS_PANEL_LAMP_UNDER2},
         &CScale::m_bUnder2, RED),
    Lamp(1008, {69, 31, 11, 14}, "lampUnder", {IDS_PANEL_LAMP_UNDER, IDS_WHATSTHIS_PANEL_LAMP_UNDER},
         &CScale::m_bUnder, RED),
    Lamp(1009, {92, 31, 11, 14}, "lampAccept", {IDS_PANEL_LAMP_ACCEPT, IDS_WHATSTHIS_PANEL_LAMP_ACCEPT},
         &CScale::m_bAccept, GREEN),
    Lamp(1010, {117, 31, 11, 14}, "lampOver", {IDS_PANEL_LAMP_OVER, IDS_WHATSTHIS_PANEL_LAMP_OVER},
         &CScale::m_bOver, YELLOW),
    Lamp(1013, {140, 31, 11, 14}, "lampOver2", {IDS_PANEL_LAMP_OVER2, IDS_WHATSTHIS_PANEL_LAMP_OVER2},
         &CScale::m_bOver2, YELLOW),
    Lamp(1002, {33, 43, 6, 6}, "lampNet", {IDS_PANEL_LAMP_NET, IDS_WHATSTHIS_PANEL_LAMP_NET}, &CScale::m_bNet,
         RED),
    Lamp(1005, {33, 50, 6, 6}, "lampZero", {IDS_PANEL_LAMP_ZERO, IDS_WHATSTHIS_PANEL_LAMP_ZERO},
         &CScale::m_bZero, RED),
    Lamp(1006, {33, 56, 6, 6}, "lampMotion", {IDS_PANEL_LAMP_MOTION, IDS_WHATSTHIS_PANEL_LAMP_MOTION},
         &CScale::m_bMotion, RED),
    Lamp(1017, {33, 62, 6, 6}, "lampNegative", {IDS_PANEL_LAMP_NEGATIVE, IDS_WHATSTHIS_PANEL_LAMP_NEGATIVE},
         &CScale::m_bNegative, RED),
    Lamp(1004, {159, 43, 6, 6}, "lampKg", {IDS_PANEL_LAMP_KG, IDS_WHATSTHIS_PANEL_LAMP_KG}, &CScale::m_bKg,
         RED),
    Lamp(1007, {159, 50, 6, 6}, "lampG", {IDS_PANEL_LAMP_G, IDS_WHATSTHIS_PANEL_LAMP_G}, &CScale::m_bG, RED),
    Lamp(1016, {159, 56, 6, 6}, "lampLb", {IDS_PANEL_LAMP_LB, IDS_WHATSTHIS_PANEL_LAMP_LB}, &CScale::m_bLb,
         RED),
    Lamp(1018, {159, 62, 6, 6}, "lampOz", {IDS_PANEL_LAMP_OZ, IDS_WHATSTHIS_PANEL_LAMP_OZ}, &CScale::m_bOz,
         RED),
    Key(1048, {23, 68, 21, 21}, "keyOver", {IDS_PANEL_KEY_OVER, IDS_WHATSTHIS_PANEL_KEY_OVER}, "VB3"),
    Key(1049, {23, 89, 21, 21}, "keyUnder", {IDS_PANEL_KEY_UNDER, IDS_WHATSTHIS_PANEL_KEY_UNDER}, "VB7"),
    Key(1042, {49, 77, 21, 21}, "keyZero", {IDS_PANEL_KEY_ZERO, IDS_WHATSTHIS_PANEL_KEY_ZERO}, "VB2"),
    Key(1045, {75, 77, 21, 21}, "keyUnit", {IDS_PANEL_KEY_UNIT, IDS_WHATSTHIS_PANEL_KEY_UNIT}, "VB6"),
    Key(1044, {100, 77, 21, 21}, "keyPrint", {IDS_PANEL_KEY_PRINT, IDS_WHATSTHIS_PANEL_KEY_PRINT}, "VB1"),
    Key(1043, {126, 77, 21, 21}, "keyTare", {IDS_PANEL_KEY_TARE, IDS_WHATSTHIS_PANEL_KEY_TARE}, "VB5"),
    Key(1046, {153, 68, 21, 21}, "keyTarget", {IDS_PANEL_KEY_TARGET, IDS_WHATSTHIS_PANEL_KEY_TARGET}, "VB0"),
    Key(1047, {153, 89, 21, 21}, "keyId", {IDS_PANEL_KEY_ID, IDS_WHATSTHIS_PANEL_KEY_ID}, "VB4"),
    Strip(PANEL_ID_STATUS, {3, 1, 191, 12}, "stripStatus",
          {IDS_PANEL_STRIP_STATUS, IDS_WHATSTHIS_PANEL_STRIP_STATUS}, LIMITS_OPEN_NONE),
    Strip(PANEL_ID_LOWER, {34, 19, 43, 12}, "stripLower",
          {IDS_PANEL_STRIP_LOWER, IDS_WHATSTHIS_PANEL_STRIP_LOWER}, LIMITS_OPEN_UNDER),
    Strip(PANEL_ID_ACCEPT, {77, 19, 43, 12}, "stripAccept",
          {IDS_PANEL_STRIP_ACCEPT, IDS_WHATSTHIS_PANEL_STRIP_ACCEPT}, LIMITS_OPEN_ACCEPT),
    Strip(PANEL_ID_UPPER, {120, 19, 43, 12}, "stripUpper",
          {IDS_PANEL_STRIP_UPPER, IDS_WHATSTHIS_PANEL_STRIP_UPPER}, LIMITS_OPEN_OVER),
    Strip(PANEL_ID_TARE, {3, 115, 191, 12}, "stripTare",
          {IDS_PANEL_STRIP_TARE, IDS_WHATSTHIS_PANEL_STRIP_TARE}, LIMITS_OPEN_TARE),
}};

// Ids have to be unique, as the first match wins. The result points into the table, so it stays
// valid and is not the caller's to delete.
const CPanelControl* FindPanelControl(int nId)
{
  const auto it = std::find_if(g_panelTemplate.begin(), g_panelTemplate.end(),
                               [nId](const CPanelControl& control) { return control.m_nId == nId; });
  return it == g_panelTemplate.end() ? nullptr : &*it;
}
