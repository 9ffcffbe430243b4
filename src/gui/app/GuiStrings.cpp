#include "app/GuiStrings.h"

#include <QHash>

QString GuiString(int nId)
{
  static const QHash<int, QString> table = {
      // app
      {IDS_APP_TITLE, QStringLiteral("Wevo")},
      // line
      // doc
      // display
      // measure
      // output
  };
  return table.value(nId);
}
