/*
 * Finds a window text by its numeric id in one hash that the callers share. The whole desktop
 * program can call it without any set-up, because the first call builds the table.
 */
#include "app/GuiStrings.h"

#include <QHash>

QString GuiString(int nId)
{
  // Built once, on the first call, and only read afterwards. The language makes this
  // initialisation happen once even if two threads arrive together.
  static const QHash<int, QString> table = {
      // app
      {IDS_APP_TITLE, QStringLiteral("Wevo")},
      // line
      // doc
      // display
      {IDS_PANEL_DISPLAY, QStringLiteral("Display")},
      {IDS_PANEL_LAMP_UNDER2, QStringLiteral("Far under lamp")},
      {IDS_PANEL_LAMP_UNDER, QStringLiteral("Under lamp")},
      {IDS_PANEL_LAMP_ACCEPT, QStringLiteral("Accept lamp")},
      {IDS_PANEL_LAMP_OVER, QStringLiteral("Over lamp")},
      {IDS_PANEL_LAMP_OVER2, QStringLiteral("Far over lamp")},
      {IDS_PANEL_LAMP_NET, QStringLiteral("Net lamp")},
      {IDS_PANEL_LAMP_ZERO, QStringLiteral("Zero lamp")},
      {IDS_PANEL_LAMP_MOTION, QStringLiteral("Motion lamp")},
      {IDS_PANEL_LAMP_NEGATIVE, QStringLiteral("Negative lamp")},
      {IDS_PANEL_LAMP_KG, QStringLiteral("kg lamp")},
      {IDS_PANEL_LAMP_G, QStringLiteral("g lamp")},
      {IDS_PANEL_LAMP_LB, QStringLiteral("lb lamp")},
      {IDS_PANEL_LAMP_OZ, QStringLiteral("oz lamp")},
      {IDS_PANEL_KEY_OVER, QStringLiteral("Over")},
      {IDS_PANEL_KEY_UNDER, QStringLiteral("Under")},
      {IDS_PANEL_KEY_ZERO, QStringLiteral("Zero")},
      {IDS_PANEL_KEY_UNIT, QStringLiteral("Unit")},
      {IDS_PANEL_KEY_PRINT, QStringLiteral("Print")},
      {IDS_PANEL_KEY_TARE, QStringLiteral("Tare")},
      {IDS_PANEL_KEY_TARGET, QStringLiteral("Target")},
      {IDS_PANEL_KEY_ID, QStringLiteral("Id")},
      {IDS_PANEL_STRIP_STATUS, QStringLiteral("Status")},
      {IDS_PANEL_STRIP_LOWER, QStringLiteral("Lower limit")},
      {IDS_PANEL_STRIP_ACCEPT, QStringLiteral("Accept weight")},
      {IDS_PANEL_STRIP_UPPER, QStringLiteral("Upper limit")},
      {IDS_PANEL_STRIP_TARE, QStringLiteral("Tare weight")},
      // measure
      // output
  };
  // value() returns a default-constructed QString for an id without an entry, so a caller may
  // chain arg() or section() on the result without testing it. For example 12016,
  // IDS_PANEL_KEY_ZERO, gives "Zero".
  return table.value(nId);
}
