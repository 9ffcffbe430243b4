#pragma once

#include "cli/setup/SetupNames.h"

#include <QJsonValue>
#include <QList>
#include <QString>

class COutput;

// How a field's value is written in a set-up's text and given to `wevo-cli set output`.
enum OutputFieldKind {
  OUTPUT_FIELD_TEXT,   // a text, empty allowed
  OUTPUT_FIELD_PATH,   // a text naming a file or a port; the option refuses an empty one
  OUTPUT_FIELD_NUMBER, // a whole number from nMin to nMax; the option takes one of choices
  OUTPUT_FIELD_CODE,   // a name of the vocabulary, or in a text a number 0 to nMax without a name
  OUTPUT_FIELD_SWITCH, // true or false; a stored word other than 0 and 1 is kept as its number
  OUTPUT_FIELD_POINT,  // [x, y], two 32-bit numbers; no option
};

// One stored field of an output kind: its member in the set-up's text, its option of
// `wevo-cli set output`, the values it takes and where the output keeps it. The accessors carry
// the value as a text (texts), a number (numbers, codes and switches) or an [x, y] array (points).
struct COutputField
{
  QString strKey = {};
  OutputFieldKind nKind = OUTPUT_FIELD_TEXT;
  qint64 nMin = 0;
  qint64 nMax = 0;
  SetupVocabulary nVocabulary = SETUP_PARITY;
  // The option's name, "" when there is none; the first field of a kind is set by the option that
  // picks the kind. A switch is also turned off by "no-" and its name.
  QString strOption = {};
  QString strValueName = {};
  int nHelp = 0;
  int nNoHelp = 0;
  // The numbers the option accepts, the ones the output's dialog offers.
  QList<quint32> choices = {};
  QJsonValue (*pGet)(const COutput& output) = nullptr;
  void (*pSet)(COutput& output, const QJsonValue& value) = nullptr;
};
